/*
 * Checks that battery registry data from an iOS device, given as property-list text or as
 * ready-made dictionaries, turns into the expected battery record or into none. Text cases go
 * through the whole decoder, field cases go through the local parse helper, and the smaller
 * decoding helpers are also called directly. The dictionary cases mainly settle which source wins:
 * the top dictionary, its BatteryData, the pack node or the pack's BatteryData. Times are fixed
 * constants, so ages do not depend on the clock. One case changes the process time zone and must
 * put it back before it asserts anything.
 */
#include "devices/mobile/IOSBatteryRegistry.h"

#include "support/QtPrinters.h"

#include <QtCore/QFile>
#include <QtCore/QTimeZone>
#include <QtCore/QtGlobal>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

using namespace devices;

using platform::Value;
using Dictionary = Value::Dictionary;

namespace {

// DateOfFirstUse counts seconds from this instant, so 86400 stands for midnight UTC on 2 January
// 2001.
const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
// The default reading time. Its 14:05:09 past midnight keeps the day counts in the age cases hours
// away from a day boundary.
const QDateTime kNow(QDate(2026, 3, 1), QTime(14, 5, 9), QTimeZone::utc());

// AMBREL_SOURCE_DIR has to be a string literal, because it is joined to the path at compile time.
QString fixture(const char* name)
{
    QFile file(QStringLiteral(AMBREL_SOURCE_DIR "/tests/fixtures/ios/") + QString::fromLatin1(name));
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. After a failed open the text is empty, which decodes to no battery, so the caller's
    // own ASSERT then ends the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Leaving out the pack means that no pack node exists, which is not the same as passing an empty
// dictionary.
std::optional<IOSBattery> parse(const Dictionary& top, const std::optional<Dictionary>& pack = std::nullopt,
                                const QDateTime& now = kNow)
{
    return ios::parseBattery(top, pack, now);
}

// A battery that is present whatever the case adds, so each case can look at one field.
Dictionary withDesign(Dictionary top)
{
    // Without a usable capacity the parser returns nothing and there would be no field to look at.
    // try_emplace leaves a DesignCapacity set by the case alone, and the by-value parameter keeps
    // the case table unchanged.
    top.try_emplace(QStringLiteral("DesignCapacity"), 3000);
    return top;
}

double secondsSinceReference(const QDateTime& date)
{
    // Goes through milliseconds and divides as a double, so a fraction of a second is kept.
    return double(kReferenceDate.msecsTo(date)) / 1000.0;
}

} // namespace

TEST(IOSBatteryRegistry, WrappedFixtureFillsEveryField)
{
    // The fixture's date is this count of seconds, and the reading time is derived from it, so the
    // expected age of 10 holds whatever the current date is. The extra hour puts the reading past
    // the tenth full day instead of exactly on it.
    const QDateTime firstUse = kReferenceDate.addSecs(700000000);
    const auto battery =
        ios::decodeBatteryRegistry(fixture("registry-wrapped.plist"), firstUse.addDays(10).addSecs(3600));
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->designCapacity, 3274); // top before BatteryData's 3100
    EXPECT_EQ(battery->fullChargeCapacity, 2950);
    EXPECT_EQ(battery->nominalChargeCapacity, 2980);
    EXPECT_EQ(battery->currentCapacity, 1712);
    EXPECT_EQ(battery->uiChargePercent, 58.0);
    EXPECT_EQ(battery->appleHealthMetric, 91);
    EXPECT_EQ(battery->cycleCount, 412);
    EXPECT_EQ(battery->temperatureC, 29.5);
    EXPECT_DOUBLE_EQ(battery->voltage, 3.87);
    // The dump checked below starts with a top-level Amperage of -400, so -512 shows that the
    // instant value was preferred.
    EXPECT_EQ(battery->amperageMA, -512);
    EXPECT_FALSE(battery->isCharging);
    EXPECT_TRUE(battery->externalConnected);
    EXPECT_EQ(battery->serial, QStringLiteral("F8Y1234567890ABCD"));
    EXPECT_EQ(battery->adapterWatts, 20);
    EXPECT_EQ(battery->adapterDescription, QStringLiteral("pd charger"));
    EXPECT_EQ(battery->dateOfFirstUse, firstUse); // top.BatteryData's, not the pack's 0
    EXPECT_EQ(battery->ageDays, 10);
    EXPECT_EQ(battery->manufacturerCode, QStringLiteral("ATL"));
    EXPECT_EQ(battery->manufacturer, QStringLiteral("Sunwoda"));
    EXPECT_EQ(battery->manufacturerPrefix, QStringLiteral("F8Y"));
    // Only the pack's BatteryData has a lifetime record.
    const IOSBatteryLifetime lifetime{24, -3.1, 45.2, 4200, -5100, 3.05, 4.47, 9120};
    EXPECT_EQ(battery->lifetime, lifetime);
    // Fatal, because the checks after it dereference the dump.
    ASSERT_TRUE(battery->rawDump);
    EXPECT_TRUE(battery->rawDump->startsWith(QStringLiteral("Amperage = -400\nAppleRawCurrentCapacity = 1712\n")));
    // Pack entries come with a Pack. prefix, and those of the pack's BatteryData follow the pack's
    // own. The date of 0 appears here although it was rejected as a first-use date: the dump shows
    // raw values, not the interpreted ones.
    EXPECT_TRUE(
        battery->rawDump->contains(QStringLiteral("\nPack.Name = pack\nPack.BatteryData.DateOfFirstUse = 0\n")));
    // Dictionaries at the top level are not written as values of their own; their names are
    // gathered in this closing line, in key order.
    EXPECT_TRUE(
        battery->rawDump->endsWith(QStringLiteral("\ndictionaries = AdapterDetails AmbrelPackNode BatteryData")));
}

