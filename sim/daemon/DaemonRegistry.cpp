/*
 * Plays the system's side of launch daemon registration, with faults that can be switched on to
 * test an app against. One registration, the user's approval and the active faults are held as
 * separate state, and daemonStatus derives the reported status from them on demand. Methods that
 * may change the status take it beforehand, change the state and then call notifyIfChanged, so
 * listeners hear only of real changes. handleDaemonFaultRequest is the JSON entrance to the faults
 * and replies with the registry's description.
 */
#include "sim/daemon/DaemonRegistry.h"

#include "platform/AtomicFile.h"
#include "platform/sim/SimProtocol.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <chrono>
#include <limits>

namespace sim {

namespace proto = platform::simproto;

using platform::DaemonStatus;
using Changed = platform::Result<DaemonStatus, platform::ServiceError>;

namespace {

// One row of the table that both name lookups read, so a behaviour added there is known in both
// directions.
struct BehaviourName {
    HelperBehaviour behaviour;
    const char* name;
};
constexpr BehaviourName kBehaviourNames[] = {
    {HelperBehaviour::healthy, "healthy"},
    {HelperBehaviour::wedged, "wedged"},
    {HelperBehaviour::stale, "stale"},
};

// Durations are shown as fractional seconds in logs and replies, so 1500 ms appears as 1.5 and is
// not cut to 1.
double seconds(platform::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::duration<double>>(duration).count();
}

} // namespace

QString helperBehaviourName(HelperBehaviour behaviour)
{
    for (const BehaviourName& entry : kBehaviourNames) {
        if (entry.behaviour == behaviour) return QString::fromLatin1(entry.name);
    }
    // Reached only for a behaviour without a table row; the name is then an empty string.
    return {};
}

std::optional<HelperBehaviour> helperBehaviourNamed(const QString& name)
{
    for (const BehaviourName& entry : kBehaviourNames) {
        if (name == QLatin1String(entry.name)) return entry.behaviour;
    }
    return std::nullopt;
}

DaemonRegistry::DaemonRegistry(Options options) : options_(std::move(options))
{
    // A record left at this path by an earlier run is dropped, so the file does not announce a
    // registration that this registry does not hold. The member is used because the parameter has
    // been moved from.
    if (QFile::exists(options_.recordPath)) QFile::remove(options_.recordPath);
}

// The order of the tests is the precedence: a reported raw status hides everything, a not-found
// episode hides the registration, and approval counts only while registered. A fault therefore
// masks the real state without erasing it, and the state shows again once the fault ends.
DaemonStatus DaemonRegistry::daemonStatus() const
{
    if (reportedRawStatus_) return static_cast<DaemonStatus>(*reportedRawStatus_);
    if (notFoundEpisode_) return DaemonStatus::notFound;
    if (!registered_) return DaemonStatus::notRegistered;
    return approved_ ? DaemonStatus::enabled : DaemonStatus::requiresApproval;
}

// Any property list other than the configured one is simply not found, whatever faults are active.
DaemonStatus DaemonRegistry::status(const QString& plistName) const
{
    return plistName == options_.plistName ? daemonStatus() : DaemonStatus::notFound;
}

Changed DaemonRegistry::registerDaemon(const QString& plistName, const RegisteringPeer& peer)
{
    // The checks run from the caller's own mistakes to the simulated refusal and then the file. A
    // wrong plist name or a foreign executable therefore does not use up one of the planned
    // refusals.
    if (plistName != options_.plistName)
        return Changed::failure(
            {kErrorPlistNotFound,
             QStringLiteral("The daemon property list %1 is not in the app's bundle").arg(plistName)});
    // Only the app whose bundle carries the daemon registers it: while registered, another
    // executable cannot take the registration over (an update in place, a new digest, can).
    if (registered_ && registered_->executablePath != peer.executablePath) {
        log(QStringLiteral("refused to register %1 for %2: registered by %3")
                .arg(plistName, peer.executablePath, registered_->executablePath));
        return Changed::failure(
            {kErrorRegisteredByAnother, QStringLiteral("%1 is registered by another application").arg(plistName)});
    }
    if (refusal_) {
        // Copied first, because the last refusal resets the optional and its code and description
        // are still needed below. With a count of 2, the first call leaves 1, the second clears
        // the fault, and the third gets past this point.
        const Refusal refused = *refusal_;
        if (--refusal_->remaining <= 0) refusal_.reset();
        log(QStringLiteral("refused to register %1 as told: %2 (code %3)")
                .arg(plistName, refused.description)
                .arg(refused.code));
        return Changed::failure({refused.code, refused.description});
    }
    // The 64-bit image numbers are written as text, since JSON readers that use doubles lose
    // precision above 2^53.
    const QJsonObject record{
        {QStringLiteral("uid"), static_cast<qint64>(peer.uid)},
        {QStringLiteral("executable"), peer.executablePath},
        {QStringLiteral("sha256"), QString::fromLatin1(peer.executableSha256.toHex())},
        {QStringLiteral("image"), QJsonObject{{QStringLiteral("device"), QString::number(peer.image.device)},
                                              {QStringLiteral("inode"), QString::number(peer.image.inode)},
                                              {QStringLiteral("size"), QString::number(peer.image.size)},
                                              {QStringLiteral("modifiedNs"), QString::number(peer.image.modifiedNs)}}},
    };
    // The record is written before any member changes, so a failed write leaves the previous
    // registration and its status in force.
    const auto written =
        platform::AtomicFile::write(options_.recordPath, QJsonDocument(record).toJson(QJsonDocument::Indented));
    if (!written) {
        log(QStringLiteral("could not write the registration of %1: %2").arg(plistName, written.error().describe()));
        return Changed::failure(
            {kErrorRecordNotWritten,
             QStringLiteral("The registration could not be saved: %1").arg(written.error().problem)});
    }
    // A second registration names the new executable and leaves the status as it was; it ends a
    // not-found episode, a reported raw status and an unregistration still lingering.
    const DaemonStatus before = daemonStatus();
    registered_ = peer;
    notFoundEpisode_ = false;
    reportedRawStatus_.reset();
    pendingUnregister_.cancel();
    log(QStringLiteral("%1 registered by %2 (uid %3)").arg(plistName, peer.executablePath).arg(peer.uid));
    notifyIfChanged(before);
    // The status is read again after listeners were told. Approval is kept apart from the
    // registration, so a daemon approved earlier is enabled as soon as it registers.
    return Changed::success(daemonStatus());
}

// Succeeds even when nothing is registered. With a linger set, the call returns at once with the
// status still unchanged, and the registration ends when the scheduled callback runs.
Changed DaemonRegistry::unregisterDaemon(const QString& plistName)
{
    if (plistName != options_.plistName)
        return Changed::failure(
            {kErrorPlistNotFound,
             QStringLiteral("The daemon property list %1 is not in the app's bundle").arg(plistName)});
    if (registered_ && linger_ > platform::Duration::zero() && options_.scheduler) {
        // The system lets go of the daemon later: the registration, its record and its status stay meanwhile.
        if (!pendingUnregister_.isActive()) {
            log(QStringLiteral("%1 unregistered; the registration lingers %2 s").arg(plistName).arg(seconds(linger_)));
            pendingUnregister_ = options_.scheduler->schedule(linger_, [this] {
                log(QStringLiteral("%1: the lingering registration is gone").arg(options_.plistName));
                finishUnregister();
            });
        }
        return Changed::success(daemonStatus());
    }
    if (registered_) log(QStringLiteral("%1 unregistered").arg(plistName));
    finishUnregister();
    return Changed::success(daemonStatus());
}

// Shared by the immediate and the delayed path. Approval, a not-found episode and a reported raw
// status are left alone, so the visible status need not become notRegistered.
void DaemonRegistry::finishUnregister()
{
    // Matters when the linger was set back to zero while a removal was pending: the immediate one
    // must cancel it, or the old callback could later remove a newer registration.
    pendingUnregister_.cancel();
    QFile::remove(options_.recordPath);
    const DaemonStatus before = daemonStatus();
    registered_.reset();
    notifyIfChanged(before);
}

// Approval may come before registration. The status then stays notRegistered and nobody is
// notified, but the next registration comes out enabled. Returns false only for a foreign property
// list.
bool DaemonRegistry::approve(const QString& plistName)
{
    if (plistName != options_.plistName) return false;
    log(QStringLiteral("the user approved %1").arg(plistName));
    const DaemonStatus before = daemonStatus();
    approved_ = true;
    notifyIfChanged(before);
    return true;
}

// The registration and its record are kept; only the status falls back to requiresApproval, unless
// a fault hides it.
bool DaemonRegistry::deny(const QString& plistName)
{
    if (plistName != options_.plistName) return false;
    log(QStringLiteral("the user turned off %1").arg(plistName));
    const DaemonStatus before = daemonStatus();
    approved_ = false;
    notifyIfChanged(before);
    return true;
}

platform::Result<void, QString> DaemonRegistry::refuseRegistrations(std::int64_t code, const QString& description,
                                                                    int count)
{
    using R = platform::Result<void, QString>;
    if (code < 1) return R::failure(QStringLiteral("the error code must be 1 or more (the framework's are positive)"));
    if (description.trimmed().isEmpty()) return R::failure(QStringLiteral("the error needs a description"));
    if (count < 1) return R::failure(QStringLiteral("the count must be 1 or more"));
    // Replaces any earlier plan, so counts do not add up: asking for 3 and then for 1 leaves one
    // refusal.
    refusal_ = Refusal{code, description, count};
    log(QStringLiteral("the next %1 registration(s) of %2 will be refused: %3 (code %4)")
            .arg(count)
            .arg(options_.plistName, description)
            .arg(code));
    return R::success();
}

platform::Result<void, QString> DaemonRegistry::setUnregisterLinger(platform::Duration linger)
{
    using R = platform::Result<void, QString>;
    if (linger < platform::Duration::zero()) return R::failure(QStringLiteral("the linger cannot be negative"));
    // A delay needs a scheduler to end it, so without one only zero is accepted.
    if (linger > platform::Duration::zero() && !options_.scheduler)
        return R::failure(QStringLiteral("this simulator has no clock for lingering registrations"));
    // Applies to later calls of unregisterDaemon; a removal already scheduled keeps its old
    // deadline.
    linger_ = linger;
    log(linger_ > platform::Duration::zero()
            ? QStringLiteral("unregistering %1 will take effect after %2 s")
                  .arg(options_.plistName)
                  .arg(seconds(linger))
            : QStringLiteral("unregistering %1 takes effect at once").arg(options_.plistName));
    return R::success();
}

// The registration itself is kept underneath, so another executable is still refused during the
// episode. A successful registration ends it; unregistering does not.
void DaemonRegistry::beginNotFoundEpisode()
{
    const DaemonStatus before = daemonStatus();
    notFoundEpisode_ = true;
    log(QStringLiteral("the system lost track of %1: not found until it is registered again").arg(options_.plistName));
    notifyIfChanged(before);
}

platform::Result<void, QString> DaemonRegistry::reportRawStatus(std::optional<std::int64_t> raw)
{
    using R = platform::Result<void, QString>;
    // Known values are refused so that this fault cannot imitate a normal status: 3 fails, 4 is
    // accepted, and negative values fail too. An empty optional ends the fault.
    if (raw && *raw <= static_cast<std::int64_t>(DaemonStatus::notFound))
        return R::failure(QStringLiteral("an unknown raw status is 4 or more (0…3 are the known ones)"));
    const DaemonStatus before = daemonStatus();
    reportedRawStatus_ = raw;
    log(raw ? QStringLiteral("%1 reports the raw status %2").arg(options_.plistName).arg(*raw)
            : QStringLiteral("%1 reports its own status again").arg(options_.plistName));
    notifyIfChanged(before);
    return R::success();
}

void DaemonRegistry::setBehaviour(HelperBehaviour behaviour)
{
    // Setting the current behaviour again is silent, with neither a log line nor a callback.
    if (behaviour == behaviour_) return;
    behaviour_ = behaviour;
    log(QStringLiteral("the helper is %1 from now on").arg(helperBehaviourName(behaviour)));
    if (options_.behaviourChanged) options_.behaviourChanged(behaviour);
}

QJsonObject DaemonRegistry::describe() const
{
    // Taken once, so the number and its name in the reply agree. During a raw-status fault both
    // describe the raw value, while the registration fields below still show what is really held.
    const DaemonStatus status = daemonStatus();
    QJsonObject out{
        {QLatin1String(proto::reply::kPlist), options_.plistName},
        {QLatin1String(proto::reply::kStatus), static_cast<qint64>(status)},
        {QLatin1String(proto::reply::kStatusName), platform::daemonStatusName(status)},
        {QLatin1String(proto::reply::kApproved), approved_},
    };
    if (registered_) {
        out.insert(QLatin1String(proto::reply::kExecutable), registered_->executablePath);
        out.insert(QLatin1String(proto::reply::kUid), static_cast<qint64>(registered_->uid));
        out.insert(QLatin1String(proto::reply::kSha256), QString::fromLatin1(registered_->executableSha256.toHex()));
    }
    if (runningPid_) out.insert(QLatin1String(proto::reply::kHelperPid), *runningPid_);
    out.insert(QLatin1String(proto::reply::kBehaviour), helperBehaviourName(behaviour_));
    QJsonObject faults{
        {QLatin1String(proto::reply::kUnregisterLingerSeconds), seconds(linger_)},
        {QLatin1String(proto::reply::kUnregisterPending), pendingUnregister_.isActive()},
        {QLatin1String(proto::reply::kNotFoundEpisode), notFoundEpisode_},
    };
    // The refusal and the raw status appear only while active, whereas the three faults above are
    // always listed.
    if (refusal_) {
        faults.insert(QLatin1String(proto::reply::kRefuseRegister),
                      QJsonObject{{QLatin1String(proto::reply::kErrorCode), static_cast<qint64>(refusal_->code)},
                                  {QLatin1String(proto::reply::kErrorDescription), refusal_->description},
                                  {QLatin1String(proto::reply::kRemaining), refusal_->remaining}});
    }
    if (reportedRawStatus_)
        faults.insert(QLatin1String(proto::reply::kRawStatus), static_cast<qint64>(*reportedRawStatus_));
    out.insert(QLatin1String(proto::reply::kFaults), faults);
    return out;
}

// The names here have to match the branches of handleDaemonFaultRequest, which fails for any other
// op; a new fault goes into both.
bool isDaemonFaultRequest(const QString& op)
{
    for (const char* name : {proto::kDaemonBehaviour, proto::kDaemonRefuseRegister, proto::kDaemonLinger,
                             proto::kDaemonNotFound, proto::kDaemonReportStatus}) {
        if (op == QLatin1String(name)) return true;
    }
    return false;
}

platform::Result<QJsonObject, QString> handleDaemonFaultRequest(DaemonRegistry& registry, const QString& op,
                                                                const QJsonObject& arguments)
{
    using R = platform::Result<QJsonObject, QString>;
    const auto argument = [&arguments](const char* key) { return arguments.value(QLatin1String(key)); };
    const auto integral = [](const QJsonValue& value) -> std::optional<std::int64_t> {
        // toInteger falls back to 0 for a fraction, so 2.5 compares as 0 against 2.5 and is
        // refused, while 2.0 counts as the integer 2.
        if (!value.isDouble() || static_cast<double>(value.toInteger()) != value.toDouble()) return std::nullopt;
        return value.toInteger();
    };
    const auto bad = [](const char* key, const char* expected) {
        return R::failure(
            QStringLiteral("argument \"%1\": expected %2").arg(QLatin1String(key), QLatin1String(expected)));
    };
    // Turns a fault setter's outcome into the reply: the description after the change, or the
    // setter's own error text.
    const auto answer = [&registry](const platform::Result<void, QString>& done) {
        return done ? R::success(registry.describe()) : R::failure(done.error());
    };

    if (op == QLatin1String(proto::kDaemonBehaviour)) {
        // A missing or non-text argument becomes an empty string here, matches no name and is
        // refused like a misspelt one.
        const auto behaviour = helperBehaviourNamed(argument(proto::arg::kBehaviour).toString());
        if (!behaviour) return bad(proto::arg::kBehaviour, "healthy, wedged or stale");
        registry.setBehaviour(*behaviour);
        return R::success(registry.describe());
    }
    if (op == QLatin1String(proto::kDaemonRefuseRegister)) {
        const auto code = integral(argument(proto::arg::kErrorCode));
        if (!code) return bad(proto::arg::kErrorCode, "an integer");
        const QJsonValue description = argument(proto::arg::kErrorDescription);
        if (!description.isString()) return bad(proto::arg::kErrorDescription, "a text");
        const QJsonValue countValue = argument(proto::arg::kCount);
        // A missing count means one refusal. A count that is present must be whole and no larger
        // than an int can hold, because it is narrowed below.
        const auto count = countValue.isUndefined() ? std::optional<std::int64_t>(1) : integral(countValue);
        if (!count || *count > std::numeric_limits<int>::max()) return bad(proto::arg::kCount, "a whole number");
        return answer(registry.refuseRegistrations(*code, description.toString(), static_cast<int>(*count)));
    }
    if (op == QLatin1String(proto::kDaemonLinger)) {
        const QJsonValue value = argument(proto::arg::kSeconds);
        // An hour is longer than any wait of the app's; more is a typo.
        if (!value.isDouble() || !(value.toDouble() >= 0) || value.toDouble() > 3600)
            return bad(proto::arg::kSeconds, "a number of seconds from 0 to 3600");
        return answer(registry.setUnregisterLinger(
            std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(value.toDouble()))));
    }
    if (op == QLatin1String(proto::kDaemonNotFound)) {
        registry.beginNotFoundEpisode();
        return R::success(registry.describe());
    }
    if (op == QLatin1String(proto::kDaemonReportStatus)) {
        const QJsonValue value = argument(proto::arg::kStatus);
        // Only an explicit null ends the fault. A missing argument is undefined, not null, so it
        // goes on to the integer check and is refused.
        if (value.isNull()) return answer(registry.reportRawStatus(std::nullopt));
        const auto raw = integral(value);
        if (!raw) return bad(proto::arg::kStatus, "an integer or null");
        return answer(registry.reportRawStatus(*raw));
    }
    return R::failure(QStringLiteral("not a fault of the launch daemon: %1").arg(op));
}

// `before` has to be taken ahead of the change. The callback runs with the new state in place, so
// a listener that asks the registry gets the same status it was handed. Changes hidden behind a
// fault stay silent.
void DaemonRegistry::notifyIfChanged(DaemonStatus before) const
{
    const DaemonStatus after = daemonStatus();
    if (after != before && options_.statusChanged) options_.statusChanged(after);
}

void DaemonRegistry::log(const QString& line) const
{
    // The log callback is optional, like the status and behaviour callbacks, and without it lines
    // are dropped.
    if (options_.log) options_.log(line);
}

} // namespace sim
