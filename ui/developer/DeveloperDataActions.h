#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace developer {

// What the data cards of the developer section reach besides the dropdown's services; the shell fills it. An empty
// function does nothing: the tool logs that it is not wired and stands down. Each runs on the main thread and
// returns at once.
struct DeveloperDataActions {
    // Empties every table of the energy history on the store's queue; done(wiped) on the main thread once the store
    // has finished (false when the history is not open or a statement failed).
    std::function<void(std::function<void(bool wiped)> done)> wipeEnergyHistory;
    // The yearly report with its fixed sample figures, and the report of the current year built from the history and
    // the battery's readings (off the main thread; shown when it has arrived).
    std::function<void()> showSampleReport;
    std::function<void()> showCurrentYearReport;
    // The event service's discovery event: source, detail.
    std::function<void(const QString& source, const std::optional<QString>& detail)> sendUserDiscovery;
    // The analytics test signal; false when it was skipped because usage data is off.
    std::function<bool()> sendAnalyticsTestSignal;
    // The Accessibility tools of the toast presenter.
    std::function<void(const QString& reason)> dismissAllNotifications;
    std::function<void()> debugDismissBatteryNotification;
    // Asks the next instance to reset every setting, relaunches and quits (see SettingsReset).
    std::function<void()> resetAllSettings;
};

} // namespace developer
