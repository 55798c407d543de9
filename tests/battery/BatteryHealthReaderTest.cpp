/*
 * Checks how battery readings are found in the registry and turned into statistics, using a fake
 * Mac that a test fills with its own entries. Tests of the static helpers pass dictionaries
 * straight in, while lookup tests add entries first and then ask which one the reader chose. On
 * the detailed path, readDetailed fetches the root, the gauge and its pack, and applying that
 * result fills a BatteryStatistics. A capacity below the floor counts as missing on this path,
 * which is why many entries carry 100 or 150 to be passed over. The power-source keys take a
 * separate path without that floor.
 */
#include "battery/BatteryHealthReader.h"

#include "FakeMac.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace foundation;

using namespace battery;

namespace {

using platform::Value;
using Dictionary = Value::Dictionary;

class BatteryHealthReaderTest : public testing::Test {
protected:
    // Must stay declared before reader, because members are built in order of declaration and the
    // reader is given this object's registry and SMC. googletest builds a new fixture for each
    // test, so entries added in one never show up in another.
    FakeMac mac;
    BatteryHealthReader reader{mac.registry, *mac.smc};
};

// The key order outranks the place a value is found in. With NominalChargeCapacity 4800 at the top
// and AppleRawMaxCapacity 4650 inside BatteryData, the result is 4650: the first key is tried in
// its possible places before the second key is looked at.
TEST_F(BatteryHealthReaderTest, TakesTheFirstPlausibleValueByKeyThenSource)
{
    struct Case {
        const char* name;
        Dictionary properties;
        std::optional<std::int64_t> maximum;
    } const cases[] = {
        {"a raw maximum below 200 falls through",
         {{"AppleRawMaxCapacity", 150}, {"NominalChargeCapacity", 4800}},
         4800},
        {"the first key wins over later ones", {{"AppleRawMaxCapacity", 4700}, {"NominalChargeCapacity", 4800}}, 4700},
        {"a key in BatteryData before a later key at the top",
         {{"NominalChargeCapacity", 4800}, {"BatteryData", Dictionary{{"AppleRawMaxCapacity", 4650}}}},
         4650},
        {"the pack's BatteryData is the third source",
         {{BatteryHealthReader::packNodeKey, Dictionary{{"BatteryData", Dictionary{{"MaxCapacity", 4400}}}}}},
         4400},
        {"fractions truncate", {{"FullChargeCapacity", 4599.9}}, 4599},
        {"200 is the floor itself", {{"MaxCapacity", 200}}, 200},
        {"text is not a number", {{"MaxCapacity", "4800"}}, std::nullopt},
        {"nothing plausible", {{"MaxCapacity", 100}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Every row is searched with the same four keys in the same order, so a row's result
        // depends only on its values and where they sit. The floor is inclusive: 200 is accepted,
        // 150 and 100 are not. A row with no acceptable value gives nullopt rather than 0.
        EXPECT_EQ(BatteryHealthReader::firstPlausibleInteger(
                      c.properties,
                      {u"AppleRawMaxCapacity", u"NominalChargeCapacity", u"FullChargeCapacity", u"MaxCapacity"},
                      BatteryHealthReader::mAhFloor),
                  c.maximum)
            << c.name;
    }
}

// Health is maximum over design in percent: 4275 / 5000 is 85.5 and becomes 86, while 5600 / 5000
// is 112 and is held at 100. When either capacity is 0 there is no ratio to take, and
// batteryHealth stays at the 100 a new BatteryStatistics starts with. A 100 therefore means
// something only while hasHealthData is true.
TEST_F(BatteryHealthReaderTest, HealthIsRoundedHalfAwayFromZeroAndClamped)
{
    struct Case {
        const char* name;
        std::int64_t design;
        std::int64_t maximum;
        std::int64_t health;
        bool hasHealthData;
    } const cases[] = {
        {"85.5 rounds up", 5000, 4275, 86, true},
        {"85.48 rounds down", 5000, 4274, 85, true},
        {"above design is clamped", 5000, 5600, 100, true},
        {"no design capacity keeps the previous value", 0, 4800, 100, false},
        {"no full-charge capacity keeps it too", 5000, 0, 100, false},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that the last two rows see the starting values and not a
        // hasHealthData left true by an earlier row.
        BatteryStatistics statistics;
        statistics.designCapacity = c.design;
        statistics.currentMaxCapacity = c.maximum;
        BatteryHealthReader::updateHealthPercentage(statistics);
        EXPECT_EQ(statistics.batteryHealth, c.health) << c.name;
        EXPECT_EQ(statistics.hasHealthData, c.hasHealthData) << c.name;
    }
}

// withSmcTemperature pairs the properties with an SMC reading where one is needed, and
// batteryTemperature then picks the value. Registry temperatures are hundredths of a degree, so
// 3050 is 30.5 °C. Both ends of the range are tested: 40 is 0.4 °C and 12500 is 125 °C, and
// neither is accepted.
TEST_F(BatteryHealthReaderTest, TemperatureFallsBackFromTheRegistryToTheSmc)
{
    // An assertion, not an expectation: the rows that fall back to 31.5 can't pass without an open
    // SMC.
    ASSERT_TRUE(mac.smc->open());
    // sp78 has 8 fraction bits, so 31.5 and the 0.25 used further down are stored exactly and can
    // be compared with ==.
    mac.setSmcSp78(QStringLiteral("TB0T"), 31.5);
    struct Case {
        const char* name;
        Dictionary properties;
        std::optional<double> celsius;
    } const cases[] = {
        {"hundredths of a degree", {{"Temperature", 3050}}, 30.5},
        {"0.4 °C is rejected for the virtual value", {{"Temperature", 40}, {"VirtualTemperature", 2980}}, 29.8},
        {"in BatteryData", {{"BatteryData", Dictionary{{"Temperature", 2875}}}}, 28.75},
        {"nothing plausible in the registry reads the SMC", {{"Temperature", 40}, {"VirtualTemperature", 12500}}, 31.5},
        {"no key at all reads the SMC", {}, 31.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatteryHealthReader::batteryTemperature(reader.withSmcTemperature(c.properties)), c.celsius)
            << c.name;

    // The count is taken after the table has run, so that the next call alone is measured. An
    // equal count afterwards shows that a plausible registry temperature costs no SMC traffic.
    const std::size_t calls = mac.smcClient.callCount();
    EXPECT_EQ(reader.withSmcTemperature({{"Temperature", 3050}}).smcTemperature, std::nullopt);
    EXPECT_EQ(mac.smcClient.callCount(), calls) << "the SMC is not asked when the registry answers";

    mac.setSmcSp78(QStringLiteral("TB0T"), 0.25);
    EXPECT_EQ(reader.withSmcTemperature({}).smcTemperature, std::nullopt) << "the SMC's value must be plausible too";
    // A missing key gives the same nullopt as an implausible reading, so a caller can't tell the
    // two apart.
    mac.smcClient.removeKey(QStringLiteral("TB0T"));
    EXPECT_EQ(reader.withSmcTemperature({}).smcTemperature, std::nullopt);
}

// Entries are added from the least to the most preferred, so each step shows the new one taking
// over from the last: first the search through the tree, then IOPMPowerSource, then
// AppleSmartBattery. Adding them in the opposite order would prove nothing about precedence.
TEST_F(BatteryHealthReaderTest, LocatesTheGaugeByClassThenOverTheServicePlane)
{
    // With no entries at all the result is empty, not a gauge with empty properties.
    EXPECT_FALSE(reader.locateGaugeNode());

    // Found only by the search: under a parent, with its design capacity in BatteryData.
    const auto parent = mac.registry.add(QStringLiteral("IOResources"));
    mac.registry.add(QStringLiteral("ThirdPartyGauge"), {{"BatteryData", Dictionary{{"DesignCapacity", 4000}}}},
                     parent);
    EXPECT_EQ(reader.locateGaugeNode()->place, QStringLiteral("service-plane search"));

    mac.registry.add(QStringLiteral("IOPMPowerSource"), {{"DesignCapacity", 4500}});
    EXPECT_EQ(reader.locateGaugeNode()->place, QStringLiteral("IOPMPowerSource"));

    // A smart battery without a plausible design capacity is passed over for the next class.
    const auto smartBattery = mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 150}});
    EXPECT_EQ(reader.locateGaugeNode()->place, QStringLiteral("IOPMPowerSource"));
    // The same entry is preferred as soon as its capacity is plausible. The choice is made anew on
    // each call, so an earlier answer of IOPMPowerSource does not stick.
    mac.registry.setProperty(smartBattery, QStringLiteral("DesignCapacity"), 5103);
    EXPECT_EQ(reader.locateGaugeNode()->place, QStringLiteral("AppleSmartBattery"));
}

// A registry whose tree lists the root again under one of its descendants, as a
// malformed simulator tree might.
class CyclicRegistry final : public platform::Registry {
public:
    // Keeps a reference to inner and does not own it, so the wrapped registry must outlive this
    // object. loop is the entry that will list the root among its children.
    CyclicRegistry(FakeRegistry& inner, platform::RegistryEntryId loop) : inner_(inner), loop_(loop) {}

