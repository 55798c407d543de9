/*
 * Checks how the icon settings pass between enum values, raw strings, JSON and the stored user
 * defaults, and which sizes and colours follow from them. A raw string must convert back to the
 * value it came from, and a text that names no case is refused by the parser. The JSON reader
 * turns that refusal into a typed error, while the reader of stored settings turns it into a
 * default. The last test changes the appearance of the whole application and has to put it back.
 */
#include "platform/UserDefaults.h"
#include "ui/kit/AppAppearance.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace menubar;
using namespace kit;

namespace {

// One enum case with the text it is stored under and the name shown to the user. The enum is a
// parameter so that the four tables below share one form.
template <typename E> struct RawRow {
    E value;
    const char* raw;
    const char* displayName;
};

TEST(IconSettings, RawValuesAndNamesOfEveryCase)
{
    // The raw text is not always the enumerator's name: batteryIndicator is kept as "battery" and
    // staticLogo as "logo". Stored settings hold the raw text, so changing one here would leave
    // existing values unreadable.
    const RawRow<MenuBarIconType> types[] = {{MenuBarIconType::batteryIndicator, "battery", "Battery Indicator"},
                                             {MenuBarIconType::minimal, "minimal", "Minimal"},
                                             {MenuBarIconType::staticLogo, "logo", "Ambrel Logo"}};
    for (const auto& row : types) {
        EXPECT_EQ(rawValue(row.value), QString::fromLatin1(row.raw));
        // The way back is checked with the same text, so a raw value that is written but not read
        // again fails here.
        EXPECT_EQ(menuBarIconTypeFromRaw(QString::fromLatin1(row.raw)), row.value);
        EXPECT_EQ(displayName(row.value), QString::fromUtf8(row.displayName));
    }
    // The standard size is stored as "default", which is why the enumerator's own name is refused
    // as a raw text further down.
    const RawRow<MenuBarIconSize> sizes[] = {{MenuBarIconSize::standard, "default", "Default"},
                                             {MenuBarIconSize::large, "large", "Large"}};
    for (const auto& row : sizes) {
        EXPECT_EQ(rawValue(row.value), QString::fromLatin1(row.raw));
        EXPECT_EQ(menuBarIconSizeFromRaw(QString::fromLatin1(row.raw)), row.value);
        EXPECT_EQ(displayName(row.value), QString::fromUtf8(row.displayName));
    }
    // Automatic is stored as "auto", both here and for the logo colours.
    const RawRow<BatteryIconAppearance> appearances[] = {{BatteryIconAppearance::automatic, "auto", "Auto"},
                                                         {BatteryIconAppearance::light, "light", "Light"},
                                                         {BatteryIconAppearance::dark, "dark", "Dark"}};
    for (const auto& row : appearances) {
        EXPECT_EQ(rawValue(row.value), QString::fromLatin1(row.raw));
        EXPECT_EQ(batteryIconAppearanceFromRaw(QString::fromLatin1(row.raw)), row.value);
        EXPECT_EQ(displayName(row.value), QString::fromUtf8(row.displayName));
    }
    const RawRow<StaticLogoColor> colors[] = {{StaticLogoColor::automatic, "auto", "Auto"},
                                              {StaticLogoColor::white, "white", "White"},
                                              {StaticLogoColor::black, "black", "Black"}};
    for (const auto& row : colors) {
        EXPECT_EQ(rawValue(row.value), QString::fromLatin1(row.raw));
        EXPECT_EQ(staticLogoColorFromRaw(QString::fromLatin1(row.raw)), row.value);
        EXPECT_EQ(displayName(row.value), QString::fromUtf8(row.displayName));
    }
    // The comparison is exact, and the dash is U+2013, not a hyphen.
    EXPECT_EQ(description(MenuBarIconType::batteryIndicator),
              QStringLiteral("Shows battery level and charging status \u2013 Ambrel's opinionated design"));
}

TEST(IconSettings, OnlyExactRawTextsBuildAValue)
{
    // Matching is case-sensitive and does not trim: "Large" and " white" fail although "large" and
    // "white" are raw texts. Enumerator names such as "standard" are no substitute for them
    // either.
    EXPECT_FALSE(menuBarIconTypeFromRaw(u"Battery").has_value());
    EXPECT_FALSE(menuBarIconTypeFromRaw(u"batteryIndicator").has_value());
    EXPECT_FALSE(menuBarIconSizeFromRaw(u"standard").has_value());
    EXPECT_FALSE(menuBarIconSizeFromRaw(u"Large").has_value());
    EXPECT_FALSE(batteryIconAppearanceFromRaw(u"automatic").has_value());
    EXPECT_FALSE(staticLogoColorFromRaw(u" white").has_value());
}

TEST(IconSettings, JsonIsTheRawStringAndUnknownStringsAreCorruptData)
{
    EXPECT_EQ(toJson(MenuBarIconSize::large), QJsonValue(QStringLiteral("large")));
    EXPECT_EQ(menuBarIconSizeFromJson(QJsonValue(QStringLiteral("default"))).value(), MenuBarIconSize::standard);

    // A string that names no case and a value that is not a string are different errors: "huge" is
    // corrupt data, the number 3 a type mismatch.
    const auto unknown = menuBarIconSizeFromJson(QJsonValue(QStringLiteral("huge")));
    // Stops the test on an unexpected success, since the next line reads the error.
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().kind, RawValueDecodingError::Kind::dataCorrupted);
    const auto number = menuBarIconTypeFromJson(QJsonValue(3));
    ASSERT_FALSE(number.ok());
    EXPECT_EQ(number.error().kind, RawValueDecodingError::Kind::typeMismatch);
    EXPECT_EQ(staticLogoColorFromJson(QJsonValue(QStringLiteral("black"))).value(), StaticLogoColor::black);
    EXPECT_EQ(batteryIconAppearanceFromJson(toJson(BatteryIconAppearance::dark)).value(), BatteryIconAppearance::dark);
}