TEST(IOSBatteryRegistry, WrapperAndRootGiveTheSameBattery)
{
    // The same node text goes into both documents, so the IORegistry level is the only difference
    // between them.
    const QString node = QStringLiteral("<dict><key>DesignCapacity</key><integer>3000</integer><key>CycleCount</key>"
                                        "<integer>7</integer><key>Serial</key><string>F9Gx</string></dict>");
    const QString bare = QStringLiteral("<plist version=\"1.0\">%1</plist>").arg(node);
    const QString wrapped =
        QStringLiteral("<plist version=\"1.0\"><dict><key>IORegistry</key>%1</dict></plist>").arg(node);
    const auto fromBare = ios::decodeBatteryRegistry(bare, kNow);
    ASSERT_TRUE(fromBare);
    // Makes sure a real reading came out of the bare form, so that the comparison after it cannot
    // pass on two missing batteries.
    EXPECT_EQ(fromBare->cycleCount, 7);
    EXPECT_EQ(ios::decodeBatteryRegistry(wrapped, kNow), fromBare);
}

TEST(IOSBatteryRegistry, BatteryUnderAChildIsFoundButNeverThePackNode)
{
    const auto battery = ios::decodeBatteryRegistry(fixture("battery-under-child.plist"), kNow);
    ASSERT_TRUE(battery);
    // The pack node carries a DesignCapacity of 999, as the dump check below shows, so it would
    // pass for a battery node by its keys. Getting 3000 proves that the search skipped it.
    EXPECT_EQ(battery->designCapacity, 3000);
    EXPECT_EQ(battery->appleHealthMetric, 99);
    // The pack node is still read as the pack.
    EXPECT_EQ(battery->serial, QStringLiteral("F5DPACK"));
    EXPECT_EQ(battery->manufacturer, QStringLiteral("Huizhou Desay Battery"));
    EXPECT_TRUE(battery->rawDump->contains(QStringLiteral("Pack.DesignCapacity = 999")));
}

