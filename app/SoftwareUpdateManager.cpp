/*
 * Starts the update framework and draws the user's attention to updates found by scheduled checks.
 * The constructor prepares the stored defaults, connects to the updater's signals and starts it;
 * if that fails, started_ is false and checkForUpdates() only logs. An update found by a scheduled
 * check brings the application to the front and, once permission is granted, leads to a
 * notification. The end of a session returns it to the accessory policy after a delay.
 */
#include "app/SoftwareUpdateManager.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/ApplicationActivation.h"
#include "platform/NotificationAuthorization.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"

#include <QtCore/QPointer>

using namespace foundation;

namespace app {

SoftwareUpdateManager::SoftwareUpdateManager(Services services, QObject* parent)
    : QObject(parent), services_(services), steps_(services.scheduler)
{
    // Both values are settled before updater.start() below, so the framework finds them in place.
    platform::UserDefaults& defaults = services_.defaults;
    // Any stored value, of whatever type, is the framework's and stays.
    if (!defaults.hasStoredValue(kFirstLaunchFlag.key())) kFirstLaunchFlag.writeTo(defaults, true);
    // Every run starts without the previous run's check time, so the framework checks again at this launch.
    defaults.removeObject(kLastCheckTime.key());

    // Connected before the start, so that no signal sent during it is missed.
    platform::Updater& updater = services_.updater;
    connect(&updater, &platform::Updater::willShowUpdate, this, &SoftwareUpdateManager::willShowUpdate);
    connect(&updater, &platform::Updater::sessionFinished, this, &SoftwareUpdateManager::didFinishUpdateSession);
    const auto started = updater.start({feedURL(), supportsGentleReminders()});
    started_ = static_cast<bool>(started);
    if (!started_) services_.log.log(QStringLiteral("🔄 Software updates: this build has no update framework"));
}

void SoftwareUpdateManager::checkForUpdates()
{
    if (!started_) {
        services_.log.log(QStringLiteral("🔄 Check for updates: this build checks no update feed"));
        return;
    }
    services_.updater.checkForUpdates();
}

void SoftwareUpdateManager::willShowUpdate(const QString& displayVersion, bool userInitiated)
{
    // The framework's own window shows an update the user asked for.
    if (userInitiated) return;
    services_.log.log(QStringLiteral("🔄 Update %1 found by a scheduled check").arg(displayVersion));
    services_.activation.setActivationPolicy(platform::ActivationPolicy::regular);
    services_.activation.activateIgnoringOtherApps();
    // The answer may come after this object is gone, hence the QPointer, and displayVersion is
    // copied because the caller's reference may not last. A refusal only leaves out the
    // notification; the application has already been activated.
    services_.authorization.requestAuthorization(
        {.alert = true, .badge = true, .sound = false},
        [self = QPointer<SoftwareUpdateManager>(this),
         displayVersion](bool granted, std::optional<platform::NotificationAuthorizationError>) {
            if (!self || !granted) return;
            self->postUpdateNotification(displayVersion);
        });
}

void SoftwareUpdateManager::postUpdateNotification(const QString& displayVersion)
{
    platform::UserNotificationRequest request;
    request.identifier = QString::fromLatin1(kNotificationIdentifier);
    request.title = localized(QStringLiteral("Ambrel Update Available"), "Software update notification title");
    // The placeholder stays in the text that is looked up and is filled in afterwards, so one
    // translation serves all versions: 2.1 gives "Version 2.1 is ready to install."
    request.body = formatLocalized(localized(QStringLiteral("Version %@ is ready to install."),
                                             "Software update notification body; %@ is the new version"),
                                   {displayVersion});
    request.defaultSound = false;
    services_.notifications.add(request);
}

void SoftwareUpdateManager::didFinishUpdateSession()
{
    // Also after a session the user started, in which the policy never changed.
    steps_.after(kAccessoryPolicyDelay,
                 [this] { services_.activation.setActivationPolicy(platform::ActivationPolicy::accessory); });
}

} // namespace app
