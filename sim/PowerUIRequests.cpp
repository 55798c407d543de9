/*
 * Turns "powerui." requests into calls on the machine's PowerUI model and its answers into JSON.
 * The dispatcher matches the op, reads the arguments it needs and calls the model only once they
 * have proved valid. Framework calls by selector and the user's System Settings actions have
 * handlers of their own, since these can alter the charge limit and must then tell the machine
 * through powerUIChanged(). An NSError from a simulated method still travels in a successful
 * reply; a failure reply means the request itself was refused.
 */
#include "sim/PowerUIRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

#include <map>

namespace sim {

namespace proto = platform::simproto::powerui;

namespace {

using Reply = platform::Result<QJsonValue, QString>;
using Framework = platform::NativeChargeLimitFramework;

// Upper bound for object references in requests: 2^32 - 1, which a double holds exactly.
constexpr double kLargestObject = 4294967295.0;

QString kindName(Framework::ObjectResult::Kind kind)
{
    switch (kind) {
    case Framework::ObjectResult::Kind::object:
        return QString::fromLatin1(proto::kKindObject);
    case Framework::ObjectResult::Kind::nil:
        return QString::fromLatin1(proto::kKindNil);
    case Framework::ObjectResult::Kind::notAnObject:
        return QString::fromLatin1(proto::kKindNotAnObject);
    }
    // Reached only for a value outside the enumerators; each named kind has returned above.
    return {};
}

// The reference is sent whatever the kind, so a reader has to look at the kind before using it.
QJsonObject objectReply(const Framework::ObjectResult& result)
{
    return {{QLatin1String(proto::kKind), kindName(result.kind)},
            {QLatin1String(proto::kObject), static_cast<qint64>(result.ref)}};
}

QString classLookupName(Framework::ClassLookup lookup)
{
    switch (lookup) {
    case Framework::ClassLookup::found:
        return QString::fromLatin1(proto::kClassFound);
    case Framework::ClassLookup::absent:
        return QString::fromLatin1(proto::kClassAbsent);
    case Framework::ClassLookup::notAnObjectClass:
        return QString::fromLatin1(proto::kClassNotAnObjectClass);
    }
    return {};
}

// Runs one framework method picked by its selector. The reply holds the result as tagged JSON,
// plus an error code and description if the model set an error.
Reply invoke(Machine& m, RequestArguments& a)
{
    const auto object = static_cast<Framework::ObjectRef>(a.integer(proto::kObject, 0, kLargestObject));
    const QString selector = a.text(proto::kSelector);
    // Both reads above come before this single check, so a bad argument ends the request before
    // the model is touched.
    if (a.failed()) return Reply::failure(a.error());
    PowerUIModel& powerUI = m.powerUI();
    std::optional<Framework::Error> error;
    platform::Value result;
    bool changesLimit = false;
    if (selector == QLatin1String("isMCLSupported")) {
        result = powerUI.isMCLSupported(object);
    } else if (selector == QLatin1String("availableChargeLimitsWithError:")) {
        result = powerUI.availableChargeLimits(object, error);
    } else if (selector == QLatin1String("isMCLCurrentlyEnabled:")) {
        result = static_cast<unsigned long long>(powerUI.isMCLCurrentlyEnabled(object, error));
    } else if (selector == QLatin1String("getMCLLimitWithError:")) {
        // The limit is a std::uint8_t, a character type; widening it hands Value an ordinary
        // unsigned number.
        result = static_cast<unsigned>(powerUI.getMCLLimit(object, error));
    } else if (selector == QLatin1String("setMCLLimit:error:")) {
        // Only this selector takes a limit, so it is read here and needs its own check. The range
        // 0 to 255 is exactly what std::uint8_t holds, so the cast loses nothing.
        const auto limit = static_cast<std::uint8_t>(a.integer(proto::kLimit, 0, 255));
        if (a.failed()) return Reply::failure(a.error());
        result = powerUI.setMCLLimit(object, limit, error);
        changesLimit = true;
    } else {
        // Any selector not named above lands here, unknown ones included; what becomes of it is up
        // to the model. It counts as a change because the call may switch or lift the limit.
        result = powerUI.callReturningBool(object, selector, error);
        changesLimit = true;
    }
    // Runs after the call, so the machine sees the new state, and also when the method answered NO
    // or set an error.
    if (changesLimit) m.powerUIChanged();
    QJsonObject out{{QLatin1String(proto::kResult), result.toTaggedJson()}};
    // A method that returns NO without an error yields neither key, which is how a caller tells
    // the two outcomes apart.
    if (error) {
        out.insert(QLatin1String(proto::kErrorCode), static_cast<qint64>(error->code));
        out.insert(QLatin1String(proto::kErrorDescription), error->localizedDescription);
    }
    return Reply::success(out);
}

// Performs an edit the user could make in System Settings and replies with the status that results
// from it.
Reply user(Machine& m, RequestArguments& a)
{
    const QString action = a.text(proto::kAction);
    if (a.failed()) return Reply::failure(a.error());
    PowerUIModel& powerUI = m.powerUI();
    // Status is exempt, so a caller can still ask whether the framework is present at all.
    if (!powerUI.config().present && action != QLatin1String(proto::kActionStatus))
        return Reply::failure(QStringLiteral("this Mac has no macOS charge limit (powerui.present is false)"));
    if (action == QLatin1String(proto::kActionSetLimit)) {
        // This range is wider than the model's own 50 to 100. A limit of 30 is within it but is
        // then refused by userSetLimit, whose reason goes back to the caller.
        const auto limit = static_cast<int>(a.integer(proto::kLimit, 0, 100));
        if (a.failed()) return Reply::failure(a.error());
        if (auto set = powerUI.userSetLimit(limit); !set) return Reply::failure(set.error());
    } else if (action == QLatin1String(proto::kActionOff)) {
        powerUI.userSwitchOff();
    } else if (action == QLatin1String(proto::kActionOn)) {
        powerUI.userSwitchOn();
    } else if (action == QLatin1String(proto::kActionLift)) {
        powerUI.userLift();
    } else if (action != QLatin1String(proto::kActionStatus)) {
        return Reply::failure(
            QStringLiteral("argument \"action\": expected status, setLimit, off, on or lift, got \"%1\"").arg(action));
    }
    // Refused edits have returned by now; a plain status request does get here and also notifies
    // the machine.
    m.powerUIChanged();
    return Reply::success(powerUI.status());
}

} // namespace

std::optional<Reply> handlePowerUIRequest(Machine& m, const QString& op, const QJsonObject& arguments)
{
    // An empty result means "not handled here", as opposed to a failure. An op with this prefix
    // that matches nothing below ends the same way.
    if (!op.startsWith(QLatin1String("powerui."))) return std::nullopt;
    RequestArguments a(arguments);
    PowerUIModel& powerUI = m.powerUI();
    if (op == QLatin1String(proto::kLoad)) {
        const QString path = a.text(proto::kPath);
        return a.failed() ? Reply::failure(a.error()) : Reply::success(powerUI.load(path));
    }
    if (op == QLatin1String(proto::kClass)) {
        const QString name = a.text(proto::kName);
        return a.failed() ? Reply::failure(a.error()) : Reply::success(classLookupName(powerUI.lookUpClass(name)));
    }
    if (op == QLatin1String(proto::kMethod)) {
        const QString selector = a.text(proto::kSelector);
        if (a.failed()) return Reply::failure(a.error());
        const auto method = powerUI.instanceMethod(selector);
        // There are three answers: null for no such method, an object with a null encoding for a
        // method without one, and an object with the encoding text.
        if (!method) return Reply::success(QJsonValue());
        return Reply::success(QJsonObject{{QLatin1String(proto::kTypeEncoding),
                                           method->typeEncoding ? QJsonValue(*method->typeEncoding) : QJsonValue()}});
    }
    if (op == QLatin1String(proto::kClassMethod)) {
        const QString selector = a.text(proto::kSelector);
        return a.failed() ? Reply::failure(a.error()) : Reply::success(powerUI.hasClassMethod(selector));
    }
    if (op == QLatin1String(proto::kAlloc)) return Reply::success(objectReply(powerUI.alloc()));
    if (op == QLatin1String(proto::kInit)) {
        const auto object = static_cast<Framework::ObjectRef>(a.integer(proto::kObject, 0, kLargestObject));
        const QString clientName = a.text(proto::kClientName);
        if (a.failed()) return Reply::failure(a.error());
        return Reply::success(objectReply(powerUI.initWithClientName(object, clientName)));
    }
    if (op == QLatin1String(proto::kImplementation)) {
        const auto object = static_cast<Framework::ObjectRef>(a.integer(proto::kObject, 0, kLargestObject));
        const QString selector = a.text(proto::kSelector);
        return a.failed() ? Reply::failure(a.error()) : Reply::success(powerUI.hasImplementation(object, selector));
    }
    // These two get the whole machine rather than just the model because they have to call
    // powerUIChanged().
    if (op == QLatin1String(proto::kInvoke)) return invoke(m, a);
    if (op == QLatin1String(proto::kUser)) return user(m, a);
    return std::nullopt;
}

} // namespace sim
