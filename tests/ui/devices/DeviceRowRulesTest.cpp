/*
 * Checks the free functions that turn a BluetoothDevice and its batteries into the texts, colours
 * and fractions of a device row, without building a widget. Most tests run a table of cases
 * through one or more of these functions, with SCOPED_TRACE naming the failing case. Devices come
 * from builders such as single, airPods and stale, and the current time is passed in as kNow, so a
 * label depends only on its two arguments.
 */
#include "ui/devices/DeviceRowRules.h"

#include "DeviceRowFixtures.h"

#include <gtest/gtest.h>

using namespace devices;
using namespace kit;
using namespace devicesui;

namespace {

using namespace devicerow;
using Slot = BluetoothBattery::Slot;

// Ages are rounded down to whole units and each unit starts exactly at its boundary. For example
// 3,599,000 ms is 59.98 minutes and still reads 59 min, while 3,600,000 ms reads 1 h. From exactly
// 7 days on there is no label at all.
TEST(DeviceRowRules, LastSeenLabelAtEachUnitBoundary)
{
    struct Case {
        const char* name;
        // Age of the sighting in milliseconds; a negative value puts the sighting after kNow.
        qint64 millisAgo;
        std::optional<QString> label;
    };
    const Case cases[] = {
        {"59.9 s", 59'900, QStringLiteral("· just now")},
        {"now", 0, QStringLiteral("· just now")},
        {"60 s", 60'000, QStringLiteral("· 1 min ago")},
        {"1 s before the hour", 3'599'000, QStringLiteral("· 59 min ago")},
        {"one hour", 3'600'000, QStringLiteral("· 1 h ago")},
        {"1 s before a day", 86'399'000, QStringLiteral("· 23 h ago")},
        {"one day", 86'400'000, QStringLiteral("· 1 d ago")},
        {"1 s before 7 days", 7 * 86'400'000LL - 1000, QStringLiteral("· 6 d ago")},
        {"exactly 7 days", 7 * 86'400'000LL, std::nullopt},
        {"a month", 30 * 86'400'000LL, std::nullopt},
        {"in the future", -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Subtracting the age gives the time last seen, so the case with -1 is a sighting 1 ms in
        // the future, which gets no label rather than "just now".
        EXPECT_EQ(deviceRowLastSeenLabel(kNow.addMSecs(-c.millisAgo), kNow), c.label);
    }
    EXPECT_EQ(deviceRowLastSeenLabel(QDateTime(), kNow), std::nullopt) << "an unknown time has no label";
}

// A name of up to 30 characters stays whole and a longer one becomes its first 29 plus an
// ellipsis, so the shown text is at most 30 characters long. What counts as a character is a
// grapheme cluster, not a QChar.
TEST(DeviceRowRules, NamesAreCutAfter29CharactersAsTheUserSeesThem)
{
    const QString thirty(30, u'a');
    // A QString stores this as 8 UTF-16 units, three surrogate pairs and two joiners, so counting
    // with size() or cutting with left() would give wrong results.
    const QString family = QStringLiteral("👨‍👩‍👧"); // one character of several code points
    struct Case {
        const char* name;
        QString in;
        QString shown;
    };
    // In the last case 28 letters and 3 families make 31 characters. The cut keeps 29 of them, the
    // letters and one whole family, and adds the ellipsis.
    const Case cases[] = {
        {"30 characters whole", thirty, thirty},
        {"31 cut to 29 and an ellipsis", thirty + u'b', QString(29, u'a') + QStringLiteral("…")},
        {"clusters count as one", QString(29, u'a') + family, QString(29, u'a') + family},
        {"a cut never splits a cluster", QString(28, u'a') + family + family + family,
         QString(28, u'a') + family + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BluetoothDevice d = single(c.in, 50);
        d.name = c.in;
        EXPECT_EQ(deviceRowDisplayName(d), c.shown);
    }
}

// The bands are below 10 red, 10 to 19 orange, 20 to 79 the label colour and 80 or more green. The
// table holds both edges of each inner band. The icon differs from the others: it is red below 10
// and the plain label colour from 10 on.
TEST(DeviceRowRules, LevelColoursByWholePercent)
{
    const RowColor red{SystemColor::red}, orange{SystemColor::orange}, green{SystemColor::green};
    // The middle band uses one system colour at two opacities: 0.85 for the header and the bar,
    // 0.75 for the slot percent.
    const RowColor primary85{SystemColor::label, 0.85}, primary75{SystemColor::label, 0.75};
    struct Case {
        // Each case must hold a value, because the loop dereferences it; the calls without a level
        // are made separately after the loop.
        std::optional<int> percent;
        bool charging;
        RowColor header;
        RowColor bar;
        RowColor slot;
        RowColor icon;
    };
    const Case cases[] = {
        {9, false, red, red, red, red},
        {0, false, red, red, red, red},
        {10, false, orange, orange, orange, {SystemColor::label}},
        {19, false, orange, orange, orange, {SystemColor::label}},
        {20, false, primary85, primary85, primary75, {SystemColor::label}},
        {79, false, primary85, primary85, primary75, {SystemColor::label}},
        {80, false, green, green, green, {SystemColor::label}},
        // Charging turns only the bar green.
        {5, true, red, green, red, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << *c.percent << (c.charging ? " charging" : ""));
        EXPECT_EQ(deviceRowLevelColor(*c.percent), c.header);
        EXPECT_EQ(batteryBarFillColor(c.percent, c.charging), c.bar);
        EXPECT_EQ(slotPercentColor(c.percent), c.slot);
        EXPECT_EQ(deviceRowIconColor(c.percent), c.icon);
    }
    // Without a level the no-value colours come before charging.
    EXPECT_EQ(batteryBarFillColor(std::nullopt, true), (RowColor{SystemColor::secondaryLabel, 0.4}));
    // A missing level is not treated as 0, which would be red.
    EXPECT_EQ(slotPercentColor(std::nullopt), (RowColor{SystemColor::secondaryLabel, 0.6}));
    EXPECT_EQ(deviceRowIconColor(std::nullopt), RowColor{SystemColor::label});
}

// A level outside 0 to 100 is clamped, so 130 fills the bar and -5 leaves it empty. No level gives
// the same 0 as an empty battery, so the fraction alone cannot tell the two apart.
TEST(DeviceRowRules, BarFractionIsTheClampedLevel)
{
    EXPECT_EQ(batteryBarFraction(std::nullopt), 0);
    EXPECT_EQ(batteryBarFraction(75), 0.75);
    EXPECT_EQ(batteryBarFraction(130), 1.0);
    EXPECT_EQ(batteryBarFraction(-5), 0.0);
}

TEST(DeviceRowRules, HeaderPercentTakesATildeFromAnyApproximateBatteryBelow100)
{
    struct Case {
        const char* name;
        BluetoothDevice device;
        std::optional<QString> text;
    };
    // The header takes the lower of the two buds, 90 of 90 and 95. The case at 40 is lower still
    // but is left out of the level.
    BluetoothDevice approximateCase = airPods(90, 95, 40);
    // Index 2 is the battery of the case. Marking it alone shows that the tilde looks at all
    // batteries while the number looks only at the buds.
    approximateCase.batteries[2].isApproximate = true;
    BluetoothDevice approximateFull = single(QStringLiteral("m"), 100);
    approximateFull.batteries[0].isApproximate = true;
    BluetoothDevice approximate90 = single(QStringLiteral("m"), 90);
    approximate90.batteries[0].isApproximate = true;
    const Case cases[] = {
        {"exact", single(QStringLiteral("m"), 42), QStringLiteral("42%")},
        {"approximate 90", approximate90, QStringLiteral("~90%")},
        {"approximate 100", approximateFull, QStringLiteral("100%")},
        {"the case alone is approximate, and does not count for the level", approximateCase, QStringLiteral("~90%")},
        {"no level", single(QStringLiteral("m"), std::nullopt), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deviceRowPercentText(c.device), c.text);
    }
}

// Both conditions are needed, an earbud kind and at least two batteries; each of the two negative
// cases breaks just one of them.
TEST(DeviceRowRules, EarbudSlotsShowForEarbudsWithTwoOrMoreBatteries)
{
    EXPECT_TRUE(deviceRowShowsSlots(airPods(80, 75, 40)));
    EXPECT_FALSE(
        deviceRowShowsSlots(device(QStringLiteral("buds"), DeviceKind::beatsFit, {batteryOf(Slot::single, 50)})))
        << "one battery";
    EXPECT_FALSE(deviceRowShowsSlots(device(QStringLiteral("cans"), DeviceKind::airpodsMax,
                                            {batteryOf(Slot::left, 50), batteryOf(Slot::right, 50)})))
        << "not an earbud kind";

    struct Case {
        BluetoothBattery battery;
        QString letter;
        QString text;
    };
    // A missing level reads as a dash and not as 0%. The final true passed to batteryOf marks the
    // reading as approximate, and as in the header the tilde goes away at 100. The null QString
    // expected for the single slot compares equal to an empty one.
    const Case cases[] = {
        {batteryOf(Slot::left, 80), QStringLiteral("L"), QStringLiteral("80%")},
        {batteryOf(Slot::right, std::nullopt), QStringLiteral("R"), QStringLiteral("—")},
        {batteryOf(Slot::caseCompartment, 40, false, true), QStringLiteral("C"), QStringLiteral("~40%")},
        {batteryOf(Slot::single, 100, false, true), QString(), QStringLiteral("100%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(slotLetter(c.battery.slot), c.letter);
        EXPECT_EQ(slotPercentText(c.battery), c.text);
    }
}

// The hint needs a phone or pad kind and a reading that is not live. Its title and message then
// depend on whether the device is in range.
TEST(DeviceRowRules, LockHintForPhonesAndPadsWithoutALiveReading)
{
    const auto phone = [](DeviceKind kind) {
        return device(kind == DeviceKind::iPad ? QStringLiteral("iPad") : QStringLiteral("iPhone"), kind,
                      {batteryOf(Slot::single, 60)});
    };
    EXPECT_FALSE(deviceRowShowsLockHint(phone(DeviceKind::iPhone))) << "live";
    EXPECT_FALSE(deviceRowShowsLockHint(stale(single(QStringLiteral("mouse"), 50), 600))) << "not a phone";

    // The reading is 600 seconds old, and the final true keeps the device in range. Without it, as
    // for phoneAway below, the texts speak of a device that is not reachable.
    const BluetoothDevice padInRange = stale(phone(DeviceKind::iPad), 600, true);
    ASSERT_TRUE(deviceRowShowsLockHint(padInRange));
    EXPECT_EQ(lockHintTitle(padInRange), QStringLiteral("Why is this reading old?"));
    EXPECT_TRUE(lockHintMessage(padInRange).startsWith(QStringLiteral("Your iPad is in range")));
    EXPECT_TRUE(lockHintMessage(padInRange).contains(QStringLiteral("while the iPad is locked")));

    const BluetoothDevice phoneAway = stale(phone(DeviceKind::iPhone), 600);
    ASSERT_TRUE(deviceRowShowsLockHint(phoneAway));
    EXPECT_EQ(lockHintTitle(phoneAway), QStringLiteral("Why isn't the battery showing?"));
    EXPECT_TRUE(lockHintMessage(phoneAway).startsWith(QStringLiteral("Your iPhone isn't reachable")));
    EXPECT_TRUE(lockHintMessage(phoneAway).contains(QStringLiteral("while the iPhone is locked")));
}

} // namespace
