/*
 * Identifies the process at the other end of a local socket by its credentials, its executable's
 * path and the SHA-256 of that executable. A check pins the process with a pidfd, opens its image
 * through /proc, obtains the digest and finally confirms that the process is still alive; that
 * order ties what was read to the process that was pinned. Digests are kept in a process-wide
 * cache keyed by file identity and guarded by one mutex, because hashing may run on a worker while
 * another thread looks up. One entry point does everything on the calling thread, the other moves
 * only the hashing to a queue.
 */
#include "platform/XpcPeer.h"

#include "platform/FileDescriptor.h"
#include "platform/SafeFile.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace platform {

namespace {

using PeerResult = Result<XpcPeer, QString>;

// Bounds the cache against a peer that keeps touching its own image; the registered app needs one entry.
constexpr std::size_t kMaxCachedImages = 64;

// Widening the seconds before multiplying keeps the product in 64 bits: 2 s and 5 ns give
// 2000000005.
std::int64_t nanoseconds(const timespec& t)
{
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::mutex& cacheMutex()
{
    static std::mutex m;
    return m;
}

// Callers must hold cacheMutex() for as long as they use the returned reference or an iterator
// from it.
std::map<XpcImageKey, QByteArray>& digestCache()
{
    static std::map<XpcImageKey, QByteArray> cache;
    return cache;
}

// Linux 6.5 (asm-generic/socket.h); glibc 2.36 does not name it yet.
#ifdef SO_PEERPIDFD
constexpr int kPeerPidfd = SO_PEERPIDFD;
#else
constexpr int kPeerPidfd = 77;
#endif

// The socket's other end is still open: no hang-up reported.
bool peerStillConnected(int fd)
{
    // A zero timeout makes this a snapshot that never waits; n == 0 means that no event, hang-up
    // included, is pending.
    pollfd p{fd, POLLRDHUP, 0};
    const int n = retryOnInterrupt([&] { return ::poll(&p, 1, 0); });
    return n == 0 || (n == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0);
}

} // namespace

namespace detail {

Result<XpcImage, QString> openImageOfProcess(pid_t pid)
{
    using R = Result<XpcImage, QString>;
    const QString procExe = QStringLiteral("/proc/%1/exe").arg(pid);
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // counts as failure; 4095 bytes is the longest path accepted.
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(procExe).constData(), target, sizeof target);
    if (n <= 0 || n == sizeof target)
        return R::failure(procExe + QStringLiteral(" cannot be read: ") + systemErrorText(errno));

    SafeFile::Options options;
    options.maxBytes = kXpcMaxExecutableBytes;
    // Opening the /proc link rather than the path it names reaches the file the process is
    // running, even if that path has since been renamed or replaced.
    auto file = SafeFile::open(procExe, options);
    if (!file) return R::failure(file.error().describe());
    struct stat st {};
    // Examining the open descriptor makes the key describe the very file that digestImage will
    // read.
    if (::fstat(file.value().descriptor(), &st) != 0)
        return R::failure(procExe + QStringLiteral(" cannot be examined"));

    XpcImage image;
    image.executablePath = QFile::decodeName(QByteArray(target, n));
    image.key = XpcImageKey{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim)};
    image.file = std::make_shared<SafeFile>(std::move(file).value());
    return R::success(std::move(image));
}

// Returns a copy, since the entry may be cleared by another thread once the lock is released.
std::optional<QByteArray> cachedImageDigest(const XpcImageKey& key)
{
    std::lock_guard lock(cacheMutex());
    const auto it = digestCache().find(key);
    if (it == digestCache().end()) return std::nullopt;
    return it->second;
}

void rememberImageDigest(const XpcImageKey& key, const QByteArray& digest)
{
    // A SHA-256 digest has 32 bytes; any other length is ignored.
    if (digest.size() != 32) return;
    std::lock_guard lock(cacheMutex());
    // A full cache is emptied rather than trimmed: a store that finds 64 entries leaves just its
    // own. The cost is only that other images are hashed again.
    if (digestCache().size() >= kMaxCachedImages) digestCache().clear();
    digestCache()[key] = digest;
}

// A null cancelled means the work cannot be stopped. A cached digest is returned even when the
// image holds no open file.
Result<QByteArray, QString> digestImage(const XpcImage& image, const std::atomic<bool>* cancelled)
{
    using R = Result<QByteArray, QString>;
    if (auto known = cachedImageDigest(image.key)) return R::success(std::move(*known));
    if (!image.file) return R::failure(image.executablePath + QStringLiteral(" is not open"));

    const int fd = image.file->descriptor();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> chunk(1 << 16);
    qint64 total = 0;
    for (;;) {
        // Checked before each read of up to 64 KiB, so a cancelled digest ends within one chunk
        // and caches nothing.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return R::failure(image.executablePath + QStringLiteral(" was not digested: cancelled"));
        // pread takes its offset from total, so copies of the image that share the descriptor do
        // not depend on its file position.
        const ssize_t n = retryOnInterrupt([&] { return ::pread(fd, chunk.data(), chunk.size(), total); });
        if (n < 0) return R::failure(image.executablePath + QStringLiteral(" read failed: ") + systemErrorText(errno));
        if (n == 0) break;
        total += n;
        // Counts the bytes actually read, which also stops a file that grows after it was opened.
        if (total > kXpcMaxExecutableBytes)
            return R::failure(image.executablePath + QStringLiteral(" is too large to digest"));
        hash.addData(QByteArrayView(chunk.data(), n));
    }
    QByteArray digest = hash.result();
    rememberImageDigest(image.key, digest);
    return R::success(std::move(digest));
}

