/*
 * Checks the rules behind the settings window without opening one: page names and colours, the
 * page a notification names, the stored flags that choose a page at the next opening, and the look
 * and order of the sidebar. The functions are mostly driven by tables of cases, whose name is
 * printed when one fails. The flag tests run over a real defaults store in a temporary folder,
 * because consuming a flag and navigating both write back to that store.
 */
#include "ui/settings/SettingsNavigation.h"
#include "platform/UserDefaults.h"
#include "ui/settings/SettingsWindowRules.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace settings;
using namespace kit;

namespace {

using platform::Value;

// Gives each test a store of its own, so a flag left set by one test can't choose the page in the
// next.
class Defaults : public ::testing::Test {
protected:
    // Must stay above defaults_: the store's path is taken from this folder during construction,
    // and the folder is removed only after the store is gone.
    QTemporaryDir dir_;
    platform::UserDefaults defaults_{QStringLiteral("test"), dir_.filePath(QStringLiteral("d.json"))};

    bool flag(const char* key) const { return defaults_.boolForKey(QString::fromLatin1(key)); }
    void set(const char* key) { defaults_.set(QString::fromLatin1(key), Value(true)); }
};

TEST(SettingsPage, RawValuesTitleKeysAndColoursFollowTheTable)
{
    struct Case {
        SettingsPage page;
        const char* raw;
        const char* titleKey;
        const char* color;
    };
    // The raw value and the title key are separate columns because they can differ: Charging is
    // stored as "Charging" but titled through "Charging Settings". Changing a title must therefore
    // leave the raw value alone, since notifications name pages by it.
    const Case cases[] = {
        {SettingsPage::general, "General", "General", "84CC16"},
        {SettingsPage::menuBar, "Menu Bar", "Menu Bar", "10B981"},
        {SettingsPage::charging, "Charging", "Charging Settings", "14B8A6"},
        {SettingsPage::energy, "App Usage", "App Usage", "0EA5E9"},
        {SettingsPage::iosDevices, "iPhone & iPad", "iPhone & iPad", "4F6BF6"},
        {SettingsPage::about, "About", "About", "6366F1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rawValue(c.page), QString::fromUtf8(c.raw));
        EXPECT_EQ(titleKey(c.page), QString::fromUtf8(c.titleKey));
        EXPECT_EQ(pageColor(c.page), QColor(QStringLiteral("#") + QString::fromLatin1(c.color))) << c.raw;
    }
    // Runs over the full page list, so pages the table above leaves out, such as Battery or
    // Devices, are covered for the way back too.
    for (const SettingsPage page : allSettingsPages())
        EXPECT_EQ(settingsPageFromRaw(rawValue(page)), page) << "every raw value maps back to its page";
}

TEST(SettingsNavigation, UserInfoNamesAPageOnlyByItsExactRawValue)
{
    struct Case {
        const char* name;
        Value::Dictionary userInfo;
        std::optional<SettingsPage> page;
    };
    const QString key = QString::fromLatin1(kSettingsNavigatePageKey);
    // The refused entries are near misses of valid ones. A title key, a lower-case "battery" and
    // the enumerator's name "energy" (whose raw value is "App Usage") all fail the exact
    // comparison; a number has the wrong type, and "target" is the wrong dictionary key even
    // though its value is a real page.
    const Case cases[] = {
        {"raw value", {{key, Value(QStringLiteral("App Usage"))}}, SettingsPage::energy},
        {"raw value with &", {{key, Value(QStringLiteral("iPhone & iPad"))}}, SettingsPage::iosDevices},
        {"title key", {{key, Value(QStringLiteral("Charging Settings"))}}, std::nullopt},
        {"other case", {{key, Value(QStringLiteral("battery"))}}, std::nullopt},
        {"case name", {{key, Value(QStringLiteral("energy"))}}, std::nullopt},
        {"number", {{key, Value(std::int64_t{8})}}, std::nullopt},
        {"missing entry", {{QStringLiteral("target"), Value(QStringLiteral("Battery"))}}, std::nullopt},
        {"no user info", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(navigationTarget(c.userInfo), c.page) << c.name;
    // Ties the two directions together: what the sender packs must be what the receiver unpacks.
    EXPECT_EQ(navigationTarget(navigationUserInfo(SettingsPage::menuBar)), SettingsPage::menuBar);
}

TEST_F(Defaults, OpenOnceFlagsAreAllClearedAndTheLastSetInOrderWins)
{
    struct Case {
        const char* name;
        std::vector<const char*> set;
        std::optional<SettingsPage> page;
    };
    // The winner is decided by the fixed order of the flags, not by when they were set. Devices is
    // set before Widgets here and still wins, and Energy wins although About is set after it.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"about alone", {opensettingsonce::kAbout.name}, SettingsPage::about},
        {"about and battery", {opensettingsonce::kAbout.name, opensettingsonce::kBattery.name}, SettingsPage::battery},
        {"devices over widgets",
         {opensettingsonce::kDevices.name, opensettingsonce::kWidgets.name},
         SettingsPage::devices},
        {"energy over charging",
         {opensettingsonce::kCharging.name, opensettingsonce::kEnergy.name, opensettingsonce::kAbout.name},
         SettingsPage::energy},
    };
    // All cases share one store, so a flag that survived one case would spoil the next. The inner
    // loop therefore looks at the whole flag list and not just at the flags this case set, which
    // also proves that the losing flags are cleared.
    for (const Case& c : cases) {
        for (const char* key : c.set)
            set(key);
        EXPECT_EQ(consumeOpenOnceFlags(defaults_), c.page) << c.name;
        for (const OpenOnceFlag& f : openOnceFlags())
            EXPECT_FALSE(flag(f.flag.name)) << c.name << ": " << f.flag.name;
    }
    // The key is present this time, so the result must depend on the stored value and not on
    // whether the key exists.
    defaults_.set(QString::fromLatin1(opensettingsonce::kWidgets.name), Value(false));
    EXPECT_EQ(consumeOpenOnceFlags(defaults_), std::nullopt) << "a flag stored false is not set";
}

TEST_F(Defaults, NavigationClearsOnlyTheBatteryFlag)
{
    const QString key = QString::fromLatin1(kSettingsNavigatePageKey);
    set(opensettingsonce::kBattery.name);
    set(opensettingsonce::kCharging.name);
    // Going to Charging by notification leaves Charging's own flag set; Battery is the page whose
    // flag is cleared on arrival, as the last step shows.
    EXPECT_EQ(handleNavigation({{key, Value(QStringLiteral("Charging"))}}, defaults_), SettingsPage::charging);
    EXPECT_TRUE(flag(opensettingsonce::kCharging.name)) << "the Charging flag waits for the next opening";
    EXPECT_TRUE(flag(opensettingsonce::kBattery.name));
    // The space inside the name makes it match no page, so no page is returned and the Battery
    // flag must not be touched either.
    EXPECT_EQ(handleNavigation({{key, Value(QStringLiteral("Bat tery"))}}, defaults_), std::nullopt);
    EXPECT_TRUE(flag(opensettingsonce::kBattery.name)) << "a malformed page changes nothing";
    EXPECT_EQ(handleNavigation({{key, Value(QStringLiteral("Battery"))}}, defaults_), SettingsPage::battery);
    EXPECT_FALSE(flag(opensettingsonce::kBattery.name));
    EXPECT_TRUE(flag(opensettingsonce::kCharging.name));
}

TEST(SettingsSidebar, ListsItsOwnOrderWithTwoSectionHeaders)
{
    std::vector<QString> lines;
    // An entry without a page is a section header. Its key is put in brackets so that a header and
    // a page of the same name could not be confused in the list.
    for (const SidebarEntry& entry : sidebarEntries())
        lines.push_back(entry.page ? rawValue(*entry.page) : QStringLiteral("[") + entry.headerKey + "]");
    const std::vector<QString> expected{"General",       "Alerts",    "Menu Bar",   "Charging",  "Devices",
                                        "Widgets",       "Shortcuts", "[Insights]", "App Usage", "Battery",
                                        "iPhone & iPad", "[Ambrel]",  "About"};
    EXPECT_EQ(lines, expected);
}

TEST(SettingsSidebar, DimsOnlyTheIPhoneRowOnIntelOrWhenForced)
{
    struct Case {
        bool appleSilicon;
        bool forced;
        bool dimmed;
    };
    // These are all four combinations: the row is dimmed when the machine is not Apple silicon or
    // when forced, so only {true, false} leaves it plain.
    const Case cases[] = {{true, false, false}, {false, false, true}, {true, true, true}, {false, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(isSidebarRowDimmed(SettingsPage::iosDevices, c.appleSilicon, c.forced), c.dimmed)
            << c.appleSilicon << c.forced;
        EXPECT_FALSE(isSidebarRowDimmed(SettingsPage::battery, c.appleSilicon, c.forced));
    }
}

TEST(SettingsSidebar, NudgesForAnyTranslationOfTheApplicationOnly)
{
    struct Case {
        const char* code;
        bool shown;
    };
    // Codes must match exactly, as "de" against "DE" shows. English, the "system" setting, an
    // empty code and a code outside the application's translations, such as "nl", get no nudge.
    const Case cases[] = {{"en", false}, {"de", true},      {"zh-Hans", true}, {"pt", true},
                          {"nl", false}, {"system", false}, {"", false},       {"DE", false}};
    for (const Case& c : cases)
        EXPECT_EQ(showsTranslationNudge(QString::fromLatin1(c.code)), c.shown) << c.code;
}

TEST(SettingsSidebar, OnlyTheSelectedRowHasABackgroundAndABorder)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const SidebarRowStyle selected = sidebarRowStyle(true, scheme);
        const SidebarRowStyle plain = sidebarRowStyle(false, scheme);
        EXPECT_TRUE(selected.materialBackground);
        EXPECT_GT(selected.borderTop.alpha(), selected.borderBottom.alpha()) << "the border fades downwards";
        EXPECT_FALSE(plain.materialBackground);
        // Alpha is never negative, so a sum of 0 means that each of the three colours is fully
        // transparent.
        EXPECT_EQ(plain.borderTop.alpha() + plain.borderBottom.alpha() + plain.tint.alpha(), 0);
    }
    EXPECT_EQ(sidebarRowStyle(true, ColorScheme::dark).borderTop, QColor::fromRgbF(1, 1, 1, 0.25));
}

} // namespace
