#include "charging/HelperRegistration.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "helper/protocol/AmbrelHelperProtocol.h"
#include <utility>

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
                                       platform::Scheduler& scheduler, LogManager& log, QString bundlePath)
    : host_(host), services_(services), queue_(queue), scheduler_(scheduler), log_(log),
      bundlePath_(std::move(bundlePath))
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
            if (!alive.lock()) return;
            applyRegistration(result);
            finishRefresh(raw);
        });
    });
}

void HelperRegistration::refreshStatus()
{
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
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
    refreshing_ = false;
    applyStatus(raw);
    if (std::exchange(refreshAgain_, false)) refreshStatus();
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
        // TODO(#15): hand the refusal to the self-healing (explain it, or escalate to a sequenced reinstall).
    }
}

void HelperRegistration::applyStatus(DaemonStatus raw)
{
    const ChargingHelperStatus old = host_.helperStatus();
    ChargingHelperStatus status = old;
    switch (raw) {
    case DaemonStatus::notRegistered:
        status = registerFailureGuidance_ ? ChargingHelperStatus::error(*registerFailureGuidance_)
                                          : ChargingHelperStatus::notRegistered();
        break;
    case DaemonStatus::enabled:
        // A helper found unreachable keeps its banner until it answers again.
        // TODO(#15): from requiresApproval, the throttled "btm-approved" re-check.
        if (!host_.helperNeedsRestart()) status = ChargingHelperStatus::running();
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
    // TODO(#15): credit a recovery to "approval-settled" when an approval ends a wedged session.

    if (raw == DaemonStatus::enabled) {
        didAttemptNotFoundRecovery_ = false;
        registerFailureGuidance_.reset();
    } else if (raw == DaemonStatus::notFound && host_.helperIsWanted() && !didAttemptNotFoundRecovery_) {
        didAttemptNotFoundRecovery_ = true;
        log_.log(QStringLiteral("ChargingService: helper registration stale (.notFound) — auto re-registering"));
        scheduler_.post([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (alive.lock()) registerHelper();
        });
    }

    if (status.kind == ChargingHelperStatus::Kind::requiresApproval) {
        if (!approvalPoll_.isActive())
            approvalPoll_ = scheduler_.scheduleRepeating(kApprovalPollInterval, [this] { refreshStatus(); });
    } else {
        approvalPoll_.cancel();
    }

    if (status.isRunning()) {
        if (!old.isRunning()) host_.helperDidStart();
        host_.helperIsRunning();
    }
}
