#pragma once

#include "ui/dropdown/battery/DetailBlock.h"

class QLabel;
namespace kit {
class SymbolGlyph;
} // namespace kit

namespace dropdownbattery {

class InfoButton;

// The health block of the dropdown's battery section: the status symbol and "Battery Health" with its info button;
// the health percentage and its verdict beside the cycle count against 1000; a 6-point health bar; and, for a fair
// or worn battery only, a line of advice. The verdict is healthStatus() of the service's values.
class BatteryHealthView final : public DetailBlock {
    Q_OBJECT

public:
    explicit BatteryHealthView(battery::BatteryService& battery, QWidget* parent = nullptr);

    void render() override;

private:
    class HealthBar;

    kit::SymbolGlyph* icon_ = nullptr;
    InfoButton* info_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* cycles_ = nullptr;
    QLabel* cyclesCaption_ = nullptr;
    HealthBar* bar_ = nullptr;
    QLabel* advice_ = nullptr;
};

} // namespace dropdownbattery
