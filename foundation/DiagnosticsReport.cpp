/*
 * Turns gathered state into the plain text of the diagnostics report. Both entry points take the
 * time first, then run gatherState, then let gatherWaitingState complete the same state, and hand
 * it to composeReport, which joins the sections in a fixed order and puts the log last. They
 * differ in who waits: one blocks its caller, the other leaves everything after gatherState to
 * background work. The section functions only format the values passed to them and read nothing
 * from the services those values describe.
 */
#include "foundation/DiagnosticsReport.h"

#include "foundation/InternetDateTime.h"
#include "foundation/LogManager.h"
#include "platform/BundleInfo.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QThread>

#include <algorithm>
#include <future>

namespace foundation {

namespace {

const QString kNewline = QStringLiteral("\n");

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString activeOff(bool active)
{
    return active ? QStringLiteral("active") : QStringLiteral("off");
}

QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no main loop to post to, so the calling thread counts
    // as the main one and the task runs directly.
    return !application || QThread::currentThread() == application->thread();
}

// Runs task on the main thread and waits for it: directly when already there.
template <typename T> T onMainThread(platform::Scheduler& scheduler, const std::function<T()>& task)
{
    // Posting from the main thread and then waiting would block the very loop that has to run the
    // task.
    if (isMainThread()) return task();
    std::promise<T> result;
    std::future<T> done = result.get_future();
    // The task and the promise are captured by reference and belong to this call, so it must not
    // return before done.get() has the value.
    scheduler.post([&task, &result] { result.set_value(task()); });
    return done.get();
}

// Finds the pin's segment by identity, so a pin without aliases is matched by its name. The order
// of the checks decides: no segment means collapsed, live wins over missing, and a segment with
// neither flag is in grace.
QString pinState(const PinReportRow& pin, const std::vector<PinSegmentState>& segments)
{
    const QString identity = pin.identity();
    const auto segment =
        std::find_if(segments.begin(), segments.end(), [&](const PinSegmentState& s) { return s.id == identity; });
    if (segment == segments.end()) return QStringLiteral("collapsed (not shown)");
    if (segment->isLive) return QStringLiteral("live");
    if (segment->isMissing) return QStringLiteral("missing (dimmed glyph)");
    return QStringLiteral("grace (last reading still shown)");
}

} // namespace

QString settingValueText(const platform::Value& value)
{
    // Each case has already settled the type, which is why the accessors' optionals are
    // dereferenced without a check.
    switch (value.type()) {
    case platform::Value::Type::boolean:
        return *value.asBool() ? QStringLiteral("1") : QStringLiteral("0");
    case platform::Value::Type::real:
        // The shortest digits that read back as the same double: 0.1 prints as 0.1, not as
        // 0.10000000000000001.
        return QString::number(*value.asDouble(), 'g', QLocale::FloatingPointShortest);
    case platform::Value::Type::date:
        // The conversion to UTC is what makes the fixed suffix true: 14:00 in a zone two hours
        // ahead prints as 12:00:00 +0000.
        return value.asDate()->toUTC().toString(u"yyyy-MM-dd HH:mm:ss") + QStringLiteral(" +0000");
    default:
        return value.debugString();
    }
}

QString settingsReportSection(const std::vector<DiagnosticsSetting>& settings)
{
    if (settings.empty()) return QStringLiteral("No relevant settings found.\n");
    QString section;
    for (const auto& [key, value] : settings)
        section += key + QStringLiteral(": ") + settingValueText(value) + kNewline;
    return section;
}

QString menuBarPinsReportSection(const PinsReportState& pins, const QTimeZone& timeZone)
{
    QString section =
        QStringLiteral("Show Ambrel icon: ") +
        (pins.showAmbrelIcon ? QStringLiteral("on") : QStringLiteral("off (a pinned device stands in for it)")) +
        kNewline + QStringLiteral("Battery bars under pins: ") + onOff(pins.batteryBarsUnderPins) + kNewline;
    // The two switches above are reported even without pins; the segments are not looked at in
    // that case.
    if (pins.pins.empty()) return section + QStringLiteral("Pinned devices: none\n");

    section +=
        QStringLiteral("Pinned devices (") + QString::number(pins.pins.size()) + QStringLiteral(", strip order):\n");
    const QLocale locale;
    for (const PinReportRow& pin : pins.pins) {
        // An unknown level prints as ?%, so it cannot be mistaken for a stored 0, which prints as
        // 0%.
        const QString level =
            pin.lastKnownPercent ? QString::number(*pin.lastKnownPercent) + u'%' : QStringLiteral("?%");
        section += QStringLiteral("- '") + pin.name + QStringLiteral("' (") + pin.kind + QStringLiteral("): ") +
                   pinState(pin, pins.segments) + QStringLiteral(", last known ") + level +
                   QStringLiteral(", last present ") +
                   locale.toString(pin.lastSeen.toTimeZone(timeZone), u"yyyy-MM-dd HH:mm:ss") +
                   QStringLiteral(", ids: ") + pin.aliasIDs.join(QStringLiteral(", ")) + kNewline;
    }
    return section;
}

