/*
 * Applies the choices made during onboarding in one pass: settings and alerts first, then the
 * toast, the sound, a line of output and the caller's callback. Only the login item's registration
 * leaves this sequence. It runs as background work, and its answer writes the log lines and the
 * stored setting later, possibly after onComplete has run. The callbacks in the services are
 * optional and skipped when empty, except that an empty writeLine falls back to stdout.
 */
#include "ui/onboarding/OnboardingCompletion.h"

#include "battery/AlertManager.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "foundation/OnboardingSettingKeys.h"
#include "platform/LoginItem.h"
#include "ui/onboarding/OnboardingRules.h"
#include "ui/settings/GeneralSettingsRules.h"

#include <cstdio>
#include <optional>

using namespace settings;
using namespace overlays;
using namespace foundation;
using namespace battery;

namespace onboarding {

namespace {

// One registration as the worker saw it, so that its log lines stay together.
struct Registration {
    platform::LoginItemStatus before = platform::LoginItemStatus::notFound;
    std::optional<platform::LoginItemError> error;
    platform::LoginItemStatus after = platform::LoginItemStatus::notFound;
};

QString statusNumber(platform::LoginItemStatus status)
{
    return QString::number(static_cast<std::int64_t>(status));
}

// The services struct itself is not captured: the log, defaults and login item are held by
// reference and notifyUser is copied. The struct may therefore go once this returns, but the three
// objects must live until the answer has come.
void registerLoginItem(const OnboardingCompletionServices& services)
{
    LogManager& log = services.log;
    log.log(QStringLiteral("🚀 Setting Launch at Login to: true (from Onboarding)"));
    platform::LoginItem& item = services.loginItem;
    platform::UserDefaults& defaults = services.defaults;
    services.work.run(
        services.loginItemOwner,
        [&item] {
            Registration registration;
            // The status is read on both sides of the attempt within one job, so the log can show
            // what the registration changed. An empty error means it succeeded.
            registration.before = item.status();
            const auto result = item.registerItem();
            if (!result) registration.error = result.error();
            registration.after = item.status();
            return registration;
        },
        [&log, &defaults, notify = services.notifyUser](const Registration& registration) {
            log.log(QStringLiteral("├─ Current status: ") + statusNumber(registration.before));
            if (!registration.error) {
                log.log(QStringLiteral("✅ Successfully registered as login item from onboarding"));
            } else {
                const platform::LoginItemError& error = *registration.error;
                log.log(QStringLiteral("❌ Failed to register login item from onboarding: ") + error.description);
                log.log(QStringLiteral("├─ Error code: ") + QString::number(error.code));
                log.log(QStringLiteral("├─ Error domain: ") + error.domain);
            }
            log.log(QStringLiteral("└─ New status: ") + statusNumber(registration.after));
            // Success alone does not decide the setting: a registration that reports no error but
            // leaves the item in an unsuitable state is stored as false and leads to the notice
            // too.
            const bool stored = onboarding::storedOpenAtLogin(!registration.error, registration.after);
            settings::kOpenAtLogin.writeTo(defaults, stored);
            if (stored || !notify) return;
            notify(localized(QStringLiteral("Start at Login is off"), "Notice after onboarding: login item failed"),
                   localized(QStringLiteral("Ambrel could not add itself to your login items. You can turn Start "
                                            "at Login on later in Settings › General."),
                             "Notice after onboarding: login item failed, body"));
        });
}

} // namespace

void completeOnboarding(const OnboardingChoices& choices, const OnboardingCompletionServices& services,
                        const std::function<void()>& onComplete)
{
    if (services.setTelemetryEnabled) services.setTelemetryEnabled(choices.telemetryOptIn);

    AlertManager& alerts = services.alertManager;
    // The stored alerts are read as input to the new list before it replaces them, and the save
    // comes after, so that it writes the new list.
    alerts.setBatteryAlerts(onboarding::finishedAlertList(
        choices.alerts, onboarding::finishChargedAlert(services.sounds), alerts.batteryAlerts()));
    alerts.saveAlerts();

    // When the choice is on, nothing is written to the setting here; the registration's answer
    // does that, so the key keeps its old value until then.
    if (choices.openAtLogin)
        registerLoginItem(services);
    else
        settings::kOpenAtLogin.writeTo(services.defaults, false);

    // Does not depend on the login item: onboarding counts as completed even if the registration
    // fails later.
    onboardingsettings::kHasCompletedOnboarding.writeTo(services.defaults, true);

    if (services.showToast) {
        ToastContent toast;
        toast.level = choices.level;
        toast.isCharging = choices.isCharging;
        services.showToast(toast);
    }

    for (const AlertSound& sound : services.sounds.availableSounds()) {
        // Matched by exact name, and the first match ends the search. If the registry has no such
        // sound, nothing plays and the sequence goes on.
        if (sound.name != QStringLiteral("Ambrel Charging")) continue;
        services.player.play(sound);
        break;
    }

    const QString line = QStringLiteral("🎉 Ambrel onboarding completed!");
    if (services.writeLine) {
        services.writeLine(line);
    } else {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        // stdout is usually buffered when it goes to a pipe or file, so the flush makes the line
        // visible at once.
        std::fflush(stdout);
    }

    if (onComplete) onComplete();
}

} // namespace onboarding
