#pragma once

#include "platform/LocalTimeZone.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace platform {

// The system's time zone on Linux: read once, and again when the folder that holds the zone file changes one of its
// names (/etc/localtime is replaced by a new link when the zone is set, /etc/timezone rewritten beside it). The TZ
// variable, which wins over both, is read at each refresh; a process cannot see another change it. The folder is
// watched with inotify on the thread that creates the object (its event loop), so an unchanged system costs nothing.
// A folder that cannot be watched leaves the zone read at construction. zoneChanged() only when the zone's id
// differs from the one held.
class InotifyLocalTimeZone final : public LocalTimeZone {
    Q_OBJECT
public:
    // What tells the zone; the system's by default (QTimeZone::systemTimeZone(), after tzset so the C library
    // agrees). Tests give their own, and a file of their own to watch.
    using ZoneReader = std::function<QTimeZone()>;
    struct Options {
        QString zoneFile = QStringLiteral("/etc/localtime");
        // Further names in the zone file's folder whose change means a new zone.
        QStringList alsoNames = {QStringLiteral("timezone")};
        ZoneReader read;
    };

    InotifyLocalTimeZone() : InotifyLocalTimeZone(Options{}) {}
    explicit InotifyLocalTimeZone(Options options, QObject* parent = nullptr);
    ~InotifyLocalTimeZone() override;
    InotifyLocalTimeZone(const InotifyLocalTimeZone&) = delete;
    InotifyLocalTimeZone& operator=(const InotifyLocalTimeZone&) = delete;

    // The system's zone as the C library has it now.
    static QTimeZone systemZone();

    // Interface: LocalTimeZone
    QTimeZone zone() const override;

    // False when the zone file's folder could not be watched.
    bool isWatching() const { return inotify_ >= 0; }
    // Reads the zone again; zoneChanged() when it differs. The watch calls it; so may a caller that knows better.
    void refresh();

private:
    void drainEvents();

    Options options_;
    mutable std::mutex mutex_;
    QTimeZone zone_;
    int inotify_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace platform
