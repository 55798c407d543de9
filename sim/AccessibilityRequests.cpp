/*
 * Answers requests whose op starts with "ax." by reading or changing the machine's accessibility
 * model and turning the outcome into JSON. A request runs down one chain of op comparisons; the
 * matching branch reads its arguments, stops with their error if one was bad, and only then passes
 * them to the model. Lookups that find nothing still succeed, with null or an empty list, so a
 * failure means bad arguments or a refusal by the model.
 */
#include "sim/AccessibilityRequests.h"

#include "platform/Accessibility.h"
#include "platform/Value.h"
#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/RequestArguments.h"

#include <QtCore/QJsonArray>

namespace sim {

namespace {

namespace axp = platform::simproto::accessibility;
namespace ax = platform::ax;

using Reply = platform::Result<QJsonValue, QString>;

// Ids stay well below 2^53, so they travel exactly as JSON numbers.
constexpr double kLargestElement = 9007199254740991.0;

Reply ok(QJsonValue value)
{
    return Reply::success(std::move(value));
}
Reply fail(QString error)
{
    return Reply::failure(std::move(error));
}

// Gives an element's attribute as JSON, or nothing when the name is not one handled here or its
// text is empty. The role is the exception: it goes out even when empty.
std::optional<QJsonValue> attribute(const AxElement& e, const QString& name)
{
    // Attribute texts go out in the tagged form of platform::Value, while action names and
    // descriptions go out as plain JSON.
    const auto text = [](const QString& value) -> std::optional<QJsonValue> {
        return platform::Value(value).toTaggedJson();
    };
    if (name == QLatin1String(ax::kRole)) return text(e.role);
    // Elements without these attributes fail the read, as the Mac answers kAXErrorNoValue.
    if (name == QLatin1String(ax::kSubrole) && !e.subrole.isEmpty()) return text(e.subrole);
    if (name == QLatin1String(ax::kValue) && !e.value.isEmpty()) return text(e.value);
    if (name == QLatin1String(ax::kTitle) && !e.title.isEmpty()) return text(e.title);
    if (name == QLatin1String(ax::kDescription) && !e.description.isEmpty()) return text(e.description);
    if (name == QLatin1String(ax::kStackingIdentifier) && !e.stackingIdentifier.isEmpty())
        return text(e.stackingIdentifier);
    return std::nullopt;
}

// The signed cast picks one QJsonValue constructor, since there is none for an unsigned 64-bit
// number; ids up to 2^53 - 1 keep their value.
QJsonObject posted(std::uint64_t element)
{
    return {{QLatin1String(axp::kElement), static_cast<qint64>(element)}};
}

} // namespace

std::optional<Reply> handleAccessibilityRequest(Machine& m, const QString& op, const QJsonObject& arguments,
                                                const QDateTime& now)
{
    // Ops of other families leave here before the machine is touched.
    if (!op.startsWith(QLatin1String("ax."))) return std::nullopt;
    AccessibilityModel& model = m.accessibility();
    // A bad argument is remembered here rather than returned by the read, so a branch reads what
    // it needs, asks failed() once and must not use the values before that check.
    RequestArguments a(arguments);
    const auto element = [&] { return static_cast<std::uint64_t>(a.integer(axp::kElement, 0, kLargestElement)); };

    if (op == QLatin1String(axp::kTrusted)) return ok(model.trusted());
    if (op == QLatin1String(axp::kTrustedWithPrompt)) {
        model.recordPromptingQuery(now);
        return ok(model.trusted());
    }
    if (op == QLatin1String(axp::kApplication)) {
        const qint64 pid = a.integer(axp::kPid, 0, kLargestElement);
        if (a.failed()) return fail(a.error());
        // Without trust the answer is 0 and the model is not asked for an element. A bad pid has
        // already failed above, trusted or not.
        return ok(static_cast<qint64>(model.trusted() ? model.applicationElement(pid) : 0));
    }
    if (op == QLatin1String(axp::kAttribute)) {
        const std::uint64_t id = element();
        const QString name = a.text(axp::kName);
        if (a.failed()) return fail(a.error());
        const AxElement* e = model.element(id);
        // An unknown id and an attribute the element lacks end alike, as a successful reply
        // holding null.
        const auto value = e ? attribute(*e, name) : std::nullopt;
        return ok(value.value_or(QJsonValue()));
    }
    if (op == QLatin1String(axp::kChildren)) {
        const std::uint64_t id = element();
        if (a.failed()) return fail(a.error());
        QJsonArray out;
        if (const AxElement* e = model.element(id)) {
            for (const std::uint64_t child : e->children)
                out.append(static_cast<qint64>(child));
        }
        return ok(out);
    }
    if (op == QLatin1String(axp::kActions)) {
        const std::uint64_t id = element();
        if (a.failed()) return fail(a.error());
        QJsonArray out;
        if (const AxElement* e = model.element(id)) {
            for (const auto& action : e->actions)
                out.append(action.first);
        }
        return ok(out);
    }
    if (op == QLatin1String(axp::kActionDescription)) {
        const std::uint64_t id = element();
        const QString action = a.text(axp::kAction);
        if (a.failed()) return fail(a.error());
        if (const AxElement* e = model.element(id)) {
            // The first entry with this name wins; an unknown element or action falls through to
            // null.
            for (const auto& [name, description] : e->actions) {
                if (name == action) return ok(description);
            }
        }
        return ok(QJsonValue());
    }
    if (op == QLatin1String(axp::kPerform)) {
        const std::uint64_t id = element();
        const QString action = a.text(axp::kAction);
        if (a.failed()) return fail(a.error());
        return ok(model.perform(id, action, now.toUTC()));
    }

    if (op == QLatin1String(axp::kSetTrusted)) {
        const bool on = a.boolean(axp::kOn);
        if (a.failed()) return fail(a.error());
        model.setTrusted(on);
        return ok(QJsonObject{{QLatin1String(axp::kTrustedKey), on}});
    }
    if (op == QLatin1String(axp::kSetLanguage)) {
        const QString language = a.text(axp::kLanguage);
        if (a.failed()) return fail(a.error());
        if (auto set = model.setLanguage(language); !set) return fail(set.error());
        return ok(QJsonObject{{QLatin1String(axp::kLanguage), language}});
    }
    if (op == QLatin1String(axp::kPostBatteryAlert)) return ok(posted(model.postBatteryAlert()));
    if (op == QLatin1String(axp::kPost)) {
        NotificationPost notification{a.text(axp::kSender), a.text(axp::kTitle), a.text(axp::kBody)};
        // Without a banner argument the field keeps the default that NotificationPost gives it.
        if (a.has(axp::kBanner)) notification.banner = a.boolean(axp::kBanner);
        if (a.failed()) return fail(a.error());
        const auto id = model.post(notification);
        if (!id) return fail(id.error());
        return ok(posted(id.value()));
    }
    if (op == QLatin1String(axp::kList))
        return ok(QJsonObject{{QLatin1String(axp::kTrustedKey), model.trusted()},
                              {QLatin1String(axp::kLanguage), model.language()},
                              {QLatin1String(axp::kShown), model.shownJson()},
                              {QLatin1String(axp::kPerformed), model.performedJson()}});
    if (op == QLatin1String(axp::kClear)) {
        model.clear();
        return ok(true);
    }
    // An op that starts with "ax." but matches no branch gives the same empty result as an op of
    // another family, so the caller cannot tell the two apart.
    return std::nullopt;
}

} // namespace sim
