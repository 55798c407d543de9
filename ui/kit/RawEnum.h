#pragma once

#include "platform/Result.h"
#include "platform/Setting.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace kit {

// Helpers for enumerations stored by a text raw value: one table of cases per enumeration, in declaration
// order, drives construction from text, JSON coding and stored preferences alike.

template <typename E> struct RawCase {
    E value;
    const char* raw;
};

// Why a stored or received value could not be read back.
struct RawValueDecodingError {
    enum class Kind { typeMismatch, dataCorrupted };
    Kind kind = Kind::dataCorrupted;
    QString message;
};

// The case whose raw value is exactly `raw` (case-sensitive); nullopt for any other text.
template <typename E, std::size_t N>
std::optional<E> caseFromRaw(const std::array<RawCase<E>, N>& cases, QStringView raw)
{
    for (const RawCase<E>& c : cases) {
        if (raw == QLatin1StringView(c.raw)) {
            return c.value;
        }
    }
    return std::nullopt;
}

template <typename E, std::size_t N> QString rawOfCase(const std::array<RawCase<E>, N>& cases, E value)
{
    for (const RawCase<E>& c : cases) {
        if (c.value == value) {
            return QString::fromLatin1(c.raw);
        }
    }
    return {};
}

// A single JSON string; anything else is a type mismatch, a string naming no case is corrupted data.
template <typename E, std::size_t N>
platform::Result<E, RawValueDecodingError> decodeRawCase(const std::array<RawCase<E>, N>& cases, const QJsonValue& json,
                                                         const char* typeName)
{
    if (!json.isString()) {
        return platform::Result<E, RawValueDecodingError>::failure(
            {RawValueDecodingError::Kind::typeMismatch,
             QStringLiteral("%1 expects a string").arg(QLatin1StringView(typeName))});
    }
    if (const std::optional<E> value = caseFromRaw(cases, json.toString())) {
        return platform::Result<E, RawValueDecodingError>::success(*value);
    }
    return platform::Result<E, RawValueDecodingError>::failure(
        {RawValueDecodingError::Kind::dataCorrupted, QStringLiteral("Cannot initialize %1 from invalid String value %2")
                                                         .arg(QLatin1StringView(typeName), json.toString())});
}

// A stored preference of an enumeration type, declared as its raw text: the stored (or registered) raw value, or
// `fallback` when the key is absent, does not read as text or names no case.
template <typename E, std::size_t N>
E storedCase(const std::array<RawCase<E>, N>& cases, const platform::UserDefaults& defaults,
             const platform::SettingKey<QString>& key, E fallback)
{
    const std::optional<QString> raw = key.storedIn(defaults);
    if (!raw) {
        return fallback;
    }
    return caseFromRaw(cases, *raw).value_or(fallback);
}

} // namespace kit
