#include "platform/linux/InotifyLocalTimeZone.h"

#include "platform/linux/InotifyEvents.h"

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
    drainInotifyEvents(inotify_, [&](const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            ours = true;
            return;
        }
        if (event.len == 0) return;
        const QString name = QFile::decodeName(event.name);
        if (name == fileName || options_.alsoNames.contains(name)) ours = true;
    });
    if (ours) refresh();
}

} // namespace platform