    // Interface: platform::Registry
    std::vector<platform::RegistryEntryId> matchingServices(const QString& name) override
    {
        return inner_.matchingServices(name);
    }
    std::optional<QString> className(platform::RegistryEntryId entry) override { return inner_.className(entry); }
    std::optional<Dictionary> properties(platform::RegistryEntryId entry) override { return inner_.properties(entry); }
    std::optional<Value> property(platform::RegistryEntryId entry, const QString& key) override
    {
        return inner_.property(entry, key);
    }
    platform::RegistryEntryId serviceRoot() override { return inner_.serviceRoot(); }
    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId entry) override
    {
        std::vector<platform::RegistryEntryId> result = inner_.children(entry);
        // The root is added after the real children, so the walk still meets those first. For
        // other entries the list is passed on unchanged.
        if (entry == loop_) result.push_back(inner_.serviceRoot());
        return result;
    }

private:
    FakeRegistry& inner_;
    platform::RegistryEntryId loop_;
};

// No entry here has a design capacity, so the search can't end early on a match and has to walk
// the whole tree. The path runs from the root through IOResources and IOService back to the root;
// a walk that followed children without a limit or a memory of visited entries would never return.
TEST_F(BatteryHealthReaderTest, TheServicePlaneSearchSurvivesACycle)
{
    const auto parent = mac.registry.add(QStringLiteral("IOResources"));
    CyclicRegistry cyclic(mac.registry, mac.registry.add(QStringLiteral("IOService"), {}, parent));
    BatteryHealthReader cyclicReader(cyclic, *mac.smc);
    EXPECT_EQ(cyclicReader.searchServicePlane(), std::nullopt);
}

