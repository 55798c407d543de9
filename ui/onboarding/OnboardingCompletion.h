#pragma once

#include "battery/BatteryAlert.h"
#include "platform/BackgroundWork.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace battery {
class AlertManager;
class SoundPlayer;
class SoundRegistry;
} // namespace battery

namespace platform {
class LoginItem;
class UserDefaults;
} // namespace platform

namespace onboarding {

// What Finish applies: the pager's temporary choices and the battery as it stands.
struct OnboardingChoices {
    std::vector<battery::BatteryAlert> alerts;
    bool openAtLogin = false;
    bool telemetryOptIn = false;
    std::int64_t level = 0;
    bool isCharging = false;
};

// What the finishing sequence works through. Everything named must outlive the login item's answer, which arrives
// after the onboarding window has gone: `loginItemOwner` is who waits for it (the window's owner).
struct OnboardingCompletionServices {
    // Stores the usage-data opt-in and starts or stops the analytics (AnalyticsSignals::setTelemetryEnabled).
    std::function<void(bool)> setTelemetryEnabled;
    battery::AlertManager& alertManager;
    platform::UserDefaults& defaults; // the standard domain
    platform::LoginItem& loginItem;
    platform::BackgroundWork& work;
    platform::WorkOwner loginItemOwner;
    const battery::SoundRegistry& sounds;
    battery::SoundPlayer& player;
    foundation::LogManager& log;
    // The toast presenter's show.
    std::function<void(const overlays::ToastContent&)> showToast;
    // Tells the user once, as a system notification, that start at login could not be set.
    std::function<void(const QString& title, const QString& body)> notifyUser;
    // The process's standard output; empty writes to stdout.
    std::function<void(const QString& line)> writeLine;
};

// The finishing sequence, in order and without waiting between its steps: the usage-data choice; the prepared
// alerts plus the 80 % charged alert in place of the Mac's stored alerts (device alerts stay) and saved;
// "openAtLogin" false when start at login is off; the login item's registration when it is on (asked on the worker,
// its answer stored when it comes: true only for a registration that leaves the item enabled or awaiting approval,
// else false and one notice); "hasCompletedOnboarding"; the first toast; the "Ambrel Charging" sound; the line
// "🎉 Ambrel onboarding completed!" on standard output; and last `onComplete`. Main thread.
void completeOnboarding(const OnboardingChoices& choices, const OnboardingCompletionServices& services,
                        const std::function<void()>& onComplete);

} // namespace onboarding
