#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace energy {

// Makes the day keys of the energy history: "yyyy-MM-dd" on the ISO-8601 (proleptic Gregorian) calendar, no
// locale, in the time zone it was created with. The zone stays frozen for the life of the object, so a day's key
// does not move when the user travels while the process runs. Keys have a fixed width and sort as text by date.
class DayKeyFormatter {
public:
    explicit DayKeyFormatter(QTimeZone zone = QTimeZone::systemTimeZone());

    QString key(const QDateTime& instant) const;
    QString key(const QDate& date) const;
    const QTimeZone& timeZone() const { return zone_; }

private:
    QTimeZone zone_;
};

} // namespace energy
