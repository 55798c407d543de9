#include "energy/DayKeyFormatter.h"

namespace energy {

DayKeyFormatter::DayKeyFormatter(QTimeZone zone) : zone_(std::move(zone)) {}

QString DayKeyFormatter::key(const QDateTime& instant) const
{
    return key(instant.toTimeZone(zone_).date());
}

QString DayKeyFormatter::key(const QDate& date) const
{
    // QDate's own "yyyy" pads to four digits and uses the Gregorian calendar whatever the locale.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace energy
