#pragma once

#include "app/DelayedSteps.h"
#include "platform/Setting.h"
#include "platform/Updater.h"
#include "platform/UpdaterSettingKeys.h"

#include <QtCore/QObject>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class ApplicationActivation;
class NotificationAuthorization;
class UserDefaults;
class UserNotificationCenter;
} // namespace platform

namespace app {

// The software-update driver: prepares the update framework's stored state, starts its updater at once, and, while
// the framework shows an update that a scheduled check found, makes the menu-bar application a regular one and
// announces the update with a system notification; 0.5 s after every update session it is a menu-bar application
// again. One per process, created on first use by the process services (which is what starts the updater) and kept
// until the process ends. Main thread only; every reference must outlive it.
class SoftwareUpdateManager final : public QObject {
    Q_OBJECT
public:
    // The framework's own keys in the standard defaults: whether it has launched before (a Bool), and when it last
    // checked (a date).
    static constexpr const platform::SettingKey<bool>& kFirstLaunchFlag = platform::updatersettings::kHasLaunchedBefore;
    static inline const platform::SettingKey<QDateTime>& kLastCheckTime = platform::updatersettings::kLastCheckTime;
    // The identifier of the update notification: a later announcement replaces an earlier one.
    static constexpr const char* kNotificationIdentifier = "software-update";
    static constexpr platform::Duration kAccessoryPolicyDelay{500};

    struct Services {
        platform::Updater& updater;
        platform::ApplicationActivation& activation;
        platform::NotificationAuthorization& authorization;
        platform::UserNotificationCenter& notifications;
        platform::UserDefaults& defaults;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
    };

    // Stores the first-launch flag when none is stored, removes the last-check time, then starts the updater.
    explicit SoftwareUpdateManager(Services services, QObject* parent = nullptr);

    // The framework's updater controller; a check the user asked for goes through checkForUpdates().
    platform::Updater& updaterController() const { return services_.updater; }
    // A check the user asked for (the dropdown's "Check for Updates..." row, the About page).
    void checkForUpdates();

    // The framework's questions: gentle reminders for scheduled checks, and a feed other than the bundle's (none).
    static bool supportsGentleReminders() { return true; }
    static std::optional<QUrl> feedURL() { return std::nullopt; }

    // The framework's notices.
    void willShowUpdate(const QString& displayVersion, bool userInitiated);
    void didFinishUpdateSession();

private:
    void postUpdateNotification(const QString& displayVersion);

    Services services_;
    DelayedSteps steps_;
    bool started_ = false;
};

} // namespace app