// Follows one reading from the registry to the statistics with a pack attached, then checks which
// of the pack's values can stand in for the gauge's own.
TEST_F(BatteryHealthReaderTest, AttachesThePlausiblePackAndReadsItsBatteryData)
{
    // Added first and with a capacity below the floor, so taking simply the first pack would be
    // caught: 4790 below can come only from the second one.
    mac.registry.add(QStringLiteral("AppleSmartBatteryPack"), {{"DesignCapacity", 100}});
    mac.registry.add(QStringLiteral("AppleSmartBatteryPack"),
                     {{"DesignCapacity", 4800}, {"BatteryData", Dictionary{{"DesignCapacity", 4790}}}});
    mac.registry.add(QStringLiteral("AppleSmartBattery"),
                     {{"DesignCapacity", 4800}, {"AppleRawMaxCapacity", 4560}, {"Serial", "F8Y2"}, {"Voltage", 12480}});

    BatteryStatistics statistics;
    const std::optional<BatteryHealthReader::GaugeNode> gauge = reader.locateGaugeNode();
    ASSERT_TRUE(gauge);
    // The gauge's own values win where it has them: the design capacity is its 4800 and not the
    // 4790 in the pack's BatteryData. Health is then 4560 / 4800, exactly 95 percent.
    BatteryHealthReader::applyBatteryProperties({gauge->properties, std::nullopt}, statistics, -1.0);
    EXPECT_EQ(statistics.designCapacity, 4800);
    EXPECT_EQ(statistics.currentMaxCapacity, 4560);
    EXPECT_EQ(statistics.batteryHealth, 95);
    EXPECT_TRUE(statistics.hasHealthData);
    EXPECT_EQ(statistics.batterySerialNumber, QStringLiteral("F8Y2"));
    EXPECT_DOUBLE_EQ(statistics.voltage, 12.48);
    // The registry's 12480 millivolts became 12.48 volts, and the -1.0 passed as the last argument
    // counts by its size: 12.48 times 1.0. The result is positive although that argument is
    // negative.
    EXPECT_DOUBLE_EQ(statistics.powerUsage, 12.48);

    // The design capacity found only in the pack's BatteryData is used.
    const Dictionary onlyInPack = reader.attachPackNode({});
    // The pack has 4800 at its top level and 4790 in its BatteryData, and the answer is 4790. The
    // pack's top level is not one of the places searched, so a value found only there would not be
    // picked up.
    EXPECT_EQ(
        BatteryHealthReader::firstPlausibleInteger(onlyInPack, {u"DesignCapacity"}, BatteryHealthReader::mAhFloor),
        4790);
}