TEST(IconSettings, StoredTextsThatNameNoCaseReadAsTheBindingsDefault)
{
    // Declared before the defaults so that the folder is removed after the object whose file lies
    // in it.
    QTemporaryDir home;
    platform::UserDefaults defaults(QStringLiteral("test"), home.filePath(QStringLiteral("defaults.json")));

    // Nothing is stored yet, so this is the default for an absent key.
    EXPECT_EQ(storedMenuBarIconSize(defaults), MenuBarIconSize::standard);
    defaults.set(kMenuBarIconSizeSetting.key(), platform::Value(QStringLiteral("large")));
    EXPECT_EQ(storedMenuBarIconSize(defaults), MenuBarIconSize::large);
    defaults.set(kMenuBarIconSizeSetting.key(), platform::Value(QStringLiteral("gigantic")));
    // The caller passes a default other than the usual one, so the result shows that an unknown
    // text gives the caller's choice and not the built-in standard size.
    EXPECT_EQ(storedMenuBarIconSize(defaults, MenuBarIconSize::large), MenuBarIconSize::large);
    // A stored value of the wrong type is treated like an unknown text and does not fail.
    defaults.set(kMenuBarIconTypeSetting.key(), platform::Value(42));
    EXPECT_EQ(storedMenuBarIconType(defaults), MenuBarIconType::batteryIndicator);
    defaults.set(kBatteryIndicatorAppearanceSetting.key(), platform::Value(QStringLiteral("dark")));
    EXPECT_EQ(storedBatteryIconAppearance(defaults, kBatteryIndicatorAppearanceSetting), BatteryIconAppearance::dark);
    // The two appearance settings have separate keys, so the dark value written for one leaves the
    // other at automatic.
    EXPECT_EQ(storedBatteryIconAppearance(defaults, kBatteryIconAppearanceSetting), BatteryIconAppearance::automatic);
    EXPECT_EQ(storedStaticLogoColor(defaults), StaticLogoColor::automatic);
}

// Expected results for one pair of size and style. The points are a value of their own, not the
// scale applied to a base height: the large minimal icon has scale 1.14, and 16 × 1.14 is 18.24,
// yet 19 is expected.
struct SizeRow {
    MenuBarIconSize size;
    MenuBarIconType type;
    double scale;
    double height;
    double points;
};

TEST(MenuBarIconSize, ScaleHeightAndIconHeightRules)
{
    // The battery indicator is the exception among the standard sizes: its scale of 1.05 differs
    // from its height scale of 1.1, and it already has the 19 points of the large icons.
    const SizeRow rows[] = {
        {MenuBarIconSize::standard, MenuBarIconType::batteryIndicator, 1.05, 1.1, 19},
        {MenuBarIconSize::standard, MenuBarIconType::minimal, 1.0, 1.0, 16},
        {MenuBarIconSize::standard, MenuBarIconType::staticLogo, 1.0, 1.0, 16},
        {MenuBarIconSize::large, MenuBarIconType::batteryIndicator, 1.2, 1.2, 19},
        {MenuBarIconSize::large, MenuBarIconType::minimal, 1.14, 1.14, 19},
        {MenuBarIconSize::large, MenuBarIconType::staticLogo, 1.2, 1.2, 19},
    };
    for (const SizeRow& row : rows) {
        // Names the size and style in a failure message, since the three checks below carry no
        // text of their own.
        SCOPED_TRACE(rawValue(row.size).toStdString() + " " + rawValue(row.type).toStdString());
        EXPECT_DOUBLE_EQ(scaleFactor(row.size, row.type), row.scale);
        EXPECT_DOUBLE_EQ(heightScale(row.size, row.type), row.height);
        EXPECT_DOUBLE_EQ(iconHeight(row.size, row.type), row.points);
    }
}

TEST(StaticLogoColor, AutoFollowsTheApplicationsAppearance)
{
    // The appearance belongs to the whole process, so it is set explicitly before each group of
    // checks.
    applyAppAppearance(AppAppearance::dark);
    EXPECT_TRUE(isSystemAppearanceDark());
    EXPECT_EQ(color(StaticLogoColor::automatic), QColor(Qt::white));

    applyAppAppearance(AppAppearance::light);
    EXPECT_FALSE(isSystemAppearanceDark());
    EXPECT_EQ(color(StaticLogoColor::automatic), QColor(Qt::black));
    // A fixed colour stays as chosen under the light appearance, where automatic turns black.
    EXPECT_EQ(color(StaticLogoColor::white), QColor(Qt::white));

    // Restores the default for tests that run later in the same process. The checks above do not
    // end the test when they fail, so this line is still reached.
    applyAppAppearance(AppAppearance::automatic);
}

} // namespace