QString helperRegistrationStatus(std::optional<std::int64_t> status)
{
    // -1 stands in for an absent status, so nullopt and any number outside 0 to 3 both come out as
    // unknown.
    switch (status.value_or(-1)) {
    case 0:
        return QStringLiteral("notRegistered");
    case 1:
        return QStringLiteral("enabled");
    case 2:
        return QStringLiteral("requiresApproval");
    case 3:
        return QStringLiteral("notFound");
    default:
        return QStringLiteral("unknown");
    }
}

QString chargingReportSection(const ChargingReportState& charging)
{
    // Stays empty without a probe time, and the mode then stands alone on its line.
    QString probed;
    if (charging.capabilityProbedAt)
        probed = QStringLiteral(" (probed ") + internetDateTime(*charging.capabilityProbedAt) + u')';
    // Holds whichever of the two texts exist, in this order: two are joined by a middle dot, one
    // prints without a separator, and none prints n/a.
    QStringList nativeLimit;
    if (charging.nativeLimitInfo) nativeLimit << *charging.nativeLimitInfo;
    if (charging.nativeLimitLastState) nativeLimit << *charging.nativeLimitLastState;
    // Only an absent value prints as unset; a stored 0 prints as 0%. The 80 is part of the text
    // and changes nothing in the state.
    const QString limit =
        charging.limitPercent ? QString::number(*charging.limitPercent) + u'%' : QStringLiteral("unset (default 80%)");

    return QStringLiteral("Helper Registration: ") + helperRegistrationStatus(charging.helperRegistrationStatus) +
           kNewline + QStringLiteral("Capability Mode: ") +
           charging.capabilityModeDetected.value_or(QStringLiteral("never probed")) + probed + kNewline +
           QStringLiteral("SMC Probe: ") + charging.capabilityProbeSummary.value_or(QStringLiteral("n/a")) + kNewline +
           QStringLiteral("Native Limit (PowerUI): ") +
           (nativeLimit.isEmpty() ? QStringLiteral("n/a") : nativeLimit.join(QStringLiteral(" \u00B7 "))) + kNewline +
           QStringLiteral("Manage Charging: ") + onOff(charging.manageEnabled) + kNewline + QStringLiteral("Limit: ") +
           limit + kNewline + QStringLiteral("Override (charge to 100%): ") + activeOff(charging.limitOverrideActive) +
           kNewline + QStringLiteral("Sailing Mode: ") + onOff(charging.sailingModeEnabled) +
           QStringLiteral(" (threshold ") + QString::number(charging.sailingThresholdPercent) + QStringLiteral("%)\n") +
           QStringLiteral("Auto Discharge: ") + onOff(charging.autoDischargeEnabled) + kNewline +
           QStringLiteral("Force Discharge: ") + activeOff(charging.forceDischargeActive) + kNewline +
           QStringLiteral("Heat Protection: ") + onOff(charging.heatProtectionEnabled) + kNewline;
}

QString alertsReportSection(const AlertsReportState& alerts)
{
    // An absent list and an empty one differ: the first ends the section here, the second prints
    // "Found 0 alerts:" and still goes on to the power-source part.
    if (!alerts.alerts) return QStringLiteral("No custom alerts found or could not be read.\n");
    QString section = QStringLiteral("Found ") + QString::number(alerts.alerts->size()) + QStringLiteral(" alerts:\n");
    for (const AlertReportRow& alert : *alerts.alerts) {
        section += QStringLiteral("- ") + alert.typeName + QStringLiteral(" at ") + QString::number(alert.percentage) +
                   QStringLiteral("%:\n") + QStringLiteral("  - Enabled: ") + trueFalse(alert.isEnabled) + kNewline +
                   QStringLiteral("  - Color: ") + alert.colorName + kNewline + QStringLiteral("  - Position: ") +
                   alert.positionName + kNewline + QStringLiteral("  - Show Glow: ") + trueFalse(alert.showGlow) +
                   kNewline + QStringLiteral("  - Sound: ") + alert.soundName + kNewline;
    }
    // The leading newline sets this group apart from the alerts above; when it is absent the
    // section simply ends after them.
    if (const auto& power = alerts.powerSourceAlert) {
        section += QStringLiteral("\n- Power Source Alerts:\n") + QStringLiteral("  - Plugged In: ") +
                   trueFalse(power->pluggedInEnabled) + QStringLiteral(" (Sound: ") + power->pluggedInSoundName +
                   QStringLiteral(")\n") + QStringLiteral("  - Unplugged: ") + trueFalse(power->unpluggedEnabled) +
                   QStringLiteral(" (Sound: ") + power->unpluggedSoundName + QStringLiteral(")\n");
    }
    return section;
}

