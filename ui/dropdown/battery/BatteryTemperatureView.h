#pragma once

#include "ui/dropdown/battery/DetailBlock.h"

class QLabel;
namespace kit {
class SymbolGlyph;
} // namespace kit

namespace dropdownbattery {

class InfoButton;

// The temperature block of the dropdown's battery section: the status symbol and "Temperature" with its info button;
// the reading in °C with °F beneath it and, on the right, the verdict with its advice. Before the service's first
// reading (exactly 0 °C) it shows "—" and "Not available" instead; the title's symbol still shows the verdict of 0.
class BatteryTemperatureView final : public DetailBlock {
    Q_OBJECT

public:
    explicit BatteryTemperatureView(battery::BatteryService& battery, QWidget* parent = nullptr);

    void render() override;

private:
    kit::SymbolGlyph* icon_ = nullptr;
    InfoButton* info_ = nullptr;
    QLabel* celsius_ = nullptr;
    QLabel* fahrenheit_ = nullptr;
    QLabel* notAvailable_ = nullptr;
    QWidget* statusColumn_ = nullptr;
    kit::SymbolGlyph* statusIcon_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* advice_ = nullptr;
};

} // namespace dropdownbattery
