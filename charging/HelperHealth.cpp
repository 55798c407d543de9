/*
 * Judges the charging helper by its replies, failures and protocol version, and escalates from
 * retries to one automatic reinstall to a restart banner with background probing. Failures enter
 * through recordXPCFailure and handleRegisterFailure; a reply enters through noteHelperReplied,
 * which ends the current failure and wedge counts. Connections, status and reinstalls belong to
 * the host, so this code mostly sets flags there and asks for passes. The wedge streak lives in
 * user defaults and so spans launches, while the other counters last as long as the object. State
 * is touched on the main loop; registration status is read on the system queue and posted back.
 */
#include "charging/HelperHealth.h"

#include "charging/ChargingStateKeys.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "platform/XpcConnection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

using namespace foundation;

namespace charging {

using platform::DaemonStatus;
using platform::Value;

namespace {

QString plistName()
{
    return QString::fromLatin1(helperproto::kDaemonPlistName);
}

QString outsideText()
{
    return localized(
        QStringLiteral("Charge control needs Ambrel in the Applications folder — move the app there and reopen it"),
        "Helper status error when the app runs outside /Applications");
}

QString relaunchText()
{
    return localized(QStringLiteral("Charging helper unreachable — quit and reopen Ambrel"),
                     "Helper status error when XPC keeps failing");
}

QString restartText()
{
    return localized(QStringLiteral("macOS has lost track of Ambrel's charging helper, and reopening the app won't "
                                    "fix it. Restarting your Mac once repairs this. Everything reconnects "
                                    "automatically afterward."),
                     "Helper status error when relaunching the app did not fix the unreachable helper; shown as the "
                     "banner subtitle");
}

QString blockedText()
{
    return localized(QStringLiteral("macOS is blocking the charging helper's reinstall. In System Settings, toggle "
                                    "Ambrel off and on under Login Items & Extensions, then click Recheck. If that "
                                    "doesn't fix it, restart your Mac once."),
                     "Helper status error when macOS refuses to re-register the helper even after a full reinstall; "
                     "shown as the banner subtitle");
}

QString statusName(const ChargingHelperStatus& status)
{
    switch (status.kind) {
    case ChargingHelperStatus::Kind::error:
        return QStringLiteral("error");
    case ChargingHelperStatus::Kind::notRegistered:
        return QStringLiteral("notRegistered");
    case ChargingHelperStatus::Kind::requiresApproval:
        return QStringLiteral("requiresApproval");
    case ChargingHelperStatus::Kind::running:
        return QStringLiteral("running");
    }
    return QStringLiteral("error");
}

// Truncates rather than rounds: 1999 ms gives 1.
qint64 wholeSeconds(platform::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

} // namespace

QString rawValue(HelperWedgeTrigger trigger)
{
    switch (trigger) {
    case HelperWedgeTrigger::xpcSilent:
        return QStringLiteral("xpc-silent");
    case HelperWedgeTrigger::registerRefused:
        return QStringLiteral("register-refused");
    case HelperWedgeTrigger::outsideApplications:
        return QStringLiteral("outside-applications");
    }
    return QStringLiteral("xpc-silent");
}

// sessionStartedAt_ reads the scheduler out of deps_, so deps_ has to be declared before it in the
// class.
HelperHealth::HelperHealth(Host& host, Dependencies dependencies)
    : host_(host), deps_(std::move(dependencies)), sessionStartedAt_(deps_.scheduler.now())
{
}

HelperHealth::~HelperHealth()
{
    // Goes first, so that a handler set off by the invalidation below, or a task still queued,
    // finds the token expired and does not touch this object.
    lifetime_.reset();
    if (probeConnection_) probeConnection_->invalidate();
}

// Wraps a task so that it does nothing once this object is gone. The token is only tested, not
// held while the task runs, so the wrapped task belongs on the main loop, where it cannot overlap
// with destruction.
platform::Task HelperHealth::guarded(std::function<void()> task) const
{
    return [alive = std::weak_ptr<int>(lifetime_), task = std::move(task)] {
        if (alive.lock()) task();
    };
}

void HelperHealth::log(const QString& message, bool flush)
{
    deps_.log.log(message, flush);
}

double HelperHealth::secondsSince(const QDateTime& then) const
{
    return static_cast<double>(then.msecsTo(deps_.scheduler.now())) / 1000.0;
}

// False when there is no time yet. The end is exclusive, and the comparison is in milliseconds:
// with a span of 5000, an age of 4999 ms is within and 5000 ms is not. A time in the future, as
// after the clock was set back, gives a negative age and counts as within.
bool HelperHealth::within(const std::optional<QDateTime>& then, platform::Duration span) const
{
    return then && then->msecsTo(deps_.scheduler.now()) < span.count();
}

// Sessions with a counted wedge since the helper last replied. Stored in user defaults, so it
// survives the relaunch that the banner asks for.
int HelperHealth::wedgeStreak() const
{
    return static_cast<int>(state::kHelperWedgeStreak.readFrom(deps_.defaults));
}

QString HelperHealth::displayBundlePath() const
{
    const QString& path = deps_.bundlePath;
    const QString& home = deps_.homePath;
    if (home.isEmpty() || home == QLatin1String("/") || !path.startsWith(home)) return path;
    // Only a whole folder name: "/Users/ann" is not the beginning of "/Users/anna/…".
    if (path.size() > home.size() && path.at(home.size()) != QLatin1Char('/')) return path;
    // With home "/Users/ann", "/Users/ann/Apps/X.app" becomes "~/Apps/X.app", and home itself
    // becomes "~".
    return QLatin1Char('~') + path.mid(home.size());
}

// Tests the start of the path, so an Applications folder inside a home, such as
// "/Users/ann/Applications", does not count.
bool HelperHealth::runsFromApplications() const
{
    return deps_.bundlePath.startsWith(QLatin1String("/Applications"));
}

// --- the version check

void HelperHealth::verifyHelperVersion()
{
    if (helperVersionVerified_ || !host_.helperStatus().isRunning()) return;
    // No watchdog, and an error is not counted: a helper that never answers stays unverified.
    host_.sendHelperInfo([this](const helperproto::HelperInfo& info) { handleHelperInfo(info); });
}

void HelperHealth::handleHelperInfo(const helperproto::HelperInfo& info)
{
    // Even an outdated helper has proved that it can be reached, so the failure counts end before
    // the version is judged.
    noteHelperReplied();
    host_.setHelperProtocolVersion(info.protocolVersion);
    // A helper newer than the app expects passes too; only a lower protocol version leads to a
    // replacement.
    if (info.protocolVersion >= kExpectedProtocol) {
        helperVersionVerified_ = true;
        host_.setHelperNeedsRestart(false);
        host_.probeCapabilities();
        return;
    }
    log(QStringLiteral("ChargingService: stale helper detected (protocol v%1, bundle %2; app expects v%3)")
            .arg(info.protocolVersion)
            .arg(info.helperVersion)
            .arg(kExpectedProtocol));
    host_.setLastErrorMessage(QStringLiteral("Charging helper is out of date (protocol v%1, app expects v%2)")
                                  .arg(info.protocolVersion)
                                  .arg(kExpectedProtocol));
    // Checked before the attempt flag: a reply this soon after a reinstall neither starts another
    // replacement nor raises the restart flag.
    if (within(lastHelperReinstallAt_, kStaleReplyWindow)) {
        log(QStringLiteral("ChargingService: ignoring stale-version reply inside the reinstall window"));
        return;
    }
    // One replacement has already been made and the helper is still old, so another would only
    // loop. The user is asked to relaunch instead.
    if (didAttemptHelperReregister_) {
        host_.setHelperNeedsRestart(true);
        log(QStringLiteral("ChargingService: helper still stale after reinstall — needs app relaunch"));
        return;
    }
    replaceStaleHelper();
}

void HelperHealth::replaceStaleHelper()
{
    didAttemptHelperReregister_ = true;
    log(QStringLiteral("ChargingService: stale helper — replacing via silent unregister+register"));
    // Set at the start as well as in noteReinstallEnded, so stale replies and failures that arrive
    // during the replacement already fall inside their time windows.
    lastHelperReinstallAt_ = deps_.scheduler.now();
    host_.reinstallHelperSequenced(guarded([this] {
        // The sequence clears it; this replacement has been made.
        didAttemptHelperReregister_ = true;
        // The pass comes first and the version is asked again after it, so a replacement that left
        // the old helper in place is noticed without waiting for another trigger.
        recheckTimer_ = deps_.scheduler.schedule(kRecheckAfterReplacement, [this] {
            host_.reevaluate();
            verifyHelperVersion();
        });
    }));
}

// --- replies and failures

void HelperHealth::noteHelperReplied()
{
    // Both halves of the failure streak go together; a start time left behind would make the next
    // single failure look like a long silence.
    consecutiveXPCFailures_ = 0;
    xpcFailureStreakStartedAt_.reset();
    const int streak = wedgeStreak();
    if (streak > 0) {
        // A recorded cause wins. Without one, a wedge counted in this session healed by a plain
        // reply, while a streak carried over from earlier sessions was healed by the relaunch.
        // Example: a stored streak of 2 and no wedge since launch reports "relaunch", with no
        // unreachable time because lastWedgeAt_ is empty.
        const QString cause = pendingRecoveryCause_.value_or(didCountWedgeThisSession_ ? QStringLiteral("reply")
                                                                                       : QStringLiteral("relaunch"));
        std::optional<double> unreachableFor;
        if (lastWedgeAt_) unreachableFor = secondsSince(*lastWedgeAt_);
        log(QStringLiteral("ChargingService: helper recovered (healed by %1, streak %2)").arg(cause).arg(streak));
        host_.reportHelperRecovered(streak, cause, unreachableFor);
        state::kHelperWedgeStreak.writeTo(deps_.defaults, 0);
    }
    pendingRecoveryCause_.reset();
    lastWedgeAt_.reset();
    // A later wedge in the same session may now raise the streak again, starting from 0.
    didCountWedgeThisSession_ = false;
    if (host_.helperNeedsRestart()) {
        host_.setHelperNeedsRestart(false);
        log(QStringLiteral("ChargingService: helper replied — clearing unreachable state"));
    }
    // The error status was set by hand as a banner; asking the system for the real status replaces
    // it.
    if (host_.helperStatus().kind == ChargingHelperStatus::Kind::error) host_.refreshHelperStatus();
}

// Escalates in steps: retry while the streak is short, then one silent reinstall, then the restart
// banner. Failures inside the post-reinstall grace only cause a retry and leave the counters
// alone.
void HelperHealth::recordXPCFailure(const QString& description, const QString& label)
{
    // A reinstall about to start counts as running: the other failures of the same pass must not raise the
    // banner before it has had its chance.
    if (reinstallStarting_ || host_.isReinstallingHelper() || host_.helperNeedsRestart()) return;
    // Dropped before any retry is planned, so the next pass connects anew instead of reusing the
    // failed connection.
    host_.resetHelperConnection();
    if (within(lastHelperReinstallAt_, kPostReinstallGrace)) {
        log(QStringLiteral("ChargingService: XPC %1 failed inside the post-reinstall grace — retrying, not counted: %2")
                .arg(label, description));
        scheduleRetryAfterXPCFailure();
        return;
    }
    ++consecutiveXPCFailures_;
    const QDateTime now = deps_.scheduler.now();
    // The silence is measured from the first counted failure, which itself therefore has a silence
    // of 0.
    if (!xpcFailureStreakStartedAt_) xpcFailureStreakStartedAt_ = now;
    const qint64 silentMs = xpcFailureStreakStartedAt_->msecsTo(now);
    const qint64 silentSeconds = silentMs / 1000;
    log(QStringLiteral("ChargingService: XPC %1 failed (strike %2, silent %3s): %4")
            .arg(label)
            .arg(consecutiveXPCFailures_)
            .arg(silentSeconds)
            .arg(description));
    host_.setLastErrorMessage(QStringLiteral("XPC error: ") + description);
    // Both limits must be reached. Several failures from one pass raise the count but hardly the
    // silence, and one failure after a long quiet starts its own streak, so neither triggers a
    // reinstall alone.
    if (consecutiveXPCFailures_ < kMaxConsecutiveXPCFailures || silentMs < kSilenceBeforeReinstall.count()) {
        scheduleRetryAfterXPCFailure();
        return;
    }
    // Stays set after the reinstall ends, so a helper that is still silent goes on to the banner
    // instead of being reinstalled over and over. probeHelperAgain can clear it.
    if (!didAttemptAutoReinstall_) {
        didAttemptAutoReinstall_ = true;
        log(QStringLiteral("ChargingService: helper unreachable after %1 attempts / %2s — attempting silent reinstall")
                .arg(consecutiveXPCFailures_)
                .arg(silentSeconds),
            true);
        runReinstallLater();
        return;
    }
    log(QStringLiteral("ChargingService: helper still unreachable after silent reinstall — surfacing restart UI"),
        true);
    host_.setHelperNeedsRestart(true);
    host_.setHelperStatus(ChargingHelperStatus::error(bannerAfterSilentReinstall()));
    // After the status and error message are set, because the report copies both from the host.
    recordHelperWedge(HelperWedgeTrigger::xpcSilent);
    scheduleRetryAfterXPCFailure();
}

QString HelperHealth::bannerAfterSilentReinstall() const
{
    if (!runsFromApplications()) return outsideText();
    // Read before this wedge is counted: it includes this session only when one was counted earlier in it.
    return wedgeStreak() >= kRestartTextStreak ? restartText() : relaunchText();
}

void HelperHealth::scheduleRetryAfterXPCFailure()
{
    // The failures of one pass share a single retry: while its timer is active, further calls
    // change nothing. No retry is planned unless the helper status is running.
    if (!host_.helperStatus().isRunning() || retryTimer_.isActive()) return;
    // The failure dropped the connection and every applied state, so this pass connects again and re-sends.
    retryTimer_ = deps_.scheduler.schedule(kRetryAfterXPCFailure, [this] { host_.reevaluate(); });
}

void HelperHealth::runReinstallLater()
{
    // Covers the gap until the posted task runs, when the host does not yet report a reinstall;
    // recordXPCFailure ignores failures meanwhile.
    reinstallStarting_ = true;
    deps_.scheduler.post(guarded([this] {
        reinstallStarting_ = false;
        host_.reinstallHelperSequenced({});
    }));
}

// Counts and reports a wedge under separate limits. The streak rises once until a reply clears the
// flag: a stored 1 becomes 2, and a second wedge before any reply leaves it at 2. lastWedgeAt_
// keeps the first wedge's time, so the reported outage covers its full length.
void HelperHealth::recordHelperWedge(HelperWedgeTrigger trigger)
{
    if (!didCountWedgeThisSession_) {
        didCountWedgeThisSession_ = true;
        state::kHelperWedgeStreak.writeTo(deps_.defaults, wedgeStreak() + 1);
    }
    if (!lastWedgeAt_) lastWedgeAt_ = deps_.scheduler.now();
    // Unlike the count flag, this one is not cleared by noteHelperReplied, so a second wedge after
    // a recovery still counts but sends no second report.
    if (std::exchange(didLogWedgeToLogSnag_, true)) return;

    LogSnagService::HelperUnreachable report;
    report.trigger = rawValue(trigger);
    report.wedgedSessions = wedgeStreak();
    report.inApplications = runsFromApplications();
    report.appPath = displayBundlePath();
    report.helperStatus = statusName(host_.helperStatus());
    report.lastError = host_.currentErrorMessage();
    report.sinceLaunch = secondsSince(sessionStartedAt_);
    if (const auto wake = host_.lastSystemWakeAt()) report.sinceWake = secondsSince(*wake);
    if (lastHelperReinstallAt_) report.sinceReinstall = secondsSince(*lastHelperReinstallAt_);
    // The daemon's raw state is the system's to tell, off the main thread.
    deps_.systemQueue.async([this, services = &deps_.services, scheduler = &deps_.scheduler,
                             alive = std::weak_ptr<int>(lifetime_), report]() mutable {
        // Off the main thread only the services pointer and this task's own copy of the report are
        // used; this object is touched again only after the hop back and the lifetime test.
        report.serviceStatus = static_cast<int>(services->status(plistName()));
        scheduler->post([this, alive, report] {
            if (alive.lock()) host_.reportHelperUnreachable(report);
        });
    });
}

void HelperHealth::handleRegisterFailure(bool allowEscalation)
{
    const QString& path = deps_.bundlePath;
    // macOS may run a quarantined app from a translocated, randomized path. Reinstalling from
    // outside the Applications folder is not tried; the user is told to move the app.
    if (path.contains(QLatin1String("/AppTranslocation/")) || !runsFromApplications()) {
        host_.setRegisterFailureGuidance(outsideText());
        recordHelperWedge(HelperWedgeTrigger::outsideApplications);
        return;
    }
    // A refusal that comes during a reinstall, or from a caller that forbids escalation, falls
    // through to the guidance below, so a reinstall cannot keep starting the next one.
    if (allowEscalation && !host_.isReinstallingHelper()) {
        log(QStringLiteral("ChargingService: register() refused — escalating to sequenced reinstall"), true);
        runReinstallLater();
        return;
    }
    // Counted before the text is chosen, the reverse of bannerAfterSilentReinstall. With a stored
    // streak of 1 and nothing counted yet this session, the comparison below sees 2.
    recordHelperWedge(HelperWedgeTrigger::registerRefused);
    host_.setRegisterFailureGuidance(wedgeStreak() >= kRestartTextStreak ? restartText() : blockedText());
}

// Gives the helper a fresh start. The restart flag must be down before the pass at the end, since
// recordXPCFailure ignores failures while it is up. The wedge count stays until a reply, so the
// same outage is not counted twice.
void HelperHealth::probeHelperAgain(const QString& reason, bool resetAutoReinstall)
{
    pendingRecoveryCause_ = reason;
    host_.setHelperNeedsRestart(false);
    consecutiveXPCFailures_ = 0;
    xpcFailureStreakStartedAt_.reset();
    if (resetAutoReinstall) didAttemptAutoReinstall_ = false;
    host_.resetHelperConnection();
    log(QStringLiteral("ChargingService: %1 — probing helper again").arg(reason));
    host_.refreshHelperStatus();
    host_.reevaluate();
}

// Leaves didAttemptAutoReinstall_ as it is: a reinstall the user asked for does not use up the
// automatic one.
void HelperHealth::reinstallHelper()
{
    pendingRecoveryCause_ = QStringLiteral("user-reinstall");
    runReinstallLater();
}

void HelperHealth::noteApprovalSettled()
{
    // Matters only for a wedge counted in this session, and never replaces a cause noted earlier.
    if (didCountWedgeThisSession_ && !pendingRecoveryCause_) pendingRecoveryCause_ = QStringLiteral("approval-settled");
}

void HelperHealth::noteReinstallEnded()
{
    // Starts the post-reinstall grace and the stale-reply window from the end of the reinstall.
    lastHelperReinstallAt_ = deps_.scheduler.now();
    // The helper may be a different one now, so its version has to be asked again, and one
    // replacement is allowed again.
    helperVersionVerified_ = false;
    didAttemptHelperReregister_ = false;
    if (didCountWedgeThisSession_ && !pendingRecoveryCause_)
        pendingRecoveryCause_ = QStringLiteral("reinstall-settled");
    host_.setHelperNeedsRestart(false);
    consecutiveXPCFailures_ = 0;
    xpcFailureStreakStartedAt_.reset();
}

// --- the dead-helper probe

void HelperHealth::helperNeedsRestartDidChange(bool needsRestart)
{
    if (needsRestart) {
        // Each new outage starts with the short delay, whatever interval the last one had grown
        // to.
        probeInterval_ = kFirstProbeDelay;
        scheduleDeadHelperProbe();
    } else {
        stopDeadHelperProbe();
    }
}

void HelperHealth::scheduleDeadHelperProbe()
{
    probeTimer_.cancel();
    // The timer only posts the probe, so backgroundProbe can replace probeTimer_ without
    // destroying the callback it is running in.
    probeTimer_ = deps_.scheduler.schedule(probeInterval_,
                                           [this] { deps_.scheduler.post(guarded([this] { backgroundProbe(); })); });
}

void HelperHealth::stopDeadHelperProbe()
{
    probeTimer_.cancel();
    // A pending probe's watchdog stays: its time-out (or the connection's error) logs its one line.
    dropProbeConnection();
}

void HelperHealth::backgroundProbe()
{
    probeTimer_ = {};
    if (!host_.helperNeedsRestart()) return;
    // The probe waits out a reinstall at the same interval; only a probe that goes through doubles
    // it.
    if (host_.isReinstallingHelper()) {
        scheduleDeadHelperProbe();
        return;
    }
    deps_.systemQueue.async(
        [this, services = &deps_.services, scheduler = &deps_.scheduler, alive = std::weak_ptr<int>(lifetime_)] {
            const DaemonStatus raw = services->status(plistName());
            scheduler->post([this, alive, raw] {
                if (alive.lock()) finishBackgroundProbe(raw);
            });
        });
}

void HelperHealth::finishBackgroundProbe(DaemonStatus raw)
{
    // The watch may have ended while the system answered.
    if (!host_.helperNeedsRestart()) return;
    // Doubled before logging and scheduling, so the log names the delay really used next: 60 s
    // becomes 120 s, or kLongestProbeDelay if that is less.
    probeInterval_ = std::min(probeInterval_ * 2, kLongestProbeDelay);
    log(QStringLiteral("ChargingService: background probe — registration status %1, next in %2s")
            .arg(static_cast<std::int64_t>(raw))
            .arg(wholeSeconds(probeInterval_)));
    // When the system says the helper is enabled, only a direct call can tell whether it answers.
    // Otherwise the registration itself has changed or is missing, and refreshing the status
    // brings that to light.
    if (raw == DaemonStatus::enabled)
        probeHelperDirectly();
    else
        host_.refreshHelperStatus();
    // Asked again because the refresh above can end the outage. A direct probe answers later, so
    // the next one is planned meanwhile.
    if (host_.helperNeedsRestart()) scheduleDeadHelperProbe();
}

void HelperHealth::dropProbeConnection()
{
    if (!probeConnection_) return;
    // Moved out of the member first, so anything the invalidation sets off already sees no probe
    // connection.
    auto gone = std::shared_ptr<platform::XpcConnection>(std::move(probeConnection_));
    gone->invalidate();
    // Destroyed on a later turn, outside any of its own call stacks.
    deps_.scheduler.post([gone] {});
}

// Asks for helperInfo on a connection of its own, leaving the client's stored one alone but
// sharing its watchdog map. A failed probe is only logged: it does not count as an XPC failure,
// and the next probe is already planned by the caller.
void HelperHealth::probeHelperDirectly()
{
    dropProbeConnection();
    if (!deps_.makeConnection) return;
    probeConnection_ = deps_.makeConnection();
    if (!probeConnection_) return;
    probeConnection_->resume();
    const quint64 requestId =
        deps_.client.startReplyWatchdog(QStringLiteral("helperInfo (probe)"), [this](const HelperClient::Failure&) {
            log(QStringLiteral("ChargingService: background probe — no reply within 5s"));
            dropProbeConnection();
        });
    auto conclude = [this, requestId](const platform::Result<Value::Array, platform::XpcError>& result) {
        // Whichever of reply, error and time-out takes the watchdog out first acts; the others do nothing.
        if (!deps_.client.concludeWatchdog(requestId)) return;
        dropProbeConnection();
        if (!result) {
            log(QStringLiteral("ChargingService: background probe — XPC error: ") + describeXpcError(result.error()));
            return;
        }
        const auto info = helperproto::decodeHelperInfoReply(result.value());
        // A reply that cannot be decoded is logged with "?" and still heals, since any answer
        // shows that the helper can be reached. The version is not judged here.
        log(QStringLiteral("ChargingService: background probe — helper replied (protocol v%1) — healing in place")
                .arg(info ? QString::number(info->protocolVersion) : QStringLiteral("?")),
            true);
        if (!pendingRecoveryCause_) pendingRecoveryCause_ = QStringLiteral("auto-probe");
        noteHelperReplied();
    };
    probeConnection_->call(
        static_cast<std::int32_t>(helperproto::Method::helperInfo), {},
        [scheduler = &deps_.scheduler, alive = std::weak_ptr<int>(lifetime_),
         conclude](platform::Result<Value::Array, platform::XpcError> result) {
            // The handler may run inside the connection's own code, and conclude drops that
            // connection, so the work is moved to a later turn.
            scheduler->post([alive, conclude, result = std::move(result)] {
                if (alive.lock()) conclude(result);
            });
        },
        HelperClient::kCallTimeout);
}

} // namespace charging
