#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace developer {

struct DeveloperEnvironment;

// The developer-test state the cards share (the view state of the dropdown's developer members: it starts again
// whenever the section is built) and the firing step of the battery alert tests. Main thread only.
class DeveloperTests {
public:
    static constexpr const platform::SettingKey<double>& kTestAlertDelay = kit::developersettings::kTestAlertDelay;
    // Whole seconds, as the delay slider offers them.
    static constexpr int kMaximumTestAlertDelay = 10;

    explicit DeveloperTests(DeveloperEnvironment& env);

    DeveloperEnvironment& env() const { return env_; }

    // The stored delay in whole seconds within 0…10: anything else (not finite, out of range) is clamped, so a key
    // written by hand never schedules a test minutes away.
    int testAlertDelay() const;
    void setTestAlertDelay(int seconds);

    // Reads the delay now; after it (or at once when 0) plays the test sound, then runs the action. A scheduled test
    // is never cancelled and outlives the section.
    void runAfterTestDelay(std::int64_t level, bool isCharging, std::function<void()> action);
    // The sound of the first enabled alert matching the level (charged: any level), else the registry's default,
    // played and logged.
    void playTestAlertSound(std::int64_t level, bool isCharging);

    // The battery alert tests (the "Battery Alerts" card). Each preset fires as not charging.
    struct Preset {
        std::int64_t level;
        const char* symbol;
        const char* title;
        kit::SystemColor color;
        bool hasTooltip; // only the critical preset explains its effects
    };
    static const std::vector<Preset>& presets();
    // Sets the fake battery at the tap (it stays on), then after the delay: the test sound, then the toast.
    void firePresetTest(std::int64_t level);
    // The alerts of the Mac that get a test button: enabled, without a device, in stored order.
    static std::vector<battery::BatteryAlert> customAlertTestAlerts(const std::vector<battery::BatteryAlert>& alerts);
    // Whether the card shows the custom alerts' heading: any alert of the Mac, enabled or not.
    static bool showsCustomAlertHeading(const std::vector<battery::BatteryAlert>& alerts);
    // Skipped with a log line while alert notifications are off; else the fake battery at the alert's level, then
    // after the delay: sound, toast of the alert, test notification.
    void testCustomAlert(const battery::BatteryAlert& alert);
    void postCustomTestNotification(const battery::BatteryAlert& alert);

    // The device notification tests (the "Device Notifications" card).
    static constexpr std::size_t kDeviceTestRows = 6;
    // The one-off alert of a quick test: 15 % orange (Low) or 90 % green (Full), at the top, with the test sound.
    battery::BatteryAlert quickDeviceTestAlert(battery::AlertType type) const;
    // At once, whatever the delay; no log line.
    void fireDeviceTestAlert(const devices::BluetoothDevice& device, battery::AlertType type);
    // The colour of the arbitrary test: the chosen one, or red for low battery and green for charged.
    static battery::AlertColor arbitraryTestColor(std::optional<battery::AlertColor> chosen, battery::AlertType type);
    // Keeps the picker on a listed device: the first one when the choice is not listed; an empty list changes
    // nothing.
    void syncTestDeviceSelection(const std::vector<devices::BluetoothDevice>& devices);
    // The selected device (or the first), at the chosen level, colour, type, position and glow, after the delay.
    void fireArbitraryDeviceTest(const std::vector<devices::BluetoothDevice>& devices);
    // Toast, then the alert's own sound.
    void fireCustomDeviceTest(const battery::BatteryAlert& alert, const devices::BluetoothDevice& device,
                              std::int64_t level);

    // The free-level test (the "Battery Level & State" card). Its state is shared with the delayed step, which
    // reads it again when it fires, even after the section has gone.
    struct LevelTest {
        double level = 50;
        bool isCharging = false;
    };
    LevelTest& levelTest() { return *levelTest_; }
    // The fake battery at the chosen level and state at the tap; after the delay the sound (of the tap's values),
    // then a toast of the values at that moment.
    void fireCustomLevelTest();

    // The content creation card.
    // Sets the fake battery to the charge limit, charging, without Low Power Mode, and turns it on.
    void simulateAtChargeLimit();
    void previewWhatsNew();
    void resetLowPowerHelperNudge();
    void forgetCachedAdminPassword();
    void uninstallHelperForNudgeTest();
    void probeAppleWatch();

    // The widget tools card.
    // A stored value; the card shows its own title for it.
    struct Choice {
        const char* value;
    };
    static const std::vector<Choice>& widgetScenarios();
    static const std::vector<Choice>& widgetBackgroundStyles();
    QString widgetSampleScenarioRaw() const;
    bool isWidgetSampleFeedOn() const { return !widgetSampleScenarioRaw().isEmpty(); }
    // On stores "household" whatever was chosen before; off stores the empty string.
    void setWidgetSampleFeed(bool on);
    // The stored scenario, or the first when it is no scenario ("custom", anything else).
    QString selectedWidgetScenario() const;
    void setWidgetScenario(const QString& scenario);
    void refreshPlacedWidgets();
    QString widgetBackgroundStyleValue() const;
    void setWidgetBackgroundStyle(const QString& style);
    void openWidgetPlayground();

    // The onboarding and help card.
    void showWelcomeGuide();
    void resetOnboarding();
    void showMenuBarHelpCardForTest();

    // View state of the cards.
    bool devEmulateIntelUI = false;
    QString whatsNewPreviewFrom = QStringLiteral("1.6");
    QString customDeviceTestID;
    double customDeviceTestLevel = 15;
    battery::AlertType customDeviceTestType = battery::AlertType::lowBattery;
    bool customDeviceTestShowGlow = false;
    battery::AlertPosition customDeviceTestPosition = battery::AlertPosition::top;
    std::optional<battery::AlertColor> customDeviceTestColor;

private:
    DeveloperEnvironment& env_;
    std::shared_ptr<LevelTest> levelTest_ = std::make_shared<LevelTest>();
};

} // namespace developer
