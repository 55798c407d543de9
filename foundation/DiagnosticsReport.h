#pragma once

#include "platform/BackgroundWork.h"
#include "platform/Value.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class BundleInfo;
class Scheduler;
class SystemInfo;
} // namespace platform

namespace foundation {

class LogManager;

// The plain-text report that support asks for: the application's identity, the
// system, the battery's raw registry values, a few settings, the menu-bar pins,
// the charge-control configuration, the alerts, the other devices and the newest
// part of the log. Built on demand; nothing is cached or stored.
//
// This file formats. What the report shows of services above foundation (alerts,
// pins, charge control, devices) arrives as plain values in DiagnosticsState,
// which the application gathers on the main thread.

// One stored setting of the settings section, with its effective value.
using DiagnosticsSetting = std::pair<QString, platform::Value>;

// One device pinned to the menu bar, as stored.
struct PinReportRow {
    QStringList aliasIDs;
    QString name;
    // The raw value of the device's kind, e.g. "airpodsPro".
    QString kind;
    std::optional<std::int64_t> lastKnownPercent;
    QDateTime lastSeen;

    // The first alias identifier, else the name.
    QString identity() const { return aliasIDs.isEmpty() ? name : aliasIDs.first(); }
    bool operator==(const PinReportRow&) const = default;
};

// One segment the menu-bar strip draws for a pin.
struct PinSegmentState {
    // The identity of its pin.
    QString id;
    bool isMissing = false;
    bool isLive = false;

    bool operator==(const PinSegmentState&) const = default;
};

struct PinsReportState {
    bool showAmbrelIcon = true;
    bool batteryBarsUnderPins = false;
    // In stored order; empty when nothing is stored, it did not decode or it is empty.
    std::vector<PinReportRow> pins;
    // The strip's current segments; read only when there are pins.
    std::vector<PinSegmentState> segments;
};

// The charge control's stored settings as a raw read of the defaults gives them:
// absent Booleans are false, absent numbers 0, absent texts and dates nullopt.
struct ChargingReportState {
    // The service-management status of the helper's daemon: 0 notRegistered,
    // 1 enabled, 2 requiresApproval, 3 notFound; nullopt when it cannot be asked.
    std::optional<std::int64_t> helperRegistrationStatus;
    std::optional<QString> capabilityModeDetected;
    std::optional<QDateTime> capabilityProbedAt;
    std::optional<QString> capabilityProbeSummary;
    std::optional<QString> nativeLimitInfo;
    std::optional<QString> nativeLimitLastState;
    bool manageEnabled = false;
    // Any stored value, read as an integer; nullopt when nothing is stored.
    std::optional<std::int64_t> limitPercent;
    bool limitOverrideActive = false;
    bool sailingModeEnabled = false;
    std::int64_t sailingThresholdPercent = 0;
    bool autoDischargeEnabled = false;
    bool forceDischargeActive = false;
    bool heatProtectionEnabled = false;
};

// One stored alert with its display names (in the application's language) and the
// name of its sound already looked up.
struct AlertReportRow {
    QString typeName;
    std::int64_t percentage = 0;
    bool isEnabled = false;
    QString colorName;
    QString positionName;
    bool showGlow = false;
    QString soundName;
};

struct PowerSourceAlertReportRow {
    bool pluggedInEnabled = false;
    QString pluggedInSoundName;
    bool unpluggedEnabled = false;
    QString unpluggedSoundName;
};

struct AlertsReportState {
    // nullopt when the stored list is absent or does not decode; the power-source
    // part is then not shown either.
    std::optional<std::vector<AlertReportRow>> alerts;
    // nullopt when absent or undecodable.
    std::optional<PowerSourceAlertReportRow> powerSourceAlert;
};

// Everything the report reads on the main thread.
struct DiagnosticsState {
    // The "# Battery" section body, every line ending in "\n".
    QString batterySection;
    // The keys of the settings section that have a value, in the section's order.
    std::vector<DiagnosticsSetting> settings;
    PinsReportState pins;
    ChargingReportState charging;
    AlertsReportState alerts;
    // The device service's own block; nullopt while no device service runs.
    std::optional<QString> deviceServiceReport;
};

struct DiagnosticsInputs {
    // The main bundle: its identifier and path.
    const platform::BundleInfo& bundle;
    // The OS version and the hardware model.
    const platform::SystemInfo& systemInfo;
    // The report's "now", and the main thread that gatherState runs on.
    platform::Scheduler& scheduler;
    // Runs on the main thread; the report waits for it when called elsewhere.
    std::function<DiagnosticsState()> gatherState = {};
    // Zone of the pins' last-present times (the user's).
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    // Fills in what has to be asked of another process (the battery's registry values and power sources), after
    // gatherState; runs where the report waits, never on the running main thread. May be empty.
    std::function<void(DiagnosticsState&)> gatherWaitingState = {};
};

// The whole report. Blocks the caller: it enters the logger's queue twice (to open
// the log file, then to read the log's tail) and waits for the main thread once
// (gatherState), running it directly when called there. Callable from any thread
// except the logger's own queue, which gets a one-line error text instead, since
// the main thread may be waiting on that queue; nor from work the main thread waits
// for. Always returns a text and logs nothing. Not on the main thread once its loop
// runs: that asks with requestDiagnosticsReport.
QString buildDiagnosticsReport(LogManager& logger, const DiagnosticsInputs& inputs);
// The same report for the running main thread, which never waits for it: gatherState runs
// at once, the rest (gatherWaitingState, the logger's queue) on work, and done gets the
// text on the main thread through the scheduler, unless owner has gone by then. Main
// thread only; logger must outlive the work.
void requestDiagnosticsReport(LogManager& logger, DiagnosticsInputs inputs, platform::BackgroundWork& work,
                              platform::WorkOwner owner, std::function<void(QString)> done);

// The sections, each ending in "\n" (the battery section is batteryReportSection).

// "key: value" lines; Booleans print 1 or 0.
QString settingsReportSection(const std::vector<DiagnosticsSetting>& settings);
QString menuBarPinsReportSection(const PinsReportState& pins, const QTimeZone& timeZone);
QString chargingReportSection(const ChargingReportState& charging);
QString alertsReportSection(const AlertsReportState& alerts);
QString devicesReportSection(const std::optional<QString>& deviceServiceReport);
// "notRegistered", "enabled", "requiresApproval", "notFound" or "unknown".
QString helperRegistrationStatus(std::optional<std::int64_t> status);

// The standard text form of a setting: Booleans 1/0, numbers in decimal, texts as
// they are, dates as "yyyy-MM-dd HH:mm:ss +0000".
QString settingValueText(const platform::Value& value);

// The report's text when asked for on the logger's own queue.
inline constexpr const char* kDiagnosticsReportOnLoggerQueue =
    "Diagnostics report unavailable: it was requested from the logger's own queue.\n";

} // namespace foundation