QString devicesReportSection(const std::optional<QString>& deviceServiceReport)
{
    // The service's block goes in unchanged, so it has to bring its own final newline.
    return deviceServiceReport.value_or(QStringLiteral("Bluetooth device service not running\n"));
}

namespace {

// The report over a gathered state: enters the logger's queue twice (to open the log
// file, then to read the log's tail) and waits for both. Not on the logger's queue.
QString composeReport(LogManager& logger, const DiagnosticsInputs& inputs, const DiagnosticsState& state,
                      const QDateTime& now)
{
    // One queue entry does both steps, so the path is asked for after the file has been opened.
    const std::optional<QString> logFile = logger.queue().syncResult([&logger] {
        logger.openLogFile();
        return logger.persistentLogFileURL();
    });

    QString report = QStringLiteral("# Ambrel Information\n");
    report += QStringLiteral("Version: ") + logger.appVersion() + QStringLiteral(" (") + logger.buildNumber() +
              QStringLiteral(")\n");
    report +=
        QStringLiteral("Bundle Identifier: ") + inputs.bundle.identifier().value_or(QStringLiteral("N/A")) + kNewline;
    report += QStringLiteral("App Path: ") + inputs.bundle.bundlePath() + kNewline;
    report += QStringLiteral("Date: ") + internetDateTime(now) + QStringLiteral("\n\n");
    // Without a path the whole line is left out, and the device heading follows the date directly.
    if (logFile) report += QStringLiteral("Persistent Log File: ") + *logFile + QStringLiteral("\n\n");
    report += QStringLiteral("# Device Information\n");
    report += QStringLiteral("OS: macOS ") + LogManager::osVersionString(inputs.systemInfo) + kNewline;
    report += QStringLiteral("Model: ") + LogManager::hardwareModel(inputs.systemInfo) + QStringLiteral("\n\n");

    // A section body already ends its last line, so the extra newline here and below makes the
    // blank line before the next heading.
    report += QStringLiteral("# Battery\n") + state.batterySection + kNewline;
    report += QStringLiteral("# Settings\n") + settingsReportSection(state.settings) + kNewline;
    report += QStringLiteral("# Menu Bar Pins\n") + menuBarPinsReportSection(state.pins, inputs.timeZone) + kNewline;
    report += QStringLiteral("# Charging Configuration\n") + chargingReportSection(state.charging) + kNewline;
    report += QStringLiteral("# Custom Alert Configuration\n") + alertsReportSection(state.alerts) + kNewline;
    report += QStringLiteral("# Bluetooth Peripherals\n") + devicesReportSection(state.deviceServiceReport) + kNewline;

    report += QStringLiteral("# Logs\n");
    // A separate entry, made last: the queue is not held while the sections are formatted, and
    // lines logged meanwhile can still reach the exported text.
    report += logger.queue().syncResult([&logger] { return logger.exportLogText(); });
    return report;
}

} // namespace

QString buildDiagnosticsReport(LogManager& logger, const DiagnosticsInputs& inputs)
{
    // The main thread may be blocked on this very queue (a log drain, a synchronous
    // read), so waiting for it from here could never end.
    if (logger.queue().isCurrent()) return QString::fromLatin1(kDiagnosticsReportOnLoggerQueue);

    // Taken before any waiting, so the report carries the time of the request, not the time it was
    // finished.
    const QDateTime now = inputs.scheduler.now();
    // Without gatherState the defaults are formatted: the headings stay, with texts such as
    // "Pinned devices: none" under them.
    DiagnosticsState state =
        inputs.gatherState ? onMainThread(inputs.scheduler, inputs.gatherState) : DiagnosticsState{};
    // Edits the state in place on the calling thread, so it has to follow the gathering that
    // creates that state.
    if (inputs.gatherWaitingState) inputs.gatherWaitingState(state);
    return composeReport(logger, inputs, state, now);
}

// Splits the job after gatherState: what needs the main thread is done before this returns, and
// what may wait is packed into a task for work.
void requestDiagnosticsReport(LogManager& logger, DiagnosticsInputs inputs, platform::BackgroundWork& work,
                              platform::WorkOwner owner, std::function<void(QString)> done)
{
    const QDateTime now = inputs.scheduler.now();
    // Called directly, without onMainThread, since the caller is on the main thread already. It
    // must come before work.run, which moves both inputs and state away.
    DiagnosticsState state = inputs.gatherState ? inputs.gatherState() : DiagnosticsState{};
    // The task runs after this call may have returned, so it owns its inputs and state. The
    // logger, and the bundle, system information and scheduler that inputs refers to, are still
    // held by reference and must outlive it.
    work.run(
        std::move(owner),
        [&logger, inputs = std::move(inputs), state = std::move(state), now]() mutable {
            // Changes the task's own captured state, which is why the lambda is mutable.
            if (inputs.gatherWaitingState) inputs.gatherWaitingState(state);
            return composeReport(logger, inputs, state, now);
        },
        std::move(done));
}

} // namespace foundation
