/*
 * Works on the battery section in two separate steps: one posts the notification asking for it to
 * expand, the other scrolls the panel to it.
 */
#include "tools/shots/BatteryInfoShots.h"

#include "foundation/KeyboardShortcut.h"
#include "platform/NotificationCenter.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/battery/BatterySpecsView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace foundation;
using namespace dropdownbattery;
using namespace dropdown;

namespace shots {

void expandBatteryInfoForReview(DropdownEnvironment& env)
{
    env.notifications.post(QString::fromLatin1(ambrelExpandBatteryInfo));
}

void showBatteryInfoForReview(QWidget& panel)
{
    auto* section = panel.findChild<BatterySpecsView*>();
    auto* scroll = panel.findChild<QScrollArea*>();
    if (!section || !scroll || !scroll->widget()) return;
    QApplication::processEvents();
    // Measured after pending layout has run, in the scrolled content's own coordinates, so the
    // current scroll position does not matter. The scroll bar clamps the value to its range.
    const int top = section->mapTo(scroll->widget(), QPoint(0, 0)).y();
    scroll->verticalScrollBar()->setValue(top);
    QApplication::processEvents();
}

} // namespace shots
