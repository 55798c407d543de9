#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

namespace kit {
class SymbolReplacement;
} // namespace kit

namespace dropdown {

struct DropdownEnvironment;

// What the Low Power Mode row shows for the state it reads and whether a request is outstanding.
struct LowPowerModeToggleLook {
    kit::SymbolName leaf;
    QColor leafColor;
    QColor trackColor;
    // The knob's distance from the track's centre, in points: right of it while on.
    qreal knobOffset = 0;
    qreal opacity = 1;

    friend bool operator==(const LowPowerModeToggleLook&, const LowPowerModeToggleLook&) = default;
};
LowPowerModeToggleLook lowPowerModeToggleLook(bool isOn, bool isToggling, kit::ColorScheme scheme);
// The colour of the on state: "EBB800" in the light appearance, the system yellow in the dark.
QColor lowPowerModeOnColor(kit::ColorScheme scheme);

// The dropdown's Low Power Mode row: the leaf, the title and a drawn switch. A click, or the dropdown's shortcut
// notification while the row exists, asks the Low Power Mode controller for the opposite of the state shown. The row
// never moves the switch itself: it shows the battery service's effective Low Power Mode (the fake value while the
// developer tools' fake battery is on). While a request is outstanding the row is dimmed and ignores further clicks
// and shortcuts; it comes back at once after a failed or cancelled switch and 0.5 s after a successful one. Main
// thread; the environment must outlive the row.
class LowPowerModeToggleRow : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal switchPosition READ switchPosition WRITE setSwitchPosition)

public:
    static constexpr platform::Duration kUndimDelay{500};
    static constexpr QSize kSwitchSize{34, 20};
    static constexpr int kKnobDiameter = 16;
    static constexpr qreal kKnobTravel = 7;

    explicit LowPowerModeToggleRow(DropdownEnvironment& env, QWidget* parent = nullptr);

    bool isToggling() const { return isToggling_; }
    // The state the row shows.
    bool isOn() const { return isOn_; }
    LowPowerModeToggleLook look() const;

    // The request of a click and of the shortcut alike; dropped while one is outstanding.
    void toggleLowPowerMode();

    // 0 off … 1 on; a spring may carry it past either end on the way.
    qreal switchPosition() const { return switchPosition_; }
    void setSwitchPosition(qreal position);

    QRectF leafFrame() const;
    QRectF switchFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followBattery();
    void handleToggleResult(bool failed, bool requested);
    void setToggling(bool toggling);
    void showLeaf(bool animated);

    DropdownEnvironment& env_;
    // The leaf swaps with the system's replace effect.
    kit::SymbolReplacement* leaf_ = nullptr;
    bool isToggling_ = false;
    bool isOn_ = false;
    qreal switchPosition_ = 0;
    platform::ObserverToken shortcutObserver_;
    platform::TimerHandle undim_;
};

} // namespace dropdown
