#pragma once

#include "ui/dropdown/battery/DetailBlock.h"

class QAbstractButton;
class QLabel;

namespace dropdownbattery {

class InfoButton;

// The "Capacity Details" block of the dropdown's battery section: the remaining, current full and design capacities
// in mAh (each "—" until the service has read it), shown as read, nothing compared or clamped, and the refresh note,
// whose whole full-width line refreshes the health metrics at once when tapped.
class BatteryCapacityView final : public DetailBlock {
    Q_OBJECT

public:
    explicit BatteryCapacityView(battery::BatteryService& battery, QWidget* parent = nullptr);

    QAbstractButton* refreshNote() const;

    void render() override;

private:
    class Note;

    InfoButton* info_ = nullptr;
    std::vector<QLabel*> captions_;
    QLabel* remaining_ = nullptr;
    QLabel* full_ = nullptr;
    QLabel* design_ = nullptr;
    Note* note_ = nullptr;
};

} // namespace dropdownbattery
