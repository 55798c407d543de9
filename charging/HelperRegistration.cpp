/*
 * Registers and unregisters the daemon and turns the system's answer into the published helper
 * status. Each system call runs on the serial queue and its result is posted back through the
 * scheduler, where finishRefresh() applies it and runs the waiting completions. Registering and
 * uninstalling end with a status read of their own and join the same path. The flags refreshing_
 * and refreshAgain_ fold requests made during a read into one further read. Applying a status can
 * in turn start the approval poll, a new registration or a check of the helper.
 */
#include "charging/HelperRegistration.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include <utility>

using namespace foundation;

namespace charging {

using platform::DaemonStatus;

namespace {

QString plistName()
{
    return QString::fromLatin1(helperproto::kDaemonPlistName);
}

QString describe(const platform::ServiceError& error)
{
    return QStringLiteral("%1 (code %2)").arg(error.description).arg(error.code);
}

} // namespace

HelperRegistration::HelperRegistration(Host& host, platform::ServiceManagement& services, platform::SerialQueue& queue,
                                       platform::Scheduler& scheduler, LogManager& log, QString displayBundlePath,
                                       URLOpener openURL)
    : host_(host), services_(services), queue_(queue), scheduler_(scheduler), log_(log),
      bundlePath_(std::move(displayBundlePath)), openURL_(std::move(openURL))
{
}

void HelperRegistration::registerHelper()
{
    // The registration and the status read after it travel together, so the refresh sees what it did.
    refreshing_ = true;
    // The queued work touches only the platform's objects, which outlive this.
    queue_.async([this, services = &services_, scheduler = &scheduler_, alive = std::weak_ptr<int>(lifetime_)] {
        auto result = services->registerDaemon(plistName());
        const DaemonStatus raw = services->status(plistName());
        scheduler->post([this, alive, result = std::move(result), raw] {
            // The token is tested in the posted task, on the thread that also destroys this
            // object, so the object can't vanish between the test and the calls below.
            if (!alive.lock()) return;
            // Applied before the status: success clears old guidance and a refusal lets the host
            // set new guidance, and applyStatus() then picks its text accordingly.
            applyRegistration(result);
            finishRefresh(raw);
        });
    });
}

void HelperRegistration::refreshStatus(std::function<void()> done)
{
    // Example: A starts a read and B asks during it. When that read ends, A's completion runs and
    // B's moves to doneNow_ for a second read. Ten callers in B's place would still cause only
    // one.
    if (refreshing_) {
        // The read under way may predate what the caller waits for: it is answered by the next one.
        refreshAgain_ = true;
        if (done) doneAgain_.push_back(std::move(done));
        return;
    }
    if (done) doneNow_.push_back(std::move(done));
    refreshing_ = true;
    queue_.async([this, services = &services_, scheduler = &scheduler_, alive = std::weak_ptr<int>(lifetime_)] {
        const DaemonStatus raw = services->status(plistName());
        scheduler->post([this, alive, raw] {
            if (alive.lock()) finishRefresh(raw);
        });
    });
}

void HelperRegistration::finishRefresh(DaemonStatus raw)
{
    // Cleared first, since refreshStatus() below would otherwise park itself again instead of
    // starting a read.
    refreshing_ = false;
    // Taken out before anything else can add to the list, so completions of the next read are not
    // run early.
    auto finished = std::exchange(doneNow_, {});
    // Nothing was learnt: the status stands, and asking again at once would only wait on the system again (the
    // approval poll, if running, asks later).
    const bool unreadable = raw == platform::kDaemonStatusUnreadable;
    if (!unreadable) applyStatus(raw);
    if (std::exchange(refreshAgain_, false)) {
        // No second read follows an unreadable one, so its waiting completions run now; otherwise
        // they would stay parked until some later refresh.
        if (unreadable) {
            for (auto& done : std::exchange(doneAgain_, {}))
                finished.push_back(std::move(done));
        } else {
            doneNow_ = std::exchange(doneAgain_, {});
            refreshStatus();
        }
    }
    for (auto& done : finished)
        done();
}

void HelperRegistration::applyRegistration(const platform::Result<void, platform::ServiceError>& result)
{
    if (result.ok()) {
        host_.setLastErrorMessage(std::nullopt);
        registerFailureGuidance_.reset();
        log_.log(QStringLiteral("ChargingService: helper register() succeeded"));
    } else {
        const QString text = describe(result.error());
        host_.setLastErrorMessage(text);
        log_.log(QStringLiteral("ChargingService: helper register() FAILED: %1 — app at %2").arg(text, bundlePath_),
                 true);
        host_.registerWasRefused();
    }
}

void HelperRegistration::applyStatus(DaemonStatus raw)
{
    const ChargingHelperStatus old = host_.helperStatus();
    // Starts as the old status, so a case that assigns nothing leaves the published status as it
    // was.
    ChargingHelperStatus status = old;
    switch (raw) {
    case DaemonStatus::notRegistered:
        status = registerFailureGuidance_ ? ChargingHelperStatus::error(*registerFailureGuidance_)
                                          : ChargingHelperStatus::notRegistered();
        break;
    case DaemonStatus::enabled:
        // A helper found unreachable keeps its banner until it answers again.
        if (!host_.helperNeedsRestart())
            status = ChargingHelperStatus::running();
        else if (old.kind == ChargingHelperStatus::Kind::requiresApproval)
            autoRecheckHelper(QStringLiteral("btm-approved"));
        break;
    case DaemonStatus::requiresApproval:
        status = ChargingHelperStatus::requiresApproval();
        break;
    case DaemonStatus::notFound:
        status = ChargingHelperStatus::error(registerFailureGuidance_
                                                 ? *registerFailureGuidance_
                                                 : localized(QStringLiteral("Charging helper needs reinstalling"),
                                                             "Helper status error when registration is stale"));
        break;
    default:
        status = ChargingHelperStatus::error(
            localized(QStringLiteral("Unknown SMAppService status"), "Helper status error for unknown state"));
        break;
    }
    host_.setHelperStatus(status);
    if (status != old)
        log_.log(QStringLiteral("ChargingService: helper status %1 → %2").arg(old.logName(), status.logName()));
    // Needs a real change to running: an enabled daemon whose restart flag is set stays at
    // requiresApproval and does not count as settled.
    if (old.kind == ChargingHelperStatus::Kind::requiresApproval && status.isRunning()) host_.approvalSettled();

    // An enabled daemon ends the episode and re-arms the recovery. Without the flag, a
    // registration that stays notFound would be registered again after each read, as
    // registerHelper() itself ends in one.
    if (raw == DaemonStatus::enabled) {
        didAttemptNotFoundRecovery_ = false;
        registerFailureGuidance_.reset();
    } else if (raw == DaemonStatus::notFound && host_.helperIsWanted() && !didAttemptNotFoundRecovery_) {
        didAttemptNotFoundRecovery_ = true;
        log_.log(QStringLiteral("ChargingService: helper registration stale (.notFound) — auto re-registering"));
        // Posted rather than called, so finishRefresh() has dealt with its completions before the
        // registration starts.
        scheduler_.post([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (alive.lock()) registerHelper();
        });
    }

    if (status.kind == ChargingHelperStatus::Kind::requiresApproval) {
        // Each poll read comes back through here, so an active timer is kept rather than replaced.
        // Any status other than requiresApproval stops it; an unreadable read never gets here and
        // leaves it running.
        if (!approvalPoll_.isActive())
            approvalPoll_ = scheduler_.scheduleRepeating(kApprovalPollInterval, [this] { refreshStatus(); });
    } else {
        approvalPoll_.cancel();
    }

    if (status.isRunning()) {
        // helperDidStart() is called only on the change to running, helperIsRunning() on each
        // refresh that finds it so.
        if (!old.isRunning()) host_.helperDidStart();
        host_.helperIsRunning();
    }
}

void HelperRegistration::autoRecheckHelper(const QString& reason)
{
    const QDateTime now = scheduler_.now();
    // The approval poll can ask every 2 s while the restart flag holds the status at
    // requiresApproval. After a check at 0 s, the requests at 2 to 58 s return here and the one at
    // 60 s passes.
    if (lastAutoRecheckAt_ && lastAutoRecheckAt_->msecsTo(now) < kAutoRecheckThrottle.count()) return;
    lastAutoRecheckAt_ = now;
    scheduler_.post([this, reason, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.lock()) host_.probeHelperAgain(reason, false);
    });
}

void HelperRegistration::uninstallHelper()
{
    // Sent before the unregistration is queued, while the helper is still registered to receive
    // it.
    if (host_.helperStatus().isRunning()) host_.releaseChargeControls();
    refreshing_ = true;
    queue_.async([this, services = &services_, scheduler = &scheduler_, alive = std::weak_ptr<int>(lifetime_)] {
        auto result = services->unregisterDaemon(plistName());
        const DaemonStatus raw = services->status(plistName());
        scheduler->post([this, alive, result = std::move(result), raw] {
            if (!alive.lock()) return;
            host_.setLastErrorMessage(result.ok() ? std::nullopt : std::optional<QString>(describe(result.error())));
            // Comes before the status is applied: if unregistering failed and the daemon is still
            // running, the version check in finishRefresh() then starts from a forgotten version.
            host_.forgetHelper();
            finishRefresh(raw);
        });
    });
}

void HelperRegistration::openLoginItemsSettings()
{
    const QUrl url(QString::fromLatin1(kLoginItemsURL));
    // The opener may be empty, and calling an empty std::function throws.
    if (!url.isValid() || !openURL_) return;
    openURL_(url);
}

} // namespace charging
