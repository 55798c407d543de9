/*
 * Checks the rules behind the menu bar settings page as plain functions, without building any
 * widget. Most tests are tables of input and expected result, and each row's name is printed when
 * it fails. The display mode rules are tried on bare key values first and then through a defaults
 * file in a temporary home. The strip rules work on pins, devices and MIME data built by the small
 * helpers.
 */
#include "ui/settings/menubar/MenuBarSettingsRules.h"

#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "ui/menubar/MenuBarSettingKeys.h"

#include <QtCore/QMimeData>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace devices;
using namespace menubar;

namespace {

using namespace menubarpage;
using Mode = MenuBarDisplayMode;

// The name repeats the id. The aliases are passed separately, so a device can be made that has an
// id but no alias.
BluetoothDevice device(const char* id, QSet<QString> aliases)
{
    BluetoothDevice d;
    d.id = QString::fromLatin1(id);
    d.aliasIDs = std::move(aliases);
    d.name = d.id;
    return d;
}

// The name matters for a pin without aliases, because its chip then takes the name as its id.
MenuBarDevicePin pin(QStringList aliases, const char* name = "pin")
{
    MenuBarDevicePin p;
    p.aliasIDs = std::move(aliases);
    p.name = QString::fromLatin1(name);
    return p;
}

// Reduces the items to their ids, so a failed comparison prints the order of the strip.
QStringList ids(const std::vector<StripChipItem>& items)
{
    QStringList list;
    for (const StripChipItem& item : items)
        list << item.id;
    return list;
}

// The keys stand in the order hide, time, time and percent. The eight rows cover every combination
// of the three, so a change of precedence shows up in at least one of them.
TEST(MenuBarDisplayModeTest, ReadsTheThreeKeysInPrecedenceOrder)
{
    struct Case {
        const char* name;
        DisplayKeys keys;
        Mode expected;
    };
    const Case cases[] = {
        {"nothing set → percentage", {false, false, false}, Mode::percentage},
        {"time alone → time", {false, true, false}, Mode::time},
        {"time and percent alone", {false, false, true}, Mode::timeAndPercentage},
        {"both time keys → time and percent wins", {false, true, true}, Mode::timeAndPercentage},
        {"hide alone → hidden", {true, false, false}, Mode::hidden},
        {"hide wins over time", {true, true, false}, Mode::hidden},
        {"hide wins over time and percent", {true, false, true}, Mode::hidden},
        {"hide wins over both", {true, true, true}, Mode::hidden},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayMode(c.keys), c.expected) << c.name;
}

// Choosing None is the one choice whose result depends on the keys before it: it sets hide, keeps
// the time key and clears the time and percent key. The other modes give the same keys whatever
// was stored.
TEST(MenuBarDisplayModeTest, ChoosingAModeWritesTheThreeKeys)
{
    struct Case {
        const char* name;
        DisplayKeys before;
        Mode chosen;
        DisplayKeys after;
    };
    const Case cases[] = {
        {"percentage clears all", {true, true, true}, Mode::percentage, {false, false, false}},
        {"time sets only time", {true, false, true}, Mode::time, {false, true, false}},
        {"time and percent sets only it", {false, true, false}, Mode::timeAndPercentage, {false, false, true}},
        {"none after time keeps the time key", {false, true, false}, Mode::hidden, {true, true, false}},
        {"none after time and percent clears it", {false, false, true}, Mode::hidden, {true, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayKeysAfterChoosing(c.chosen, c.before), c.after) << c.name;
        // Ties the two functions together: {true, true, false} still has the time key set, but
        // must read back as hidden because hide wins.
        EXPECT_EQ(displayMode(c.after), c.chosen) << c.name << ": the written keys read back as the choice";
    }
}

TEST(MenuBarDisplayModeTest, WritingNoneOverDefaultsLeavesTheTimeKeyUnwrittenThenPercentageClearsAll)
{
    // Declared before the defaults whose file lies in it, so it is destroyed after them.
    testing_support::TempHome home;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json")));
    writeDisplayMode(defaults, Mode::hidden);
    // An empty object() means nothing is stored under the key, which is different from a stored
    // false. Reading the setting as a bool would not show that difference.
    EXPECT_FALSE(defaults.object(menubar::kShowTimeInMenuBar.key())) << "None never writes the time key";
    EXPECT_TRUE(menubar::kHideMenuBarText.readFrom(defaults));

    // With the time key now stored, None must leave it true, giving {true, true, false}.
    // Percentage then has to clear both keys.
    writeDisplayMode(defaults, Mode::time);
    writeDisplayMode(defaults, Mode::hidden);
    EXPECT_EQ(DisplayKeys::read(defaults), (DisplayKeys{true, true, false}));
    writeDisplayMode(defaults, Mode::percentage);
    EXPECT_EQ(DisplayKeys::read(defaults), (DisplayKeys{false, false, false}));
}

TEST(MenuBarDisplayModeTest, TheDisplayOptionsAreInMenuOrderWithTheMiddleDot)
{
    // ElementsAre checks the order as well as the members, since this is the order of the entries
    // in the menu.
    EXPECT_THAT(displayOptions(),
                testing::ElementsAre(Mode::percentage, Mode::time, Mode::timeAndPercentage, Mode::hidden));
    EXPECT_EQ(displayOptionText(Mode::timeAndPercentage), QString::fromUtf8("Time \u00b7 Percentage"));
    EXPECT_EQ(displayOptionText(Mode::hidden), QStringLiteral("None"));
}

// Each type brings its own pair of keys for the same controls. The minimal type's colour key is
// batteryIconAppearance, which is easily confused with the indicator's batteryIndicatorAppearance.
TEST(MenuBarIconTypeRowsTest, EachTypeShowsItsRowsAndBindsItsOwnKeys)
{
    using enum SettingRow;
    struct Case {
        MenuBarIconType type;
        std::vector<SettingRow> rows;
        const char* colorKey;
        const char* statusKey; // null: no switch
    };
    const Case cases[] = {
        {MenuBarIconType::batteryIndicator,
         {display, appearance, size, statusColors},
         "batteryIndicatorAppearance",
         "batteryIndicatorStatusColors"},
        {MenuBarIconType::minimal,
         {display, appearance, size, statusColors},
         "batteryIconAppearance",
         "minimalStatusColors"},
        {MenuBarIconType::staticLogo, {logoColor}, "staticLogoColor", nullptr},
    };
    for (const Case& c : cases) {
        const IconTypeRows rows = iconTypeRows(c.type);
        EXPECT_EQ(rows.rows, c.rows) << rawValue(c.type).toStdString();
        // Every type has a colour key. The ASSERT keeps a null pointer from being dereferenced on
        // the next line.
        ASSERT_NE(rows.colorKey, nullptr);
        EXPECT_STREQ(rows.colorKey->name, c.colorKey);
        if (c.statusKey) {
            ASSERT_TRUE(rows.statusColorsKey);
            EXPECT_STREQ(rows.statusColorsKey->name, c.statusKey);
        } else {
            // The logo has no status colours row, so it must not name a key for one either.
            EXPECT_FALSE(rows.statusColorsKey);
        }
    }
}

// The flag tells whether the appearance is dark. Automatic takes the contrasting colour, black on
// light and white on dark, while the fixed colours ignore the flag.
TEST(MenuBarLogoSwatchTest, AutoFollowsTheApplicationAppearance)
{
    EXPECT_EQ(logoSwatchColor(StaticLogoColor::automatic, false), QColor(Qt::black));
    EXPECT_EQ(logoSwatchColor(StaticLogoColor::automatic, true), QColor(Qt::white));
    EXPECT_EQ(logoSwatchColor(StaticLogoColor::white, false), QColor(Qt::white));
    EXPECT_EQ(logoSwatchColor(StaticLogoColor::black, true), QColor(Qt::black));
}

TEST(StripChipItemsTest, TheIconStandsAtItsIndexClampedToThePinsOrIsLeftOut)
{
    // The first pin's chip is known by its alias "a". The second has no alias and falls back to
    // its name.
    const std::vector<MenuBarDevicePin> pins{pin({"a"}), pin({}, "B name")};
    // Stands for an icon position that was not chosen. With two pins the valid range is 0 to 2, so
    // this value ends at 2 and -7 ends at 0.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::int64_t index;
        bool shown;
        QStringList expected;
    };
    const Case cases[] = {
        {"index 0 → first", 0, true, {"ambrel.icon", "a", "B name"}},
        {"index 1 → between", 1, true, {"a", "ambrel.icon", "B name"}},
        {"index at the pin count → last", 2, true, {"a", "B name", "ambrel.icon"}},
        {"the stored default → last", kLargest, true, {"a", "B name", "ambrel.icon"}},
        {"a negative index (edited file) → first", -7, true, {"ambrel.icon", "a", "B name"}},
        {"icon hidden → pins only", 1, false, {"a", "B name"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(stripChipItems(pins, c.index, c.shown)), c.expected) << c.name;

    const auto items = stripChipItems(pins, 1, true);
    EXPECT_EQ(items[0].pin, pins[0]) << "a pin's item carries its pin";
    EXPECT_FALSE(items[1].pin) << "the icon's item has none";
    // Without pins the range shrinks to 0, so index 5 still yields the icon by itself.
    EXPECT_EQ(ids(stripChipItems({}, 5, true)), QStringList{"ambrel.icon"});
}

// A pin matches a device when they share an alias. The second device is matched through ble:2
// although its id is kvc:2, and "bare" stays on offer because it has no alias to share.
TEST(AddableDevicesTest, OffersEveryDeviceNoPinMatches)
{
    const std::vector<BluetoothDevice> devices{
        device("hid:1", {"hid:1"}),
        device("kvc:2", {"kvc:2", "ble:2"}), // pinned under its other alias
        device("hidden:3", {"hidden:3"}),    // hidden from the dropdown, not pinned
        device("bare", {}),                  // no aliases: no pin can match it
        device("ble:4", {"ble:4"}),
    };
    const std::vector<MenuBarDevicePin> pins{pin({"ble:2", "old:9"}), pin({"ble:4"})};
    QStringList offered;
    for (const BluetoothDevice& d : addableDevices(devices, pins))
        offered << d.id;
    // The offered devices keep the order of the input list.
    EXPECT_EQ(offered, (QStringList{"hid:1", "hidden:3", "bare"}));
    EXPECT_TRUE(addableDevices({}, pins).empty());
    EXPECT_EQ(addDeviceEmptyText(false), QStringLiteral("No devices detected yet"));
    EXPECT_EQ(addDeviceEmptyText(true), QStringLiteral("No more devices to add"));
}

TEST(StripDragRulesTest, OnlyThisStripsDragsAreAcceptedAndEnteringAnotherChipMoves)
{
    const QByteArray token("strip-1");
    // The text is there in every case and the token just when a pointer is given, so the token
    // alone decides the outcome. The returned owner lives until the end of the full expression,
    // which keeps get() valid during the call.
    auto mime = [](const QByteArray* stripToken) {
        auto data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("a"));
        if (stripToken) data->setData(QString::fromLatin1(kStripDragMimeType), *stripToken);
        return data;
    };
    const QByteArray other("strip-2");
    EXPECT_TRUE(isOwnStripDrag(mime(&token).get(), token));
    EXPECT_FALSE(isOwnStripDrag(mime(&other).get(), token)) << "another page's strip";
    EXPECT_FALSE(isOwnStripDrag(mime(nullptr).get(), token)) << "outside text";
    EXPECT_FALSE(isOwnStripDrag(nullptr, token));
    EXPECT_FALSE(isOwnStripDrag(mime(&token).get(), QByteArray())) << "a strip without a token accepts nothing";

    EXPECT_FALSE(moveOnDropEntered(std::nullopt, QStringLiteral("a"))) << "no drag under way";
    EXPECT_FALSE(moveOnDropEntered(QStringLiteral("a"), QStringLiteral("a"))) << "over itself";
    // The result is the pair of dragged id and target id, in that order.
    EXPECT_EQ(moveOnDropEntered(QStringLiteral("ambrel.icon"), QStringLiteral("a")),
              std::make_pair(QStringLiteral("ambrel.icon"), QStringLiteral("a")));
}

} // namespace
