#pragma once

#include "ui/dropdown/battery/DetailBlock.h"

#include <functional>

class QLabel;
namespace power {
class ChargerCheckService;
class USBPeripheralService;
} // namespace power
namespace powerui {
class PowerFlowView;
} // namespace powerui
namespace kit {
class SymbolGlyph;
} // namespace kit
namespace platform {
class Scheduler;
} // namespace platform

namespace dropdownbattery {

class InfoButton;

// The "Power & Electrical" block of the dropdown's battery section: the title with its info button, the power,
// voltage and current figures with the current's arrow, the charge state and the voltage verdict, and under them the
// live power-flow card, to which it hands isLive. It changes nothing in any service. Main thread only.
class BatteryElectricalView final : public DetailBlock {
    Q_OBJECT

public:
    struct Dependencies {
        battery::BatteryService& battery;
        // The charging service's forced discharge, for isDrainingOnCharger; empty reads as false.
        std::function<bool()> isDischargingByUs = {};
        // The power-flow card's services (all must outlive the block), asked for when the card is made; without
        // them the block has no card.
        std::function<power::USBPeripheralService*()> peripherals = {};
        std::function<power::ChargerCheckService*()> chargerCheck = {};
        platform::Scheduler* scheduler = nullptr;
    };

    explicit BatteryElectricalView(Dependencies dependencies, QWidget* parent = nullptr);

    // Makes the power-flow card below the figures, once, when its services are given. Its services poll the Mac
    // for as long as the process runs once made, so the card is made only when first needed.
    void ensurePowerFlow();
    void setIsLive(bool live);
    bool isLive() const { return isLive_; }
    // The embedded card, or null without its services.
    powerui::PowerFlowView* powerFlow() const { return powerFlow_; }

    void render() override;

private:
    std::function<bool()> isDischargingByUs_;
    std::function<power::USBPeripheralService*()> peripherals_;
    std::function<power::ChargerCheckService*()> chargerCheck_;
    platform::Scheduler* scheduler_ = nullptr;
    bool isLive_ = false;
    kit::SymbolGlyph* icon_ = nullptr;
    InfoButton* info_ = nullptr;
    std::vector<QLabel*> captions_;
    QLabel* power_ = nullptr;
    QLabel* voltage_ = nullptr;
    QLabel* current_ = nullptr;
    kit::SymbolGlyph* arrow_ = nullptr;
    kit::SymbolGlyph* stateIcon_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    kit::SymbolGlyph* voltageIcon_ = nullptr;
    QLabel* voltageLabel_ = nullptr;
    powerui::PowerFlowView* powerFlow_ = nullptr;
};

} // namespace dropdownbattery
