/*
 * Models a charge-limit framework that a client reaches in steps: load the library, look up the
 * class, allocate and initialise an object, then send it messages. Switches in config_ let a
 * scenario make chosen steps or calls fail, while state_ holds the limit itself. Settings can
 * write both; the user's actions and the successful changing messages write only state_. Messages
 * are answered for the initialised client object alone, and heldLimit() combines both structs into
 * the limit that is in force.
 */
#include "sim/PowerUIModel.h"

#include "sim/ReadableJson.h"
#include "sim/SettingValues.h"

#include <QtCore/QJsonArray>
#include <cmath>

namespace sim {

namespace {

// This floor binds userSetLimit() only. The framework's setter takes 1 and up, and the "limit"
// setting 0 and up, so lower limits can still occur in state_.
constexpr int kMinimumUserLimit = 50;
constexpr int kMaximumLimit = 100;

// These texts are also the keys looked up in the outcomes, encodings and method lists, so they
// must match there exactly, colons included.
const QString kSetLimitSelector = QStringLiteral("setMCLLimit:error:");
const QString kDisableSelector = QStringLiteral("disableMCL:");
const QString kTemporarilyDisableSelector = QStringLiteral("temporarilyDisableMCL:");

using ObjectKind = platform::NativeChargeLimitFramework::ObjectResult::Kind;
using ClassLookup = platform::NativeChargeLimitFramework::ClassLookup;

const std::map<QString, ClassLookup>& classChoices()
{
    static const std::map<QString, ClassLookup> choices{
        {QStringLiteral("found"), ClassLookup::found},
        {QStringLiteral("absent"), ClassLookup::absent},
        {QStringLiteral("notAnObjectClass"), ClassLookup::notAnObjectClass}};
    return choices;
}

// Narrower than initChoices(): notAnObject can be chosen for init but not for alloc.
const std::map<QString, ObjectKind>& allocChoices()
{
    static const std::map<QString, ObjectKind> choices{{QStringLiteral("object"), ObjectKind::object},
                                                       {QStringLiteral("nil"), ObjectKind::nil}};
    return choices;
}

const std::map<QString, ObjectKind>& initChoices()
{
    static const std::map<QString, ObjectKind> choices{{QStringLiteral("object"), ObjectKind::object},
                                                       {QStringLiteral("nil"), ObjectKind::nil},
                                                       {QStringLiteral("notAnObject"), ObjectKind::notAnObject}};
    return choices;
}

// A scalar of plain JSON as the framework would hand it over: whole numbers as integers.
platform::Value scalarValue(const QJsonValue& v)
{
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound is 2 to the power of 53; below it a double holds each integer exactly and the
        // cast cannot overflow. 80.0 becomes the integer 80, 80.5 stays a double.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) return static_cast<long long>(d);
        return d;
    }
    if (v.isString()) return v.toString();
    // null ends up here as an empty value, and so does a nested array or object.
    return {};
}

std::optional<QString> toOutcomes(const QJsonValue& v, std::map<QString, PowerUICallOutcome>& out)
{
    const auto wanted = QStringLiteral("an object {selector: \"ok\" | \"no\" | {\"code\": n, \"message\": text}}");
    if (!v.isObject()) return SettingValues::expected(wanted, v);
    std::map<QString, PowerUICallOutcome> outcomes;
    const QJsonObject object = v.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue entry = it.value();
        PowerUICallOutcome outcome;
        // Success is what succeeds() assumes for a selector without an entry, so "ok" is not
        // stored and does not show when the setting is read back.
        if (entry == QJsonValue(QStringLiteral("ok"))) {
            continue;
        } else if (entry == QJsonValue(QStringLiteral("no"))) {
            outcome.kind = PowerUICallOutcome::Kind::returnsNo;
        } else if (entry.isObject() && entry[QStringLiteral("code")].isDouble() &&
                   entry[QStringLiteral("message")].isString()) {
            outcome.kind = PowerUICallOutcome::Kind::error;
            // The cast drops a fraction towards zero: -5.7 becomes -5.
            outcome.code = static_cast<std::int64_t>(entry[QStringLiteral("code")].toDouble());
            outcome.message = entry[QStringLiteral("message")].toString();
        } else {
            // One bad entry refuses the whole object. The new map is still local at this point, so
            // the earlier outcomes stay in force.
            return SettingValues::expected(wanted, v);
        }
        outcomes[it.key()] = outcome;
    }
    out = std::move(outcomes);
    return std::nullopt;
}

