/*
 * Turns a JSON request into a call on HotKeyModel and the outcome back into JSON. An op without
 * the "hotkeys." prefix gives an empty optional; one with it gets a reply, a failure if the op is
 * unknown. Arguments are read through one RequestArguments, and its failure is checked before the
 * model is changed.
 */
#include "sim/HotKeyRequests.h"

#include "platform/sim/SimProtocol.h"
#include "sim/HotKeyModel.h"
#include "sim/RequestArguments.h"

namespace sim {

namespace hk = platform::simproto::hotkeys;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

constexpr double kMaxUInt32 = 4294967295.0;

// The key code and modifiers of a request; the reason when they are missing or out of range.
std::optional<platform::MacKeyCombo> comboOf(RequestArguments& a)
{
    const auto keyCode = a.integer(hk::kKeyCode, 0, 0xFFFF);
    const auto modifiers = a.integer(hk::kModifiers, 0, 0xFFFF);
    // Checked before the casts, so only values within range are narrowed to the smaller integer
    // types.
    if (a.failed()) return std::nullopt;
    return normalisedCombo(static_cast<std::uint16_t>(keyCode), static_cast<std::uint32_t>(modifiers));
}

} // namespace

std::optional<Reply> handleHotKeyRequest(HotKeyModel& model, const QString& op, const QJsonObject& arguments,
                                         qint64 pid, const QDateTime& now,
                                         const std::function<void(const QString&, const QJsonObject&)>& sendEvent)
{
    if (!op.startsWith(QLatin1String("hotkeys."))) return std::nullopt;
    RequestArguments a(arguments);
    if (op == QLatin1String(hk::kList)) return Reply::success(model.toJson());
    if (op == QLatin1String(hk::kUnregister)) {
        // The model's refs start at 1. The upper bound is 2^53 - 1; up to there a double holds
        // each integer exactly.
        const auto ref = a.integer(hk::kHotKey, 1, 9007199254740991.0);
        if (a.failed()) return Reply::failure(a.error());
        // A ref that is unknown or belongs to another process is answered with a successful false,
        // not a failure.
        return Reply::success(model.unregisterHotKey(pid, static_cast<platform::HotKeyRef>(ref)));
    }
    if (op == QLatin1String(hk::kRegister)) {
        const auto combo = comboOf(a);
        const auto signature = a.integer(hk::kSignature, 0, kMaxUInt32);
        const auto number = a.integer(hk::kNumber, 0, kMaxUInt32);
        if (a.failed() || !combo) return Reply::failure(a.error());
        const auto registered = model.registerHotKey(
            pid, *combo, {static_cast<std::uint32_t>(signature), static_cast<std::uint32_t>(number)});
        // A refused registration is still a successful reply, carrying a status in place of the
        // hot key. Failure is kept for bad arguments.
        if (!registered)
            return Reply::success(
                QJsonObject{{QLatin1String(hk::kStatus), platform::hotKeyStatus(registered.error())}});
        return Reply::success(QJsonObject{{QLatin1String(hk::kHotKey), static_cast<qint64>(registered.value())}});
    }
    // The known ops left all take a combination, so it is parsed before the op is matched. An
    // unknown op without a valid combination therefore gets the argument error.
    const auto combo = comboOf(a);
    if (!combo) return Reply::failure(a.failed() ? a.error() : QStringLiteral("no combination"));
    if (op == QLatin1String(hk::kHold)) {
        model.hold(*combo);
        return Reply::success(true);
    }
    if (op == QLatin1String(hk::kRelease)) {
        model.release(*combo);
        return Reply::success(true);
    }
    if (op == QLatin1String(hk::kPress)) {
        QJsonObject out{{QLatin1String(hk::kTime), now.toUTC().toString(Qt::ISODateWithMs)}};
        const auto target = model.press(*combo);
        out.insert(QLatin1String(hk::kDelivered), target.has_value());
        if (target) {
            out.insert(QLatin1String(hk::kPid), target->pid);
            // Calling an empty std::function would throw. The event goes out before the reply is
            // returned, and the reply says delivered even when there is no sendEvent.
            if (sendEvent)
                sendEvent(QString::fromLatin1(hk::kEventPressed),
                          {{QLatin1String(hk::kHotKey), static_cast<qint64>(target->ref)},
                           {QLatin1String(hk::kSignature), static_cast<qint64>(target->id.signature)},
                           {QLatin1String(hk::kNumber), static_cast<qint64>(target->id.number)}});
        }
        return Reply::success(out);
    }
    return Reply::failure(QStringLiteral("unknown op \"%1\"").arg(op));
}

} // namespace sim
