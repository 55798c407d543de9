#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QTimeZone>

namespace platform {

// The zone local times are shown in, as the system sets it now (the Mac's current time zone). A Qt::LocalTime
// QDateTime asks the C library at each conversion, which looks at the zone file again every time; converting through
// the QTimeZone held here reads the zone's rules from memory, so a backend reads the system's zone once and again only
// when it changes.
//
// zone() and the conversions are thread-safe; zoneChanged() is emitted on the thread the object lives on, after
// zone() already answers the new zone.
class LocalTimeZone : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LocalTimeZone() override = default;

    // The current zone; an invalid QTimeZone when the system's zone has no name Qt knows, and then every
    // conversion below falls back to Qt::LocalTime, which always agrees with the C library.
    virtual QTimeZone zone() const = 0;

    // The instant as a local time: the date, time and offset toLocalTime() gives, kept in the zone.
    QDateTime toLocal(const QDateTime& instant) const { return toLocal(instant, zone()); }
    // The instant in zone, or in Qt::LocalTime when zone is invalid (a scheduler that keeps none).
    static QDateTime toLocal(const QDateTime& instant, const QTimeZone& zone)
    {
        return zone.isValid() ? instant.toTimeZone(zone) : instant.toLocalTime();
    }
    // The wall clock now, as a local time.
    QDateTime now() const { return toLocal(QDateTime::currentDateTimeUtc()); }

Q_SIGNALS:
    void zoneChanged();
};

} // namespace platform