// A pidfd becomes readable when its process exits, so only a poll that reports nothing means
// alive; a failed poll counts as not alive.
bool processAlive(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    const int n = retryOnInterrupt([&] { return ::poll(&p, 1, 0); });
    return n == 0;
}

int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::shared_ptr<FileDescriptor> openProcessDirectory(pid_t pid, int pidfd)
{
    const QByteArray path = QByteArrayLiteral("/proc/") + QByteArray::number(pid);
    auto directory = std::make_shared<FileDescriptor>(
        retryOnInterrupt([&] { return ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    // The order matters: a pid cannot be reused while its process lives, so finding the process
    // alive after the open proves that the directory is its own.
    if (directory->get() < 0 || !processAlive(pidfd)) return nullptr;
    return directory;
}

std::optional<XpcImageKey> runningImageKey(int procDirectory)
{
    struct stat st {};
    // With no flags the exe link is followed, so the key has the executable's own fields and
    // compares equal to one from openImageOfProcess for the same unchanged file.
    if (::fstatat(procDirectory, "exe", &st, 0) != 0) return std::nullopt;
    return XpcImageKey{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim)};
}

Result<ConnectedProcess, QString> connectedProcess(int fd)
{
    using R = Result<ConnectedProcess, QString>;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return R::failure(QStringLiteral("no peer credentials: ") + systemErrorText(errno));
    // The kernel reports pid 0 for a peer that is not visible in this process's pid namespace.
    if (credentials.pid <= 0) return R::failure(QStringLiteral("peer has no process in our namespace"));

    int pidfd = -1;
    socklen_t pidfdLength = sizeof pidfd;
    if (::getsockopt(fd, SOL_SOCKET, kPeerPidfd, &pidfd, &pidfdLength) != 0) {
        pidfd = -1;
        // ESRCH: the peer has exited. Only a kernel without SO_PEERPIDFD gets the pid opened: it was read
        // before the pidfd was taken; had the peer exited meanwhile and its pid been reused, its end of the
        // socket would be closed by now.
        if (errno == ENOPROTOOPT) pidfd = openPidfd(credentials.pid);
        if (pidfd >= 0 && !peerStillConnected(fd)) {
            ::close(pidfd);
            pidfd = -1;
        }
    }
    if (pidfd < 0) return R::failure(QStringLiteral("peer pid %1 gone").arg(credentials.pid));
    // From here the FileDescriptor owns the pidfd, and it is shared so that a queued check can
    // keep it.
    return R::success(ConnectedProcess{credentials.uid, credentials.pid, std::make_shared<FileDescriptor>(pidfd)});
}

} // namespace detail

namespace {

// The last step of a peer check: what was read belongs to the process the pidfd names only if it is
// still alive now.
PeerResult finishPeer(const detail::ConnectedProcess& process, const detail::XpcImage& image,
                      Result<QByteArray, QString> digest)
{
    if (!digest) return PeerResult::failure(digest.error());
    if (!detail::processAlive(process.pidfd->get()))
        return PeerResult::failure(QStringLiteral("peer pid %1 exited while being checked").arg(process.pid));
    XpcPeer peer;
    peer.uid = process.uid;
    peer.pid = process.pid;
    peer.executablePath = image.executablePath;
    peer.executableSha256 = std::move(digest).value();
    peer.image = image.key;
    return PeerResult::success(std::move(peer));
}

} // namespace

Result<XpcPeer, QString> peerOfSocket(int fd)
{
    auto connected = detail::connectedProcess(fd);
    if (!connected) return PeerResult::failure(connected.error());
    auto image = detail::openImageOfProcess(connected.value().pid);
    if (!image) return PeerResult::failure(image.error());
    return finishPeer(connected.value(), image.value(), detail::digestImage(image.value()));
}

// On an early failure or a cached digest, done runs before this function returns; otherwise it is
// handed to runThenDeliver. The socket is used only before the return, as the queued work holds
// its own pidfd and image file.
void peerOfSocketThen(int fd, SerialQueue& queue, Scheduler& scheduler, WorkOwner owner,
                      std::function<void(Result<XpcPeer, QString>)> done)
{
    auto connected = detail::connectedProcess(fd);
    if (!connected) return done(PeerResult::failure(connected.error()));
    auto image = detail::openImageOfProcess(connected.value().pid);
    if (!image) return done(PeerResult::failure(image.error()));
    if (auto known = detail::cachedImageDigest(image.value().key))
        return done(finishPeer(connected.value(), image.value(), Result<QByteArray, QString>::success(*known)));

    // A whole image can be hundreds of megabytes: read on the queue, never on the caller's thread.
    runThenDeliver(
        queue, scheduler, std::move(owner), [read = image.value()] { return detail::digestImage(read); },
        [process = std::move(connected).value(), read = image.value(), done = std::move(done)](
            Result<QByteArray, QString> digest) { done(finishPeer(process, read, std::move(digest))); });
}

} // namespace platform
