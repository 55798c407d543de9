/*
 * Checks the made-up snapshots: the fixed scenarios, and one custom device built from a preset.
 * Scenarios are compared with the plain sample for the same instant, which shows both what differs
 * and what stays. The custom sample goes through makeDevice and makeSnapshot, then through its
 * stored form in a preferences file under a temporary home. kNow is passed in as the current time,
 * so the expected times are exact.
 */
#include "widgets/bridge/WidgetSampleScenario.h"

#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace widgetbridge;

namespace {

const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Keeps the devices' order, so comparing the result checks order as well as membership.
QStringList keys(const std::vector<widgetmodel::WidgetDevice>& devices)
{
    QStringList out;
    for (const widgetmodel::WidgetDevice& d : devices)
        out << d.key;
    return out;
}

TEST(WidgetSampleScenario, NineScenariosByExactRawValue)
{
    QStringList names;
    // Walks allCases, so a scenario that is added, renamed or moved fails here until the list is
    // changed too.
    for (const WidgetSampleScenario s : widgetmodel::allCases<WidgetSampleScenario>())
        names << rawValue(s);
    EXPECT_EQ(names, (QStringList{"household", "manyDevices", "lowBatteries", "allAway", "empty", "bluetoothOff",
                                  "stale", "appQuit", "desktopMac"}));
    // The lookup is exact: case matters and spaces are not trimmed. "custom" is no scenario;
    // makeSampleFeedSnapshot accepts that word separately.
    for (const char* none : {"Household", "custom", "", " household"})
        EXPECT_FALSE(widgetmodel::fromRawValue<WidgetSampleScenario>(QString::fromLatin1(none))) << none;
}

TEST(WidgetSampleScenario, EachScenarioChangesOnlyWhatItNames)
{
    const widgetmodel::WidgetSnapshot sample = widgetmodel::WidgetSnapshot::sample(kNow);
    EXPECT_EQ(makeSampleSnapshot(WidgetSampleScenario::household, kNow), sample);

    const widgetmodel::WidgetSnapshot many = makeSampleSnapshot(WidgetSampleScenario::manyDevices, kNow);
    // Must stop the test on failure, because index 9 is read below and a shorter list would be
    // read out of range.
    ASSERT_EQ(many.devices.size(), 12u);
    EXPECT_EQ(keys(many.devices).mid(6), (QStringList{"sample:watch", "sample:ipad", "sample:controller",
                                                      "sample:beats", "sample:mx", "sample:keychron"}));
    // Index 9 is the fourth of the six keys listed above, the one with separate compartments.
    EXPECT_EQ(many.devices[9].batteries.size(), 3u);
    EXPECT_EQ(many.pinnedKeys, sample.pinnedKeys);

    const widgetmodel::WidgetSnapshot low = makeSampleSnapshot(WidgetSampleScenario::lowBatteries, kNow);
    // One level per device in sample order. Every battery slot must take its device's level too:
    // device 0 reads 19 as a whole and 19 in each slot.
    const std::int64_t levels[] = {19, 12, 8, 4, 17, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(low.devices[i].percent, levels[i]);
        EXPECT_FALSE(low.devices[i].isCharging) << "the iPhone charged in the sample";
        for (const widgetmodel::WidgetBatterySlot& slot : low.devices[i].batteries) {
            EXPECT_EQ(slot.percent, levels[i]);
            EXPECT_FALSE(slot.isCharging);
        }
    }
    EXPECT_TRUE(low.devices[0].batteries[2].isApproximate) << "slots keep their approximate flag";
    EXPECT_EQ(low.mac->percent, 9);
    EXPECT_FALSE(low.mac->isPluggedIn);
    EXPECT_TRUE(low.mac->isLowPowerMode);
    EXPECT_EQ(low.mac->timeRemainingText, QStringLiteral("24m"));

    const widgetmodel::WidgetSnapshot away = makeSampleSnapshot(WidgetSampleScenario::allAway, kNow);
    EXPECT_TRUE(away.devices.empty());
    // The sample's six devices are no longer present but are still remembered, so they are listed
    // as known.
    ASSERT_EQ(away.knownDevices.size(), 6u);
    EXPECT_EQ(away.knownDevices[2].key, QStringLiteral("sample:mouse"));
    EXPECT_EQ(away.knownDevices[2].lastKnownPercent, 17);
    // 5400 s is 90 minutes, which makes it 07:30 for a kNow of 09:00.
    EXPECT_EQ(away.knownDevices[2].lastSeen, kNow.addSecs(-5400));
    EXPECT_EQ(away.pinnedKeys, sample.pinnedKeys);

    // Both scenarios clear the devices, pins and app details and keep the sample's Mac; they
    // differ in the Bluetooth status alone.
    for (const auto& [scenario, status] :
         {std::pair{WidgetSampleScenario::empty, widgetmodel::WidgetBluetoothStatus::authorized},
          std::pair{WidgetSampleScenario::bluetoothOff, widgetmodel::WidgetBluetoothStatus::poweredOff}}) {
        const widgetmodel::WidgetSnapshot bare = makeSampleSnapshot(scenario, kNow);
        EXPECT_TRUE(bare.devices.empty() && bare.pinnedKeys.isEmpty() && bare.knownDevices.empty());
        EXPECT_TRUE(bare.appVersion.isEmpty() && bare.buildFlavor.isEmpty());
        EXPECT_EQ(bare.mac, sample.mac);
        EXPECT_EQ(bare.bluetoothStatus, status);
    }

    // Two hours old, so generated at 07:00. The appQuit snapshot below is 20 minutes old, from
    // 08:40, and also says that the app is not running.
    EXPECT_EQ(makeSampleSnapshot(WidgetSampleScenario::stale, kNow).generatedAt, kNow.addSecs(-7200));
    const widgetmodel::WidgetSnapshot quit = makeSampleSnapshot(WidgetSampleScenario::appQuit, kNow);
    EXPECT_FALSE(quit.appIsRunning);
    EXPECT_EQ(quit.generatedAt, kNow.addSecs(-1200));

    const widgetmodel::WidgetSnapshot desktop = makeSampleSnapshot(WidgetSampleScenario::desktopMac, kNow);
    EXPECT_EQ(desktop.mac->name, QStringLiteral("Mac Studio"));
    EXPECT_EQ(desktop.mac->symbolName, QStringLiteral("macstudio"));
    EXPECT_FALSE(desktop.mac->hasBattery);
    EXPECT_TRUE(desktop.mac->isPluggedIn);
    // These fields are optional and the test is for presence, so even a stored 0 would fail it.
    EXPECT_FALSE(desktop.mac->chargeLimitPercent || desktop.mac->healthPercent || desktop.mac->timeRemainingText);
    EXPECT_EQ(desktop.devices, sample.devices);
}

TEST(WidgetCustomSample, PresetsAndClampedCompartments)
{
    QStringList ids;
    for (const auto& preset : WidgetCustomSample::presets())
        ids << preset.id;
    EXPECT_EQ(ids, (QStringList{"airpodsPro", "airpods", "airpodsMax", "iphone", "ipad", "watch", "mouse", "keyboard",
                                "trackpad", "controller", "mxmaster"}));

    struct Case {
        const char* preset;
        std::int64_t percent;
        std::int64_t level;
        std::vector<std::int64_t> slots; // left, right, case; empty without compartments
    };
    // The percent is clamped to 0..100 first; then the right slot gets 3 more and the case 27
    // more, capped at 100. So 80 gives 80, 83 and 107 cut to 100, while -5 becomes 0 and gives 0,
    // 3 and 27, not -5, -2 and 22. An unknown preset still yields a device with three
    // compartments.
    const Case cases[] = {
        {"airpodsPro", 120, 100, {100, 100, 100}}, {"airpodsPro", -5, 0, {0, 3, 27}},
        {"airpods", 50, 50, {50, 53, 77}},         {"airpodsPro", 80, 80, {80, 83, 100}},
        {"no such preset", 40, 40, {40, 43, 67}},  {"mouse", 140, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + std::to_string(c.percent));
        WidgetCustomSample sample;
        sample.presetID = QString::fromLatin1(c.preset);
        sample.percent = c.percent;
        sample.isCharging = true;
        const widgetmodel::WidgetDevice device = sample.makeDevice(kNow);
        EXPECT_EQ(device.key, QStringLiteral("sample:custom"));
        EXPECT_EQ(device.aliasIDs, QStringList{QStringLiteral("sample:custom")});
        EXPECT_EQ(device.percent, c.level);
        std::vector<std::int64_t> slots;
        // A slot without a level is recorded as -1, which no row expects, so it fails the
        // comparison.
        for (const widgetmodel::WidgetBatterySlot& slot : device.batteries)
            slots.push_back(slot.percent.value_or(-1));
        EXPECT_EQ(slots, c.slots);
        // The charging flag reaches left and right but not the case, whose level is marked
        // approximate. The mouse row has no slots to index.
        if (!device.batteries.empty()) {
            EXPECT_TRUE(device.batteries[0].isCharging && device.batteries[1].isCharging);
            EXPECT_FALSE(device.batteries[2].isCharging);
            EXPECT_TRUE(device.batteries[2].isApproximate);
        }
    }
    EXPECT_EQ(WidgetCustomSample{}.makeDevice(kNow).name, QStringLiteral("AirPods Pro"));

    WidgetCustomSample alone;
    const widgetmodel::WidgetSnapshot single = alone.makeSnapshot(kNow);
    EXPECT_EQ(keys(single.devices), QStringList{QStringLiteral("sample:custom")});
    EXPECT_TRUE(single.pinnedKeys.isEmpty());
    alone.withHousehold = true;
    const widgetmodel::WidgetSnapshot household = alone.makeSnapshot(kNow);
    // The custom device comes before the sample's six, and the two pins appear only together with
    // the household.
    ASSERT_EQ(household.devices.size(), 7u);
    EXPECT_EQ(household.devices.front().key, QStringLiteral("sample:custom"));
    EXPECT_EQ(household.pinnedKeys.size(), 2);
}

TEST(WidgetCustomSample, StoredFormRoundTripsAndBadDataLoadsTheDefault)
{
    testing_support::TempHome home;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("prefs.json")));
    EXPECT_EQ(WidgetCustomSample::load(defaults), WidgetCustomSample{});

    const WidgetCustomSample stored{QStringLiteral("watch"), 12, true, true};
    stored.save(defaults);
    EXPECT_EQ(WidgetCustomSample::load(defaults), stored);
    // A key that the format does not know is ignored, so the extra entry does no harm.
    EXPECT_EQ(WidgetCustomSample::fromJson(R"({"presetID":"ipad","percent":7,"isCharging":false,"withHousehold":true,
                                              "extra":1})"),
              (WidgetCustomSample{QStringLiteral("ipad"), 7, false, true}));

    // All four keys are required, the text must be a JSON object, and types are strict: "7" is not
    // a number, 7.5 is not whole and 1 is not a string.
    for (const char* bad : {R"({"presetID":"ipad","percent":7,"isCharging":false})", "not json", "[]",
                            R"({"presetID":"ipad","percent":"7","isCharging":false,"withHousehold":true})",
                            R"({"presetID":"ipad","percent":7.5,"isCharging":false,"withHousehold":true})",
                            R"({"presetID":1,"percent":7,"isCharging":false,"withHousehold":true})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(WidgetCustomSample::fromJson(bad));
        // Overwrites the good value saved above, so load has to answer with the default and not
        // with the earlier sample.
        defaults.set(QString::fromLatin1(WidgetCustomSample::kDefaultsKey), platform::Value(QByteArray(bad)));
        EXPECT_EQ(WidgetCustomSample::load(defaults), WidgetCustomSample{});
    }
}

} // namespace
