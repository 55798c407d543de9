/*
 * Turns a WrappedReport into a JSON object and back, and hashes it field by field. Reading is all
 * or nothing: small readers return an empty optional for a missing key or a value of the wrong
 * kind, and the nested readers and fromJson pass that failure upward, so a caller gets a complete
 * report or none. The writing and reading halves share no key table; they agree only because the
 * same key texts are spelled out in both. The hash functions chain a seed, with each field's
 * result seeding the next.
 */
#include "ui/report/WrappedReport.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QJsonArray>

#include <bit>
#include <cmath>
#include <limits>

namespace report {

// The report's own qHash overloads would hide Qt's for the plain values they combine.
using ::qHash;

namespace {

// A whole number in the range of T: what a decoder of an integer field accepts.
template <typename T> std::optional<T> integerAt(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key gives an undefined value, which fails this test just as a string does, so "12"
    // in quotes is not read as 12.
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers are read as doubles, so a whole value is one that trunc leaves unchanged: 12.0
    // passes and 12.5 fails. For int, 2147483648 is one above the maximum and is refused before
    // the cast, which would be undefined for it.
    if (std::trunc(number) != number || number < static_cast<double>(std::numeric_limits<T>::min()) ||
        number > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(number);
}

// Unlike integerAt, accepts fractions and applies no range. Zero comes back as a filled optional,
// distinct from a missing key.
std::optional<double> numberAt(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

std::optional<QString> textAt(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Hashes the bit pattern. 0.0 and -0.0 compare equal but differ in their sign bit, so both are
// first turned into 0.0; otherwise equal values could hash differently.
std::size_t hashDouble(double value, std::size_t seed)
{
    return qHash(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value), seed);
}

// The keys must stay the same as those appFromJson looks up; a key renamed only here would make
// fromJson refuse every report that lists an app.
QJsonObject appToJson(const WrappedReport::AppSummary& app)
{
    return {{QStringLiteral("bundleId"), app.bundleId},
            {QStringLiteral("displayName"), app.displayName},
            {QStringLiteral("totalEnergyJoules"), app.totalEnergyJoules},
            {QStringLiteral("batteryMinutesAttributed"), app.batteryMinutesAttributed},
            {QStringLiteral("activeDays"), app.activeDays}};
}

std::optional<WrappedReport::AppSummary> appFromJson(const QJsonObject& object)
{
    const auto bundleId = textAt(object, "bundleId");
    const auto displayName = textAt(object, "displayName");
    const auto energy = numberAt(object, "totalEnergyJoules");
    const auto minutes = integerAt<int>(object, "batteryMinutesAttributed");
    const auto days = integerAt<int>(object, "activeDays");
    // These tests ask whether a value was read, not whether it is nonzero, so an app with 0 active
    // days is kept.
    if (!bundleId || !displayName || !energy || !minutes || !days) return std::nullopt;
    return WrappedReport::AppSummary{*bundleId, *displayName, *energy, *minutes, *days};
}

std::optional<WrappedReport::BatterySnapshot> snapshotFromJson(const QJsonObject& object)
{
    const auto health = integerAt<int>(object, "healthPercent");
    const auto cycles = integerAt<int>(object, "cycleCount");
    const auto design = integerAt<int>(object, "designCapacityMAh");
    const auto current = integerAt<int>(object, "currentCapacityMAh");
    if (!health || !cycles || !design || !current) return std::nullopt;
    // Filled by position, and all four values are int: swapping two would still compile, so the
    // order has to follow the struct's declaration.
    return WrappedReport::BatterySnapshot{*health, *cycles, *design, *current};
}

} // namespace

QJsonObject WrappedReport::toJson() const
{
    QJsonArray apps;
    for (const AppSummary& app : topApps)
        apps.append(appToJson(app));
    const QJsonObject snapshot{{QStringLiteral("healthPercent"), batteryHealth.healthPercent},
                               {QStringLiteral("cycleCount"), batteryHealth.cycleCount},
                               {QStringLiteral("designCapacityMAh"), batteryHealth.designCapacityMAh},
                               {QStringLiteral("currentCapacityMAh"), batteryHealth.currentCapacityMAh}};
    // The cast selects QJsonValue's qint64 constructor; a 64-bit type that is plain long would be
    // ambiguous among its overloads.
    return {{QStringLiteral("schemaVersion"), static_cast<qint64>(schemaVersion)},
            {QStringLiteral("year"), year},
            {QStringLiteral("totalEnergyJoules"), totalEnergyJoules},
            {QStringLiteral("activeDays"), activeDays},
            {QStringLiteral("chargeCycles"), chargeCycles},
            {QStringLiteral("peakHourOfDay"), peakHourOfDay},
            {QStringLiteral("peakMonth"), peakMonth},
            {QStringLiteral("topApps"), apps},
            {QStringLiteral("batteryHealth"), snapshot}};
}

std::optional<WrappedReport> WrappedReport::fromJson(const QJsonObject& object)
{
    const auto schema = integerAt<std::int64_t>(object, "schemaVersion");
    const auto year = integerAt<int>(object, "year");
    const auto energy = numberAt(object, "totalEnergyJoules");
    const auto days = integerAt<int>(object, "activeDays");
    const auto cycles = integerAt<int>(object, "chargeCycles");
    const auto hour = integerAt<int>(object, "peakHourOfDay");
    const auto month = integerAt<int>(object, "peakMonth");
    const QJsonValue apps = object.value(QLatin1String("topApps"));
    const QJsonValue health = object.value(QLatin1String("batteryHealth"));
    // The kinds of the two containers are checked here because toArray() and toObject() turn a
    // wrong kind into an empty value: without the check, a missing topApps would read as a report
    // with no apps.
    if (!schema || !year || !energy || !days || !cycles || !hour || !month || !apps.isArray() || !health.isObject())
        return std::nullopt;
    WrappedReport report;
    // Keeps the array's order. One unreadable entry rejects the whole report instead of being
    // skipped, while an empty array is accepted.
    for (const QJsonValue& item : apps.toArray()) {
        if (!item.isObject()) return std::nullopt;
        const auto app = appFromJson(item.toObject());
        if (!app) return std::nullopt;
        report.topApps.push_back(*app);
    }
    const auto snapshot = snapshotFromJson(health.toObject());
    if (!snapshot) return std::nullopt;
    report.schemaVersion = *schema;
    report.year = *year;
    report.totalEnergyJoules = *energy;
    report.activeDays = *days;
    report.chargeCycles = *cycles;
    report.peakHourOfDay = *hour;
    report.peakMonth = *month;
    report.batteryHealth = *snapshot;
    return report;
}

std::size_t qHash(const WrappedReport::AppSummary& app, std::size_t seed)
{
    seed = qHash(app.bundleId, seed);
    seed = qHash(app.displayName, seed);
    seed = hashDouble(app.totalEnergyJoules, seed);
    seed = qHash(app.batteryMinutesAttributed, seed);
    return qHash(app.activeDays, seed);
}

std::size_t qHash(const WrappedReport::BatterySnapshot& snapshot, std::size_t seed)
{
    seed = qHash(snapshot.healthPercent, seed);
    seed = qHash(snapshot.cycleCount, seed);
    seed = qHash(snapshot.designCapacityMAh, seed);
    return qHash(snapshot.currentCapacityMAh, seed);
}

// A field added to the report's equality can stay out of this hash at the cost of more collisions,
// but a field hashed here must also count in equality, or equal reports could hash differently.
std::size_t qHash(const WrappedReport& report, std::size_t seed)
{
    seed = qHash(static_cast<qint64>(report.schemaVersion), seed);
    seed = qHash(report.year, seed);
    seed = hashDouble(report.totalEnergyJoules, seed);
    seed = qHash(report.activeDays, seed);
    seed = qHash(report.chargeCycles, seed);
    seed = qHash(report.peakHourOfDay, seed);
    seed = qHash(report.peakMonth, seed);
    seed = qHash(report.topApps.size(), seed);
    // Each app's hash seeds the next, so the same apps in another order generally give another
    // result.
    for (const WrappedReport::AppSummary& app : report.topApps)
        seed = qHash(app, seed);
    return qHash(report.batteryHealth, seed);
}

} // namespace report