TEST(IOSBatteryRegistry, FindBatteryNode)
{
    const Dictionary battery{{"DesignCapacity", 3000}};
    const Dictionary other{{"Voltage", 3870}};
    struct Case {
        const char* name;
        Dictionary root;
        std::optional<Dictionary> expected;
    };
    // Only direct children are searched, in key order and not in the order written here. In the
    // second case "a" holds just a Voltage and is passed over, "b" matches on CycleCount, and "c"
    // is never reached although it matches too.
    const Case cases[] = {
        {"a root with a node key of any type is itself",
         {{"BatteryData", "text"}},
         Dictionary{{"BatteryData", "text"}}},
        {"the first child in key order that looks like a node",
         {{"b", Dictionary{{"CycleCount", 1}}}, {"a", other}, {"c", battery}},
         Dictionary{{"CycleCount", 1}}},
        {"the pack node is skipped", {{"AmbrelPackNode", battery}, {"Name", "x"}}, std::nullopt},
        {"grandchildren are not searched", {{"a", Dictionary{{"b", battery}}}}, std::nullopt},
        {"an empty root", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ios::findBatteryNode(c.root), c.expected) << c.name;
    // One of these keys is enough, and even a null value counts: the test is for the presence of
    // the key, not for what it holds.
    for (const char* key : {"AppleRawMaxCapacity", "DesignCapacity", "CycleCount", "BatteryData"})
        EXPECT_TRUE(ios::looksLikeBatteryNode({{key, Value()}})) << key;
    // Keys match by exact case, and MaxCapacity alone does not mark a battery node.
    EXPECT_FALSE(ios::looksLikeBatteryNode({{"MaxCapacity", 100}, {"designcapacity", 1}}));
}

TEST(IOSBatteryRegistry, TextThatGivesNoBattery)
{
    struct Case {
        const char* name;
        QString text;
    };
    // The cases fail at different stages: text that does not parse, a root that is not a
    // dictionary, and a dictionary without a positive capacity. The cut-off text already contains
    // a good DesignCapacity, yet nothing is salvaged from it. A lone surrogate has no valid UTF-8
    // form, and it spoils the whole document, not just its own string.
    const Case cases[] = {
        {"empty", QString()},
        {"not a property list", QStringLiteral("DesignCapacity = 3000")},
        {"an array root", QStringLiteral("<plist><array><integer>1</integer></array></plist>")},
        {"a string root", QStringLiteral("<plist><string>x</string></plist>")},
        {"cut off", QStringLiteral("<plist><dict><key>DesignCapacity</key><integer>3000</integer>")},
        {"a lone surrogate", QStringLiteral("<plist><dict><key>DesignCapacity</key><integer>3000</integer>"
                                            "<key>x</key><string>") +
                                 QChar(0xD800) + QStringLiteral("</string></dict></plist>")},
        {"an empty dictionary", QStringLiteral("<plist><dict/></plist>")},
        {"no usable capacity",
         QStringLiteral("<plist><dict><key>IORegistry</key><dict><key>DesignCapacity</key><integer>0</integer>"
                        "<key>FullChargeCapacity</key><integer>-1</integer></dict></dict></plist>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ios::decodeBatteryRegistry(c.text, kNow), std::nullopt) << c.name;
}

TEST(IOSBatteryRegistry, ParsePropertyListKeepsUnicodeAndWantsADictionary)
{
    // The name has an accented letter and a curly apostrophe, both outside ASCII, so a lossy
    // conversion on the way to the parser would show up here.
    const auto parsed = ios::parsePropertyList(
        QStringLiteral("<plist><dict><key>DeviceName</key><string>Zoë’s iPhone</string></dict></plist>"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->at(QStringLiteral("DeviceName")), Value(QStringLiteral("Zoë’s iPhone")));
    EXPECT_FALSE(ios::parsePropertyList(QStringLiteral("<plist><integer>3</integer></plist>")));
}

TEST(IOSBatteryRegistry, CapacityChainsAndThePercentageStyle)
{
    // The expected values default to a battery that is present but reports nothing, so a case
    // names only the fields it changes.
    struct Case {
        const char* name;
        Dictionary top = {};
        std::optional<Dictionary> pack = std::nullopt;
        bool present = true;
        std::int64_t design = 0;
        std::int64_t full = 0;
        std::int64_t current = 0;
        // Empty means there is no usable percentage, which differs from 0.0: in percent style, a
        // missing CurrentCapacity gives 0.0.
        std::optional<double> percent = std::nullopt;
    };
    // MaxCapacity decides how CurrentCapacity is read. Up to 200 it marks percent style: 100 with
    // 57 gives 57.0 percent and leaves both mAh fields at 0. From 201 on both are mAh: 3200 with
    // 1600 gives full 3200 and current 1600, with no percentage. For the full capacity,
    // BatteryData's FullChargeCapacity (2600) beats top's (2000), which beats MaxCapacity (3200);
    // AppleRawMaxCapacity beats MaxCapacity as well.
    const Case cases[] = {
        {.name = "percent style with no design capacity",
         .top = {{"DesignCapacity", 0}, {"FullChargeCapacity", 0}, {"MaxCapacity", 100}},
         .present = false},
        {.name = "the same with a design capacity",
         .top = {{"DesignCapacity", 3000}, {"FullChargeCapacity", 0}, {"MaxCapacity", 100}},
         .design = 3000,
         .percent = 0.0},
        {.name = "percent style never takes CurrentCapacity as mAh",
         .top = {{"DesignCapacity", 3000}, {"MaxCapacity", 100}, {"CurrentCapacity", 57}},
         .design = 3000,
         .percent = 57.0},
        {.name = "percent style takes BatteryData RemainingCapacity",
         .top = {{"DesignCapacity", 3000},
                 {"MaxCapacity", 100},
                 {"CurrentCapacity", 57},
                 {"BatteryData", Dictionary{{"RemainingCapacity", 1700}}}},
         .design = 3000,
         .current = 1700,
         .percent = 57.0},
        {.name = "mAh style", .top = {{"MaxCapacity", 3200}, {"CurrentCapacity", 1600}}, .full = 3200, .current = 1600},
        {.name = "201 is the first mAh value",
         .top = {{"MaxCapacity", 201}, {"CurrentCapacity", 100}},
         .full = 201,
         .current = 100},
        {.name = "200 is still a percentage, 201 of it is not",
         .top = {{"DesignCapacity", 3000}, {"MaxCapacity", 200}, {"CurrentCapacity", 201}},
         .design = 3000},
        {.name = "a negative current is no percentage",
         .top = {{"DesignCapacity", 3000}, {"MaxCapacity", 100}, {"CurrentCapacity", -1}},
         .design = 3000},
        {.name = "raw keys win over the mAh keys",
         .top = {{"MaxCapacity", 3200},
                 {"CurrentCapacity", 1600},
                 {"AppleRawMaxCapacity", 3100},
                 {"AppleRawCurrentCapacity", 1500}},
         .full = 3100,
         .current = 1500},
        {.name = "raw max only in the pack's BatteryData",
         .top = {{"CycleCount", 3}},
         .pack = Dictionary{{"BatteryData", Dictionary{{"AppleRawMaxCapacity", 2900}}}},
         .full = 2900},
        {.name = "a raw max of the wrong type is passed over",
         .top = {{"AppleRawMaxCapacity", "3300"}, {"BatteryData", Dictionary{{"AppleRawMaxCapacity", 2800}}}},
         .full = 2800},
        {.name = "a raw max no integer holds is passed over, a real truncates",
         .top = {{"AppleRawMaxCapacity", std::numeric_limits<double>::infinity()}},
         .pack = Dictionary{{"AppleRawMaxCapacity", 2700.9}},
         .full = 2700},
        {.name = "BatteryData FullChargeCapacity before top's",
         .top = {{"FullChargeCapacity", 2000},
                 {"MaxCapacity", 3200},
                 {"BatteryData", Dictionary{{"FullChargeCapacity", 2600}}}},
         .full = 2600},
        {.name = "top FullChargeCapacity before the mAh MaxCapacity",
         .top = {{"FullChargeCapacity", 2000}, {"MaxCapacity", 3200}},
         .full = 2000},
        {.name = "design from BatteryData when top's is of the wrong type",
         .top = {{"DesignCapacity", "3000"}, {"BatteryData", Dictionary{{"DesignCapacity", 3100}}}},
         .design = 3100},
        {.name = "a design capacity as a Boolean counts as 1", .top = {{"DesignCapacity", true}}, .design = 1},
    };
    for (const Case& c : cases) {
        const auto battery = parse(c.top, c.pack);
        // Compares presence first, so a case that expects no battery is checked too and then skips
        // the field checks. A mismatch here ends the test, and the cases after it do not run.
        ASSERT_EQ(battery.has_value(), c.present) << c.name;
        if (!battery) continue;
        EXPECT_EQ(battery->designCapacity, c.design) << c.name;
        EXPECT_EQ(battery->fullChargeCapacity, c.full) << c.name;
        EXPECT_EQ(battery->currentCapacity, c.current) << c.name;
        EXPECT_EQ(battery->uiChargePercent, c.percent) << c.name;
    }
}

TEST(IOSBatteryRegistry, TemperatureVoltageAndAmperage)
{
    struct Case {
        const char* name;
        Dictionary top = {};
        // An implausible temperature gives the same empty value as a missing one, whereas voltage
        // and amperage fall back to 0.
        std::optional<double> temperature = std::nullopt;
        double voltage = 0;
        std::int64_t amperage = 0;
    };
    // Raw temperatures are hundredths of a degree: 2950 / 100 = 29.5. The accepted range includes
    // both ends, 100 and 8000, and a value outside it is dropped, not clamped. Raw voltage is in
    // millivolts, so 3870 becomes 3.87.
    const Case cases[] = {
        {.name = "29.5 °C", .top = {{"Temperature", 2950}}, .temperature = 29.5},
        {.name = "1.0 °C is the lowest", .top = {{"Temperature", 100}}, .temperature = 1.0},
        {.name = "0.99 °C is implausible", .top = {{"Temperature", 99}}},
        {.name = "80.0 °C is the highest", .top = {{"Temperature", 8000}}, .temperature = 80.0},
        {.name = "80.5 °C is implausible", .top = {{"Temperature", 8050}}},
        {.name = "millivolts", .top = {{"Voltage", 3870}}, .voltage = 3.87},
        {.name = "instant amperage wins", .top = {{"InstantAmperage", -512}, {"Amperage", 300}}, .amperage = -512},
        {.name = "amperage alone", .top = {{"Amperage", 300}}, .amperage = 300},
        {.name = "from BatteryData",
         .top = {{"BatteryData", Dictionary{{"Temperature", 3000}, {"Voltage", 4000}}}},
         .temperature = 30.0,
         .voltage = 4.0},
        {.name = "nothing reported"},
    };
    for (const Case& c : cases) {
        // The added design capacity lets even the case with nothing reported produce a battery, so
        // its defaults can be checked.
        const auto battery = parse(withDesign(c.top));
        ASSERT_TRUE(battery) << c.name;
        EXPECT_EQ(battery->temperatureC, c.temperature) << c.name;
        EXPECT_DOUBLE_EQ(battery->voltage, c.voltage) << c.name;
        EXPECT_EQ(battery->amperageMA, c.amperage) << c.name;
    }
}

TEST(IOSBatteryRegistry, HealthMetric)
{
    struct Case {
        const char* name;
        Dictionary top;
        Dictionary data;
        std::optional<std::int64_t> expected;
    };
    // Each key is looked up in BatteryData first and then in top, and the first number found
    // settles that key even when it is out of range. A 0 in BatteryData therefore hides top's 90,
    // and the search moves on to the other keys and last to nominal over design. There 2970 / 3000
    // gives 99, 2985 / 3000 is 99.5 and rounds to 100, and 10 / 3000 rounds to 0, which counts as
    // no metric.
    const Case cases[] = {
        {"BatteryData's percent before top's", {{"MaximumCapacityPercent", 90}}, {{"MaximumCapacityPercent", 88}}, 88},
        {"top's percent when BatteryData has none", {{"MaximumCapacityPercent", 90}}, {}, 90},
        {"a zero in BatteryData hides top's value and falls back to the capacities",
         {{"MaximumCapacityPercent", 90}, {"NominalChargeCapacity", 2970}},
         {{"MaximumCapacityPercent", 0}, {"DesignCapacity", 3000}},
         99},
        {"a zero in BatteryData with no capacities",
         {{"MaximumCapacityPercent", 90}},
         {{"MaximumCapacityPercent", 0}},
         std::nullopt},
        {"the spaced key after a rejected one",
         {{"Maximum Capacity Percent", 91}},
         {{"MaximumCapacityPercent", 0}},
         91},
        {"the last-value key", {}, {{"last_value_MaximumCapacityPercent", 85}}, 85},
        {"101 moves on", {{"last_value_MaximumCapacityPercent", 87}}, {{"MaximumCapacityPercent", 101}}, 87},
        {"nominal over design", {{"NominalChargeCapacity", 2970}, {"DesignCapacity", 3000}}, {}, 99},
        {"a half rounds up", {{"NominalChargeCapacity", 2985}, {"DesignCapacity", 3000}}, {}, 100},
        {"capped at 100", {{"NominalChargeCapacity", 3100}, {"DesignCapacity", 3000}}, {}, 100},
        {"rounding to 0 is none", {{"NominalChargeCapacity", 10}, {"DesignCapacity", 3000}}, {}, std::nullopt},
        {"no nominal", {{"DesignCapacity", 3000}}, {}, std::nullopt},
        {"a zero design", {{"NominalChargeCapacity", 2970}, {"DesignCapacity", 0}}, {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ios::healthMetric(c.top, c.data), c.expected) << c.name;
}

TEST(IOSBatteryRegistry, ManufacturerFromSerial)
{
    struct Case {
        QString serial;
        std::optional<ios::CellMaker> expected;
    };
    // The first three characters are matched without regard to case, and the prefix is returned in
    // upper case. Nothing is trimmed, so a leading blank shifts the prefix and defeats the match,
    // and two characters are too few.
    const Case cases[] = {
        {QStringLiteral("f8y0123456789"), ios::CellMaker{QStringLiteral("Sunwoda"), QStringLiteral("F8Y")}},
        {QStringLiteral("F5DX"), ios::CellMaker{QStringLiteral("Huizhou Desay Battery"), QStringLiteral("F5D")}},
        {QStringLiteral("F9G"), ios::CellMaker{QStringLiteral("Huapu"), QStringLiteral("F9G")}},
        {QStringLiteral("F8"), std::nullopt},
        {QStringLiteral(" F8Y"), std::nullopt},
        {QStringLiteral("ABC123"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ios::manufacturerForSerial(c.serial), c.expected) << c.serial.toStdString();

    // Through a reading: no maker means no prefix either.
    const auto battery = parse(withDesign({{"Serial", "XY"}}));
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->serial, QStringLiteral("XY"));
    EXPECT_EQ(battery->manufacturer, std::nullopt);
    EXPECT_EQ(battery->manufacturerPrefix, std::nullopt);
}

TEST(IOSBatteryRegistry, SerialIsTheFirstStringInTheWideList)
{
    // Neither value is a string, so both are passed over instead of being converted or ending the
    // search. The pack's own serial comes next and wins over the one in the pack's BatteryData.
    const Dictionary top = withDesign({{"Serial", 12345}, {"BatteryData", Dictionary{{"Serial", Value::array({})}}}});
    const Dictionary pack{{"Serial", "F9G-pack"}, {"BatteryData", Dictionary{{"Serial", "F5D-data"}}}};
    const auto battery = parse(top, pack);
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->serial, QStringLiteral("F9G-pack"));
    EXPECT_EQ(battery->manufacturerPrefix, QStringLiteral("F9G"));
}

TEST(IOSBatteryRegistry, ManufacturerCode)
{
    struct Case {
        const char* name;
        QByteArray data;
        std::optional<QString> expected;
    };
    // Reading stops at the first byte outside printable ASCII, and blanks are trimmed from what
    // came before it: "  AB C  " becomes "AB C", with the inner blank kept. Arrays with an
    // embedded zero byte need their length spelled out, as the constructor would otherwise stop at
    // that byte. The DEL literal is split in two because A, B and C are hex digits and would be
    // taken into the escape.
    const Case cases[] = {
        {"stops at the first unprintable byte", QByteArray("ABC\0xyz", 7), QStringLiteral("ABC")},
        {"a leading zero is nothing", QByteArray("\0ABC", 4), std::nullopt},
        {"blanks are trimmed", QByteArray("  AB C  \x01Z"), QStringLiteral("AB C")},
        {"a tab is unprintable", QByteArray("AB\tCD"), QStringLiteral("AB")},
        {"DEL is unprintable",
         QByteArray("\x7F"
                    "ABC"),
         std::nullopt},
        {"bytes above ASCII stop it", QByteArray("ATL\xC3\xA9"), QStringLiteral("ATL")},
        {"only blanks", QByteArray("   "), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ios::decodeManufacturerCode(c.data), c.expected) << c.name;
}

TEST(IOSBatteryRegistry, ManufacturerCodeFallsThroughItsSources)
{
    // Its first byte is unprintable, so it is data of the right type that decodes to nothing.
    const Value undecodable(QByteArray("\0ABC", 4));
    struct Case {
        const char* name;
        Dictionary top;
        // Empty braces in this column mean no pack at all.
        std::optional<Dictionary> pack;
        std::optional<QString> expected;
    };
    // The order is top's ManufacturerData, then MfgData in top's BatteryData, then MfgData in the
    // pack's BatteryData. A source that is mistyped or decodes to nothing does not end the search.
    const Case cases[] = {
        {"top's ManufacturerData first",
         {{"ManufacturerData", QByteArray("TOP")}, {"BatteryData", Dictionary{{"MfgData", QByteArray("BD")}}}},
         {},
         QStringLiteral("TOP")},
        {"an undecodable top goes on to BatteryData",
         {{"ManufacturerData", undecodable}, {"BatteryData", Dictionary{{"MfgData", QByteArray("BD")}}}},
         {},
         QStringLiteral("BD")},
        {"text is not data",
         {{"ManufacturerData", "TEXT"}},
         Dictionary{{"BatteryData", Dictionary{{"MfgData", QByteArray("PACK")}}}},
         QStringLiteral("PACK")},
        {"the pack node itself is not a source", {}, Dictionary{{"MfgData", QByteArray("PACK")}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto battery = parse(withDesign(c.top), c.pack);
        ASSERT_TRUE(battery) << c.name;
        EXPECT_EQ(battery->manufacturerCode, c.expected) << c.name;
    }
}

TEST(IOSBatteryRegistry, DateOfFirstUseAndAge)
{
    const double thirtySixHoursAgo = secondsSinceReference(kNow.addSecs(-36 * 3600));
    struct Case {
        const char* name;
        Dictionary data;
        // Holds what goes inside the pack's BatteryData, not the pack itself; the loop adds the
        // outer level.
        std::optional<Dictionary> packData;
        std::optional<QDateTime> date;
        std::optional<std::int64_t> age;
    };
    // Only a positive, finite number counts as a date. The search is stricter than the one for
    // serials: once BatteryData has the key, a value of the wrong type ends it, so "yesterday"
    // hides a good date in the pack. Ages round down, so 36 hours is 1 day.
    const Case cases[] = {
        {"36 hours before the reading is one day",
         {{"DateOfFirstUse", thirtySixHoursAgo}},
         {},
         kNow.addSecs(-36 * 3600),
         1},
        {"an integer count of seconds",
         {{"DateOfFirstUse", 86400}},
         {},
         kReferenceDate.addDays(1),
         QDate(2001, 1, 2).daysTo(kNow.date())},
        {"zero is no date", {{"DateOfFirstUse", 0}}, {}, std::nullopt, std::nullopt},
        {"negative is no date", {{"DateOfFirstUse", -5.0}}, {}, std::nullopt, std::nullopt},
        {"infinite is no date",
         {{"DateOfFirstUse", std::numeric_limits<double>::infinity()}},
         {},
         std::nullopt,
         std::nullopt},
        {"only the pack's", {}, Dictionary{{"DateOfFirstUse", thirtySixHoursAgo}}, kNow.addSecs(-36 * 3600), 1},
        {"a mistyped value in BatteryData stops the search",
         {{"DateOfFirstUse", "yesterday"}},
         Dictionary{{"DateOfFirstUse", thirtySixHoursAgo}},
         std::nullopt,
         std::nullopt},
        {"a date value is not a count", {{"DateOfFirstUse", kNow}}, {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Dictionary> pack;
        if (c.packData) pack = Dictionary{{"BatteryData", *c.packData}};
        const auto battery = parse(withDesign({{"BatteryData", c.data}}), pack);
        ASSERT_TRUE(battery) << c.name;
        EXPECT_EQ(battery->dateOfFirstUse, c.date) << c.name;
        EXPECT_EQ(battery->ageDays, c.age) << c.name;
    }
}

// The age counts calendar days where the user is: the 23 hours from noon to noon over a spring-forward night are a
// day.
TEST(IOSBatteryRegistry, AgeCountsCalendarDaysAcrossDaylightSaving)
{
    // The time zone belongs to the whole process, so the old value is kept for restoring. A null
    // result means the variable was unset, which is different from set but empty.
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // Makes the C library read TZ again; without it, local times could still follow the old zone.
    tzset();
    // These local times have to be built after the switch, or noon would be noon in another zone.
    const QDateTime firstUse(QDate(2025, 3, 8), QTime(12, 0), Qt::LocalTime);
    const QDateTime now(QDate(2025, 3, 9), QTime(12, 0), Qt::LocalTime);
    // Worked out while the test zone is still in force, since local times depend on it, but
    // asserted only after the restore.
    const qint64 elapsed = firstUse.secsTo(now);
    const Dictionary top =
        withDesign({{"BatteryData", Dictionary{{"DateOfFirstUse", secondsSinceReference(firstUse)}}}});
    const auto battery = parse(top, std::nullopt, now);
    const auto justBefore = parse(top, std::nullopt, now.addSecs(-1));
    // The zone is put back before the first assertion, because a fatal one returns at once and
    // would leave later tests running in New York time.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
    // Confirms that the zone change took effect: a zone without the spring-forward night would
    // give 24 hours, and the age checks would prove nothing about it.
    ASSERT_EQ(elapsed, 23 * 3600);
    EXPECT_EQ(battery->ageDays, 1);
    // At 11:59:59 the date is already the 9th, yet the age is still 0: a day counts only once the
    // local time of first use has been reached again.
    EXPECT_EQ(justBefore->ageDays, 0);
}

TEST(IOSBatteryRegistry, Lifetime)
{
    // A null pointer stands for a missing record and gives no lifetime, whereas a record with a
    // single key gives one with the rest at their defaults.
    EXPECT_EQ(ios::parseLifetime(nullptr), std::nullopt);

    const Dictionary onlyMax{{"MaximumTemperature", 452}};
    IOSBatteryLifetime expected;
    // The raw maximum is in tenths of a degree: 452 becomes 45.2.
    expected.maxTemperatureC = 45.2;
    EXPECT_EQ(ios::parseLifetime(&onlyMax), expected);

    // Reals truncate before the unit changes; a key of the wrong type is 0.
    const Dictionary mixed{{"MinimumPackVoltage", 3050.9}, {"TotalOperatingTime", "9120"}, {"AverageTemperature", 24}};
    const auto lifetime = ios::parseLifetime(&mixed);
    ASSERT_TRUE(lifetime);
    // 3050.9 is cut to 3050 and then divided by 1000; scaling first would give 3.0509.
    EXPECT_DOUBLE_EQ(lifetime->minPackVoltage, 3.05);
    EXPECT_EQ(lifetime->totalOperatingHours, 0);
    // The average is taken in whole degrees, unlike the maximum, which is divided by 10.
    EXPECT_EQ(lifetime->averageTemperatureC, 24.0);

    // top.BatteryData decides when it holds the key, even with a record that is not a dictionary.
    const Dictionary pack{{"BatteryData", Dictionary{{"LifetimeData", onlyMax}}}};
    // The text "none" ends the search and gives no lifetime, although the pack holds a good
    // record. With the key absent from top, as in the check after it, the pack's record is used.
    EXPECT_EQ(parse(withDesign({{"BatteryData", Dictionary{{"LifetimeData", "none"}}}}), pack)->lifetime, std::nullopt);
    EXPECT_EQ(parse(withDesign({}), pack)->lifetime, expected);
    EXPECT_EQ(parse(withDesign({}))->lifetime, std::nullopt);
}

TEST(IOSBatteryRegistry, BooleansAndAdapter)
{
    // Numbers count as true when they are not zero. The 0.5 shows that the test is made on the
    // real value, since truncating it first would give false. Watts, in contrast, are truncated:
    // 20.7 becomes 20.
    const auto charging =
        parse(withDesign({{"IsCharging", 1},
                          {"ExternalConnected", 0.5},
                          {"AdapterDetails", Dictionary{{"Watts", 20.7}, {"Description", "usb-c"}}}}));
    ASSERT_TRUE(charging);
    EXPECT_TRUE(charging->isCharging);
    EXPECT_TRUE(charging->externalConnected);
    EXPECT_EQ(charging->adapterWatts, 20);
    EXPECT_EQ(charging->adapterDescription, QStringLiteral("usb-c"));

    // Text is never read as a Boolean, so "Yes" is false. AdapterDetails is a plain number here,
    // which leaves both adapter fields empty.
    const auto idle = parse(withDesign({{"IsCharging", "Yes"}, {"ExternalConnected", false}, {"AdapterDetails", 20}}));
    ASSERT_TRUE(idle);
    EXPECT_FALSE(idle->isCharging);
    EXPECT_FALSE(idle->externalConnected);
    EXPECT_EQ(idle->adapterWatts, std::nullopt);
    EXPECT_EQ(idle->adapterDescription, std::nullopt);
}

TEST(IOSBatteryRegistry, RawDump)
{
    const QString sixty(60, QLatin1Char('S'));
    struct Case {
        const char* name;
        Dictionary top;
        std::optional<Dictionary> pack;
        QString expected;
    };
    // Lines follow key order within each dictionary, Booleans print as 1 or 0, and the last line
    // has no newline after it. The closing line names only top's dictionaries, so the pack's
    // BatteryData is missing from "A B", and the line is dropped when there are none. The length
    // limit counts visible characters: 47 letters plus an e with a combining accent take 49 UTF-16
    // units but count as 48, so the text is kept.
    const Case cases[] = {
        {"scalars, then BatteryData, then the dictionaries line; a long serial has no line",
         {{"CycleCount", 412}, {"Serial", sixty}, {"BatteryData", Dictionary{{"Voltage", 3870}}}},
         {},
         QStringLiteral("CycleCount = 412\nBatteryData.Voltage = 3870\ndictionaries = BatteryData")},
        {"the pack after top, its BatteryData last before the dictionaries line",
         {{"B", Dictionary{}}, {"A", Dictionary{}}, {"Z", true}},
         Dictionary{{"Serial", "P"}, {"BatteryData", Dictionary{{"Voltage", 3.87}}}},
         QStringLiteral("Z = 1\nPack.Serial = P\nPack.BatteryData.Voltage = 3.87\ndictionaries = A B")},
        {"48 characters are kept, 49 are not; data, dates and arrays never",
         {{"a", QString(48, QLatin1Char('x'))},
          {"b", QString(49, QLatin1Char('x'))},
          {"c", QByteArray("d")},
          {"d", kNow},
          {"e", Value::array({1})},
          {"f", false},
          {"g", -7}},
         {},
         QStringLiteral("a = ") + QString(48, QLatin1Char('x')) + QStringLiteral("\nf = 0\ng = -7")},
        {"a combining accent is one character",
         {{"a", QString(47, QLatin1Char('x')) + QStringLiteral("e\u0301")}},
         {},
         QStringLiteral("a = ") + QString(47, QLatin1Char('x')) + QStringLiteral("e\u0301")},
        {"nothing to show", {{"e", Value::array({})}}, {}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ios::batteryRawDump(c.top, c.pack), c.expected) << c.name;
}

TEST(IOSBatteryRegistry, FirstIntegerPassesOverMissingAndMistypedEntries)
{
    const Dictionary text{{"k", "5"}};
    const Dictionary real{{"k", -2.9}};
    const Dictionary integer{{"k", 9}};
    // A null entry stands for a dictionary that does not exist, so callers can pass a fixed list
    // of sources. The text "5" is not converted, and the search stops at -2.9, before it gets to
    // 9.
    const std::array<const Dictionary*, 4> list{nullptr, &text, &real, &integer};
    // Truncation goes toward zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(ios::firstInteger(QStringLiteral("k"), list), -2);
    EXPECT_EQ(ios::firstInteger(QStringLiteral("missing"), list), std::nullopt);
}
