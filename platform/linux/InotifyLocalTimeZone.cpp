#include "platform/linux/InotifyLocalTimeZone.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace platform {

QTimeZone InotifyLocalTimeZone::systemZone()
{
    // Qt names the zone from TZ, else from the zone file's link; the C library is told to look again too, so the
    // fallback conversions of an unnamed zone see the same change.
    ::tzset();
    return QTimeZone::systemTimeZone();
}

InotifyLocalTimeZone::InotifyLocalTimeZone(Options options, QObject* parent)
    : LocalTimeZone(parent), options_(std::move(options))
{
    if (!options_.read) options_.read = &InotifyLocalTimeZone::systemZone;
    zone_ = options_.read();
    // The folder, not the file: setting a zone replaces the link, which ends a watch on the file itself.
    const QByteArray folder = QFile::encodeName(QFileInfo(options_.zoneFile).absolutePath());
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    if (::inotify_add_watch(inotify_, folder.constData(),
                            IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB) < 0) {
        ::close(inotify_);
        inotify_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
}

InotifyLocalTimeZone::~InotifyLocalTimeZone()
{
    notifier_.reset();
    if (inotify_ >= 0) ::close(inotify_);
}

QTimeZone InotifyLocalTimeZone::zone() const
{
    std::lock_guard lock(mutex_);
    return zone_;
}

void InotifyLocalTimeZone::refresh()
{
    QTimeZone read = options_.read();
    {
        std::lock_guard lock(mutex_);
        if (read.isValid() == zone_.isValid() && read.id() == zone_.id()) return;
        zone_ = std::move(read);
    }
    Q_EMIT zoneChanged();
}

void InotifyLocalTimeZone::drainEvents()
{
    const QString fileName = QFileInfo(options_.zoneFile).fileName();
    bool ours = false;
    // Events are whole records; a buffer of this size holds at least one of the largest.
    alignas(inotify_event) char buffer[4096 + sizeof(inotify_event) + NAME_MAX + 1];
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                ours = true;
                continue;
            }
            if (event->len == 0) continue;
            const QString name = QFile::decodeName(event->name);
            if (name == fileName || options_.alsoNames.contains(name)) ours = true;
        }
    }
    if (ours) refresh();
}

} // namespace platform
