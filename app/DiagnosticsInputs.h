#pragma once

#include "foundation/DiagnosticsReport.h"
#include "foundation/SupportMail.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation

namespace battery {
class SoundRegistry;
} // namespace battery

namespace platform {
class FileRevealer;
class MailComposer;
class Platform;
class UserDefaults;
} // namespace platform

namespace app {

// Where the diagnostics report's state comes from: the platform's backends and the
// standard defaults, and the application's services that exist so far. The pins
// manager, the device service and the helper's registration status are handed in
// by whoever owns them; left empty they read as "no segment shown", "device service
// not running" and "unknown".
struct DiagnosticsSources {
    platform::Platform& platform;
    // Names the alerts' sounds: the application's catalogue. Null: a quiet
    // registry built for the one report (as for `ambrel --diagnostics`).
    const battery::SoundRegistry* sounds = nullptr;
    // The menu-bar strip's segments. Main thread.
    std::function<std::vector<foundation::PinSegmentState>()> pinSegments = {};
    // The device service's own block, or an empty text when no service exists. Main thread.
    std::function<QString()> deviceServiceReport = {};
    // The helper daemon's raw service-management status (0 to 3).
    std::function<std::optional<std::int64_t>()> helperRegistrationStatus = {};
    // The application's language, as the mail's language code names it; null: the system's. Main thread.
    const foundation::LocalizationManager* localization = nullptr;
};

// The report of the running program. Blocks: see buildDiagnosticsReport. For the
// command line; the support mail asks with requestDiagnosticsReport.
QString diagnosticsReport(const DiagnosticsSources& sources, foundation::LogManager& logger);

// The report's inputs; gatherState reads the sources on the main thread,
// gatherWaitingState the battery's registry values and power sources wherever the
// report waits. The sources' platform and services must outlive the inputs.
foundation::DiagnosticsInputs diagnosticsInputs(const DiagnosticsSources& sources);
// Main thread only. Leaves the battery section to gatherWaitingState.
foundation::DiagnosticsState gatherDiagnosticsState(const DiagnosticsSources& sources);

// The settings section's keys, in order, that have a value (registered defaults count).
std::vector<foundation::DiagnosticsSetting> settingsForReport(const platform::UserDefaults& defaults);
// The pin display settings and the stored pins; segments is asked only when there are pins.
foundation::PinsReportState pinsForReport(const platform::UserDefaults& defaults,
                                          const std::function<std::vector<foundation::PinSegmentState>()>& segments);
// "menuBarPinnedDevices": a JSON array of objects with "aliasIDs" (array of texts),
// "name", "kind" (texts), "lastKnownPercent" (integer, optional) and "lastSeen"
// (seconds since 2001-01-01 UTC). nullopt when any element lacks a field or has
// one of the wrong type.
std::optional<std::vector<foundation::PinReportRow>> decodePinReportRows(const QByteArray& data);
// The charge control's keys read raw: absent Booleans false, numbers 0.
foundation::ChargingReportState chargingForReport(const platform::UserDefaults& defaults,
                                                  std::optional<std::int64_t> helperRegistrationStatus);
// The stored alerts as the report lists them. A list with any element that does not
// decode is unreadable as a whole.
foundation::AlertsReportState alertsForReport(const platform::UserDefaults& defaults,
                                              const battery::SoundRegistry& sounds);

// The support mail on this program's services: the report above, the default mail
// program for "mailto:" links and runModalAlert. Everything referenced must
// outlive the returned environment.
foundation::SupportMail::Environment supportMailEnvironment(const DiagnosticsSources& sources,
                                                            foundation::LogManager& logger,
                                                            platform::MailComposer& mailComposer,
                                                            platform::FileRevealer& fileRevealer);
} // namespace app
