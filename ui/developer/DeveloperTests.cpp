/*
 * Runs the developer section's test alerts and its switches for widgets, onboarding and the low
 * power helper. A Mac alert test first puts a fake state into the battery service, then goes
 * through runAfterTestDelay, which plays the matching sound and shows the toast, at once or after
 * the stored delay. Device tests leave the battery service alone and end in fireCustomDeviceTest,
 * which brings its own sound. Services, pending timers and the callbacks into the rest of the app
 * live in the shared DeveloperEnvironment; a callback may be unset, so it is checked before it is
 * called.
 */
#include "ui/developer/DeveloperTests.h"

#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "charging/ChargingService.h"
#include "charging/ChargingStateKeys.h"
#include "devices/BluetoothDeviceService.h"
#include "foundation/LogManager.h"
#include "foundation/OnboardingSettingKeys.h"
#include "platform/Scheduler.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/iconhelp/MenuBarIconHelpManager.h"
#include "ui/overlays/OverlaySettingKeys.h"

#include <QtCore/QUuid>

#include <algorithm>
#include <cmath>

using namespace iconhelp;
using namespace dropdown;
using namespace kit;
using namespace overlays;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace developer {

// Keeps a reference, so the environment must outlive this object. Delayed steps build a fresh
// DeveloperTests from the same environment; that one has its own test fields, so methods called on
// it may rely on env_ and their arguments but not on choices made in a card.
DeveloperTests::DeveloperTests(DeveloperEnvironment& env) : env_(env) {}

// The stored number is rounded and then held between 0 and kMaximumTestAlertDelay: 2.6 becomes 3
// and -4 becomes 0, provided the maximum is at least 3. NaN and infinity are caught first, because
// lround has no meaningful result for them.
int DeveloperTests::testAlertDelay() const
{
    const double stored = kTestAlertDelay.readFrom(env_.dropdown.defaults);
    if (!std::isfinite(stored)) return 0;
    return static_cast<int>(std::clamp(std::lround(stored), 0L, long{kMaximumTestAlertDelay}));
}

// Applies the same limits as the reader and stores a double, the type testAlertDelay reads back.
void DeveloperTests::setTestAlertDelay(int seconds)
{
    kTestAlertDelay.writeTo(env_.dropdown.defaults,
                            static_cast<double>(std::clamp(seconds, 0, kMaximumTestAlertDelay)));
}

// The sound comes first and the action second, in the same call. With no delay both have run by
// the time this returns; otherwise they run later from the scheduler. An empty action is allowed
// and gives a test with sound alone.
void DeveloperTests::runAfterTestDelay(std::int64_t level, bool isCharging, std::function<void()> action)
{
    // Read once, at the tap: moving the slider during a delay changes later tests only.
    const int delay = testAlertDelay();
    // The scheduled step holds what it needs by value and the services (which outlive every view) by reference,
    // so it still fires after the dropdown has closed.
    DeveloperEnvironment* env = &env_;
    // Captures the environment pointer instead of this, since the DeveloperTests that started the
    // test may be gone when the step runs.
    auto fire = [env, level, isCharging, action = std::move(action)] {
        DeveloperTests(*env).playTestAlertSound(level, isCharging);
        if (action) action();
    };
    if (delay <= 0) {
        fire();
        return;
    }
    // Never cancelled: each tap during a delay adds one more test.
    std::erase_if(env_.pendingTests, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    // The handle is stored in the environment, not in this object, which may be a short-lived one.
    // Finished handles were dropped just before, so the list does not grow with each test ever
    // run.
    env_.pendingTests.push_back(
        env_.dropdown.scheduler.schedule(platform::durationFromSeconds(delay), std::move(fire)));
}

// Picks the sound from the first enabled alert that fits, in list order. A charging test accepts a
// charged alert at whatever percentage; a low battery test needs the exact level. With one low
// alert at 20, a test at 20 plays that alert's sound, while a test at 15 finds no match and plays
// the default low battery sound for 15.
void DeveloperTests::playTestAlertSound(std::int64_t level, bool isCharging)
{
    const std::vector<BatteryAlert>& alerts = env_.alerts.batteryAlerts();
    const auto match = std::find_if(alerts.begin(), alerts.end(), [&](const BatteryAlert& alert) {
        if (!alert.isEnabled) return false;
        if (isCharging) return alert.type == AlertType::charged;
        return alert.type == AlertType::lowBattery && alert.percentage == level;
    });
    AlertSound sound;
    if (match != alerts.end()) {
        // A matching alert whose file is not in the registry plays silence; the defaults below are
        // for levels without a matching alert.
        sound = env_.sounds.soundForFilename(match->soundFilename).value_or(AlertSound::noSound());
    } else if (isCharging) {
        sound = env_.sounds.defaultPositiveSound(AlertType::charged);
    } else {
        sound = env_.sounds.defaultLowBatterySound(level);
    }
    env_.player.play(sound);
    env_.dropdown.log.log(QStringLiteral("🔊 Playing test alert sound: %1 for %2%").arg(sound.name).arg(level));
}

const std::vector<DeveloperTests::Preset>& DeveloperTests::presets()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<Preset> table{
        {3, "sparkles", "Crit (3%)", SystemColor::red, true},
        {15, "battery.25", "15%", SystemColor::orange, false},
        {50, "battery.50", "50%", SystemColor::blue, false},
        {85, "battery.100", "85%", SystemColor::green, false},
    };
    return table;
}

// The fake battery state is set at the tap, before the delay, so the app shows the new level while
// the sound and toast are still waiting.
void DeveloperTests::firePresetTest(std::int64_t level)
{
    env_.dropdown.battery.setFakeBatteryState(level, false, false);
    DeveloperActions* actions = &env_.actions;
    runAfterTestDelay(level, false, [actions, level] {
        // The callback is looked up when the step fires, so one that was set or cleared during the
        // delay counts. The sound has already played by then, with or without a toast.
        if (!actions->showToast) return;
        ToastContent toast;
        toast.level = level;
        actions->showToast(toast);
    });
}

// Disabled alerts and alerts that are not for the Mac are left out; the order of the rest is kept.
std::vector<BatteryAlert> DeveloperTests::customAlertTestAlerts(const std::vector<BatteryAlert>& alerts)
{
    std::vector<BatteryAlert> shown;
    std::copy_if(alerts.begin(), alerts.end(), std::back_inserter(shown),
                 [](const BatteryAlert& alert) { return alert.isEnabled && alert.isMacAlert(); });
    return shown;
}

// Disabled Mac alerts count here, unlike in customAlertTestAlerts. With a single Mac alert that is
// switched off, this returns true while that list is empty.
bool DeveloperTests::showsCustomAlertHeading(const std::vector<BatteryAlert>& alerts)
{
    return std::any_of(alerts.begin(), alerts.end(), [](const BatteryAlert& alert) { return alert.isMacAlert(); });
}

// Runs one of the user's own alerts through the whole chain: fake battery state, sound, toast,
// then system notification.
void DeveloperTests::testCustomAlert(const BatteryAlert& alert)
{
    LogManager& log = env_.dropdown.log;
    log.log(QStringLiteral("Testing custom alert: %1 at %2%").arg(displayName(alert.type)).arg(alert.percentage));
    // Checked before the battery is faked, so a skipped test leaves the battery state as it was.
    // The setting is read at the tap and not again after the delay.
    if (!env_.alerts.notificationsEnabled()) {
        log.log(QStringLiteral("Notifications disabled - skipping test alert"));
        return;
    }
    const bool isCharging = alert.type == AlertType::charged;
    env_.dropdown.battery.setFakeBatteryState(alert.percentage, isCharging, false);
    DeveloperEnvironment* env = &env_;
    // The alert is captured as a copy, because the caller's alert may be edited or deleted before
    // the delay ends.
    runAfterTestDelay(alert.percentage, isCharging, [env, alert, isCharging] {
        if (env->actions.showToast) {
            ToastContent toast;
            toast.alert = alert;
            toast.level = alert.percentage;
            toast.isCharging = isCharging;
            toast.alertType = alert.type;
            env->actions.showToast(toast);
        }
        DeveloperTests(*env).postCustomTestNotification(alert);
    });
}

// Each notification gets a new random identifier, so two tests of the same alert never share one.
void DeveloperTests::postCustomTestNotification(const BatteryAlert& alert)
{
    const QString reason = QStringLiteral("customTestAlert:%1").arg(alert.percentage);
    // The scan comes first, so the test notification itself is never the one it closes.
    if (overlays::kDismissSystemBatteryNotifications.readFrom(env_.dropdown.defaults) &&
        env_.actions.scanAndDismissBatteryAlert)
        env_.actions.scanAndDismissBatteryAlert(reason, false);
    const bool charged = alert.type == AlertType::charged;
    const QString title =
        charged ? QStringLiteral("🔋 Custom Charged Test") : QStringLiteral("🔋 Custom Low Battery Test");
    // The bracket opened here is closed after the optional glow part. A charged alert at 80 with
    // glow reads "Testing charged alert at 80% (colour, position, Glow)", with the display names
    // of its colour and position filled in.
    QString body =
        (charged ? QStringLiteral("Testing charged alert at ") : QStringLiteral("Testing low battery alert at ")) +
        QStringLiteral("%1% (%2, %3").arg(alert.percentage).arg(displayName(alert.color), displayName(alert.position));
    if (alert.showGlow) body += QStringLiteral(", Glow");
    body += QLatin1Char(')');
    if (env_.actions.postNotification)
        env_.actions.postNotification(
            QStringLiteral("custom-alert-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces), title, body);
}

namespace {
// The alert is made in memory with a new id and is not added to the alert manager, so a device
// test leaves the user's own alerts unchanged.
BatteryAlert deviceTestAlert(const SoundRegistry& sounds, AlertType type, std::int64_t level, AlertColor color,
                             AlertPosition position, bool showGlow, const QString& deviceID)
{
    BatteryAlert alert;
    alert.id = QUuid::createUuid();
    alert.isEnabled = true;
    alert.type = type;
    alert.percentage = level;
    alert.color = color;
    alert.position = position;
    alert.showGlow = showGlow;
    alert.keepUntilDismissed = false;
    // "Ambrel Success" for a charged test; the silent entry (no file) for a low one.
    alert.soundFilename = sounds.defaultPositiveSound(type).filename;
    alert.deviceIdentifier = deviceID;
    return alert;
}
} // namespace

// Fixed sample values: 15% in orange for a low battery, 90% in green for the other type. The
// device identifier is left blank for fireDeviceTestAlert to fill in.
BatteryAlert DeveloperTests::quickDeviceTestAlert(AlertType type) const
{
    const bool low = type == AlertType::lowBattery;
    return deviceTestAlert(env_.sounds, type, low ? 15 : 90, low ? AlertColor::orange : AlertColor::green,
                           AlertPosition::top, false, QString());
}

// Fires at once: the test delay is not read on this path.
void DeveloperTests::fireDeviceTestAlert(const BluetoothDevice& device, AlertType type)
{
    BatteryAlert alert = quickDeviceTestAlert(type);
    alert.deviceIdentifier = device.id;
    fireCustomDeviceTest(alert, device, alert.percentage);
}

// A chosen colour wins for either type. Without one, low battery is red here, whereas the quick
// test uses orange.
AlertColor DeveloperTests::arbitraryTestColor(std::optional<AlertColor> chosen, AlertType type)
{
    if (chosen) return *chosen;
    return type == AlertType::lowBattery ? AlertColor::red : AlertColor::green;
}

// Keeps the selection while its device is listed and otherwise moves to the first one: with B
// selected and a list of A and C, the selection becomes A. An empty list changes nothing, so the
// old choice still holds if its device returns.
void DeveloperTests::syncTestDeviceSelection(const std::vector<BluetoothDevice>& devices)
{
    if (devices.empty()) return;
    const bool listed = std::any_of(devices.begin(), devices.end(),
                                    [this](const BluetoothDevice& device) { return device.id == customDeviceTestID; });
    if (!listed) customDeviceTestID = devices.front().id;
}

// Fires the test set up in the customDeviceTest fields against one listed device. All fields are
// read at the tap, so changes made during the delay affect later tests.
void DeveloperTests::fireArbitraryDeviceTest(const std::vector<BluetoothDevice>& devices)
{
    LogManager& log = env_.dropdown.log;
    if (devices.empty()) {
        log.log(QStringLiteral("⚠️ Arbitrary device test: no detected devices to fire against"));
        return;
    }
    auto selected = std::find_if(devices.begin(), devices.end(),
                                 [this](const BluetoothDevice& device) { return device.id == customDeviceTestID; });
    // Falls back to the first device when the selected one is not listed, without changing the
    // selection. It is a copy because the list may change before a delayed test fires.
    const BluetoothDevice device = selected != devices.end() ? *selected : devices.front();
    // The finite check has to come first: clamp lets NaN through, and converting NaN to an integer
    // is undefined. The conversion below drops the fraction, so 42.9 is tested as 42.
    const double clampedLevel =
        std::isfinite(customDeviceTestLevel) ? std::clamp(customDeviceTestLevel, 0.0, 100.0) : 0;
    const auto level = static_cast<std::int64_t>(clampedLevel);
    const AlertColor color = arbitraryTestColor(customDeviceTestColor, customDeviceTestType);
    const BatteryAlert alert = deviceTestAlert(env_.sounds, customDeviceTestType, level, color,
                                               customDeviceTestPosition, customDeviceTestShowGlow, device.id);
    const int delay = testAlertDelay();
    log.log(QStringLiteral("🧪 Arbitrary device test: %1 @ %2% (%3, color=%4, delay %5s)")
                .arg(device.name)
                .arg(level)
                .arg(displayName(customDeviceTestType), rawValue(color))
                .arg(delay));
    if (delay <= 0) {
        fireCustomDeviceTest(alert, device, level);
        return;
    }
    // A device that has left the list by then ends its test with a line instead of a toast for nothing there.
    DeveloperEnvironment* env = &env_;
    // Schedules by itself instead of calling runAfterTestDelay, which would also play the sound
    // meant for a Mac alert at this level.
    std::erase_if(env_.pendingTests, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    env_.pendingTests.push_back(env_.dropdown.scheduler.schedule(platform::durationFromSeconds(delay), [env, alert,
                                                                                                        device, level] {
        // The device list is read afresh here, but just to see whether the id is still present.
        // The toast gets the device as it was at the tap.
        const std::vector<BluetoothDevice>& now = env->dropdown.bluetooth.devices();
        if (std::none_of(now.begin(), now.end(), [&](const BluetoothDevice& d) { return d.id == device.id; })) {
            env->dropdown.log.log(
                QStringLiteral("⚠️ Arbitrary device test: %1 is no longer listed; test ended").arg(device.name));
            return;
        }
        DeveloperTests(*env).fireCustomDeviceTest(alert, device, level);
    }));
}

// Last step of both device tests. The sound comes from the alert's own file name, with silence
// when the registry does not know it, and plays even if no toast callback is set.
void DeveloperTests::fireCustomDeviceTest(const BatteryAlert& alert, const BluetoothDevice& device, std::int64_t level)
{
    if (env_.actions.showDeviceToast) env_.actions.showDeviceToast(alert, device, level);
    env_.player.play(env_.sounds.soundForFilename(alert.soundFilename).value_or(AlertSound::noSound()));
}

namespace {
// Turns a level from the custom test into a whole percentage by dropping the fraction: 99.9 gives
// 99, -5 gives 0, 140 gives 100. NaN and infinity give 0, since converting them to an integer is
// undefined.
std::int64_t wholeLevel(double level)
{
    return std::isfinite(level) ? static_cast<std::int64_t>(std::clamp(level, 0.0, 100.0)) : 0;
}
} // namespace

// The fake battery state and the sound use the level and charging flag as they were at the tap.
void DeveloperTests::fireCustomLevelTest()
{
    const std::int64_t level = wholeLevel(levelTest_->level);
    const bool isCharging = levelTest_->isCharging;
    env_.dropdown.battery.setFakeBatteryState(level, isCharging, false);
    DeveloperActions* actions = &env_.actions;
    // The pointer is captured, not the values, so the toast reads level and charging flag when it
    // fires. If the level goes from 20 to 40 during the delay, the toast shows 40.
    runAfterTestDelay(level, isCharging, [actions, state = levelTest_] {
        if (!actions->showToast) return;
        ToastContent toast;
        toast.level = wholeLevel(state->level);
        toast.isCharging = state->isCharging;
        actions->showToast(toast);
    });
}

namespace {
// Leaves a line in the log, so that using a tool whose callback is unset has a visible result. The
// text is read as Latin-1 and placed mid-sentence, so it should start with its article, as in "the
// welcome guide".
void notWired(LogManager& log, const char* tool)
{
    log.log(QStringLiteral("⚠️ Developer tools: %1 is not available in this build").arg(QString::fromLatin1(tool)));
}
// The feed switch and the scenario choice share this one stored value: blank text means the sample
// feed is off, and a scenario name means it is on.
const QString kSampleOverrideKey = QStringLiteral("widgetSampleScenarioOverride");
} // namespace

// Fakes a Mac that is charging and exactly at its limit: with a limit of 80, it shows 80%. The
// limit is read once, so changing it later does not move the fake level. Faking is enabled last,
// when the other values are in place.
void DeveloperTests::simulateAtChargeLimit()
{
    BatteryService& battery = env_.dropdown.battery;
    battery.setFakeBatteryPercent(env_.dropdown.charging.limitPercent());
    battery.setFakeIsCharging(true);
    battery.setFakeIsLowPowerMode(false);
    battery.setFakeBatteryEnabled(true);
}

// Logs one of three outcomes: no callback, nothing to show for the version in whatsNewPreviewFrom,
// or the item count and title of the sheet.
void DeveloperTests::previewWhatsNew()
{
    LogManager& log = env_.dropdown.log;
    if (!env_.actions.previewWhatsNew) {
        notWired(log, "the What's New preview");
        return;
    }
    const auto sheet = env_.actions.previewWhatsNew(whatsNewPreviewFrom);
    if (!sheet) {
        log.log(QStringLiteral("🧪 What's New preview: a user last on %1 would see nothing (already up to date)")
                    .arg(whatsNewPreviewFrom));
        return;
    }
    log.log(QStringLiteral("🧪 What's New preview: a user last on %1 sees %2 items under '%3'")
                .arg(whatsNewPreviewFrom)
                .arg(sheet->itemCount)
                .arg(sheet->title));
}

// Removes the key rather than storing false, which brings back the state of a user who has never
// seen the nudge.
void DeveloperTests::resetLowPowerHelperNudge()
{
    env_.dropdown.defaults.removeObject(charging::state::kLowPowerHelperNudgeShown.key());
    env_.dropdown.log.log(QStringLiteral("LowPowerMode: nudge-shown flag reset (developer)"));
}

void DeveloperTests::forgetCachedAdminPassword()
{
    if (env_.actions.forgetAdminAuthorization) env_.actions.forgetAdminAuthorization();
    env_.dropdown.log.log(QStringLiteral("LowPowerMode: cached admin authorization dropped (developer)"));
}

void DeveloperTests::uninstallHelperForNudgeTest()
{
    // The opt-in is cleared before the uninstall starts, so code that runs during the uninstall
    // already finds it off.
    charging::state::kLowPowerHelperOptIn.writeTo(env_.dropdown.defaults, false);
    env_.dropdown.charging.uninstallHelper();
}

void DeveloperTests::probeAppleWatch()
{
    if (!env_.actions.probeAppleWatch) {
        notWired(env_.dropdown.log, "the Apple Watch probe");
        return;
    }
    env_.actions.probeAppleWatch();
}

const std::vector<DeveloperTests::Choice>& DeveloperTests::widgetScenarios()
{
    // The first entry matters: selectedWidgetScenario falls back to it. setWidgetSampleFeed writes
    // the same name as a literal, so change both together.
    static const std::vector<Choice> table{{"household"}, {"manyDevices"}, {"lowBatteries"},
                                           {"allAway"},   {"empty"},       {"bluetoothOff"},
                                           {"stale"},     {"appQuit"},     {"desktopMac"}};
    return table;
}

const std::vector<DeveloperTests::Choice>& DeveloperTests::widgetBackgroundStyles()
{
    static const std::vector<Choice> table{{"regular"}, {"frosted"}, {"ultraThin"}, {"thin"},
                                           {"thick"},   {"clear"},   {"solid"}};
    return table;
}

// A missing value and one that cannot be read as a string both come back as blank text.
QString DeveloperTests::widgetSampleScenarioRaw() const
{
    const std::optional<platform::Value> stored = env_.dropdown.defaults.object(kSampleOverrideKey);
    return stored ? platform::settingread::macString(*stored).value_or(QString()) : QString();
}

// Switching on starts with "household" and replaces a scenario chosen earlier. The value is stored
// before the publication is forced, so that the publication can pick it up.
void DeveloperTests::setWidgetSampleFeed(bool on)
{
    env_.dropdown.defaults.set(kSampleOverrideKey, platform::Value(on ? QStringLiteral("household") : QString()));
    if (env_.actions.forceWidgetPublish) env_.actions.forceWidgetPublish(QStringLiteral("dev-toggle"));
}

// Gives the picker an entry that is in its list. Blank or unknown text yields the first scenario,
// so "household" is returned even while the feed is off; nothing is written back.
QString DeveloperTests::selectedWidgetScenario() const
{
    const QString raw = widgetSampleScenarioRaw();
    for (const Choice& choice : widgetScenarios())
        if (raw == QLatin1String(choice.value)) return raw;
    return QString::fromLatin1(widgetScenarios().front().value);
}

// The name is not checked against widgetScenarios(). An unlisted one would be stored and
// published, while the picker would show the first entry. Choosing a scenario also switches the
// sample feed on, as both use the same key.
void DeveloperTests::setWidgetScenario(const QString& scenario)
{
    env_.dropdown.defaults.set(kSampleOverrideKey, platform::Value(scenario));
    if (env_.actions.forceWidgetPublish) env_.actions.forceWidgetPublish(QStringLiteral("dev-scenario"));
}

// Publishes again without changing a stored setting.
void DeveloperTests::refreshPlacedWidgets()
{
    if (env_.actions.forceWidgetPublish) env_.actions.forceWidgetPublish(QStringLiteral("dev-refresh"));
}

QString DeveloperTests::widgetBackgroundStyleValue() const
{
    // A missing callback and a style that was never stored both end as "regular", the first entry
    // of widgetBackgroundStyles().
    const auto stored = env_.actions.widgetBackgroundStyle ? env_.actions.widgetBackgroundStyle() : std::nullopt;
    return stored.value_or(QStringLiteral("regular"));
}

void DeveloperTests::setWidgetBackgroundStyle(const QString& style)
{
    // Without the suite nothing is stored; the publication happens all the same.
    if (env_.actions.setWidgetBackgroundStyle) env_.actions.setWidgetBackgroundStyle(style);
    if (env_.actions.forceWidgetPublish) env_.actions.forceWidgetPublish(QStringLiteral("dev-bg"));
}

void DeveloperTests::openWidgetPlayground()
{
    if (!env_.actions.openWidgetPlayground) {
        notWired(env_.dropdown.log, "the widget playground");
        return;
    }
    env_.actions.openWidgetPlayground();
}

void DeveloperTests::showWelcomeGuide()
{
    if (!env_.actions.showWelcomeGuide) {
        notWired(env_.dropdown.log, "the welcome guide");
        return;
    }
    env_.actions.showWelcomeGuide();
}

// Changes the completed flag but opens nothing; showWelcomeGuide is the way to see the guide right
// away.
void DeveloperTests::resetOnboarding()
{
    LogManager& log = env_.dropdown.log;
    log.log(QStringLiteral("Resetting onboarding..."));
    // Written directly first, so the reset is stored even when the callback below is unset.
    onboardingsettings::kHasCompletedOnboarding.writeTo(env_.dropdown.defaults, false);
    // The manager's live flag, saved again, so every reader sees it at once.
    if (env_.actions.setOnboardingCompleted) env_.actions.setOnboardingCompleted(false);
    log.log(QStringLiteral("Onboarding reset - will show on next app launch"));
}

void DeveloperTests::showMenuBarHelpCardForTest()
{
    // The suppression flag goes before the card is requested, so a card suppressed earlier is not
    // held back by it. The flag is not restored after the test.
    env_.dropdown.defaults.removeObject(MenuBarIconHelpManager::kSuppressed.key());
    env_.dropdown.log.log(QStringLiteral("Menu bar help card: showing (trigger: developer test)"));
    if (env_.actions.presentMenuBarHelpCard) env_.actions.presentMenuBarHelpCard();
}

} // namespace developer
