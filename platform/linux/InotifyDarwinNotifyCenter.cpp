/*
 * Turns file creations in one shared folder into callbacks: post creates and unlinks a file whose
 * name carries the notice, the receive thread sleeps in poll, and the name in an event is decoded
 * and handed to deliver. The constructor starts that thread last, once both descriptors exist; the
 * destructor wakes and joins it before closing them. observersMutex_ guards the observer map,
 * deliveryMutex_ is held across callbacks, and where both are held deliveryMutex_ is taken first.
 */
#include "platform/linux/InotifyDarwinNotifyCenter.h"

#include "platform/linux/InotifyEvents.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kSeparator = '#';

// Reads errno, so it has to run before any call that may overwrite it.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::optional<QString> InotifyDarwinNotifyCenter::encodedName(const QString& name)
{
    // Percent-encoding leaves only unreserved characters, so neither "/" nor the separator can appear.
    const QByteArray encoded = QUrl::toPercentEncoding(name);
    // The limit counts encoded bytes, where "/" takes three ("%2F"). 200 leaves 55 of a 255-byte
    // file name for "#<pid>-<sequence>", which needs at most 32.
    if (encoded.isEmpty() || encoded.size() > kMaxEncodedNameLength) return std::nullopt;
    return QString::fromLatin1(encoded);
}

std::optional<QString> InotifyDarwinNotifyCenter::nameOfFile(const QByteArray& fileName)
{
    const qsizetype separator = fileName.lastIndexOf(kSeparator);
    // "a%2Fb#412-7" passes and gives "a/b"; "#412-7" (separator at 0), "a#" and a name without a
    // separator (-1) do not.
    if (separator <= 0 || separator == fileName.size() - 1) return std::nullopt;
    const QByteArray encoded = fileName.left(separator);
    // encodedName turns "#" into "%23", so a second separator means the file came from no post.
    if (encoded.contains(kSeparator)) return std::nullopt;
    return QUrl::fromPercentEncoding(encoded);
}

InotifyDarwinNotifyCenter::InotifyDarwinNotifyCenter(const QString& runtimeFolder, LogSink log)
    : folder_(runtimeFolder + QLatin1Char('/') + QLatin1String(kFolderName)), log_(std::move(log))
{
    const auto fail = [this](const QString& what) {
        if (log_) log_(QStringLiteral("Darwin notices unavailable: %1 %2 (%3)").arg(what, folder_, errnoText()));
    };
    if (!QDir().mkpath(folder_)) {
        fail(QStringLiteral("cannot create"));
        return;
    }
    const QByteArray path = QFile::encodeName(folder_);
    ::chmod(path.constData(), 0700);
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) {
        fail(QStringLiteral("no inotify for"));
        return;
    }
    if (::inotify_add_watch(inotify_, path.constData(), IN_CREATE | IN_MOVED_TO) < 0) {
        // Logged before the close, which could change errno.
        fail(QStringLiteral("cannot watch"));
        ::close(inotify_);
        inotify_ = -1;
        return;
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        fail(QStringLiteral("no wake-up descriptor for"));
        ::close(inotify_);
        inotify_ = -1;
        return;
    }
    receiver_ = std::thread([this] { receiveLoop(); });
}

InotifyDarwinNotifyCenter::~InotifyDarwinNotifyCenter()
{
    // The thread exists only when every descriptor was made, so wake_ is valid here. The eventfd
    // stays readable until read, so a wake-up sent during a delivery is still seen afterwards. The
    // join waits for a running callback; destruction must therefore happen on another thread.
    if (receiver_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        receiver_.join();
    }
    if (wake_ >= 0) ::close(wake_);
    if (inotify_ >= 0) ::close(inotify_);
}

// The poster's own observers hear the notice through the watch as well, on the receive thread, not
// from inside this call.
void InotifyDarwinNotifyCenter::post(const QString& name)
{
    if (inotify_ < 0) return;
    const auto encoded = encodedName(name);
    if (!encoded) {
        if (log_) log_(QStringLiteral("Darwin notice not posted: its name is empty or too long"));
        return;
    }
    // Concatenated, not arg()-formatted: the encoded name is full of "%2F"-like escapes.
    const QString file = folder_ + QLatin1Char('/') + *encoded + QLatin1Char(kSeparator) + QString::number(::getpid()) +
                         QLatin1Char('-') + QString::number(sequence_.fetch_add(1));
    const QByteArray path = QFile::encodeName(file);
    // The creation is the notice; the file itself is of no further use to anyone.
    const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    // O_EXCL makes an existing file of that name an error; opening it would raise no IN_CREATE and
    // the notice would vanish silently.
    if (fd < 0) {
        if (log_) log_(QStringLiteral("Darwin notice %1 not posted: %2").arg(name, errnoText()));
        return;
    }
    ::close(fd);
    ::unlink(path.constData());
}

DarwinNotifyCenter::Token InotifyDarwinNotifyCenter::addObserver(const QString& name, Callback callback)
{
    std::lock_guard lock(observersMutex_);
    const Token token = nextToken_++;
    // An empty callback still uses up a token but is not stored, so deliver never calls an empty
    // function.
    if (callback) observers_.emplace(token, Observer{name, std::move(callback)});
    return token;
}

void InotifyDarwinNotifyCenter::removeObserver(Token token)
{
    {
        std::lock_guard lock(observersMutex_);
        observers_.erase(token);
    }
    // From a callback the delivery is this very thread: nothing to wait for, and waiting would deadlock.
    if (std::this_thread::get_id() == receiver_.get_id()) return;
    // Taking the mutex is the whole wait. deliver holds it for a full round, so this may also wait
    // for other observers' callbacks; the caller must hold no lock that a callback needs.
    std::lock_guard waitForDelivery(deliveryMutex_);
}

void InotifyDarwinNotifyCenter::deliver(const QString& name)
{
    std::lock_guard delivering(deliveryMutex_);
    // Collecting tokens first lets callbacks run without observersMutex_, so they may add or
    // remove observers. One added during the round misses this notice.
    std::vector<Token> tokens;
    {
        std::lock_guard lock(observersMutex_);
        for (const auto& [token, observer] : observers_)
            if (observer.name == name) tokens.push_back(token);
    }
    for (const Token token : tokens) {
        Callback callback;
        {
            // A callback may have removed a later one of this same notice.
            std::lock_guard lock(observersMutex_);
            const auto found = observers_.find(token);
            if (found == observers_.end()) continue;
            // A copy, because the callback may remove its own observer and so destroy the stored
            // one while running.
            callback = found->second.callback;
        }
        callback();
    }
}

void InotifyDarwinNotifyCenter::receiveLoop()
{
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            if (log_) log_(QStringLiteral("Darwin notices stopped: %1").arg(errnoText()));
            return;
        }
        // Checked before the inotify descriptor, so notices still queued at shutdown are dropped.
        if (fds[1].revents) return;
        drainInotifyEvents(inotify_, [this](const inotify_event& event) {
            // The overflow event carries no name, and the posts' files are already unlinked, so
            // nothing can be recovered; the loop goes on with later events.
            if (event.mask & IN_Q_OVERFLOW) {
                if (log_) log_(QStringLiteral("Darwin notices lost: the watch queue overflowed"));
                return;
            }
            if (event.len == 0) return;
            // The kernel pads the name with null bytes; building the array from a C string stops
            // at the first one.
            if (const auto name = nameOfFile(QByteArray(event.name))) deliver(*name);
        });
    }
}

} // namespace platform
