/*
 * Checks how a layout style and a widget family settle the style that is drawn and the number of
 * entries that fit, how enum values map to raw strings and back, and which values the
 * configurations start from. The tests work on plain values and share no state, so their order
 * does not matter. Layout expectations sit in one table whose rows hold both answers for the same
 * input, so a change to the layout rules has to be made in those rows too.
 */
#include "widgets/model/WidgetConfiguration.h"

#include <gtest/gtest.h>

using namespace widgetmodel;

namespace {

using Family = WidgetFamily;
using Style = WidgetLayoutStyle;

TEST(WidgetLayoutStyleTest, EffectiveStyleAndCapacityPerFamily)
{
    struct Case {
        Style style;
        Family family;
        bool showNames;
        Style effective;
        int capacity;
    };
    // Automatic becomes rings on the small and medium families and bars on the two larger ones,
    // while an explicit style stays as chosen. Names cost room in medium rings, 6 entries with
    // them and 8 without, but a medium list holds 4 either way.
    const Case cases[] = {
        {Style::automatic, Family::systemSmall, true, Style::rings, 4},
        {Style::automatic, Family::systemMedium, true, Style::rings, 6},
        {Style::automatic, Family::systemMedium, false, Style::rings, 8},
        {Style::automatic, Family::systemLarge, true, Style::bars, 7},
        {Style::automatic, Family::systemExtraLarge, false, Style::bars, 16},
        {Style::rings, Family::systemSmall, false, Style::rings, 4},
        {Style::rings, Family::systemMedium, true, Style::rings, 6},
        {Style::rings, Family::systemMedium, false, Style::rings, 8},
        {Style::rings, Family::systemLarge, true, Style::rings, 12},
        {Style::rings, Family::systemExtraLarge, true, Style::rings, 12},
        {Style::list, Family::systemSmall, true, Style::list, 3},
        {Style::list, Family::systemMedium, true, Style::list, 4},
        {Style::list, Family::systemMedium, false, Style::list, 4},
        {Style::list, Family::systemLarge, true, Style::list, 7},
        {Style::list, Family::systemExtraLarge, true, Style::list, 16},
        {Style::bars, Family::systemSmall, true, Style::bars, 3},
        {Style::bars, Family::systemMedium, false, Style::bars, 4},
        {Style::bars, Family::systemLarge, false, Style::bars, 7},
        {Style::bars, Family::systemExtraLarge, true, Style::bars, 16},
    };
    for (const Case& c : cases) {
        // The rows share one pair of checks, so the message has to carry the input that failed:
        // style, family and whether names are shown.
        const std::string name = (rawValue(c.style) + QLatin1Char(' ') + rawValue(c.family) +
                                  (c.showNames ? QStringLiteral(" names") : QStringLiteral(" no names")))
                                     .toStdString();
        EXPECT_EQ(effectiveStyle(c.style, c.family), c.effective) << name;
        EXPECT_EQ(capacity(c.style, c.family, c.showNames), c.capacity) << name;
    }
}

TEST(WidgetEnumerationTest, RawValuesRoundTripAndAnythingElseIsNone)
{
    // Two values sharing a raw string would fail here, since the string can lead back to just one
    // of them.
    for (const Style style : allCases<Style>())
        EXPECT_EQ(fromRawValue<Style>(rawValue(style)), style);
    for (const WidgetDeviceSelection selection : allCases<WidgetDeviceSelection>())
        EXPECT_EQ(fromRawValue<WidgetDeviceSelection>(rawValue(selection)), selection);
    for (const WidgetMacGaugeStyle gauge : allCases<WidgetMacGaugeStyle>())
        EXPECT_EQ(fromRawValue<WidgetMacGaugeStyle>(rawValue(gauge)), gauge);
    // Pins the count, because the loop above would pass just as well with a style missing from
    // allCases.
    EXPECT_EQ(allCases<Style>().size(), 4u);
    EXPECT_EQ(fromRawValue<WidgetDeviceSelection>(u"menuBarPins"), WidgetDeviceSelection::menuBarPins);
    // Matching respects case, and a miss gives nullopt rather than falling back to automatic.
    EXPECT_EQ(fromRawValue<WidgetDeviceSelection>(u"menubarpins"), std::nullopt);
    EXPECT_EQ(fromRawValue<Style>(u"Rings"), std::nullopt);
    EXPECT_EQ(fromRawValue<Style>(u"grid"), std::nullopt);
    EXPECT_EQ(fromRawValue<WidgetMacGaugeStyle>(u""), std::nullopt);
}

TEST(WidgetConfigTest, DefaultsAndEqualityOverEveryField)
{
    const WidgetBatteriesConfig standard = WidgetBatteriesConfig::defaults();
    EXPECT_EQ(standard.selection, WidgetDeviceSelection::automatic);
    EXPECT_TRUE(standard.customKeys.isEmpty());
    EXPECT_EQ(standard.style, Style::automatic);
    EXPECT_TRUE(standard.showNames);
    EXPECT_TRUE(standard.includeMac);
    EXPECT_FALSE(standard.monochrome);

    WidgetBatteriesConfig a;
    a.customKeys = {QStringLiteral("dev:1"), QStringLiteral("dev:2")};
    WidgetBatteriesConfig b = a;
    EXPECT_EQ(a, b);
    // The same two keys in another order make a different configuration, because the order of the
    // keys decides where devices are placed.
    b.customKeys = {QStringLiteral("dev:2"), QStringLiteral("dev:1")};
    EXPECT_NE(a, b);

    const WidgetMacConfig mac = WidgetMacConfig::placeholder();
    EXPECT_EQ(mac.gauge, WidgetMacGaugeStyle::bar);
    EXPECT_TRUE(mac.showTimeRemaining && mac.showHealth);
    EXPECT_FALSE(mac.segmentedBar || mac.monochrome);

    WidgetDeviceConfig device = WidgetDeviceConfig::placeholder();
    EXPECT_EQ(device.deviceKey, std::nullopt);
    EXPECT_TRUE(device.showName);
    WidgetDeviceConfig chosen = device;
    // A null QString still fills the optional, so this counts as a chosen key and differs from
    // nullopt.
    chosen.deviceKey = QString();
    EXPECT_NE(device, chosen);
}

} // namespace
