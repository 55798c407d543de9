/*
 * Converts stored user-defaults values to the types settings use, and builds the log text for a
 * value that does not count. SettingKey::storedIn calls the readSetting specialization for its
 * type and then checks the range; a nullopt from here makes readFrom fall back to the default. For
 * a refused value, storedIn renders the bounds and the default with settingText and passes them to
 * reportUnusableSetting. Nothing here keeps state between calls.
 */
#include "platform/Setting.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

#include <cmath>

namespace platform {

namespace {

// Truncates toward zero; NaN, infinities and doubles beyond the int64 range are no integer.
std::optional<std::int64_t> truncated(double d)
{
    constexpr double kLimit = 9223372036854775808.0; // 2^63, exact as a double
    // The bounds are uneven because -2^63 fits an int64 and 2^63 does not. The check must precede
    // the cast, which is undefined for a value out of range.
    if (!std::isfinite(d) || d < -kLimit || d >= kLimit) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// Reads in the C locale whatever the user's is: " 2.5 " gives 2.5, while "2,5" and an empty text
// give none.
std::optional<double> numericText(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

template <> std::optional<bool> readSetting<bool>(const Value& value)
{
    return UserDefaults::boolFromValue(value);
}

template <> std::optional<std::int64_t> readSetting<std::int64_t>(const Value& value)
{
    switch (value.type()) {
    case Value::Type::integer:
    case Value::Type::unsignedInteger:
        return value.asInt64(); // none for an unsigned value beyond the int64 range
    case Value::Type::real:
        return truncated(*value.asDouble());
    case Value::Type::string: {
        // Whole texts first: a double holds no int64 beyond 2^53 exactly.
        bool ok = false;
        const qlonglong n = value.asString()->trimmed().toLongLong(&ok);
        if (ok) return static_cast<std::int64_t>(n);
        // Reached by texts that are not whole int64 numbers: "3.9" gives 3 and "1e3" gives 1000.
        // "9223372036854775808" also lands here and is refused by truncated().
        if (const auto d = numericText(*value.asString())) return truncated(*d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

template <> std::optional<double> readSetting<double>(const Value& value)
{
    if (value.isNumber()) return value.asNumber();
    if (const auto text = value.asString()) return numericText(*text);
    return std::nullopt;
}

template <> std::optional<QString> readSetting<QString>(const Value& value)
{
    return UserDefaults::stringFromValue(value);
}

template <> std::optional<QDateTime> readSetting<QDateTime>(const Value& value)
{
    return value.asDate();
}

template <> std::optional<QByteArray> readSetting<QByteArray>(const Value& value)
{
    return value.asData();
}

template <> std::optional<QStringList> readSetting<QStringList>(const Value& value)
{
    const Value::Array* items = value.asArray();
    // Only a value that is no array gives none here; an empty array passes and reads as an empty
    // list.
    if (!items) return std::nullopt;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items->size()));
    for (const Value& item : *items) {
        const std::optional<QString> text = item.asString();
        if (!text) return std::nullopt;
        texts << *text;
    }
    return texts;
}

template <> std::optional<Value> readSetting<Value>(const Value& value)
{
    return value;
}

namespace detail {

Value settingValue(const QStringList& v)
{
    Value::Array items;
    items.reserve(static_cast<std::size_t>(v.size()));
    for (const QString& text : v)
        items.emplace_back(text);
    return Value(std::move(items));
}

QString settingText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString settingText(std::int64_t v)
{
    return QString::number(v);
}

QString settingText(double v)
{
    // The fewest digits that still read back as the same double, so 0.1 shows as 0.1.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString settingText(const QString& v)
{
    return u'"' + v + u'"';
}

QString settingText(const QDateTime& v)
{
    return v.isValid() ? v.toUTC().toString(Qt::ISODate) : QStringLiteral("none");
}

QString settingText(const QByteArray& v)
{
    return QStringLiteral("%1 bytes").arg(v.size());
}

QString settingText(const QStringList& v)
{
    QStringList quoted;
    for (const QString& text : v)
        quoted << settingText(text);
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

QString settingText(const Value& v)
{
    return v.isNull() ? QStringLiteral("none") : v.debugString();
}

void reportUnusableSetting(const UserDefaults& defaults, const char* name, const Value& stored, const QString& why,
                           const QString& fallback)
{
    // The tagged form names the stored type, which is what a hand-written value most often gets wrong.
    const QJsonObject tagged{{QStringLiteral("v"), stored.toTaggedJson()}};
    // QJsonDocument takes only an object or array at the top, hence the one-key wrapper.
    QString shown = QString::fromUtf8(QJsonDocument(tagged).toJson(QJsonDocument::Compact));
    // Drops the five characters before the value and the closing brace: {"v":12} has 8 characters,
    // so mid(5, 2) leaves 12.
    shown = shown.mid(5, shown.size() - 6); // {"v":…}
    if (shown.size() > 200) shown = shown.left(200) + QStringLiteral("…");
    const QString key = QString::fromLatin1(name);
    // One arg() call fills all four places in a single pass, so a "%1" inside the stored text is
    // not replaced in turn.
    defaults.reportUnusableValue(
        key, stored,
        QStringLiteral("Setting %1: the stored value %2 %3; the default %4 applies").arg(key, shown, why, fallback));
}

} // namespace detail

} // namespace platform
