/*
 * Replaces the daemon registration through a chain of callbacks in which each step starts the
 * next. The service calls run on the serial queue and their results come back through the
 * scheduler, where a weak pointer to lifetime_ is tested before the next step touches any member.
 * A failed unregister or register is logged and the chain still goes on to finish(). running_
 * stays set from run() until the status refresh at the end has answered, and that answer releases
 * the waiting caller.
 */
#include "charging/HelperReinstall.h"

#include "foundation/LogManager.h"
#include "helper/protocol/AmbrelHelperProtocol.h"

#include <chrono>
#include <utility>

using namespace foundation;

namespace charging {

using platform::DaemonStatus;
using platform::ServiceError;

namespace {

QString plistName()
{
    return QString::fromLatin1(helperproto::kDaemonPlistName);
}

std::optional<ServiceError> errorOf(const platform::Result<void, ServiceError>& result)
{
    if (result.ok()) return std::nullopt;
    return result.error();
}

} // namespace

HelperReinstall::HelperReinstall(Host& host, platform::ServiceManagement& services, platform::SerialQueue& queue,
                                 platform::Scheduler& scheduler, LogManager& log, QString displayBundlePath)
    : host_(host), services_(services), queue_(queue), scheduler_(scheduler), log_(log),
      displayBundlePath_(std::move(displayBundlePath))
{
}

void HelperReinstall::run(std::function<void()> done)
{
    if (running_) {
        // One sequence at a time; a caller waiting for it goes on at once.
        if (done) done();
        return;
    }
    running_ = true;
    if (done) done_.push_back(std::move(done));
    clearanceWaited_ = platform::Duration{0};
    settleWaited_ = platform::Duration{0};
    sawApproval_ = false;
    // While running_ is true the service makes no connection and drops reported failures.
    host_.resetHelperConnection();
    // The queue job may outlive this object, so it takes the service and the scheduler as pointers
    // of their own and leaves this untouched until the posted step has found lifetime_ still held.
    queue_.async([this, services = &services_, scheduler = &scheduler_, alive = std::weak_ptr<int>(lifetime_)] {
        const auto error = errorOf(services->unregisterDaemon(plistName()));
        scheduler->post([this, alive, error] {
            if (alive.lock()) unregistered(error);
        });
    });
}

void HelperReinstall::readStatus(StatusStep next)
{
    queue_.async([services = &services_, scheduler = &scheduler_, alive = std::weak_ptr<int>(lifetime_),
                  next = std::move(next)] {
        const DaemonStatus raw = services->status(plistName());
        scheduler->post([alive, next, raw] {
            if (alive.lock()) next(raw);
        });
    });
}

// wait_ holds one timer at a time, which suffices because each step schedules its successor only
// once its own timer has fired.
void HelperReinstall::after(platform::Duration delay, std::function<void()> next)
{
    wait_ = scheduler_.schedule(delay, std::move(next));
}

void HelperReinstall::unregistered(const std::optional<ServiceError>& error)
{
    if (error) log_.log(QStringLiteral("ChargingService: reinstall — unregister failed: ") + error->description);
    readStatus([this](DaemonStatus raw) { checkClearance(raw); });
}

// Polls while the old registration still reads enabled; any other status moves on to the pause.
// clearanceWaited_ adds up the planned delays, not the time spent reading, so at 250 ms a poll the
// 8000 ms limit is reached after 32 waits, and the 33rd read goes on even if it says enabled.
void HelperReinstall::checkClearance(DaemonStatus raw)
{
    if (raw == DaemonStatus::enabled && clearanceWaited_ < kClearanceLongest) {
        after(kClearancePoll, [this] {
            clearanceWaited_ += kClearancePoll;
            readStatus([this](DaemonStatus next) { checkClearance(next); });
        });
        return;
    }
    if (raw == DaemonStatus::enabled)
        log_.log(QStringLiteral("ChargingService: reinstall — registration still enabled after 8s wait; registering "
                                "anyway"),
                 true);
    after(kPauseBeforeRegister, [this] { registerDaemon(); });
}

void HelperReinstall::registerDaemon()
{
    // The registration and the status read after it travel together, so the settle step sees what it did.
    queue_.async([this, services = &services_, scheduler = &scheduler_, alive = std::weak_ptr<int>(lifetime_)] {
        const auto error = errorOf(services->registerDaemon(plistName()));
        const DaemonStatus raw = services->status(plistName());
        scheduler->post([this, alive, error, raw] {
            if (alive.lock()) registered(error, raw);
        });
    });
}

// Success clears the error and guidance of an earlier attempt. A refusal still goes on to
// checkSettled(), since the status, not the call's error, decides the outcome that finish() logs.
void HelperReinstall::registered(const std::optional<ServiceError>& error, DaemonStatus raw)
{
    if (!error) {
        host_.setLastErrorMessage(std::nullopt);
        host_.setRegisterFailureGuidance(std::nullopt);
    } else {
        const QString text = QStringLiteral("%1 (code %2)").arg(error->description).arg(error->code);
        host_.setLastErrorMessage(text);
        log_.log(QStringLiteral("ChargingService: reinstall — register failed: %1 — app at %2")
                     .arg(text, displayBundlePath_),
                 true);
        host_.reinstallRegisterWasRefused();
    }
    checkSettled(raw);
}

// The first status comes from the registration job itself, so a daemon that is enabled at once
// settles without a wait and logs 0 s. Otherwise 40 waits of 500 ms use up the 20 s limit, and the
// 41st status ends the run whatever it is.
void HelperReinstall::checkSettled(DaemonStatus raw)
{
    if (raw == DaemonStatus::enabled || settleWaited_ >= kSettleLongest) {
        finish(raw);
        return;
    }
    // Each status read just before a wait counts towards "passed through requiresApproval".
    if (raw == DaemonStatus::requiresApproval) sawApproval_ = true;
    after(kSettlePoll, [this] {
        settleWaited_ += kSettlePoll;
        readStatus([this](DaemonStatus next) { checkSettled(next); });
    });
}

void HelperReinstall::finish(DaemonStatus raw)
{
    const bool enabled = raw == DaemonStatus::enabled;
    const qint64 settled = std::chrono::duration_cast<std::chrono::seconds>(settleWaited_).count();
    const QString outcome = enabled ? QStringLiteral("enabled")
                                    : QStringLiteral("NOT enabled (status %1)").arg(static_cast<std::int64_t>(raw));
    log_.log(QStringLiteral("ChargingService: reinstall — registration %1 after %2s settle%3")
                 .arg(outcome)
                 .arg(settled)
                 .arg(sawApproval_ ? QStringLiteral(" (passed through requiresApproval)") : QString()),
             !enabled);
    host_.reinstallDidSettle();
    log_.log(QStringLiteral("ChargingService: helper reinstalled (unregister → wait → register → settle)"));
    // Still marked running: neither the version check nor the decision's sends reach the helper yet.
    host_.refreshHelperStatus([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.lock()) return;
        host_.reevaluate();
        // Cleared before the callbacks run, so that one of them can start a new run. The list is
        // emptied first for the same reason, which keeps a callback added by that run out of this
        // loop.
        running_ = false;
        for (auto& done : std::exchange(done_, {}))
            done();
    });
}

} // namespace charging
