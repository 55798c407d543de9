/*
 * Works the developer section's controls and checks what reaches the fake battery, the toasts, the
 * notifications, the stored settings and the log. Most tests build a DeveloperFixture: section()
 * gives the widgets, tests() the state and actions behind them, and its lists record what would
 * have been shown. Delayed actions wait on a scheduler that moves when a test advances it, so
 * effects at the tap and effects after the delay can be told apart. The clearing test for mock
 * devices instead puts together its own store, pins manager and device service.
 */
#include "DeveloperFixture.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/DefaultsMenuBarDevicePinsManager.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/developer/DevMockDevicesCard.h"
#include "ui/devices/MenuBarDevicePinsUi.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <chrono>

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace kit;
using namespace devicesui;
using namespace developer;

namespace {

using namespace std::chrono_literals;

// Looks among the descendants for a widget with this object name and this type, so labels and
// sliders need T spelled out. A miss is recorded under the name, and null is still returned
// because EXPECT does not leave the function.
template <typename T = QAbstractButton> T* find(QWidget& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Builds a connected mouse with one battery. Its id is also its sole alias, so two devices made
// with different ids never overlap.
BluetoothDevice device(const QString& id, const QString& name, int percent = 60)
{
    BluetoothDevice d;
    d.id = id;
    d.aliasIDs = {id};
    d.name = name;
    d.kind = DeviceKind::magicMouse;
    d.isConnected = true;
    d.batteries.push_back({BluetoothBattery::Slot::single, percent, false, false});
    return d;
}

// Ids, names and levels follow from the index: devices(3) gives dev-0 to dev-2 at 10, 11 and 12
// percent. A later call therefore yields the same devices again, which lets a test shorten the
// list without changing who is on it.
std::vector<BluetoothDevice> devices(int count)
{
    std::vector<BluetoothDevice> all;
    for (int i = 0; i < count; ++i)
        all.push_back(device(QStringLiteral("dev-%1").arg(i), QStringLiteral("Device %1").arg(i), 10 + i));
    return all;
}

TEST(BatteryAlertTestsTest, EachPresetFakesItsLevelAtTheTapAndShowsAnAlertlessToastAfterTheDelay)
{
    struct Preset {
        std::int64_t level;
        const char* symbol;
        const char* title;
        SystemColor color;
        bool tooltip;
    };
    const Preset expected[] = {{3, "sparkles", "Crit (3%)", SystemColor::red, true},
                               {15, "battery.25", "15%", SystemColor::orange, false},
                               {50, "battery.50", "50%", SystemColor::blue, false},
                               {85, "battery.100", "85%", SystemColor::green, false}};
    // Stops the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(DeveloperTests::presets().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const DeveloperTests::Preset& preset = DeveloperTests::presets()[i];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(preset.level, expected[i].level);
        EXPECT_STREQ(preset.symbol, expected[i].symbol);
        EXPECT_STREQ(preset.title, expected[i].title);
        EXPECT_EQ(preset.color, expected[i].color);

        // A new fixture for each preset keeps the toasts and log lines of one from being counted
        // for the next.
        DeveloperFixture f;
        f.tests().setTestAlertDelay(3);
        // The object name carries the level, as in preset3 or preset15. The temporary byte array
        // lives until the call returns, so the pointer stays valid during the search.
        QAbstractButton* tile = find(f.section(), QStringLiteral("preset%1").arg(preset.level).toLatin1().constData());
        EXPECT_EQ(!tile->toolTip().isEmpty(), expected[i].tooltip);
        EXPECT_EQ(tile->text(), QString::fromUtf8(expected[i].title));
        tile->click();
        // At the tap: the fake battery, not charging, no Low Power Mode; it stays on.
        EXPECT_TRUE(f.h.battery->fakeBatteryEnabled());
        EXPECT_EQ(f.h.battery->fakeBatteryPercent(), preset.level);
        EXPECT_FALSE(f.h.battery->fakeIsCharging());
        // The fake battery changes with the click, but the toast has to wait for the three
        // seconds.
        EXPECT_TRUE(f.toasts.empty());
        f.h.mac.scheduler.advance(3s);
        ASSERT_EQ(f.toasts.size(), 1u);
        EXPECT_EQ(f.toasts[0].level, preset.level);
        // A preset shows a bare level: no alert stands behind the toast, so the alert type is
        // empty too.
        EXPECT_FALSE(f.toasts[0].alert.has_value());
        EXPECT_FALSE(f.toasts[0].isCharging);
        EXPECT_FALSE(f.toasts[0].alertType.has_value());
        EXPECT_EQ(f.linesWith(QStringLiteral("Playing test alert sound")).size(), 1);
    }
}

TEST(BatteryAlertTestsTest, OnlyEnabledAlertsOfTheMacGetATestButton)
{
    // A disabled alert of the Mac still counts for the heading but gets no button, so the two
    // expectations differ in the third case.
    BatteryAlert offMac = low(20);
    offMac.isEnabled = false;
    const BatteryAlert ofDevice = alertOf(AlertType::lowBattery, 15, QStringLiteral("dev-1"));
    struct Case {
        const char* name;
        std::vector<BatteryAlert> alerts;
        bool heading;
        std::vector<std::int64_t> buttons;
    };
    // In the last case the device's alert and the disabled one drop out, and the rest keep their
    // given order: 10, 90, 5, not sorted by level.
    const Case cases[] = {
        {"none", {}, false, {}},
        {"only a device's", {ofDevice}, false, {}},
        {"only a disabled one of the Mac", {offMac}, true, {}},
        {"three of the Mac among others", {low(10), ofDevice, offMac, charged(90), low(5)}, true, {10, 90, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeveloperTests::showsCustomAlertHeading(c.alerts), c.heading);
        // Compared as a list, so the order of the buttons is checked as well as their number.
        std::vector<std::int64_t> shown;
        for (const BatteryAlert& alert : DeveloperTests::customAlertTestAlerts(c.alerts))
            shown.push_back(alert.percentage);
        EXPECT_EQ(shown, c.buttons);

        // The same case again through the widgets, to show that the section follows the two static
        // functions.
        DeveloperFixture f;
        f.setAlerts(c.alerts);
        DeveloperSection& section = f.section();
        EXPECT_EQ(section.findChild<QWidget*>(QStringLiteral("customAlertsHeading")) != nullptr, c.heading);
        EXPECT_EQ(section.findChildren<QAbstractButton*>(QStringLiteral("customAlertTest")).size(),
                  static_cast<qsizetype>(c.buttons.size()));
    }
}

TEST(BatteryAlertTestsTest, ACustomTestPlaysTheSoundThenShowsTheAlertThenNotifiesAfterTheScan)
{
    DeveloperFixture f;
    BatteryAlert alert = low(5);
    alert.position = AlertPosition::center;
    alert.showGlow = true;
    f.setAlerts({alert});
    // With this setting on, the scan list has to gain one entry for each test, tagged with the
    // alert's level.
    f.h.mac.defaults->set(QStringLiteral("dismissSystemBatteryNotifications"), platform::Value(true));
    // Run twice with the same alert so that the identifiers of the two notifications can be
    // compared.
    f.tests().testCustomAlert(alert);
    f.tests().testCustomAlert(alert);
    EXPECT_EQ(f.linesWith(QStringLiteral("Testing custom alert")),
              QStringList(2, QStringLiteral("Testing custom alert: Low Battery Alert at 5%")));
    // No time is advanced before this: both toasts are there when the calls return.
    ASSERT_EQ(f.toasts.size(), 2u);
    EXPECT_EQ(f.toasts[0].alert, alert);
    EXPECT_EQ(f.toasts[0].alertType, AlertType::lowBattery);
    EXPECT_EQ(f.scans, QStringList(2, QStringLiteral("customTestAlert:5")));
    ASSERT_EQ(f.notifications.size(), 2);
    // The bracket is put together from the alert itself: colour, position, and a glow part because
    // showGlow was set above.
    EXPECT_TRUE(f.notifications[0].endsWith(QStringLiteral(
        " | 🔋 Custom Low Battery Test | Testing low battery alert at 5% (Red, Center of Screen, Glow)")));
    EXPECT_TRUE(f.notifications[0].startsWith(QStringLiteral("custom-alert-test-")));
    // Takes the first word of each recorded line, which is the identifier. Two tests of one alert
    // must not share it.
    EXPECT_NE(f.notifications[0].section(QLatin1Char(' '), 0, 0), f.notifications[1].section(QLatin1Char(' '), 0, 0));

    // The counterpart without glow: the last part of the bracket drops out, and the position, not
    // set here, reads as the top of the screen.
    BatteryAlert full = charged(80);
    full.color = AlertColor::green;
    f.tests().postCustomTestNotification(full);
    EXPECT_TRUE(f.notifications.last().endsWith(
        QStringLiteral(" | 🔋 Custom Charged Test | Testing charged alert at 80% (Green, Top of Screen)")));
}

TEST(BatteryAlertTestsTest, WithNotificationsOffACustomTestOnlyLogs)
{
    DeveloperFixture f;
    // The switch has to stop the whole chain. The request is still logged, followed by the reason
    // for skipping, but the battery, toast, notification and sound stay untouched.
    f.alertHarness.manager->setNotificationsEnabled(false);
    f.tests().testCustomAlert(low(15));
    EXPECT_EQ(f.linesWith(QStringLiteral("custom alert")).size(), 1);
    EXPECT_EQ(f.linesWith(QStringLiteral("Notifications disabled - skipping test alert")).size(), 1);
    EXPECT_FALSE(f.h.battery->fakeBatteryEnabled());
    EXPECT_TRUE(f.toasts.empty());
    EXPECT_TRUE(f.notifications.isEmpty());
    EXPECT_TRUE(f.linesWith(QStringLiteral("Playing test alert sound")).isEmpty());
}

TEST(LevelTestTest, TheFakeIsSetAtTheTapAndTheToastReadsTheControlsAgainWhenItFires)
{
    DeveloperFixture f;
    f.tests().setTestAlertDelay(3);
    DeveloperSection& section = f.section();
    // Set before the tap, so 42 is the value the fake battery takes over.
    slideTo(*find<ModernSlider>(section, "levelSlider"), 42);
    EXPECT_EQ(find<QLabel>(section, "levelLabel")->text(), QStringLiteral("Level: 42%"));
    find(section, "testCustomNotification")->click();
    EXPECT_EQ(f.h.battery->fakeBatteryPercent(), 42);
    EXPECT_FALSE(f.h.battery->fakeIsCharging());
    // Moved during the delay, and the dropdown closed: the toast shows the new values, the fake keeps the tap's.
    slideTo(*find<ModernSlider>(section, "levelSlider"), 7);
    find(section, "simulateCharging")->click();
    // The section goes away while the toast is pending, so the delayed step has to read the state
    // behind the controls and not the widgets.
    f.closeSection();
    f.h.mac.scheduler.advance(3s);
    ASSERT_EQ(f.toasts.size(), 1u);
    EXPECT_EQ(f.toasts[0].level, 7);
    EXPECT_TRUE(f.toasts[0].isCharging);
    EXPECT_EQ(f.h.battery->fakeBatteryPercent(), 42);
    // The sound line still quotes 42, the level at the tap, although the toast shows 7.
    EXPECT_EQ(f.linesWith(QStringLiteral("Playing test alert sound: No Sound for 42%")).size(), 1);
}

TEST(DeviceTestsTest, TheRowsShowTheFirstSixDevicesAndTheQuickTestsFireAtOnce)
{
    DeveloperFixture f;
    // Two more than the rows can show, so the limit of six is really reached.
    f.devices.show(devices(8));
    // A delay is set although the scheduler is never advanced here; a quick test that obeyed it
    // would show no toast.
    f.tests().setTestAlertDelay(5);
    DeveloperSection& section = f.section();
    const QList<QWidget*> rows = section.findChildren<QWidget*>(QStringLiteral("deviceTestRow"));
    // Has to stop the test on a mismatch, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rows[i]->property("deviceID").toString(), f.bluetooth.devices()[i].id);
    // The picker offers all eight.
    EXPECT_EQ(find<PopUpButton>(section, "testDevicePicker")->count(), 8);

    struct Quick {
        const char* button;
        AlertType type;
        std::int64_t level;
        AlertColor color;
        bool audible;
    };
    // Type, level and colour belong to the button, not to the device: the listed devices stand
    // between 10 and 17 percent, yet the full test reports 90.
    for (const Quick& q : {Quick{"lowTest", AlertType::lowBattery, 15, AlertColor::orange, false},
                           Quick{"fullTest", AlertType::charged, 90, AlertColor::green, true}}) {
        SCOPED_TRACE(q.button);
        // Counted before the click, so that the difference below belongs to this button alone.
        const qsizetype played = f.played().size();
        f.deviceToasts.clear();
        rows[2]->findChild<QAbstractButton*>(QString::fromLatin1(q.button))->click();
        ASSERT_EQ(f.deviceToasts.size(), 1u) << "at once, whatever the delay";
        const BatteryAlert& alert = f.deviceToasts[0].alert;
        EXPECT_EQ(f.deviceToasts[0].device.id, f.bluetooth.devices()[2].id);
        EXPECT_EQ(f.deviceToasts[0].percent, q.level);
        EXPECT_EQ(alert.type, q.type);
        EXPECT_EQ(alert.percentage, q.level);
        EXPECT_EQ(alert.color, q.color);
        EXPECT_EQ(alert.position, AlertPosition::top);
        EXPECT_FALSE(alert.showGlow);
        EXPECT_EQ(alert.deviceIdentifier, f.bluetooth.devices()[2].id);
        // The low test is silent and the full test plays one sound.
        EXPECT_EQ(f.played().size() - played, q.audible ? 1 : 0);
    }
    // Quick tests leave no such line, unlike the arbitrary test, which logs its tap.
    EXPECT_TRUE(f.linesWith(QStringLiteral("device test")).isEmpty());
}

TEST(DeviceTestsTest, WithoutDevicesOnlyTheNoticeAndTheDiagnosticShow)
{
    DeveloperFixture f;
    DeveloperSection& section = f.section();
    EXPECT_NE(section.findChild<QWidget*>(QStringLiteral("noDevices")), nullptr);
    EXPECT_EQ(section.findChild<QWidget*>(QStringLiteral("arbitraryDeviceTest")), nullptr);
    // No diagnostic in this environment: a press logs and stands down.
    find(section, "gattDiagnostic")->click();
    EXPECT_EQ(f.linesWith(QStringLiteral("GATT Diagnostic")).size(), 1);
    // Called directly because its button does not exist without devices. The empty list must end
    // in a warning instead of a toast.
    f.tests().fireArbitraryDeviceTest({});
    EXPECT_EQ(f.linesWith(QStringLiteral("⚠️ Arbitrary device test: no detected devices to fire against")).size(),
              1);
}

TEST(DeviceTestsTest, TheArbitraryColourIsTheChosenOneOrRedForLowAndGreenForCharged)
{
    // No chosen colour means automatic: the type decides. A chosen one wins even where the type
    // would say otherwise, as with green for a low battery.
    struct Case {
        std::optional<AlertColor> chosen;
        AlertType type;
        AlertColor color;
    };
    for (const Case& c : {Case{std::nullopt, AlertType::lowBattery, AlertColor::red},
                          Case{std::nullopt, AlertType::charged, AlertColor::green},
                          Case{AlertColor::orange, AlertType::charged, AlertColor::orange},
                          Case{AlertColor::green, AlertType::lowBattery, AlertColor::green}})
        EXPECT_EQ(DeveloperTests::arbitraryTestColor(c.chosen, c.type), c.color);

    DeveloperFixture f;
    f.devices.show(devices(3));
    DeveloperSection& section = f.section();
    // Auto, red, orange, green: no yellow swatch.
    EXPECT_EQ(section.findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^swatch"))).size(), 4);
    EXPECT_EQ(section.findChild<QAbstractButton*>(QStringLiteral("swatchYellow")), nullptr);
    find(section, "swatchOrange")->click();
    EXPECT_EQ(f.tests().customDeviceTestColor, AlertColor::orange);
}

TEST(DeviceTestsTest, TheArbitraryTestLogsAtTheTapAndADeviceThatLeftEndsItsTestWithALine)
{
    DeveloperFixture f;
    f.devices.show(devices(3));
    DeveloperSection& section = f.section();
    // The picker's initial empty choice moved to the first device; an unlisted one falls back too.
    EXPECT_EQ(f.tests().customDeviceTestID, f.bluetooth.devices()[0].id);
    // Moved to the second device, so that the test can tell the chosen one from the fallback to
    // the first.
    f.tests().customDeviceTestID = f.bluetooth.devices()[1].id;
    f.tests().customDeviceTestLevel = 100;
    f.tests().customDeviceTestType = AlertType::charged;
    f.tests().setTestAlertDelay(3);
    const QString name = f.bluetooth.devices()[1].name;
    find(section, "arbitraryDeviceTest")->click();
    // Checked before time moves on: the line is written at the tap and names the device, level,
    // type, resolved colour and delay. Green comes from the charged type, as no colour was chosen.
    EXPECT_EQ(
        f.linesWith(QStringLiteral("🧪 Arbitrary device test")),
        QStringList{
            QStringLiteral("🧪 Arbitrary device test: %1 @ 100% (Charged Alert, color=green, delay 3s)").arg(name)});
    f.h.mac.scheduler.advance(3s);
    ASSERT_EQ(f.deviceToasts.size(), 1u);
    EXPECT_EQ(f.deviceToasts[0].device.name, name);
    EXPECT_EQ(f.deviceToasts[0].alert.color, AlertColor::green);

    find(section, "arbitraryDeviceTest")->click();
    // Drops the second device while its test is still pending, leaving dev-0 as the whole list.
    f.devices.show({devices(3)[0]});
    // The selection follows the list.
    EXPECT_EQ(f.tests().customDeviceTestID, f.bluetooth.devices()[0].id);
    // The pending test keeps the device it was started for. Although the selection has moved to
    // the first device, no toast goes there: the count stays at one and a log line closes the
    // test.
    f.h.mac.scheduler.advance(3s);
    EXPECT_EQ(f.deviceToasts.size(), 1u);
    EXPECT_EQ(f.linesWith(QStringLiteral("is no longer listed; test ended")).size(), 1);
}

TEST(MockDevicesCardTest, TheSwitchesPublishTheCatalogueLevelsWithTheirCompartments)
{
    DeveloperFixture f;
    DeveloperSection& section = f.section();
    // All rows share one object name, so the right one is found by its mockID property.
    QWidget* airpods = nullptr;
    for (QWidget* row : section.findChildren<QWidget*>(QStringLiteral("mockDeviceRow")))
        if (row->property("mockID").toString() == QStringLiteral("mock:airpods")) airpods = row;
    ASSERT_NE(airpods, nullptr);
    EXPECT_EQ(section.findChildren<QWidget*>(QStringLiteral("mockDeviceRow")).size(), 8);
    EXPECT_FALSE(find(section, "clearMocks")->isEnabled());

    // Reads the published device, not the stored setting. A compartment without a level gives -1,
    // and an empty result means that the device is not published at all.
    const auto levels = [&f] {
        for (const BluetoothDevice& d : f.bluetooth.devices())
            if (d.id == QStringLiteral("mock:airpods")) {
                std::vector<std::pair<BluetoothBattery::Slot, int>> out;
                for (const BluetoothBattery& b : d.batteries)
                    out.emplace_back(b.slot, b.percent.value_or(-1));
                return out;
            }
        return std::vector<std::pair<BluetoothBattery::Slot, int>>{};
    };
    using S = BluetoothBattery::Slot;
    airpods->findChild<QAbstractButton*>(QStringLiteral("mockSwitch"))->click();
    EXPECT_EQ(levels(), (std::vector<std::pair<S, int>>{{S::left, 45}, {S::right, 48}, {S::caseCompartment, 90}}));
    EXPECT_TRUE(find(section, "clearMocks")->isEnabled());
    slideTo(*airpods->findChild<ModernSlider*>(QStringLiteral("mockLevel")), 99);
    // The right bud stays three points above the left, 45 and 48 before, but is held to 100: 99
    // would give 102. The case keeps its 90 whatever the slider says.
    EXPECT_EQ(levels(), (std::vector<std::pair<S, int>>{{S::left, 99}, {S::right, 100}, {S::caseCompartment, 90}}));
    airpods->findChild<QAbstractButton*>(QStringLiteral("mockCharging"))->click();
    // Checked in the stored settings, because the helper above reports levels only.
    EXPECT_TRUE(f.bluetooth.mockSettings().at(QStringLiteral("mock:airpods")).isCharging);
    airpods->findChild<QAbstractButton*>(QStringLiteral("mockPin"))->click();
    EXPECT_EQ(f.pins.pinRequests(), std::vector<QString>{QStringLiteral("mock:airpods")});
    // Off: the pin goes first, then the device.
    airpods->findChild<QAbstractButton*>(QStringLiteral("mockSwitch"))->click();
    EXPECT_EQ(f.pins.unpinRequests(), std::vector<QString>{QStringLiteral("mock:airpods")});
    EXPECT_TRUE(levels().empty());
}

TEST(MockDevicesCardTest, ClearingRemovesOnlyThePinsOfMockDevices)
{
    // Comes first so that the temporary folder outlives the store that keeps its file there.
    testing_support::TempHome home;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // The manager itself is used here rather than a recorder of requests, so that the pins left
    // after clearing can be read back.
    DefaultsMenuBarDevicePinsManager pins{
        withMenuBarUi({defaults, notifications, scheduler, log, [](const QString&) { return true; }})};
    DeviceServiceFixture devices{defaults, scheduler, log};
    devices.service.setMockSetting(QStringLiteral("mock:mouse"), BluetoothDeviceService::MockSetting{18, false});
    // Has a setting but no pin, so clearing must also cope with a mock device that was never
    // pinned.
    devices.service.setMockSetting(QStringLiteral("mock:mx"), BluetoothDeviceService::MockSetting{7, false});
    pins.pin(device(QStringLiteral("mock:mouse"), QStringLiteral("Magic Mouse")));
    pins.pin(device(QStringLiteral("AA-BB"), QStringLiteral("Real Mouse")));
    // Starts with "mock" but lacks the colon. It has to survive, which rules out matching on the
    // bare word.
    pins.pin(device(QStringLiteral("mockingbird"), QStringLiteral("Not a mock")));

    DevMockDevicesCard::clearMocksAndTheirPins(devices.service, pins);
    QStringList left;
    for (const MenuBarDevicePin& pin : pins.pins())
        left << pin.identifier();
    // The remaining pins keep the order in which they were added.
    EXPECT_EQ(left, (QStringList{QStringLiteral("AA-BB"), QStringLiteral("mockingbird")}));
    EXPECT_TRUE(devices.service.mockSettings().empty());
    EXPECT_EQ(testing_support::loggedMessages(log).filter(QStringLiteral("🧪 Mock devices cleared")).size(), 1);
}

TEST(WidgetToolsTest, EveryChangePublishesWithItsReasonAndTheFeedAlwaysStartsWithTheHousehold)
{
    DeveloperFixture f;
    DeveloperSection& section = f.section();
    auto* badge = find<QWidget>(section, "sampleBadge");
    EXPECT_TRUE(badge->isHidden());
    // Written straight to the store, past the setters, so the badge can only react by watching the
    // setting.
    f.h.mac.defaults->set(QStringLiteral("widgetSampleScenarioOverride"), platform::Value(QStringLiteral("custom")));
    EXPECT_FALSE(badge->isHidden()) << "follows the playground's value too";
    // "custom" is not offered as a choice here, so the selection falls back to household while the
    // badge stays visible.
    EXPECT_EQ(f.tests().selectedWidgetScenario(), QStringLiteral("household"));
    // Chosen before the feed is switched off and on again, so that the check below can show the
    // choice is not restored.
    f.tests().setWidgetScenario(QStringLiteral("lowBatteries"));
    f.tests().setWidgetSampleFeed(false);
    EXPECT_TRUE(badge->isHidden());
    find(section, "sampleFeed")->click();
    EXPECT_EQ(f.tests().widgetSampleScenarioRaw(), QStringLiteral("household"));
    find(section, "refreshWidgets")->click();
    // No app-group suite here: the style reads "regular", nothing is stored, the publication still happens.
    EXPECT_EQ(f.tests().widgetBackgroundStyleValue(), QStringLiteral("regular"));
    f.tests().setWidgetBackgroundStyle(QStringLiteral("frosted"));
    // Five changes in the order made: the scenario, the feed off, the feed on, the refresh, the
    // style. The direct write to the store at the start publishes nothing.
    EXPECT_EQ(f.publications,
              (QStringList{QStringLiteral("dev-scenario"), QStringLiteral("dev-toggle"), QStringLiteral("dev-toggle"),
                           QStringLiteral("dev-refresh"), QStringLiteral("dev-bg")}));
    find(section, "openWidgetPlayground")->click();
    EXPECT_EQ(f.linesWith(QStringLiteral("widget playground is not available")).size(), 1);
}

TEST(ContentCreationTest, TheChargeLimitSimulationAndTheEditorFollowTheFakeBattery)
{
    DeveloperFixture f;
    // The button text and the simulated level both have to come from this stored limit.
    f.h.mac.defaults->set(QStringLiteral("chargingLimitPercent"), platform::Value(std::int64_t{80}));
    DeveloperSection& section = f.section();
    auto* badge = find<QWidget>(section, "activeBadge");
    auto* editor = find<QWidget>(section, "fakeBatteryEditor");
    EXPECT_TRUE(badge->isHidden());
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(find(section, "simulateAtChargeLimit")->text(), QStringLiteral("Simulate at charge limit (80%)"));

    // Starts at 30, so the 80 after the click can only come from the limit.
    f.h.battery->setFakeBatteryState(30, false, true);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(find<QLabel>(section, "fakeLevelLabel")->text(), QStringLiteral("Battery: 30%"));
    find(section, "simulateAtChargeLimit")->click();
    EXPECT_EQ(f.h.battery->fakeBatteryPercent(), 80);
    EXPECT_TRUE(f.h.battery->fakeIsCharging());
    EXPECT_FALSE(f.h.battery->fakeIsLowPowerMode());

    // Back to the real battery first, so that the badge seen below is owed to the desktop
    // simulation and not to a fake level.
    find(section, "resetToRealBattery")->click();
    EXPECT_TRUE(editor->isHidden());
    EXPECT_TRUE(badge->isHidden());
    find(section, "simulateDesktop")->click();
    EXPECT_TRUE(f.h.battery->simulateNoBattery());
    EXPECT_FALSE(badge->isHidden()) << "the desktop simulation alone keeps the badge";

    f.h.mac.defaults->set(QStringLiteral("lowPowerModeHelperOptIn"), platform::Value(true));
    find(section, "uninstallHelper")->click();
    // The opt-in is stored as false, not removed: a missing key would not equal this value.
    EXPECT_EQ(f.h.mac.defaults->object(QStringLiteral("lowPowerModeHelperOptIn")), platform::Value(false));
    find(section, "resetNudge")->click();
    EXPECT_EQ(f.linesWith(QStringLiteral("LowPowerMode: nudge-shown flag reset (developer)")).size(), 1);
}

TEST(OnboardingHelpTest, ResetClearsTheFlagThroughTheManagerAndTheHelpCardForgetsItsSuppression)
{
    DeveloperFixture f;
    std::vector<bool> saved;
    int cards = 0;
    // Both actions are replaced by recorders before the section is asked for, so the buttons reach
    // these and nothing is saved or shown for real.
    f.developer->actions.setOnboardingCompleted = [&saved](bool completed) { saved.push_back(completed); };
    f.developer->actions.presentMenuBarHelpCard = [&cards] { ++cards; };
    // Both flags start out true, so that each button has something to clear.
    f.h.mac.defaults->set(QStringLiteral("hasCompletedOnboarding"), platform::Value(true));
    f.h.mac.defaults->set(QStringLiteral("menuBarIconHelpSuppressed"), platform::Value(true));
    DeveloperSection& section = f.section();
    find(section, "resetOnboarding")->click();
    EXPECT_EQ(f.h.mac.defaults->object(QStringLiteral("hasCompletedOnboarding")), platform::Value(false));
    EXPECT_EQ(saved, std::vector<bool>{false});
    // The first letter is left out because the filter minds case and the two lines spell it
    // "onboarding" and "Onboarding".
    EXPECT_EQ(f.linesWith(QStringLiteral("nboarding")),
              (QStringList{QStringLiteral("Resetting onboarding..."),
                           QStringLiteral("Onboarding reset - will show on next app launch")}));
    find(section, "menuBarHelpCard")->click();
    // Here the key is removed altogether, whereas the onboarding flag above stays in the store as
    // false.
    EXPECT_FALSE(f.h.mac.defaults->contains(QStringLiteral("menuBarIconHelpSuppressed")));
    EXPECT_EQ(cards, 1);
}

} // namespace
