#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace battery {

// Why a stored JSON value did not decode: the key (or array index) and what was wrong.
struct DecodingError {
    QString key;
    QString problem;

    QString description() const { return key.isEmpty() ? problem : key + QStringLiteral(": ") + problem; }
};

// Writes one compact JSON object with its keys in the order they are added, as
// our models promise (their field order), which QJsonObject cannot keep.
class OrderedJsonObject {
public:
    OrderedJsonObject& add(const char* key, const QString& value);
    OrderedJsonObject& add(const char* key, bool value);
    OrderedJsonObject& add(const char* key, std::int64_t value);
    QByteArray toJson() const { return '{' + body_ + '}'; }

private:
    void appendKey(const char* key);
    QByteArray body_;
};

// A compact JSON array of already encoded elements.
QByteArray jsonArray(const std::vector<QByteArray>& elements);

// The canonical text of a UUID: 36 upper-case hexadecimal digits and hyphens.
QString canonicalUuidText(const QUuid& id);

// Strict readers for one key of a decoded object. A required key that is missing
// or null, or a key of the wrong type, is an error; an optional key reads as
// nullopt when missing or null.
struct JsonFields {
    template <typename T> using Read = platform::Result<T, DecodingError>;

    static Read<QString> requiredString(const QJsonObject& object, const char* key);
    static Read<bool> requiredBool(const QJsonObject& object, const char* key);
    static Read<std::int64_t> requiredInteger(const QJsonObject& object, const char* key);
    static Read<QUuid> requiredUuid(const QJsonObject& object, const char* key);
    static Read<std::optional<bool>> optionalBool(const QJsonObject& object, const char* key);
    static Read<std::optional<QString>> optionalString(const QJsonObject& object, const char* key);
};

} // namespace battery