QJsonValue fromOutcomes(const std::map<QString, PowerUICallOutcome>& outcomes)
{
    QJsonObject out;
    // Writes the same forms that toOutcomes() reads, so the result can be applied again. An entry
    // of kind ok would be skipped.
    for (const auto& [selector, outcome] : outcomes) {
        if (outcome.kind == PowerUICallOutcome::Kind::returnsNo)
            out.insert(selector, QStringLiteral("no"));
        else if (outcome.kind == PowerUICallOutcome::Kind::error)
            out.insert(selector, QJsonObject{{QStringLiteral("code"), static_cast<qint64>(outcome.code)},
                                             {QStringLiteral("message"), outcome.message}});
    }
    return out;
}

} // namespace

// --- settings ------------------------------------------------------------------------------------

const std::vector<std::pair<QString, QString>>& PowerUIModel::settingFields()
{
    // applySetting() and settingValue() compare these names one by one, so a new field needs a
    // line in all three places.
    static const std::vector<std::pair<QString, QString>> fields{
        {QStringLiteral("present"), QStringLiteral("bool (the framework exists; macOS 27)")},
        {QStringLiteral("loads"), QStringLiteral("bool (false: dlopen fails)")},
        {QStringLiteral("class"), QStringLiteral("found|absent|notAnObjectClass")},
        {QStringLiteral("encodings"), QStringLiteral("object {selector: type encoding} (\"\": none)")},
        {QStringLiteral("missingMethods"), QStringLiteral("array of selectors (\"alloc\" for the class method)")},
        {QStringLiteral("unimplementedMethods"), QStringLiteral("array of selectors")},
        {QStringLiteral("alloc"), QStringLiteral("object|nil")},
        {QStringLiteral("init"), QStringLiteral("object|nil|notAnObject")},
        {QStringLiteral("supported"), QStringLiteral("bool (isMCLSupported)")},
        {QStringLiteral("limits"), QStringLiteral("what availableChargeLimitsWithError: returns: array, null, any")},
        {QStringLiteral("outcomes"),
         QStringLiteral("object {selector: \"ok\" | \"no\" | {\"code\": n, \"message\": text}}")},
        {QStringLiteral("enabled"), QStringLiteral("bool (the limit is on in System Settings)")},
        {QStringLiteral("limit"), QStringLiteral("integer 0…100")},
        {QStringLiteral("lifted"), QStringLiteral("bool (off for this charge, back at the next unplug)")},
    };
    return fields;
}

