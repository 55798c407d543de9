/*
 * Takes protocol calls, checks them, and routes each to pmset or to the SMC operations, turning
 * the outcome into the reply array of that method. A call goes from handleMessage or handle
 * through validateCall to serve, which takes the lock for SMC work. A successful discharge request
 * sets or clears dischargeForced_, and the dead-man timer acts on that flag once noteConnections
 * reports no clients. Requests and the timer share the flag, so both touch it only under the lock.
 */
#include "helper/HelperService.h"

namespace helper {

using helperproto::Method;
using platform::Value;

namespace {

const QString kInvalidArguments = QStringLiteral("invalid arguments");

Value::Array status(const StatusOutcome& outcome)
{
    return helperproto::statusReply(outcome.success, outcome.message);
}

} // namespace

// operations_ keeps a reference to smc_, so smc_ has to stay declared before it. The lambda
// captures this and writes this->log because the parameter log hides the method of that name.
HelperService::HelperService(platform::Registry& registry, platform::SmcUserClient& client,
                             platform::Scheduler& scheduler, PmsetRunner pmset, LogSink log)
    : scheduler_(scheduler), pmset_(std::move(pmset)), log_(std::move(log)), smc_(registry, client),
      operations_(smc_, [this](const QString& line) { this->log(line); })
{
}

Value::Array HelperService::handleMessage(std::int32_t method, const Value::Array& arguments)
{
    // The number is checked before the cast, so handle is not given a Method from outside this
    // range.
    if (method < static_cast<std::int32_t>(Method::setChargingAllowed) ||
        method > static_cast<std::int32_t>(Method::helperInfo)) {
        log(QStringLiteral("AmbrelHelper: unknown method %1 refused").arg(method));
        return helperproto::statusReply(false, QStringLiteral("unknown method %1").arg(method));
    }
    return handle(static_cast<Method>(method), arguments);
}

Value::Array HelperService::handle(Method method, const Value::Array& arguments)
{
    // The version query answers whatever else is wrong, so a client can always tell which helper it reached.
    if (method == Method::helperInfo)
        return helperproto::helperInfoReply(
            {helperproto::kProtocolVersion, QString::fromLatin1(helperproto::kHelperVersion)});
    auto call = helperproto::validateCall(static_cast<std::int32_t>(method), arguments);
    if (!call) {
        log(QStringLiteral("AmbrelHelper: ") + call.error());
        return invalidReply(method);
    }
    return serve(call.value());
}

Value::Array HelperService::invalidReply(Method method) const
{
    if (method == Method::probeSMCKeys) return {Value(kInvalidArguments)};
    if (method == Method::helperInfo)
        return helperproto::helperInfoReply(
            {helperproto::kProtocolVersion, QString::fromLatin1(helperproto::kHelperVersion)});
    return helperproto::statusReply(false, kInvalidArguments);
}

Value::Array HelperService::serve(const helperproto::Call& call)
{
    const Value::Array& args = call.arguments;
    // handle passes on only calls that validateCall accepted, so the fallbacks are there to unwrap
    // the optionals, not to supply defaults to a client.
    const auto boolAt = [&](std::size_t i) { return args.at(i).asBool().value_or(false); };
    const auto intAt = [&](std::size_t i) { return args.at(i).asInt64().value_or(0); };

    // Served before the lock is taken: pmset can block for its whole time limit, and SMC requests
    // would have to wait for it.
    if (call.method == Method::setLowPowerMode) return status(pmset_.run(boolAt(0)));

    std::lock_guard lock(mutex_);
    switch (call.method) {
    case Method::setChargingAllowed:
        return status(operations_.writeChargeInhibit(boolAt(0)));
    case Method::chargingAllowed:
        return status(operations_.readChargeInhibit());
    case Method::setBatteryDischarge: {
        const bool on = boolAt(0);
        const StatusOutcome outcome = operations_.writeDischargeKeys(on);
        // The flag follows successful writes only. If switching off fails, it stays true and the
        // dead-man rule still applies.
        if (outcome.success) dischargeForced_ = on;
        return status(outcome);
    }
    case Method::probeSMCKeys:
        return {Value(operations_.probeKeys(args.at(0).asString().value_or(QString())))};
    case Method::writeLEDKey:
        return status(operations_.writeLEDKeyValue(args.at(0).asString().value_or(QString()), intAt(1)));
    case Method::setFirmwareChargeLimit:
        return status(operations_.writeFirmwareLimit(intAt(0)));
    case Method::setFirmwareManagedChargeLimit:
        return status(operations_.writeFirmwareManagedBand(intAt(0), intAt(1)));
    // Both were answered before the switch, here and in handle; they are listed so that it names
    // every method.
    case Method::setLowPowerMode:
    case Method::helperInfo:
        break;
    }
    return invalidReply(call.method);
}

bool HelperService::dischargeForced() const
{
    std::lock_guard lock(mutex_);
    return dischargeForced_;
}

void HelperService::noteConnections(int live)
{
    liveConnections_ = live;
    if (live > 0) {
        deadMan_.cancel();
        return;
    }
    // A countdown already running is left alone, so repeated reports of zero clients do not push
    // the release back. dischargeForced takes the lock, so this can wait for an SMC request in
    // progress.
    if (dischargeForced() && !deadMan_.isActive()) armDeadMan();
}

void HelperService::armDeadMan()
{
    deadMan_ = scheduler_.schedule(kDeadManGrace, [this] { releaseDischarge(); });
}

void HelperService::releaseDischarge()
{
    // A client may have connected again since the timer was set; the discharge is then its own to
    // control.
    if (liveConnections_ > 0) return;
    StatusOutcome outcome;
    {
        // The flag is read directly, since dischargeForced would lock the same mutex a second
        // time. Test, write and update share one hold of the lock, so no request can change the
        // discharge state between them. The block ends before logging, which needs no lock.
        std::lock_guard lock(mutex_);
        if (!dischargeForced_) return;
        outcome = operations_.writeDischargeKeys(false);
        if (outcome.success) dischargeForced_ = false;
    }
    if (outcome.success) {
        log(QStringLiteral("AmbrelHelper: last client gone with discharge forced — released (%1)")
                .arg(outcome.message.value_or(QString())));
        return;
    }
    // Retried while nobody is connected: a Mac left discharging drains to empty.
    log(QStringLiteral("AmbrelHelper: last client gone with discharge forced — release failed: %1")
            .arg(outcome.message.value_or(QString())));
    // Starts another full grace period, so a failing release is tried about every 3 s until it
    // succeeds, a client connects or the flag is cleared.
    armDeadMan();
}

void HelperService::log(const QString& line) const
{
    if (log_) log_(line);
}

} // namespace helper
