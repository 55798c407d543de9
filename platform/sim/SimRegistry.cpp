#include "platform/sim/SimRegistry.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace platform {

namespace {

QString idText(RegistryEntryId entry)
{
    return QString::number(entry);
}

QJsonObject entryArguments(RegistryEntryId entry)
{
    return {{QLatin1String(simproto::arg::kEntry), idText(entry)}};
}

} // namespace

std::optional<RegistryEntryId> toRegistryEntryId(const QJsonValue& reply)
{
    if (!reply.isString()) return std::nullopt;
    const QString text = reply.toString();
    // toULongLong accepts a leading sign and surrounding spaces; an id is digits only.
    if (text.isEmpty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const RegistryEntryId id = text.toULongLong(&ok);
    if (!ok || id == 0) return std::nullopt;
    return id;
}

std::vector<RegistryEntryId> toRegistryEntryIds(const QJsonValue& reply)
{
    std::vector<RegistryEntryId> ids;
    if (!reply.isArray()) return ids;
    for (const QJsonValue& item : reply.toArray()) {
        const auto id = toRegistryEntryId(item);
        if (!id) return {};
        ids.push_back(*id);
    }
    return ids;
}

std::optional<QString> toRegistryClassName(const QJsonValue& reply)
{
    if (!reply.isString()) return std::nullopt;
    return reply.toString();
}

std::optional<Value> toRegistryValue(const QJsonValue& reply)
{
    if (reply.isNull() || reply.isUndefined()) return std::nullopt;
    auto value = Value::fromTaggedJson(reply);
    if (!value || value->isNull()) return std::nullopt;
    return value;
}

std::optional<Value::Dictionary> toRegistryProperties(const QJsonValue& reply)
{
    const auto value = toRegistryValue(reply);
    if (!value || !value->isDictionary()) return std::nullopt;
    return *value->asDictionary();
}

QJsonValue SimRegistry::callOrNull(const char* op, const QJsonObject& arguments)
{
    auto reply = channel_.call(QString::fromLatin1(op), arguments);
    return reply ? reply.value() : QJsonValue();
}

std::vector<RegistryEntryId> SimRegistry::matchingServices(const QString& className)
{
    return toRegistryEntryIds(
        callOrNull(simproto::kRegistryMatching, {{QLatin1String(simproto::arg::kClass), className}}));
}

std::optional<QString> SimRegistry::className(RegistryEntryId entry)
{
    if (entry == 0) return std::nullopt;
    return toRegistryClassName(callOrNull(simproto::kRegistryClassName, entryArguments(entry)));
}

std::optional<Value::Dictionary> SimRegistry::properties(RegistryEntryId entry)
{
    if (entry == 0) return std::nullopt;
    return toRegistryProperties(callOrNull(simproto::kRegistryProperties, entryArguments(entry)));
}

std::optional<Value> SimRegistry::property(RegistryEntryId entry, const QString& key)
{
    if (entry == 0) return std::nullopt;
    QJsonObject arguments = entryArguments(entry);
    arguments.insert(QLatin1String(simproto::arg::kKey), key);
    return toRegistryValue(callOrNull(simproto::kRegistryProperty, arguments));
}

RegistryEntryId SimRegistry::serviceRoot()
{
    return toRegistryEntryId(callOrNull(simproto::kRegistryRoot, {})).value_or(0);
}

std::vector<RegistryEntryId> SimRegistry::children(RegistryEntryId entry)
{
    if (entry == 0) return {};
    return toRegistryEntryIds(callOrNull(simproto::kRegistryChildren, entryArguments(entry)));
}

} // namespace platform