// Writes one field and answers empty on success or the problem as text. The first group of fields
// goes to config_, which shapes how the framework behaves; the last three go to state_.
std::optional<QString> PowerUIModel::applySetting(const QString& field, const QJsonValue& v)
{
    using V = SettingValues;
    if (field == QLatin1String("present")) return V::toBool(v, config_.present);
    if (field == QLatin1String("loads")) return V::toBool(v, config_.loads);
    if (field == QLatin1String("class")) return V::toChoice(v, classChoices(), config_.classLookup);
    if (field == QLatin1String("encodings")) {
        if (!v.isObject()) return V::expected(QStringLiteral("an object {selector: text}"), v);
        std::map<QString, QString> encodings;
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString()) return V::expected(QStringLiteral("an object {selector: text}"), v);
            encodings[it.key()] = it.value().toString();
        }
        // Replaces the map instead of merging into it: a selector left out of the new object goes
        // back to its shipped encoding in method().
        config_.encodings = std::move(encodings);
        return std::nullopt;
    }
    if (field == QLatin1String("missingMethods")) return V::toTextList(v, config_.missingMethods);
    if (field == QLatin1String("unimplementedMethods")) return V::toTextList(v, config_.unimplementedMethods);
    if (field == QLatin1String("alloc")) return V::toChoice(v, allocChoices(), config_.allocResult);
    if (field == QLatin1String("init")) return V::toChoice(v, initChoices(), config_.initResult);
    if (field == QLatin1String("supported")) return V::toBool(v, config_.supported);
    if (field == QLatin1String("limits")) {
        // Unlike the other fields this one refuses nothing, so a scenario can make the framework
        // return something that is not an array of numbers. [80, "x"] is kept as an integer and a
        // text.
        if (v.isArray()) {
            platform::Value::Array items;
            for (const auto& item : v.toArray())
                items.push_back(scalarValue(item));
            config_.offeredLimits = platform::Value(std::move(items));
        } else {
            config_.offeredLimits = scalarValue(v);
        }
        return std::nullopt;
    }
    if (field == QLatin1String("outcomes")) return toOutcomes(v, config_.outcomes);
    // These three are set independently. Writing "limit" does not switch the limit on or end a
    // lift, as userSetLimit() does.
    if (field == QLatin1String("enabled")) return V::toBool(v, state_.enabled);
    if (field == QLatin1String("limit")) return V::toInt(v, 0, kMaximumLimit, state_.limit);
    if (field == QLatin1String("lifted")) return V::toBool(v, state_.lifted);
    return QStringLiteral("not a PowerUI switch");
}

QJsonValue PowerUIModel::settingValue(const QString& field) const
{
    if (field == QLatin1String("present")) return config_.present;
    if (field == QLatin1String("loads")) return config_.loads;
    if (field == QLatin1String("class")) return SettingValues::choiceName(classChoices(), config_.classLookup);
    if (field == QLatin1String("encodings")) {
        QJsonObject out;
        for (const auto& [selector, encoding] : config_.encodings)
            out.insert(selector, encoding);
        return out;
    }
    if (field == QLatin1String("missingMethods")) return QJsonArray::fromStringList(config_.missingMethods);
    if (field == QLatin1String("unimplementedMethods")) return QJsonArray::fromStringList(config_.unimplementedMethods);
    if (field == QLatin1String("alloc")) return SettingValues::choiceName(allocChoices(), config_.allocResult);
    if (field == QLatin1String("init")) return SettingValues::choiceName(initChoices(), config_.initResult);
    if (field == QLatin1String("supported")) return config_.supported;
    if (field == QLatin1String("limits")) return readableJson(config_.offeredLimits);
    if (field == QLatin1String("outcomes")) return fromOutcomes(config_.outcomes);
    if (field == QLatin1String("enabled")) return state_.enabled;
    if (field == QLatin1String("limit")) return state_.limit;
    if (field == QLatin1String("lifted")) return state_.lifted;
    // An unknown field reads as JSON null, whereas applySetting() answers it with an error text.
    return {};
}

// --- the framework's class -----------------------------------------------------------------------

std::optional<int> PowerUIModel::heldLimit() const
{
    // Each of these conditions alone means that nothing is held. config_.loads is not asked: a
    // library that fails to load keeps clients out but does not end the limit.
    if (!config_.present || !config_.supported || !state_.enabled || state_.lifted) return std::nullopt;
    // Only 1 to 99 holds the charge back. A limit of 100 can be stored and switched on, yet counts
    // as none here.
    if (state_.limit <= 0 || state_.limit >= kMaximumLimit) return std::nullopt;
    return state_.limit;
}

platform::Result<void, QString> PowerUIModel::userSetLimit(int percent)
{
    // Checked before state_ is touched, so a refused percentage keeps the earlier limit, switch
    // and lift.
    if (percent < kMinimumUserLimit || percent > kMaximumLimit)
        return platform::Result<void, QString>::failure(
            QStringLiteral("the charge limit must be from %1 to %2 %").arg(kMinimumUserLimit).arg(kMaximumLimit));
    // Choosing a limit also switches it on and ends a lift.
    state_ = {true, percent, false};
    return platform::Result<void, QString>::success();
}

