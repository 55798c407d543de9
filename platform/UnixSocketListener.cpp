/*
 * Builds a listening Unix socket in one pass, each failing step returning a message at once. The
 * length is checked before the disk is touched, so a refused path leaves an existing file alone.
 * No state outlasts a call.
 */
#include "platform/UnixSocketListener.h"

#include "platform/FileDescriptor.h"

#include <QtCore/QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

Result<int, QString> listenOnUnixSocket(const QString& path, int backlog, StaleSocketFile stale)
{
    using R = Result<int, QString>;
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality fails too, as the terminating zero needs a byte: with Linux's 108-byte sun_path,
    // 107 bytes fit and 108 do not.
    if (static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path)
        return R::failure(
            QStringLiteral("the socket path is longer than %1 bytes: %2").arg(sizeof address.sun_path - 1).arg(path));
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));

    struct stat existing {};
    // lstat judges a symbolic link itself, so removeSocketOnly refuses even a link to a socket.
    if (::lstat(bytes.constData(), &existing) == 0) {
        if (stale == StaleSocketFile::removeSocketOnly && !S_ISSOCK(existing.st_mode))
            return R::failure(QStringLiteral("%1 exists and is not a socket").arg(path));
        ::unlink(bytes.constData());
    }

    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return R::failure(QStringLiteral("cannot create a socket: ") + systemErrorText(errno));
    // bind() gives the new name the socket inode's mode less the umask, so it never exists with looser rights.
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)
        return R::failure(
            QStringLiteral("cannot give the socket for %1 its mode: %2").arg(path, systemErrorText(errno)));
    // chmod restores owner bits the umask took, before listen() lets peers connect.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(bytes.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd.get(), backlog) != 0)
        return R::failure(QStringLiteral("cannot listen at %1: %2").arg(path, systemErrorText(errno)));
    return R::success(fd.release());
}

} // namespace platform
