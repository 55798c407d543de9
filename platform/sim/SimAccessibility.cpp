/*
 * Turns accessibility queries into requests on the channel and reads the JSON replies back into
 * elements, values and strings. The public methods build their arguments, starting from
 * onElement() where an element is involved, and pass them to the private call(), which folds a
 * channel failure into nullopt. A reply of the wrong shape becomes an empty result, so callers
 * never see an error. Queries on a null element are answered locally, without a request.
 */
#include "platform/sim/SimAccessibility.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <cmath>

namespace platform {

namespace axp = simproto::accessibility;

AccessibilityElement toAccessibilityElement(const QJsonValue& reply)
{
    // A string such as "7" is not converted: only a JSON number can name an element.
    if (!reply.isDouble()) return {};
    // 42 becomes id 42, while 0, -1 and 3.5 give the null element. The range test must come before
    // the cast, since casting a double that does not fit the integer type is undefined.
    const double id = reply.toDouble();
    // 2^53 keeps the conversion from a JSON number exact.
    if (id < 1 || id > 9007199254740992.0 || std::trunc(id) != id) return {};
    return {static_cast<std::uint64_t>(id)};
}

std::vector<AccessibilityElement> toAccessibilityElements(const QJsonValue& reply)
{
    std::vector<AccessibilityElement> elements;
    // toArray() gives an empty array for any other kind of value, so a malformed reply yields an
    // empty vector.
    for (const QJsonValue& item : reply.toArray()) {
        if (const AccessibilityElement element = toAccessibilityElement(item); !element.isNull())
            elements.push_back(element);
    }
    return elements;
}

std::optional<QJsonValue> SimAccessibility::call(const char* op, QJsonObject arguments)
{
    auto reply = channel_.call(QString::fromLatin1(op), arguments);
    if (!reply) return std::nullopt;
    return std::move(reply).value();
}

namespace {

QJsonObject onElement(AccessibilityElement element)
{
    // QJsonValue has no constructor for an unsigned 64-bit integer, hence the signed cast; ids
    // from toAccessibilityElement() are at most 2^53 and fit.
    return {{QLatin1String(axp::kElement), static_cast<qint64>(element.id)}};
}

} // namespace

bool SimAccessibility::isProcessTrusted()
{
    const auto reply = call(axp::kTrusted, {});
    return reply && reply->toBool(false);
}

bool SimAccessibility::isProcessTrustedWithPrompt()
{
    const auto reply = call(axp::kTrustedWithPrompt, {});
    return reply && reply->toBool(false);
}

AccessibilityElement SimAccessibility::applicationElement(std::int64_t processIdentifier)
{
    const auto reply = call(axp::kApplication, {{QLatin1String(axp::kPid), static_cast<qint64>(processIdentifier)}});
    return reply ? toAccessibilityElement(*reply) : AccessibilityElement{};
}

std::optional<Value> SimAccessibility::copyAttribute(AccessibilityElement element, const QString& name)
{
    if (element.isNull()) return std::nullopt;
    QJsonObject arguments = onElement(element);
    arguments.insert(QLatin1String(axp::kName), name);
    const auto reply = call(axp::kAttribute, arguments);
    // A failed request and a JSON null both read as no value; anything else goes through the
    // tagged decoding.
    if (!reply || reply->isNull()) return std::nullopt;
    return Value::fromTaggedJson(*reply);
}

std::vector<AccessibilityElement> SimAccessibility::children(AccessibilityElement element)
{
    if (element.isNull()) return {};
    const auto reply = call(axp::kChildren, onElement(element));
    return reply ? toAccessibilityElements(*reply) : std::vector<AccessibilityElement>{};
}

QStringList SimAccessibility::actionNames(AccessibilityElement element)
{
    if (element.isNull()) return {};
    const auto reply = call(axp::kActions, onElement(element));
    QStringList names;
    if (!reply) return names;
    for (const QJsonValue& name : reply->toArray()) {
        if (name.isString()) names.append(name.toString());
    }
    return names;
}

std::optional<QString> SimAccessibility::actionDescription(AccessibilityElement element, const QString& action)
{
    if (element.isNull()) return std::nullopt;
    QJsonObject arguments = onElement(element);
    arguments.insert(QLatin1String(axp::kAction), action);
    const auto reply = call(axp::kActionDescription, arguments);
    if (!reply || !reply->isString()) return std::nullopt;
    return reply->toString();
}

void SimAccessibility::performAction(AccessibilityElement element, const QString& action)
{
    if (element.isNull()) return;
    QJsonObject arguments = onElement(element);
    arguments.insert(QLatin1String(axp::kAction), action);
    (void)call(axp::kPerform, arguments);
}

} // namespace platform