void PowerUIModel::userSwitchOff()
{
    // The number itself stays in state_.limit, so userSwitchOn() brings the same limit back.
    state_.enabled = false;
    state_.lifted = false;
}

void PowerUIModel::userSwitchOn()
{
    state_.enabled = true;
    // Without this, a limit lifted earlier would be switched on and still not held.
    state_.lifted = false;
}

void PowerUIModel::userLift()
{
    // Lifting a limit that is off does nothing; otherwise the lift would be remembered for a limit
    // that is not in use.
    if (state_.enabled) state_.lifted = true;
}

QJsonObject PowerUIModel::status() const
{
    // Reported beside the raw fields because it can be null while enabled is true, for example
    // when the limit is lifted or is 100.
    const auto held = heldLimit();
    return {
        {QStringLiteral("present"), config_.present},
        {QStringLiteral("supported"), config_.supported},
        {QStringLiteral("enabled"), state_.enabled},
        {QStringLiteral("limit"), state_.limit},
        {QStringLiteral("lifted"), state_.lifted},
        {QStringLiteral("heldLimit"), held ? QJsonValue(*held) : QJsonValue()},
    };
}

// --- the framework -------------------------------------------------------------------------------

bool PowerUIModel::load(const QString& libraryPath)
{
    // Any other path fails even when the framework is there, so a client must ask for exactly
    // kLibraryPath.
    return libraryPath == QLatin1String(kLibraryPath) && isLoaded();
}

PowerUIModel::ClassLookup PowerUIModel::lookUpClass(const QString& className)
{
    // The configured lookup result applies to the one known class name only; other names are
    // absent whatever the setting says.
    if (!isLoaded() || className != QLatin1String(kClassName)) return ClassLookup::absent;
    return config_.classLookup;
}

std::optional<PowerUIModel::Method> PowerUIModel::instanceMethod(const QString& selector)
{
    // Passes on to the const lookup, which answers() needs as well, so what a client finds and
    // what the object responds to rest on the same rules.
    return method(selector);
}

std::optional<PowerUIModel::Method> PowerUIModel::method(const QString& selector) const
{
    // A missing method wins over a configured encoding, so listing a selector in both hides it.
    if (!isLoaded() || config_.classLookup != ClassLookup::found || config_.missingMethods.contains(selector))
        return std::nullopt;
    // A configured encoding replaces the shipped one, and also makes a selector exist that the
    // shipped table lacks. Empty text gives a method without an encoding, which is not the same as
    // no method.
    if (const auto changed = config_.encodings.find(selector); changed != config_.encodings.end())
        return Method{changed->second.isEmpty() ? std::nullopt : std::optional<QString>(changed->second)};
    const auto real = platform::NativeChargeLimitFramework::shippedMethodEncodings().find(selector);
    if (real == platform::NativeChargeLimitFramework::shippedMethodEncodings().end()) return std::nullopt;
    return Method{real->second};
}

bool PowerUIModel::hasClassMethod(const QString& selector)
{
    // alloc is the only class method known here. It needs no encoding, so the "encodings" setting
    // cannot add or change it.
    return isLoaded() && config_.classLookup == ClassLookup::found && selector == QLatin1String("alloc") &&
           !config_.missingMethods.contains(selector);
}

PowerUIModel::ObjectResult PowerUIModel::alloc()
{
    if (!hasClassMethod(QStringLiteral("alloc"))) return {};
    // The reference is handed out for the object kind only; with another kind kNil goes along, and
    // initWithClientName() turns it away unless it equals kAllocatedObject.
    return {config_.allocResult, config_.allocResult == ObjectResult::Kind::object ? kAllocatedObject : kNil};
}

PowerUIModel::ObjectResult PowerUIModel::initWithClientName(ObjectRef allocated, const QString&)
{
    // Accepts only what alloc() handed out. Success trades it for kClientObject, the reference
    // that answers() insists on, so skipping this step leaves later messages unanswered.
    if (allocated != kAllocatedObject || !method(QStringLiteral("initWithClientName:"))) return {};
    return {config_.initResult, config_.initResult == ObjectResult::Kind::object ? kClientObject : kNil};
}

