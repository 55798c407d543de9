/*
 * Turns one JSON request into a read or a change of the machine's phone model and gives back
 * either a JSON value or an error text. handlePhoneRequest() picks a handler by the prefix of the
 * op; the handler compares the full op with the protocol's names, pulls its arguments through
 * RequestArguments and reports a bad one before the model is changed. Changes that yield device
 * events go through tell(), while the others answer with the phone or watch as it stands
 * afterwards. No state is kept here: phones, watches, tools and the shim switch all live behind
 * machine.phones(), so each request sees what the previous ones left.
 */
#include "sim/PhoneRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/PhoneModel.h"
#include "sim/RequestArguments.h"

#include <QtCore/QJsonArray>

#include <cmath>

namespace sim {

namespace ld = platform::simproto::lockdown;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

// Wraps a protocol constant for use as a JSON key. QLatin1String only points at the characters, so
// name has to outlive the result; the string constants passed here do.
QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

// Sends the events unless the shim is off, then answers what answer() gives.
template <typename Answer> Reply tell(Machine& machine, const PhoneModel::Events& events, Answer answer)
{
    // The model call that produced events has already run as an argument of tell(), so the change
    // is in place before an event goes out. answer is a callable and not a ready value because it
    // may look up a phone that exists only if the change succeeded; on failure it is never run.
    if (!events) return Reply::failure(events.error());
    // With the shim off the change still stands and is still answered; just the events are
    // dropped.
    if (machine.phones().shimOn())
        for (const PhoneEvent& e : events.value())
            machine.sendEvent(QString::fromLatin1(ld::kEventDevice),
                              {{key(ld::kKind), e.kind}, {key(ld::kUdid), e.udid}, {key(ld::kUsb), e.usb}});
    return Reply::success(answer());
}

// For changes without device events. done is the outcome of a change already made, so the lookup
// here sees the new state. If the udid finds no phone after a successful change, the answer is a
// plain true.
Reply phoneReply(const PhoneModel& model, const QString& udid, const PhoneModel::Done& done)
{
    if (!done) return Reply::failure(done.error());
    const SimPhone* phone = model.find(udid);
    return phone ? Reply::success(PhoneModel::phoneJson(*phone)) : Reply::success(true);
}

// The watch counterpart of phoneReply(): looks the watch up again by its own udid after the change
// and falls back to true when it is not found.
Reply watchReply(PhoneModel& model, const QString& udid, const PhoneModel::Done& done)
{
    if (!done) return Reply::failure(done.error());
    const SimWatch* watch = model.findWatch(udid).second;
    return watch ? Reply::success(PhoneModel::watchJson(*watch)) : Reply::success(true);
}

// {"code", "delayMs"} of a phone for one call kind, with what the call answers at code 0.
QJsonObject phoneAnswer(const PhoneModel& model, const SimPhone* phone, LockdownCall call)
{
    // With the shim off each call answers code 1, the same code that gets a "not reachable" detail
    // below, even for a phone that is plugged in.
    const std::int32_t code = model.shimOn() ? PhoneModel::code(phone, call) : 1;
    QJsonObject answer{{key(ld::kCode), code}};
    // The delay is only reported, in whole milliseconds (1.5 s becomes 1500); nothing here waits.
    // It is left out for an unknown or unreachable phone and while the shim is off.
    if (phone && phone->reachable() && model.shimOn())
        answer.insert(key(ld::kDelayMs), static_cast<qint64>(std::llround(phone->delaySeconds * 1000)));
    if (code == 1)
        answer.insert(key(ld::kDetail), phone ? QStringLiteral("device not reachable: no USB or Wi-Fi link")
                                              : QStringLiteral("device not reachable: no such device"));
    return answer;
}

// A udid that matches no phone is not an error at this level: phone stays null and phoneAnswer()
// describes the case inside a successful reply. Failures are kept for malformed arguments and
// unknown ops.
Reply lockdownRead(Machine& machine, const QString& op, const QJsonObject& arguments)
{
    PhoneModel& model = machine.phones();
    RequestArguments a(arguments);
    const QString udid = a.text(ld::kUdid);
    if (a.failed()) return Reply::failure(a.error());
    const SimPhone* phone = model.find(udid);
    if (op == QLatin1String(ld::kValues)) {
        QJsonObject answer = phoneAnswer(model, phone, LockdownCall::values);
        // The payload is added at code 0 alone. The dereference of phone depends on this test, so
        // PhoneModel::code() must never give 0 for a null phone; the battery, companion and Wi-Fi
        // sync branches lean on the same rule.
        if (answer.value(key(ld::kCode)).toInt() == 0)
            answer.insert(key(ld::kValuesKey), PhoneModel::deviceValues(*phone).toTaggedJson());
        return Reply::success(answer);
    }
    if (op == QLatin1String(ld::kBattery)) {
        QJsonObject answer = phoneAnswer(model, phone, LockdownCall::battery);
        if (answer.value(key(ld::kCode)).toInt() == 0) {
            answer.insert(key(ld::kRegistry), PhoneModel::batteryRegistry(*phone).toTaggedJson());
            // The detail goes out at code 0 too, with the model's default text when the phone has
            // none of its own.
            answer.insert(key(ld::kDetail),
                          phone->batteryDetail.value_or(QString::fromLatin1(PhoneModel::kDefaultBatteryDetail)));
        }
        return Reply::success(answer);
    }
    if (op == QLatin1String(ld::kCompanion)) {
        // An absent "keys" gives an empty list, while a null or any other non-array is refused.
        // Elements that are not text are skipped without an error, so ["A", 3, "B"] asks for A and
        // B.
        const QJsonValue keys = arguments.value(key(ld::kKeys));
        QStringList keyList;
        for (const QJsonValue& k : keys.toArray())
            if (k.isString()) keyList.append(k.toString());
        if (!keys.isUndefined() && !keys.isArray())
            return Reply::failure(QStringLiteral("argument \"keys\": expected an array of text"));
        QJsonObject answer = phoneAnswer(model, phone, LockdownCall::companion);
        if (answer.value(key(ld::kCode)).toInt() == 0)
            answer.insert(key(ld::kAnswer), PhoneModel::companionAnswer(*phone, keyList).toTaggedJson());
        return Reply::success(answer);
    }
    if (op == QLatin1String(ld::kWifiSync)) {
        // Reachability is judged as for a values call, but the outcome is renamed: take() removes
        // "code" so that the reply carries "status" instead, while "delayMs" and "detail" stay in
        // the answer.
        QJsonObject answer = phoneAnswer(model, phone, LockdownCall::values);
        const int code = answer.take(key(ld::kCode)).toInt();
        // An unreachable phone gives status 0 together with the "not reachable" detail. Another
        // nonzero code, say 5, is passed on as status 5, and code 0 gives way to the status and
        // detail stored on the phone.
        if (code == 1) {
            answer.insert(key(ld::kStatus), 0);
        } else if (code != 0) {
            answer.insert(key(ld::kStatus), code);
        } else {
            answer.insert(key(ld::kStatus), phone->wifiSyncStatus);
            if (phone->wifiSyncDetail) answer.insert(key(ld::kDetail), *phone->wifiSyncDetail);
        }
        return Reply::success(answer);
    }
    return Reply::failure(QStringLiteral("unknown op \"%1\"").arg(op));
}

// The ops down to watch.add come first because they have no use for the shared udid read further
// down: they name no device, or read the udid in their own way. Each later op needs a udid, so a
// request without a valid one gets that error even if its op is unknown.
Reply control(Machine& machine, const QString& op, const QJsonObject& arguments)
{
    PhoneModel& model = machine.phones();
    RequestArguments a(arguments);
    if (op == QLatin1String(ld::kList)) return Reply::success(model.toJson());
    if (op == QLatin1String(ld::kShim)) {
        const bool on = a.boolean(ld::kOn);
        if (a.failed()) return Reply::failure(a.error());
        // Set after the failed() check, so an unusable "on" leaves the switch as it was.
        model.setShimOn(on);
        return Reply::success(on);
    }
    if (op == QLatin1String(ld::kAdd)) {
        // Copies just these six fields, and only those present, so any other key in the request is
        // ignored here and never reaches simPhoneFromJson(). Pairing, lock, delay and battery have
        // ops of their own.
        QJsonObject fields;
        for (const char* name : {ld::kUdid, ld::kName, ld::kType, ld::kClass, ld::kUsb, ld::kWifi})
            if (arguments.contains(key(name))) fields.insert(key(name), arguments.value(key(name)));
        auto phone = simPhoneFromJson(fields, QStringLiteral("argument"));
        if (!phone) return Reply::failure(phone.error());
        // Copied out before the phone is moved into the model, since the answer needs the udid to
        // find the stored phone again.
        const QString udid = phone.value().udid;
        return tell(machine, model.add(std::move(phone).value()),
                    [&] { return PhoneModel::phoneJson(*model.find(udid)); });
    }
    if (op == QLatin1String(ld::kWatchAdd)) {
        SimWatch watch;
        const QString phone = a.text(ld::kPhone);
        watch.udid = a.text(ld::kUdid);
        watch.level = static_cast<int>(a.integer(ld::kLevel, 0, 100));
        // Optional arguments are read only when present, so an absent one keeps the default
        // SimWatch gives the member. The single failed() check below covers all the reads above
        // it.
        if (a.has(ld::kCharging)) watch.charging = a.boolean(ld::kCharging);
        if (a.has(ld::kName)) watch.name = a.text(ld::kName);
        if (a.has(ld::kType)) watch.productType = a.text(ld::kType);
        if (a.failed()) return Reply::failure(a.error());
        // Taken before watch is moved from; reading watch.udid in the call below could see an
        // emptied string.
        const QString udid = watch.udid;
        return watchReply(model, udid, model.addWatch(phone, std::move(watch)));
    }
    const QString udid = a.text(ld::kUdid);
    if (a.failed()) return Reply::failure(a.error());
    // Dereferences the lookup unchecked, which holds because tell() runs it only after the model
    // reported success for this udid.
    const auto phoneNow = [&] { return PhoneModel::phoneJson(*model.find(udid)); };
    if (op == QLatin1String(ld::kLink)) {
        const QString link = a.text(ld::kLinkKey);
        const bool on = a.boolean(ld::kOn);
        if (a.failed()) return Reply::failure(a.error());
        // Once this check has passed, the conditional below may take everything that is not "usb"
        // as Wi-Fi.
        if (link != QLatin1String(ld::kUsb) && link != QLatin1String(ld::kWifi))
            return Reply::failure(QStringLiteral("argument \"link\": expected \"usb\" or \"wifi\""));
        return tell(
            machine,
            model.setLink(udid, link == QLatin1String(ld::kUsb) ? PhoneModel::Link::usb : PhoneModel::Link::wifi, on),
            phoneNow);
    }
    if (op == QLatin1String(ld::kTrust)) return tell(machine, model.trust(udid), phoneNow);
    // Answers true and not phoneNow, which would dereference the lookup of a phone that has just
    // gone.
    if (op == QLatin1String(ld::kRemove)) return tell(machine, model.remove(udid), [] { return QJsonValue(true); });
    if (op == QLatin1String(ld::kPairing)) {
        const QString state = a.text(ld::kState);
        if (a.failed()) return Reply::failure(a.error());
        const auto it = PhoneModel::pairingNames().find(state);
        if (it == PhoneModel::pairingNames().end())
            return Reply::failure(QStringLiteral("argument \"state\": expected ok, pending, denied or unpaired"));
        return tell(machine, model.setPairing(udid, it->second), phoneNow);
    }
    if (op == QLatin1String(ld::kLock)) {
        const bool on = a.boolean(ld::kOn);
        if (a.failed()) return Reply::failure(a.error());
        return phoneReply(model, udid, model.setLocked(udid, on));
    }
    if (op == QLatin1String(ld::kHang)) {
        // A null "seconds" means no delay; a number may be up to 3600, one hour.
        const double seconds = a.isNull(ld::kSeconds) ? 0 : a.number(ld::kSeconds, 0, 3600);
        if (a.failed()) return Reply::failure(a.error());
        return phoneReply(model, udid, model.setDelay(udid, seconds));
    }
    if (op == QLatin1String(ld::kWifiSyncSet)) {
        // The bounds are the limits of a signed 32-bit integer, so an accepted value fits the
        // cast.
        const auto status = static_cast<std::int32_t>(a.integer(ld::kStatus, -2147483648.0, 2147483647.0));
        std::optional<QString> detail;
        // An absent and a null detail mean the same: setWifiSync() receives an empty optional. The
        // status, by contrast, is read without such a test.
        if (a.has(ld::kDetail) && !a.isNull(ld::kDetail)) detail = a.text(ld::kDetail);
        if (a.failed()) return Reply::failure(a.error());
        return phoneReply(model, udid, model.setWifiSync(udid, status, detail));
    }
    if (op == QLatin1String(ld::kRegistryError)) {
        std::optional<QString> text;
        // Null is passed to the model as no text, which keeps it distinct from an empty string.
        if (!a.isNull(ld::kText)) text = a.text(ld::kText);
        if (a.failed()) return Reply::failure(a.error());
        return phoneReply(model, udid, model.setRegistryError(udid, text));
    }
    if (op == QLatin1String(ld::kWatchSet)) {
        // Optionals tell "not given" from a real 0 or false: level 0 alone is a valid change and
        // reaches setWatch() with charging unset.
        std::optional<int> level;
        std::optional<bool> charging;
        if (a.has(ld::kLevel)) level = static_cast<int>(a.integer(ld::kLevel, 0, 100));
        if (a.has(ld::kCharging)) charging = a.boolean(ld::kCharging);
        if (a.failed()) return Reply::failure(a.error());
        if (!level && !charging) return Reply::failure(QStringLiteral("watch.set needs \"level\" or \"charging\""));
        return watchReply(model, udid, model.setWatch(udid, level, charging));
    }
    if (op == QLatin1String(ld::kWatchError)) {
        const QString errorKey = a.text(ld::kKey);
        std::optional<QString> text;
        if (!a.isNull(ld::kText)) text = a.text(ld::kText);
        if (a.failed()) return Reply::failure(a.error());
        return watchReply(model, udid, model.setWatchError(udid, errorKey, text));
    }
    if (op == QLatin1String(ld::kPhoneBattery)) {
        const QJsonValue given = arguments.value(key(ld::kGauge));
        std::optional<SimPhoneBattery> gauge;
        // Null passes an empty gauge to the model. An absent key is undefined in Qt's JSON, not
        // null, so it goes on to the parser like any other value.
        if (!given.isNull()) {
            auto read = simPhoneBatteryFromJson(given, QStringLiteral("argument \"gauge\""));
            if (!read) return Reply::failure(read.error());
            gauge = read.value();
        }
        return phoneReply(model, udid, model.setBattery(udid, gauge));
    }
    if (op == QLatin1String(ld::kWatchRemove)) {
        const auto removed = model.removeWatch(udid);
        if (!removed) return Reply::failure(removed.error());
        // The watch no longer exists to be described, so the answer is a plain true.
        return Reply::success(true);
    }
    return Reply::failure(QStringLiteral("unknown op \"%1\"").arg(op));
}

// The list, install and fault ops answer with the whole tool state, read after the change, so a
// client needs no second request.
Reply tools(Machine& machine, const QString& op, const QJsonObject& arguments)
{
    DeviceTools& tools = machine.phones().tools();
    RequestArguments a(arguments);
    if (op == QLatin1String(ld::kToolsList)) return Reply::success(tools.toJson());
    if (op == QLatin1String(ld::kToolsInstall)) {
        const bool on = a.boolean(ld::kOn);
        if (a.failed()) return Reply::failure(a.error());
        tools.setInstalled(on);
        return Reply::success(tools.toJson());
    }
    if (op == QLatin1String(ld::kToolsFault)) {
        const QString name = a.text(ld::kFault);
        // An absent or null tool becomes an empty string, which selects the clearFault() call
        // below that takes no tool name; a named tool goes to setFault(), which can refuse it.
        const QString tool = !a.has(ld::kTool) || a.isNull(ld::kTool) ? QString() : a.text(ld::kTool);
        if (a.failed()) return Reply::failure(a.error());
        const auto fault = DeviceTools::faultNames().find(name);
        if (fault == DeviceTools::faultNames().end())
            return Reply::failure(
                QStringLiteral("argument \"fault\": expected none, hang, flood-stderr, garbage or noexec"));
        if (tool.isEmpty()) {
            tools.clearFault(fault->second);
        } else if (auto set = tools.setFault(tool, fault->second); !set) {
            return Reply::failure(set.error());
        }
        return Reply::success(tools.toJson());
    }
    if (op == QLatin1String(ld::kToolsRun)) {
        const QString tool = a.text(ld::kTool);
        if (a.failed()) return Reply::failure(a.error());
        const QJsonValue given = arguments.value(key(ld::kArguments));
        QStringList list;
        // Stricter than the companion keys: one word that is not text refuses the whole run, since
        // dropping it would shift the later arguments. A non-array yields no words in this loop
        // and is caught below; an absent list runs the tool without arguments.
        for (const QJsonValue& word : given.toArray()) {
            if (!word.isString()) return Reply::failure(QStringLiteral("argument \"arguments\": expected text"));
            list.append(word.toString());
        }
        if (!given.isUndefined() && !given.isArray())
            return Reply::failure(QStringLiteral("argument \"arguments\": expected an array of text"));
        const DeviceToolRun run = runDeviceTool(machine.phones(), tool, list);
        // A tool that exits with an error is still a successful reply, with the outcome in the
        // exit status and the standard error text. Output bytes that are not valid UTF-8 arrive as
        // replacement characters, because JSON text cannot carry them raw.
        return Reply::success(QJsonObject{{key(ld::kStdout), QString::fromUtf8(run.standardOutput)},
                                          {key(ld::kStderr), run.standardError},
                                          {key(ld::kExitStatus), run.exitStatus},
                                          {key(ld::kDelayMs), static_cast<qint64>(run.delayMs)},
                                          {key(ld::kFault), DeviceTools::faultName(run.fault)}});
    }
    return Reply::failure(QStringLiteral("unknown op \"%1\"").arg(op));
}

} // namespace

std::optional<platform::Result<QJsonValue, QString>> handlePhoneRequest(Machine& machine, const QString& op,
                                                                        const QJsonObject& arguments)
{
    PhoneModel& model = machine.phones();
    // These two ops are matched before the prefixes because lockdownRead() has no branch for them.
    // With the shim off the device list is null, which a client can tell from an empty list.
    if (op == QLatin1String(ld::kAvailable)) return Reply::success(model.shimOn());
    if (op == QLatin1String(ld::kDevices)) return Reply::success(model.shimOn() ? model.deviceList() : QJsonValue());
    if (op.startsWith(QLatin1String("lockdown."))) return lockdownRead(machine, op, arguments);
    if (op.startsWith(QLatin1String("phone.")) || op.startsWith(QLatin1String("watch.")))
        return control(machine, op, arguments);
    if (op.startsWith(QLatin1String("tools."))) return tools(machine, op, arguments);
    // An empty optional means the op belongs to another handler. An unknown op under one of the
    // prefixes above is a failure instead, so the caller can stop there.
    return std::nullopt;
}

} // namespace sim