// Narrowing the lookup to certain keys must not change the statistics. The test compares the
// trimmed read with the whole entries, counts the round trips, and then takes the batteries away
// step by step to see which one each kind of read falls back to.
TEST_F(BatteryHealthReaderTest, AsksForTheBatteryAndItsPackTogetherWithOnlyTheKeysTheStatisticsRead)
{
    // The one constant serves twice: as the name the pack is registered under, and as the key
    // under which its properties are nested in the gauge's dictionary.
    const QString pack = QString::fromLatin1(BatteryHealthReader::packNodeKey);
    // IOSleepSupported, like Qmax and DeviceName below, is there to be left out. The statistics
    // don't read these keys, so they must be absent from the dictionaries that come back.
    mac.registry.add(QStringLiteral("IOPMrootDomain"), {{"Temperature", 2990}, {"IOSleepSupported", true}});
    mac.registry.add(pack, {{"DesignCapacity", 100}});
    mac.registry.add(pack, {{"DesignCapacity", 4800}, {"Qmax", 4790}, {"BatteryData", Dictionary{{"CycleCount", 9}}}});
    const auto smartBattery = mac.registry.add(
        QStringLiteral("AppleSmartBattery"),
        {{"DesignCapacity", 5103}, {"Temperature", 3050}, {"Serial", "B1"}, {"DeviceName", "bq40z651"}});
    const Dictionary packApplied{{"DesignCapacity", 4800}, {"BatteryData", Dictionary{{"CycleCount", 9}}}};

    // The counter also covers earlier calls, so the difference is what matters. Separate lookups
    // for the root, the battery and the pack would give more than 1.
    int before = mac.registry.roundTrips();
    BatteryHealthReader::DetailedRead read = reader.readDetailed();
    EXPECT_EQ(mac.registry.roundTrips() - before, 1) << "the root, the battery and the pack in one lookup";
    ASSERT_TRUE(read.root && read.gauge);
    EXPECT_EQ(read.place, QStringLiteral("AppleSmartBattery"));
    EXPECT_EQ(read.root->properties, (Dictionary{{"Temperature", 2990}}));
    EXPECT_EQ(read.gauge->properties,
              (Dictionary{{"DesignCapacity", 5103}, {"Temperature", 3050}, {"Serial", "B1"}, {pack, packApplied}}));
    // The statistics are those of the whole entries.
    const auto apply = [](const std::optional<BatteryProperties>& root, const Dictionary& gauge) {
        // The root is applied before the gauge on both sides of the comparison. Both entries carry
        // a Temperature, so keeping the same order keeps the two results comparable.
        BatteryStatistics statistics;
        BatteryHealthReader::applyBatteryProperties(*root, statistics, -1.0);
        BatteryHealthReader::applyBatteryProperties({gauge, std::nullopt}, statistics, -1.0);
        return statistics;
    };
    EXPECT_EQ(apply(read.root, read.gauge->properties),
              apply(BatteryProperties{*reader.registryProperties(QStringLiteral("IOPMrootDomain")), std::nullopt},
                    reader.locateGaugeNode()->properties));

    const QStringList keys{"DesignCapacity", "Serial"};
    before = mac.registry.roundTrips();
    // The pack is filtered by the same two keys. It has no Serial, so only its DesignCapacity
    // remains, and its BatteryData is gone because nobody asked for it.
    EXPECT_EQ(reader.batteryPropertiesNamed(keys),
              (Dictionary{{"DesignCapacity", 5103}, {"Serial", "B1"}, {pack, Dictionary{{"DesignCapacity", 4800}}}}));
    EXPECT_EQ(mac.registry.roundTrips() - before, 1);

    // A smart battery without a plausible design capacity leaves the detailed read to the power source, which still
    // gets the pack; the live read takes the smart battery as it is, and the power source only without one.
    mac.registry.add(QStringLiteral("IOPMPowerSource"), {{"DesignCapacity", 4500}, {"Serial", "S1"}});
    // 150 is below the floor, so from here on the two reads disagree about the same registry: the
    // detailed one moves on to IOPMPowerSource with serial S1, while the live one still answers
    // with B1 from the smart battery.
    mac.registry.setProperty(smartBattery, QStringLiteral("DesignCapacity"), 150);
    read = reader.readDetailed();
    EXPECT_EQ(read.place, QStringLiteral("IOPMPowerSource"));
    ASSERT_TRUE(read.gauge);
    EXPECT_EQ(read.gauge->properties, reader.locateGaugeNode()->properties);
    EXPECT_TRUE(read.gauge->properties.count(pack));
    EXPECT_EQ(reader.batteryPropertiesNamed(keys)->at(QStringLiteral("Serial")), Value("B1"));
    mac.registry.remove(smartBattery);
    const std::optional<Dictionary> fallback = reader.batteryPropertiesNamed(keys);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->at(QStringLiteral("Serial")), Value("S1"));
    EXPECT_TRUE(fallback->count(pack));

    FakeMac empty;
    BatteryHealthReader none(empty.registry, *empty.smc);
    // Without any battery this is nullopt and not an empty dictionary, whereas readDetailed still
    // returns a result whose gauge is empty.
    EXPECT_EQ(none.batteryPropertiesNamed(keys), std::nullopt);
    EXPECT_FALSE(none.readDetailed().gauge);
}

