/*
 * Builds DeviceRowView widgets from sample devices and reads back what they show through child
 * widgets found by object name. The helpers text and slotLine turn those children into plain
 * strings, so names such as percent, slotLine and lastSeen are relied on here and renaming one
 * breaks the tests. Optional parts of a row are expected to be absent from the widget tree, not
 * merely hidden. The lock hint is driven by real button clicks, with an AnimationTestClock in
 * place.
 */
#include "ui/devices/DeviceRowView.h"

#include "DeviceRowFixtures.h"
#include "support/AnimationTestClock.h"
#include "ui/kit/AnchoredPopover.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace devices;
using namespace kit;
using namespace devicesui;

namespace {

using namespace devicerow;

// Searches the whole subtree of row. A missing child yields a marker text, so a comparison fails
// with a readable value instead of a null pointer crash.
QString text(const QWidget& row, const char* name)
{
    const auto* found = row.findChild<DeviceRowText*>(QString::fromLatin1(name));
    return found ? found->text() : QStringLiteral("<none>");
}

// The slot line as read: letters, levels and separators in order.
QStringList slotLine(const QWidget& row)
{
    QStringList out;
    const QWidget* line = row.findChild<QWidget*>(QStringLiteral("slotLine"));
    if (!line) return out;
    // children() lists direct children in the order they were added, which is the reading order
    // only while the row builds its slots from left to right. Raising or lowering a child would
    // change it.
    for (const QObject* child : line->children()) {
        if (child->objectName() == QLatin1String("slot")) {
            // The object name is what justifies this cast, since children() yields plain QObject
            // pointers and can include layouts.
            const auto* entry = static_cast<const QWidget*>(child);
            out << text(*entry, "slotLetter") + u' ' + text(*entry, "slotPercent");
        } else if (child->objectName() == QLatin1String("slotSeparator")) {
            out << static_cast<const DeviceRowText*>(child)->text();
        }
    }
    return out;
}

// The header shows the lower bud, 75 of 80 and 75, and ignores the case at 40. When the right bud
// has no level, the left one alone gives 80.
TEST(DeviceRowView, EarbudsShowTheBudsLevelAndOneEntryPerSlot)
{
    const DeviceRowView row(airPods(80, 75, 40), kNow);
    EXPECT_EQ(text(row, "percent"), QStringLiteral("75%"));
    EXPECT_EQ(row.findChild<BatteryProgressBar*>()->fraction(), 0.75);
    EXPECT_EQ(slotLine(row), QStringList({QStringLiteral("L 80%"), QStringLiteral("·"), QStringLiteral("R 75%"),
                                          QStringLiteral("·"), QStringLiteral("C 40%")}));

    const DeviceRowView missingRight(airPods(80, std::nullopt, 40), kNow);
    EXPECT_EQ(text(missingRight, "percent"), QStringLiteral("80%"));
    // Entry 2 is the right bud, after the left entry and the first separator; its slot stays in
    // the line although it has no level.
    EXPECT_EQ(slotLine(missingRight)[2], QStringLiteral("R —"));
    // Index 1 is the second slotPercent label, that of the right bud, which takes the colour for a
    // missing level.
    const auto* rightLevel = missingRight.findChildren<DeviceRowText*>(QStringLiteral("slotPercent"))[1];
    EXPECT_EQ(rightLevel->rowColor(), (RowColor{SystemColor::secondaryLabel, 0.6}));

    // The temporary row lives until the comparison is done, which is enough for a check against
    // nullptr.
    EXPECT_EQ(DeviceRowView(single(QStringLiteral("Mouse"), 50), kNow).findChild<QWidget*>(QStringLiteral("slotLine")),
              nullptr);
}

// At 5% while charging, the percent stays red and only the bar turns green. With no level the
// percent group is not built, but the bar remains at 0.
TEST(DeviceRowView, ChargingAndMissingLevelsShowInTheHeaderAndBar)
{
    const DeviceRowView charging(single(QStringLiteral("Mouse"), 5, true), kNow);
    EXPECT_NE(charging.findChild<QWidget*>(QStringLiteral("bolt")), nullptr);
    EXPECT_EQ(charging.findChild<DeviceRowText*>(QStringLiteral("percent"))->rowColor(), RowColor{SystemColor::red});
    EXPECT_EQ(charging.findChild<BatteryProgressBar*>()->fillColor(), RowColor{SystemColor::green});

    const DeviceRowView unknown(single(QStringLiteral("Mouse"), std::nullopt), kNow);
    EXPECT_EQ(unknown.findChild<QWidget*>(QStringLiteral("percentGroup")), nullptr);
    EXPECT_EQ(unknown.findChild<BatteryProgressBar*>()->fraction(), 0);

    const DeviceRowView away(stale(single(QStringLiteral("Mouse"), 50), 120), kNow);
    EXPECT_EQ(away.findChild<DeviceRowText*>(QStringLiteral("name"))->rowColor(),
              RowColor{SystemColor::secondaryLabel});
    // The icon is found as a plain QWidget, so its opacity is read through the property system.
    EXPECT_EQ(away.findChild<QWidget*>(QStringLiteral("kindIcon"))->property("symbolOpacity").toDouble(), 0.35);
    EXPECT_EQ(away.findChild<BatteryProgressBar*>()->opacity(), 0.3);
    EXPECT_EQ(text(away, "lastSeen"), QStringLiteral("· 2 min ago"));
}

TEST(DeviceRowView, LiveRowsNeverShowLastSeenOrTheHint)
{
    BluetoothDevice phone =
        device(QStringLiteral("iPhone"), DeviceKind::iPhone, {batteryOf(BluetoothBattery::Slot::single, 60)});
    // An hour-old time would read "· 1 h ago" on a stale row, so it is the live state that hides
    // the label here, not a missing time.
    phone.lastSeen = kNow.addSecs(-3600);
    const DeviceRowView row(phone, kNow);
    EXPECT_EQ(row.findChild<QWidget*>(QStringLiteral("lastSeen")), nullptr);
    EXPECT_EQ(row.lockHintButton(), nullptr);
}

TEST(DeviceRowView, TheNameIsCutButItsTooltipIsWhole)
{
    const QString name = QStringLiteral("Magic Keyboard with Touch ID and Numeric Keypad");
    BluetoothDevice keyboard = single(QStringLiteral("k"), 70);
    keyboard.name = name;
    const DeviceRowView row(keyboard, kNow);
    const auto* shown = row.findChild<DeviceRowText*>(QStringLiteral("name"));
    // left(29) matches the cut by visible characters only because every character of this ASCII
    // name is a single UTF-16 unit.
    EXPECT_EQ(shown->text(), name.left(29) + QStringLiteral("…"));
    EXPECT_EQ(shown->toolTip(), name);
}

TEST(DeviceRowView, TheQuestionMarkOpensAndClosesTheLockHint)
{
    // The order of these locals matters: the row is destroyed first, then the clock, and last the
    // scheduler that the clock was built on.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock(scheduler);
    DeviceRowView row(
        stale(device(QStringLiteral("iPad"), DeviceKind::iPad, {batteryOf(BluetoothBattery::Slot::single, 60)}), 600,
              true),
        kNow);
    row.show();
    ASSERT_NE(row.lockHintButton(), nullptr);
    EXPECT_EQ(text(row, "hintDot"), QStringLiteral("·"));
    EXPECT_FALSE(row.isLockHintShown());

    row.lockHintButton()->click();
    ASSERT_TRUE(row.isLockHintShown());
    // Fetched after the click and the check that the hint is shown, because the lines below
    // dereference it.
    const AnchoredPopover* popover = row.lockHintPopover();
    EXPECT_EQ(popover->anchor(), row.lockHintButton());
    EXPECT_EQ(popover->findChild<QLabel*>(QStringLiteral("lockHintTitle"))->text(),
              QStringLiteral("Why is this reading old?"));
    EXPECT_EQ(popover->content()->width(), 280);

    row.lockHintButton()->click();
    EXPECT_FALSE(row.isLockHintShown()) << "a second click closes it";
    clock.settle();
}

} // namespace