bool PowerUIModel::hasImplementation(ObjectRef object, const QString& selector)
{
    return answers(object, selector);
}

// Messages to anything but the client object behave as messages to nil: zero, NO, nil, no error.
bool PowerUIModel::answers(ObjectRef object, const QString& selector) const
{
    // An unimplemented method is still found by instanceMethod(), but hasImplementation() denies
    // it and messages to it come back as if sent to nil.
    return object == kClientObject && method(selector).has_value() && !config_.unimplementedMethods.contains(selector);
}

bool PowerUIModel::succeeds(const QString& selector, std::optional<Error>& error) const
{
    // No entry means success. returnsNo answers false and leaves error as the caller passed it,
    // while the error kind answers false and fills it in.
    const auto it = config_.outcomes.find(selector);
    if (it == config_.outcomes.end() || it->second.kind == PowerUICallOutcome::Kind::ok) return true;
    if (it->second.kind == PowerUICallOutcome::Kind::error) error = Error{it->second.code, it->second.message};
    return false;
}

bool PowerUIModel::isMCLSupported(ObjectRef object)
{
    // This message carries no error, so a configured outcome for its selector has no effect;
    // config_.supported decides.
    return answers(object, QStringLiteral("isMCLSupported")) && config_.supported;
}

platform::Value PowerUIModel::availableChargeLimits(ObjectRef object, std::optional<Error>& error)
{
    const QString selector = QStringLiteral("availableChargeLimitsWithError:");
    // answers() runs first so that a configured error is reported only for a message that reaches
    // the object. The setters and getters below keep the same order.
    if (!answers(object, selector) || !succeeds(selector, error)) return {};
    return config_.offeredLimits;
}

// Not the same as heldLimit(): with the limit on at 100, this reads 1 although nothing is held.
std::uint64_t PowerUIModel::isMCLCurrentlyEnabled(ObjectRef object, std::optional<Error>& error)
{
    const QString selector = QStringLiteral("isMCLCurrentlyEnabled:");
    if (!answers(object, selector) || !succeeds(selector, error)) return 0;
    // A lifted limit reads as off until macOS re-arms it.
    return state_.enabled && !state_.lifted ? 1 : 0;
}

std::uint8_t PowerUIModel::getMCLLimit(ObjectRef object, std::optional<Error>& error)
{
    const QString selector = QStringLiteral("getMCLLimitWithError:");
    if (!answers(object, selector) || !succeeds(selector, error)) return 0;
    // The stored number is returned even while the limit is off or lifted. The setting and both
    // setters keep it at 100 or below, so it fits in eight bits.
    return static_cast<std::uint8_t>(state_.limit);
}

bool PowerUIModel::setMCLLimit(ObjectRef object, std::uint8_t limit, std::optional<Error>& error)
{
    if (!answers(object, kSetLimitSelector) || !succeeds(kSetLimitSelector, error)) return false;
    // The range is checked after the configured outcome, so a configured error is reported even
    // for a bad limit. A limit out of range answers NO with no error of its own; 49 passes here
    // although userSetLimit() refuses it.
    if (limit < 1 || limit > kMaximumLimit) return false;
    // As with userSetLimit(), a new limit is switched on and any lift ends.
    state_ = {true, limit, false};
    return true;
}

bool PowerUIModel::callReturningBool(ObjectRef object, const QString& selector, std::optional<Error>& error)
{
    // Other selectors are refused before their outcomes are looked up, so they never fill in
    // error.
    if (selector != kDisableSelector && selector != kTemporarilyDisableSelector) return false;
    if (!answers(object, selector) || !succeeds(selector, error)) return false;
    // Shares the user's own actions, so both routes change state_ alike. A temporary disable while
    // the limit is off still answers YES and changes nothing.
    if (selector == kDisableSelector)
        userSwitchOff();
    else
        userLift();
    return true;
}

} // namespace sim
