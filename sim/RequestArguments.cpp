/*
 * Turns the JSON arguments of a request into typed values and remembers the first problem. Each
 * getter fetches through value(), which reports a missing argument, then checks type and range and
 * calls reject() only if nothing has failed before.
 */
#include "sim/RequestArguments.h"

#include <cmath>

namespace sim {

QString RequestArguments::text(const char* name)
{
    const QJsonValue v = value(name);
    if (!failed() && !v.isString()) reject(name, QStringLiteral("text"));
    return v.toString();
}

double RequestArguments::number(const char* name, double min, double max)
{
    const QJsonValue v = value(name);
    const double d = v.toDouble();
    // A non-number converts to 0, which could lie within the range, so the type is tested as well
    // as the value.
    if (!failed() && (!v.isDouble() || !std::isfinite(d) || d < min || d > max))
        reject(name, QStringLiteral("a number from %1 to %2").arg(min).arg(max));
    return failed() ? 0 : d;
}

qint64 RequestArguments::integer(const char* name, double min, double max)
{
    const QJsonValue v = value(name);
    const double d = v.toDouble();
    // 3.0 passes and 2.5 does not. The range test comes before the cast below, so min and max must
    // themselves fit a qint64.
    if (!failed() && (!v.isDouble() || d != std::floor(d) || d < min || d > max))
        reject(name, QStringLiteral("an integer from %1 to %2").arg(min, 0, 'f', 0).arg(max, 0, 'f', 0));
    return failed() ? 0 : static_cast<qint64>(d);
}

bool RequestArguments::boolean(const char* name)
{
    const QJsonValue v = value(name);
    if (!failed() && !v.isBool()) reject(name, QStringLiteral("true or false"));
    return v.toBool();
}

platform::RegistryEntryId RequestArguments::entry(const char* name)
{
    const QJsonValue v = value(name);
    bool parsed = false;
    // Parses base 10, so "4294967552" is accepted and "0x100000100" is not.
    const qulonglong id = v.toString().toULongLong(&parsed);
    if (!failed() && (!v.isString() || !parsed || id == 0))
        reject(name, QStringLiteral("a registry entry id as decimal text"));
    return failed() ? 0 : id;
}

QByteArray RequestArguments::base64(const char* name)
{
    const QJsonValue v = value(name);
    const auto decoded =
        QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!failed() && (!v.isString() || !decoded)) reject(name, QStringLiteral("base64 text"));
    return decoded ? *decoded : QByteArray();
}

QJsonValue RequestArguments::value(const char* name)
{
    const QJsonValue v = raw(name);
    // A JSON null counts as present, so it passes here and fails the getter's type check instead.
    if (!failed() && v.isUndefined()) error_ = QStringLiteral("missing argument \"%1\"").arg(QLatin1String(name));
    return v;
}

void RequestArguments::reject(const char* name, const QString& what)
{
    error_ = QStringLiteral("argument \"%1\": expected %2").arg(QLatin1String(name), what);
}

} // namespace sim
