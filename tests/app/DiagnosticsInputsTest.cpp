/*
 * Checks how the diagnostics report gathers its inputs from stored defaults and the running
 * services, and how the text comes out. Most tests write raw values under setting keys and compare
 * a decoded structure or a whole report section, which also fixes the wording and order of the
 * lines. Two table-driven tests put the same stored value before each listed reader of a key, so
 * that the report cannot disagree with the program. The last tests build the full report over a
 * simulated Mac and follow it into a support mail.
 */
#include "app/DiagnosticsInputs.h"

#include "app/MenuBarPreferences.h"
#include "battery/AlertSettingKeys.h"
#include "devices/DeviceSettingKeys.h"
#include "ui/menubar/MenuBarSettingKeys.h"

#include "battery/AlertManager.h"
#include "battery/BatteryAlert.h"
#include "battery/ChargeControlSettings.h"
#include "battery/CustomSoundManager.h"
#include "battery/SoundRegistry.h"
#include "fakes/FakeFileRevealer.h"
#include "fakes/FakeMailComposer.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimBackends.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "support/TempHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace app;
using namespace devices;
using namespace foundation;
using namespace battery;
using namespace menubar;

namespace {

using platform::Value;
using ::testing::ElementsAre;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A program's standard defaults in a throw-away home, and a sound catalogue over
// empty resource files named like the built-in sounds.
class DiagnosticsInputsTest : public ::testing::Test {
protected:
    DiagnosticsInputsTest()
    {
        const QString resources = home.file(QStringLiteral("Resources/Sounds"));
        QDir().mkpath(resources);
        // Empty files are enough, since these tests look sounds up by name and never play them.
        for (const auto& entry : SoundRegistry::catalogue()) {
            QFile file(resources + u'/' + QString::fromUtf8(entry.resourceName) + QStringLiteral(".wav"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Built here and not in the member list, so that the sound files already exist when the
        // registry is given their folder.
        sounds = std::make_unique<SoundRegistry>(SoundResources(resources), customSounds, quiet);
    }

    platform::UserDefaults& defaults() { return platform.standardUserDefaults(); }

    // Takes the place of a log function and drops each message.
    static void quiet(const QString&) {}

    // Later members use earlier ones: platform needs the paths of home and the scheduler, and
    // customSounds needs the defaults of platform. Keep this order, which also makes the
    // destruction run from the users back to what they use.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::Platform platform{home.paths(), scheduler, {}};
    CustomSoundManager customSounds{platform.standardUserDefaults(), home.paths(), quiet};
    std::unique_ptr<SoundRegistry> sounds;
};

TEST_F(DiagnosticsInputsTest, AFreshInstallListsOnlyTheRegisteredSettingsInSectionOrder)
{
    // Registered out of report order on purpose: menuBarIconSize comes first here and fourth in
    // the report. unrelatedSetting has a value too but is not on the report's list, so it must not
    // appear.
    defaults().registerDefaults({{key("menuBarIconSize"), "default"},
                                 {key("hideMenuBarText"), false},
                                 {key("hasCompletedOnboarding"), false},
                                 {key("notificationsEnabled"), true},
                                 {key("menuBarIconType"), "battery"},
                                 {key("unrelatedSetting"), true}});
    EXPECT_EQ(settingsReportSection(settingsForReport(defaults())),
              QStringLiteral("hasCompletedOnboarding: 0\nnotificationsEnabled: 1\nmenuBarIconType: battery\n"
                             "menuBarIconSize: default\nhideMenuBarText: 0\n"));

    // developerMode has no registered default, so it was missing from the list above. Once stored
    // it takes its own place, third of six, and does not go to the end. The stored onboarding
    // value now wins over the registered false.
    defaults().set(key("developerMode"), true);
    defaults().set(key("hasCompletedOnboarding"), true);
    const auto settings = settingsForReport(defaults());
    ASSERT_EQ(settings.size(), 6u);
    EXPECT_EQ(settings[0], DiagnosticsSetting(key("hasCompletedOnboarding"), true));
    EXPECT_EQ(settings[2], DiagnosticsSetting(key("developerMode"), true));
}

// --- pins ---------------------------------------------------------------------------------------

TEST(DecodeMenuBarPins, ReadsTheStoredFormAndRejectsTheWholeListForOneBadPin)
{
    const QByteArray good =
        R"({"aliasIDs":["bt:AA","gatt:BB"],"name":"AirPods Pro","kind":"airpodsPro","lastKnownPercent":80,)"
        R"("lastSeen":763636013.5})";
    const auto pins =
        decodePinReportRows("[" + good + R"(,{"aliasIDs":[],"name":"Pad","kind":"trackpad","lastSeen":0}])");
    ASSERT_TRUE(pins);
    ASSERT_EQ(pins->size(), 2u);
    // lastSeen counts seconds from 2001-01-01 UTC. 763636013.5 is 8838 whole days, which leads to
    // 2025-03-14, and 32813.5 seconds, which is 09:06:53.5, so the half second must survive as 500
    // ms.
    EXPECT_EQ((*pins)[0], (PinReportRow{{QStringLiteral("bt:AA"), QStringLiteral("gatt:BB")},
                                        QStringLiteral("AirPods Pro"),
                                        QStringLiteral("airpodsPro"),
                                        80,
                                        QDateTime(QDate(2025, 3, 14), QTime(9, 6, 53, 500), Qt::UTC)}));
    // The percentage is the one key a pin may lack. It then stays empty and does not turn into 0,
    // which would read as a flat battery.
    EXPECT_EQ((*pins)[1].lastKnownPercent, std::nullopt);
    EXPECT_EQ((*pins)[1].lastSeen, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // With no alias to go by, the pin is identified by its name.
    EXPECT_EQ((*pins)[1].identity(), QStringLiteral("Pad"));

    // Each bad pin follows a good one, which the rejection takes with it.
    const auto afterGood = [&good](const QByteArray& pin) { return "[" + good + "," + pin + "]"; };
    // Apart from the first two, each entry spoils a single thing in an otherwise complete pin. The
    // second is a valid pin that stands alone, without the list around it. 80.5 must not be
    // rounded, the text "80" must not be taken for a number, and 1e300 seconds lie beyond what a
    // date can hold.
    const std::pair<const char*, QByteArray> bad[] = {
        {"not JSON", "[{"},
        {"not an array", good},
        {"alias not a text", afterGood(R"({"aliasIDs":[1],"name":"a","kind":"k","lastSeen":0})")},
        {"no name", afterGood(R"({"aliasIDs":[],"kind":"k","lastSeen":0})")},
        {"no kind", afterGood(R"({"aliasIDs":[],"name":"a","lastSeen":0})")},
        {"no last seen", afterGood(R"({"aliasIDs":[],"name":"a","kind":"k"})")},
        {"fractional percent",
         afterGood(R"({"aliasIDs":[],"name":"a","kind":"k","lastKnownPercent":80.5,"lastSeen":0})")},
        {"percent as text", afterGood(R"({"aliasIDs":[],"name":"a","kind":"k","lastKnownPercent":"80","lastSeen":0})")},
        {"absurd date", afterGood(R"({"aliasIDs":[],"name":"a","kind":"k","lastSeen":1e300})")},
    };
    for (const auto& [name, data] : bad) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodePinReportRows(data), std::nullopt);
    }
    // An empty list is a valid answer and differs from nullopt, which means the data could not be
    // read.
    EXPECT_EQ(decodePinReportRows("[]"), std::vector<PinReportRow>{});
}

// --- one reading of each key, whoever reads it -------------------------------------------------------

// A value written from outside ("defaults write … -string YES") must mean the same to the menu bar, the charge control,
// the alert rules and this report.
TEST_F(DiagnosticsInputsTest, EveryReaderOfABooleanKeyReadsEachStoredFormAlike)
{
    platform::NotificationCenter notifications;
    // Both objects are made once, before any value is written. The loop below writes straight to
    // the defaults, so their getters must give what is stored at the time of the call and not what
    // they found when they were built.
    ChargeControlSettings charge(defaults(), notifications);
    MenuBarPreferences preferences(defaults());
    // No pins are stored in this test, so the source of the segments is not asked and can be left
    // empty.
    const auto pins = [this] { return pinsForReport(defaults(), {}); };
    const auto report = [this] { return chargingForReport(defaults(), std::nullopt); };
    namespace cs = chargesettings;
    namespace mb = menubar;
    // One key with the ways to read it. The declaration is checked directly for each key, so the
    // two rows with an empty list of readers still test how their own key is read.
    struct Reader {
        const platform::SettingKey<bool>& declaration;
        std::vector<std::function<bool()>> reads;
    };
    const Reader readers[] = {
        {mb::kMenuBarDevicePinBars,
         {[&] { return preferences.menuBarDevicePinBars(); }, [&] { return pins().batteryBarsUnderPins; }}},
        {mb::kShowAmbrelIconInMenuBar,
         {[&] { return preferences.showAmbrelIconInMenuBar(); }, [&] { return pins().showAmbrelIcon; }}},
        {mb::kHideMenuBarText, {[&] { return preferences.hideMenuBarText(); }}},
        {mb::kMenuBarIconInserted, {[&] { return preferences.menuBarIconInserted(); }}},
        {cs::kManageEnabled,
         {[&] { return charge.manageEnabled.get(); }, [&] { return charge.stored().manageEnabled; },
          [&] { return report().manageEnabled; }}},
        {cs::kLimitOverrideActive,
         {[&] { return charge.limitOverrideActive.get(); }, [&] { return charge.stored().limitOverrideActive; },
          [&] { return report().limitOverrideActive; }}},
        {cs::kSailingModeEnabled,
         {[&] { return charge.sailingModeEnabled.get(); }, [&] { return charge.stored().sailingModeEnabled.value(); },
          [&] { return report().sailingModeEnabled; }}},
        {cs::kAutoDischargeEnabled,
         {[&] { return charge.autoDischargeEnabled.get(); }, [&] { return report().autoDischargeEnabled; }}},
        {cs::kForceDischargeActive,
         {[&] { return charge.forceDischargeActive.get(); }, [&] { return report().forceDischargeActive; }}},
        {cs::kHeatProtectionEnabled,
         {[&] { return charge.heatProtectionEnabled.get(); }, [&] { return report().heatProtectionEnabled; }}},
        {devicesettings::kMonitoringEnabled, {}},
        {alertsettings::kNotificationsEnabled, {}},
    };
    // Any number other than 0 is true, so 2 is, and the words count in capitals and in small
    // letters. What cannot be read as a boolean, such as "garbage" or a dictionary, gives false
    // and not the key's default: sailing mode is on when nothing is stored, yet off for "garbage".
    const std::pair<Value, bool> forms[] = {
        {true, true},       {1, true},
        {0, false},         {2, true},
        {"YES", true},      {"yes", true},
        {"true", true},     {"1", true},
        {"no", false},      {"NO", false},
        {"false", false},   {"", false},
        {"garbage", false}, {Value(Value::Dictionary{{"a", Value(1)}}), false},
    };
    for (const Reader& reader : readers) {
        for (const auto& [stored, expected] : forms) {
            // Names the key and the stored form, without which a failure in this nested loop could
            // not be traced to its case.
            SCOPED_TRACE((reader.declaration.key() + u' ' + stored.debugString()).toStdString());
            defaults().set(reader.declaration.key(), stored);
            EXPECT_EQ(reader.declaration.readFrom(defaults()), expected);
            for (const auto& read : reader.reads)
                EXPECT_EQ(read(), expected);
        }
    }
}

// Out of range or of another type, a ranged key reads as its default everywhere (and the report shows the limit as
// unset, since the default applies).
TEST_F(DiagnosticsInputsTest, EveryReaderOfARangedIntegerKeyReadsEachStoredFormAlike)
{
    platform::NotificationCenter notifications;
    ChargeControlSettings charge(defaults(), notifications);
    const auto report = [this] { return chargingForReport(defaults(), std::nullopt); };
    namespace cs = chargesettings;
    // The same arrangement as for the booleans, with the readers brought to one integer type so
    // that they can share a table.
    struct Reader {
        const platform::SettingKey<std::int64_t>& declaration;
        std::vector<std::function<std::int64_t()>> reads;
    };
    // The report leaves the limit empty when the stored value is not usable, so value_or puts the
    // default back in to make it comparable with the other readers. The optional threshold in
    // stored() is expected to be filled for each form.
    const Reader readers[] = {
        {cs::kLimitPercent,
         {[&] { return charge.limitPercent.get(); }, [&] { return charge.stored().limitPercent; },
          [&] { return report().limitPercent.value_or(cs::kLimitPercent.defaultValue); }}},
        {cs::kSailingThresholdPercent,
         {[&] { return charge.sailingThresholdPercent.get(); },
          [&] { return charge.stored().sailingThresholdPercent.value(); },
          [&] { return report().sailingThresholdPercent; }}},
        {cs::kHeatThresholdCelsius, {[&] { return charge.heatThresholdCelsius.get(); }}},
    };
    for (const Reader& reader : readers) {
        const platform::SettingKey<std::int64_t>& d = reader.declaration;
        // The limits come from the declaration itself, so the cases follow when a key's range is
        // changed. The range is optional and is read without a check, so only keys that declare
        // one belong in this table.
        const std::int64_t low = d.range->lowest;
        const std::int64_t high = d.range->highest;
        const std::int64_t fallback = d.defaultValue;
        // Both ends of the range are allowed, and one step beyond either gives the default; the
        // value is not pulled back to the nearest end. The largest 64-bit integer must do the same
        // and not wrap into the range. A number written as text is read, and a fraction is cut
        // off, so low + 0.9 gives low. A boolean and a word give the default.
        const std::pair<Value, std::int64_t> forms[] = {
            {Value(static_cast<long long>(low + 1)), low + 1},
            {Value(static_cast<long long>(low)), low},
            {Value(static_cast<long long>(high)), high},
            {Value(static_cast<long long>(low - 1)), fallback},
            {Value(static_cast<long long>(high + 1)), fallback},
            {Value(0), fallback},
            {Value(static_cast<long long>(std::numeric_limits<std::int64_t>::max())), fallback},
            {Value(QString::number(high)), high},
            {Value(static_cast<double>(low) + 0.9), low},
            {Value(true), fallback},
            {Value("high"), fallback},
        };
        for (const auto& [stored, expected] : forms) {
            SCOPED_TRACE((d.key() + u' ' + stored.debugString()).toStdString());
            // Each round overwrites the value of the one before, so no form depends on what an
            // earlier one left behind.
            defaults().set(d.key(), stored);
            EXPECT_EQ(d.readFrom(defaults()), expected);
            for (const auto& read : reader.reads)
                EXPECT_EQ(read(), expected);
        }
    }
}

TEST_F(DiagnosticsInputsTest, SegmentsAreAskedForOnlyWhenPinsAreStored)
{
    // Counts the calls, because the returned state alone would not show that the segments had been
    // asked for in vain.
    int asked = 0;
    const auto segments = [&asked] {
        ++asked;
        return std::vector<PinSegmentState>{{QStringLiteral("bt:AA"), false, true}};
    };
    defaults().set(key("menuBarPinnedDevices"), QByteArray("[]"));
    EXPECT_TRUE(pinsForReport(defaults(), segments).pins.empty());
    // Unreadable data is treated like an empty list: the report goes on with no pins, and there is
    // still nothing to ask the segments for.
    defaults().set(key("menuBarPinnedDevices"), QByteArray("garbage"));
    EXPECT_TRUE(pinsForReport(defaults(), segments).pins.empty());
    EXPECT_EQ(asked, 0);

    defaults().set(key("menuBarDevicePinBars"), true);
    // A single readable pin is enough for one call, whose answer is passed on in the state.
    defaults().set(key("menuBarPinnedDevices"),
                   QByteArray(R"([{"aliasIDs":["bt:AA"],"name":"Keys","kind":"keyboard","lastSeen":0}])"));
    const PinsReportState state = pinsForReport(defaults(), segments);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(state.batteryBarsUnderPins);
    EXPECT_EQ(state.pins.size(), 1u);
    EXPECT_EQ(state.segments.size(), 1u);
}

// --- charging -----------------------------------------------------------------------------------

TEST_F(DiagnosticsInputsTest, ChargingKeysNeverWrittenGiveTheChargeControlsDefaults)
{
    // The limit is shown as unset with its default of 80% beside it, so a reader can tell it from
    // an 80% that someone chose. Sailing mode is on at 5% though nothing is stored, because those
    // are its declared defaults. With no registration status given, the helper is unknown.
    EXPECT_EQ(chargingReportSection(chargingForReport(defaults(), std::nullopt)),
              QStringLiteral("Helper Registration: unknown\nCapability Mode: never probed\nSMC Probe: n/a\n"
                             "Native Limit (PowerUI): n/a\nManage Charging: off\nLimit: unset (default 80%)\n"
                             "Override (charge to 100%): off\nSailing Mode: on (threshold 5%)\n"
                             "Auto Discharge: off\nForce Discharge: off\nHeat Protection: off\n"));
}

TEST_F(DiagnosticsInputsTest, StoredChargingKeysAreReadByName)
{
    platform::NotificationCenter notifications;
    ChargeControlSettings charge(defaults(), notifications);
    // 80 is also the default, but now it is stored, so the report has to say "Limit: 80%" without
    // the word unset. This value and the next go through the charge control, the others through
    // literal keys, so the report must agree with both about the names.
    charge.limitPercent.set(80);
    charge.manageEnabled.set(true);
    defaults().set(key("chargingCapabilityModeDetected"), "inhibitKeys");
    defaults().set(key("chargingCapabilityProbedAt"), QDateTime(QDate(2025, 3, 14), QTime(8, 0), Qt::UTC));
    defaults().set(key("chargingCapabilityProbeSummary"), "CH0B=yes");
    defaults().set(key("chargingNativeLimitInfo"), "supported");
    defaults().set(key("chargingNativeLimitLastState"), "off");
    defaults().set(key("chargingLimitOverrideActive"), true);
    defaults().set(key("chargingSailingModeEnabled"), true);
    // Away from the default of 5, so the 7% in the report can come only from the stored value.
    defaults().set(key("chargingSailingThresholdPercent"), 7);
    defaults().set(key("chargingAutoDischargeEnabled"), true);
    defaults().set(key("chargingForceDischargeActive"), true);
    defaults().set(key("chargingHeatProtectionEnabled"), true);

    // The registration status arrives as a plain number, and 2 is written out as requiresApproval.
    // The probe time is printed in UTC, and the two texts about the native limit are joined on one
    // line.
    EXPECT_EQ(chargingReportSection(chargingForReport(defaults(), 2)),
              QString::fromUtf8("Helper Registration: requiresApproval\n"
                                "Capability Mode: inhibitKeys (probed 2025-03-14T08:00:00Z)\nSMC Probe: CH0B=yes\n"
                                "Native Limit (PowerUI): supported · off\nManage Charging: on\nLimit: 80%\n"
                                "Override (charge to 100%): active\nSailing Mode: on (threshold 7%)\n"
                                "Auto Discharge: on\nForce Discharge: active\nHeat Protection: on\n"));
}

// --- alerts -------------------------------------------------------------------------------------

BatteryAlert alert(AlertType type, std::int64_t percentage, QString sound)
{
    BatteryAlert made;
    made.id = QUuid::createUuid();
    made.type = type;
    made.percentage = percentage;
    // The colour follows the type as a plausible choice for the test; the report prints what is
    // stored and does not work it out from the type.
    made.color = type == AlertType::lowBattery ? AlertColor::orange : AlertColor::green;
    made.position = AlertPosition::center;
    made.showGlow = true;
    made.soundFilename = std::move(sound);
    return made;
}

TEST_F(DiagnosticsInputsTest, StoredAlertsAreListedWithDisplayNamesAndSoundNames)
{
    // Differs from the first alert where the report could go wrong: it belongs to a device, is
    // switched off and names a sound that is not in the catalogue. It must still be listed and
    // counted, with "No Sound" in place of the file name.
    BatteryAlert device = alert(AlertType::lowBattery, 20, QStringLiteral("missing.wav"));
    device.deviceIdentifier = QStringLiteral("bt:AA");
    device.isEnabled = false;
    // Stored in the encoding the program itself uses, so the test covers the way from a saved
    // alert to its text.
    defaults().set(key(AlertManager::alertsKey),
                   encodeAlertList({alert(AlertType::lowBattery, 15, QStringLiteral("ambrel-charging.wav")), device}));
    // The empty file name for unplugging and the unknown one above end in the same "No Sound".
    defaults().set(key(AlertManager::powerSourceKey),
                   PowerSourceAlert{true, false, QStringLiteral("ambrel-success.wav"), QString()}.toJson());

    EXPECT_EQ(alertsReportSection(alertsForReport(defaults(), *sounds)),
              QStringLiteral("Found 2 alerts:\n"
                             "- Low Battery Alert at 15%:\n  - Enabled: true\n  - Color: Orange\n"
                             "  - Position: Center of Screen\n  - Show Glow: true\n  - Sound: Ambrel Charging\n"
                             "- Low Battery Alert at 20%:\n  - Enabled: false\n  - Color: Orange\n"
                             "  - Position: Center of Screen\n  - Show Glow: true\n  - Sound: No Sound\n"
                             "\n- Power Source Alerts:\n"
                             "  - Plugged In: true (Sound: Ambrel Success)\n"
                             "  - Unplugged: false (Sound: No Sound)\n"));
}

TEST_F(DiagnosticsInputsTest, UnreadableAlertsHideThePowerSourceAlertsToo)
{
    // These alerts are stored in good order, so their absence from the text below is due to the
    // alert list alone.
    defaults().set(key(AlertManager::powerSourceKey), PowerSourceAlert{}.toJson());
    // Shows that the list can be read as such, so each failure below comes from what is done to
    // it.
    const QByteArray oneGood = encodeAlertList({alert(AlertType::charged, 80, QString())});
    // The third case takes the brackets off the good list, which is all but its first and last
    // byte, and puts a broken element behind its alert; one bad element loses the whole list. The
    // fourth holds the very same JSON, but as text where data is expected, and is refused for its
    // type.
    const std::pair<const char*, Value> unreadable[] = {
        {"absent", Value()},
        {"not JSON", QByteArray("{")},
        {"one bad element", QByteArray("[" + oneGood.mid(1, oneGood.size() - 2) + R"(,{"type":"sideways"}])")},
        {"text, not data", QString::fromUtf8(oneGood)},
    };
    for (const auto& [name, stored] : unreadable) {
        SCOPED_TRACE(name);
        defaults().set(key(AlertManager::alertsKey), stored);
        EXPECT_EQ(alertsReportSection(alertsForReport(defaults(), *sounds)),
                  QStringLiteral("No custom alerts found or could not be read.\n"));
    }
}

// --- the whole report on the simulated Mac ------------------------------------------------------

std::unique_ptr<platform::Platform> simulatedMac(const QString& scenario, const platform::Paths& paths,
                                                 platform::Scheduler& scheduler)
{
    // A scenario that cannot be loaded fails the test with the loader's message. An empty machine
    // then takes its place, so the caller still gets a platform to work with and the process does
    // not crash on the missing value.
    auto machine = sim::loadScenario(scenario);
    EXPECT_TRUE(machine) << (machine ? "" : machine.error().toStdString());
    auto channel = std::make_unique<sim::InProcessChannel>(machine ? std::move(machine).value()
                                                                   : std::make_unique<sim::Machine>());
    return std::make_unique<platform::Platform>(paths, scheduler, platform::simBackends(std::move(channel), scheduler));
}

TEST(DiagnosticsReportOnTheSimulatedMac, ALaptopGivesEverySectionInOrder)
{
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    const auto mac = simulatedMac(QStringLiteral("laptop-apple-silicon-charging"), home.paths(), scheduler);
    platform::UserDefaults& defaults = mac->standardUserDefaults();

    LogManager::Environment environment;
    const QString support = home.paths().applicationSupport();
    // Captures its own copy of the path, so the function stays usable whatever happens to the
    // local variable.
    environment.applicationSupportFolder = [support]() -> std::optional<QString> { return support; };
    // The system info belongs to the platform, so the shared pointer gets a deleter that does
    // nothing. The logger must therefore not outlive mac; it is declared later and so destroyed
    // first.
    environment.systemInfo = std::shared_ptr<const platform::SystemInfo>(&mac->systemInfo(), [](auto*) {});
    LogManager logger(environment);
    logger.logSessionStart();

    // What a running program has stored by now: its alerts, a charge limit, a pin.
    const auto quiet = [](const QString&) {};
    // From here to the alert manager each object is handed to the next, so their order cannot be
    // changed.
    CustomSoundManager customSounds(defaults, home.paths(), quiet);
    SoundRegistry sounds(SoundResources::bundled(), customSounds, quiet);
    ChargeControlSettings charge(defaults, mac->notificationCenter());
    // The manager is not used again by name. The test stores no alerts itself, and the four that
    // the report finds come from having a manager over these defaults.
    AlertManager alerts(defaults, mac->notificationCenter(), scheduler, logger, charge, sounds);
    charge.limitPercent.set(80);
    charge.manageEnabled.set(true);
    defaults.set(key("hasCompletedOnboarding"), true);
    // Written as raw data in the stored form, so the report's own decoder is part of what is
    // tested.
    defaults.set(key("menuBarPinnedDevices"),
                 QByteArray(R"([{"aliasIDs":["bt:5C-52-30-AA-10-01"],"name":"Magic Keyboard","kind":"keyboard",)"
                            R"("lastKnownPercent":62,"lastSeen":763636013}])"));
    // Logged last, right before the report is built, so that it must be the very last line of the
    // text.
    logger.log(QStringLiteral("Battery level changed: 80%"));

    // Only the platform and the sounds are given. With no device service among the sources the
    // report has to say that it is not running, and the pin falls back on its stored 62%.
    DiagnosticsSources sources{*mac, &sounds};
    const QString report = diagnosticsReport(sources, logger);

    QStringList headings;
    // Keeps the lines that start with a hash and a space, so the check below covers the order of
    // the sections and also that none is missing, added or repeated.
    for (const QString& line : report.split(u'\n'))
        if (line.startsWith(QLatin1String("# "))) headings << line;
    EXPECT_THAT(headings, ElementsAre("# Ambrel Information", "# Device Information", "# Battery", "# Settings",
                                      "# Menu Bar Pins", "# Charging Configuration", "# Custom Alert Configuration",
                                      "# Bluetooth Peripherals", "# Logs"));
    // The line breaks at both ends tie the text to a whole line, so a longer line that merely
    // contains it does not pass.
    EXPECT_TRUE(report.contains(QStringLiteral("\nGauge node: AppleSmartBattery\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nManage Charging: on\nLimit: 80%\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nFound 4 alerts:\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("(keyboard): collapsed (not shown), last known 62%")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nBluetooth device service not running\n\n# Logs\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("Battery level changed: 80%\n")));

    // Kept beside the test program for a person to read.
    QFile copy(QCoreApplication::applicationDirPath() + QStringLiteral("/diagnostics-report-laptop.txt"));
    // A folder that cannot be written to only means that there is no copy; the test result does
    // not depend on it.
    if (copy.open(QIODevice::WriteOnly)) copy.write(report.toUtf8());
}

TEST(SupportMailOnTheProgramsServices, AttachesTheReportOfTheRunningProgram)
{
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    const auto mac = simulatedMac(QStringLiteral("laptop-intel"), home.paths(), scheduler);
    LogManager::Environment environment;
    const QString support = home.paths().applicationSupport();
    environment.applicationSupportFolder = [support]() -> std::optional<QString> { return support; };
    // No system info is set in this environment, unlike in the test above, so the report and the
    // mail body have to take the system's details from the platform.
    LogManager logger(environment);
    FakeMailComposer composer;
    FakeFileRevealer revealer;

    // The sources hold the platform alone, without sounds, which must be enough to build a report.
    SupportMail mail(supportMailEnvironment(DiagnosticsSources{*mac}, logger, composer, revealer));
    // Returns before there is a mail. The loop first lets the worker finish, then runs what it
    // handed to the scheduler. That may start new background work, so it goes round again until a
    // pass through the scheduler finds nothing to run.
    mail.composeSupportMail();
    // The report is built on the worker and the mail opens when it comes back on the main thread.
    do
        mac->backgroundWork().waitUntilIdle();
    while (scheduler.runPending() > 0);

    // These checks stop the test when they fail, because the lines below index into both lists.
    ASSERT_EQ(composer.drafts().size(), 1u);
    ASSERT_EQ(composer.drafts()[0].attachmentPaths.size(), 1);
    // Read back from the attached file, so the test proves that the report was written out and not
    // only that a path was named.
    QFile attached(composer.drafts()[0].attachmentPaths[0]);
    ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(attached.readAll());
    EXPECT_TRUE(report.startsWith(QStringLiteral("# Ambrel Information\nVersion: ")));
    EXPECT_TRUE(report.contains(QStringLiteral("\n# Battery\nGauge node: ")));
    // The expected version is formatted by the log manager from the same simulated machine, so the
    // check does not depend on the system the tests run on.
    EXPECT_TRUE(composer.drafts()[0].body.contains(QStringLiteral("\nmacOS ") +
                                                   LogManager::osVersionString(mac->systemInfo())));
}

} // namespace