// These keys are taken without the floor. AppleRawMaxCapacity 150 is kept although
// NominalChargeCapacity holds a believable 4863; the gauge's lookup would have skipped to the
// latter.
TEST_F(BatteryHealthReaderTest, AppliesThePowerSourceKeysAsGiven)
{
    // Noon local time, and the call below passes no zone, so the day applied and the day expected
    // are both the local one.
    const QDateTime made(QDate(2024, 3, 14), QTime(12, 0));
    const Dictionary description{{"CycleCount", 212},
                                 {"DesignCapacity", 5103},
                                 {"AppleRawMaxCapacity", 150},
                                 {"NominalChargeCapacity", 4863},
                                 {"Voltage", 12611},
                                 {"Temperature", 3050},
                                 {"BatterySerialNumber", "F5D2"},
                                 {"ManufactureDate", made.toSecsSinceEpoch()}};
    BatteryStatistics statistics;
    BatteryHealthReader::applyPowerSourceHealthKeys({description, std::nullopt}, statistics);
    EXPECT_EQ(statistics.cycleCount, 212);
    EXPECT_EQ(statistics.currentMaxCapacity, 150) << "the raw value wins here, with no floor";
    EXPECT_DOUBLE_EQ(statistics.voltage, 12.611);
    EXPECT_DOUBLE_EQ(statistics.temperature, 30.5);
    EXPECT_EQ(statistics.batterySerialNumber, QStringLiteral("F5D2"));
    EXPECT_EQ(statistics.manufactureDate, BatteryHealthReader::mediumDate(made));
    // The format is derived once per locale: a change of language between reads must still show.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The second round goes back to English after German. A cached format kept without regard to
    // its locale would show up here as a date in the wrong style.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(BatteryHealthReader::mediumDate(made, english), QStringLiteral("Mar 14, 2024"));
        EXPECT_EQ(BatteryHealthReader::mediumDate(made, german), QStringLiteral("14. März 2024"));
    }
}

TEST_F(BatteryHealthReaderTest, TheMediumDateIsTheLongDateWithoutItsWeekdayInEveryLocale)
{
    // The long format with every weekday, the comma or point after it and the blanks around it made one space, as
    // this regular expression says it; the months shortened.
    static const QRegularExpression weekday(QStringLiteral("\\s*d{4}[,.]?\\s*"));
    const QDate day(2024, 3, 14);
    int withWeekday = 0;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        // Rebuilds the expected format independently of the code under test. For US English,
        // "dddd, MMMM d, yyyy" loses its weekday, then MMMM becomes MMM, and trimming the blank
        // left in front gives "MMM d, yyyy", or Mar 14, 2024.
        QString format = locale.dateFormat(QLocale::LongFormat);
        if (format.contains(u"dddd")) ++withWeekday;
        format.replace(weekday, QStringLiteral(" "));
        format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        EXPECT_EQ(BatteryHealthReader::mediumDate(QDateTime(day, QTime(12, 0)), locale),
                  locale.toString(day, format.trimmed()))
            << qPrintable(locale.name()) << " " << qPrintable(locale.dateFormat(QLocale::LongFormat));
    }
    // Keeps the loop meaningful: if hardly any locale named the weekday, the comparisons would
    // pass without testing its removal.
    EXPECT_GT(withWeekday, 100) << "most long formats name the weekday";
}

