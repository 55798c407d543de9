#include "platform/XpcPeer.h"

#include "platform/FileDescriptor.h"
#include "platform/SafeFile.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace platform {

namespace {

using PeerResult = Result<XpcPeer, QString>;

// Identity of an image file: rewriting it in place changes ctime, which its owner cannot set back.
using ImageKey = std::tuple<dev_t, ino_t, off_t, std::int64_t, std::int64_t>;

std::int64_t nanoseconds(const timespec& t)
{
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::mutex& cacheMutex()
{
    static std::mutex m;
    return m;
}

std::map<ImageKey, QByteArray>& digestCache()
{
    static std::map<ImageKey, QByteArray> cache;
    return cache;
}

Result<QByteArray, QString> digestOfImage(const QString& procExe)
{
    using R = Result<QByteArray, QString>;
    SafeFile::Options options;
    options.maxBytes = kXpcMaxExecutableBytes;
    auto file = SafeFile::open(procExe, options);
    if (!file) return R::failure(file.error().describe());

    struct stat st {};
    if (::fstat(file.value().descriptor(), &st) != 0)
        return R::failure(procExe + QStringLiteral(" cannot be examined"));
    const ImageKey key{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    {
        std::lock_guard lock(cacheMutex());
        const auto it = digestCache().find(key);
        if (it != digestCache().end()) return R::success(it->second);
    }

    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> chunk(1 << 16);
    qint64 total = 0;
    for (;;) {
        const ssize_t n =
            retryOnInterrupt([&] { return ::read(file.value().descriptor(), chunk.data(), chunk.size()); });
        if (n < 0) return R::failure(procExe + QStringLiteral(" read failed: ") + systemErrorText(errno));
        if (n == 0) break;
        total += n;
        if (total > kXpcMaxExecutableBytes) return R::failure(procExe + QStringLiteral(" is too large to digest"));
        hash.addData(QByteArrayView(chunk.data(), n));
    }
    QByteArray digest = hash.result();
    std::lock_guard lock(cacheMutex());
    digestCache()[key] = digest;
    return R::success(std::move(digest));
}

// Not readable = the process has not exited (pidfd_open(2)).
bool processAlive(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    const int n = retryOnInterrupt([&] { return ::poll(&p, 1, 0); });
    return n == 0;
}

// The socket's other end is still open: no hang-up reported.
bool peerStillConnected(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    const int n = retryOnInterrupt([&] { return ::poll(&p, 1, 0); });
    return n == 0 || (n == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0);
}

} // namespace

Result<XpcPeer, QString> peerOfSocket(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return PeerResult::failure(QStringLiteral("no peer credentials: ") + systemErrorText(errno));
    if (credentials.pid <= 0) return PeerResult::failure(QStringLiteral("peer has no process in our namespace"));

    const FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, credentials.pid, 0)));
    if (pidfd.get() < 0)
        return PeerResult::failure(QStringLiteral("peer pid %1 gone: ").arg(credentials.pid) + systemErrorText(errno));
    // The pid was read before the pidfd was taken: if the peer had exited meanwhile and the pid
    // been reused, its end of the socket would be closed by now.
    if (!peerStillConnected(fd)) return PeerResult::failure(QStringLiteral("peer closed the connection"));

    XpcPeer peer;
    peer.uid = credentials.uid;
    peer.pid = credentials.pid;
    const QString procExe = QStringLiteral("/proc/%1/exe").arg(credentials.pid);
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(procExe).constData(), target, sizeof target);
    if (n <= 0 || n == sizeof target)
        return PeerResult::failure(procExe + QStringLiteral(" cannot be read: ") + systemErrorText(errno));
    peer.executablePath = QFile::decodeName(QByteArray(target, n));
    auto digest = digestOfImage(procExe);
    if (!digest) return PeerResult::failure(digest.error());
    peer.executableSha256 = std::move(digest).value();

    // Everything above was read from the process the pidfd names only if it is still alive now.
    if (!processAlive(pidfd.get()))
        return PeerResult::failure(QStringLiteral("peer pid %1 exited while being checked").arg(credentials.pid));
    return PeerResult::success(std::move(peer));
}

} // namespace platform