// The date is stored as seconds since the epoch, so the day it stands for depends on the zone.
// 23:30 UTC on the 14th is 08:30 on the 15th in Tokyo, and 19:30 on the 14th in New York, which is
// on daylight time by then.
TEST_F(BatteryHealthReaderTest, TheManufactureDateIsTheDayInTheZoneGiven)
{
    // 23:30 UTC is already the next day in Tokyo and still the same day in New York.
    const QDateTime made(QDate(2024, 3, 14), QTime(23, 30), Qt::UTC);
    const Dictionary description{{"ManufactureDate", made.toSecsSinceEpoch()}};
    const struct {
        const char* zone;
        QDate day;
    } cases[] = {
        {"Asia/Tokyo", QDate(2024, 3, 15)}, {"America/New_York", QDate(2024, 3, 14)}, {"UTC", QDate(2024, 3, 14)}};
    for (const auto& entry : cases) {
        const QTimeZone zone(entry.zone);
        // A system without time zone data gives an invalid zone, which would make the date
        // comparison below meaningless.
        ASSERT_TRUE(zone.isValid()) << entry.zone;
        BatteryStatistics statistics;
        BatteryHealthReader::applyPowerSourceHealthKeys({description, std::nullopt}, statistics, zone);
        // The expected text is built from the plain day at noon, so it does not depend on the
        // conversion being tested.
        EXPECT_EQ(statistics.manufactureDate, BatteryHealthReader::mediumDate(QDateTime(entry.day, QTime(12, 0))))
            << entry.zone;
    }
    // Without a zone the C library's local time decides, as a Qt::LocalTime date does.
    BatteryStatistics local;
    BatteryHealthReader::applyPowerSourceHealthKeys({description, std::nullopt}, local);
    EXPECT_EQ(local.manufactureDate, BatteryHealthReader::mediumDate(made.toLocalTime()));
}

// applyDetailed returns the line to log, or nullopt when there is nothing new to say. The first
// read always has something to report, even if that is the absence of a gauge.
TEST_F(BatteryHealthReaderTest, LogsTheGaugeOnlyWhenItChanges)
{
    const auto battery = mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                                                {"NominalChargeCapacity", 4275},
                                                                                {"AppleRawCurrentCapacity", 3100},
                                                                                {"CycleCount", 87}});
    // Reads again on every call, so a property changed between two calls reaches the next one.
    const auto readAndApply = [](BatteryHealthReader& from, BatteryStatistics& statistics) {
        return from.applyDetailed(from.readDetailed(), statistics, 0);
    };
    BatteryStatistics statistics;
    EXPECT_EQ(readAndApply(reader, statistics),
              QStringLiteral("🔋 Battery gauge [AppleSmartBattery]: design=5000 max=4275 remaining=3100 cycles=87 → "
                             "health=86%"));
    EXPECT_EQ(readAndApply(reader, statistics), std::nullopt);
    // One more cycle is enough for a new line, though the capacities and the health are as before.
    mac.registry.setProperty(battery, QStringLiteral("CycleCount"), 88);
    EXPECT_TRUE(readAndApply(reader, statistics));

    FakeMac empty;
    BatteryHealthReader none(empty.registry, *empty.smc);
    BatteryStatistics unknown;
    // Health is shown as unknown and not as the starting 100 percent, because without capacities
    // there is no health data. The state without a gauge is reported once and then stays quiet
    // too.
    EXPECT_EQ(readAndApply(none, unknown),
              QStringLiteral("🔋 Battery gauge [none]: design=0 max=0 remaining=0 cycles=0 → health=unknown"));
    EXPECT_EQ(readAndApply(none, unknown), std::nullopt);
}

// Minutes are cut off, not rounded: 299 seconds are 4 min, and 59 are still just now. A negative
// age, as after the clock was set back, also reads as just now. No fixture is needed, since the
// text depends on the number alone.
TEST(BatteryHealthReaderText, LastUpdatedCountsWholeMinutes)
{
    EXPECT_EQ(BatteryHealthReader::lastUpdatedText(0), QStringLiteral("Updated just now"));
    EXPECT_EQ(BatteryHealthReader::lastUpdatedText(59), QStringLiteral("Updated just now"));
    EXPECT_EQ(BatteryHealthReader::lastUpdatedText(60), QStringLiteral("Updated 1 min ago"));
    EXPECT_EQ(BatteryHealthReader::lastUpdatedText(299), QStringLiteral("Updated 4 min ago"));
    EXPECT_EQ(BatteryHealthReader::lastUpdatedText(-120), QStringLiteral("Updated just now"));
}

} // namespace
