#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <sys/types.h>

namespace platform {

// The other end of an XPC stand-in connection, as the kernel reports it (the stand-in for the
// audit token and the code signature). Nothing here comes from the peer's messages.
struct XpcPeer {
    uid_t uid = 0;
    pid_t pid = 0;
    // readlink of /proc/<pid>/exe; ends in " (deleted)" when the file was removed since it started.
    QString executablePath;
    // SHA-256 (32 raw bytes) of the running image, read through /proc/<pid>/exe, so a file replaced on
    // disk after the start does not change it.
    QByteArray executableSha256;
};

// Largest executable image that is digested; a larger one is refused.
inline constexpr qint64 kXpcMaxExecutableBytes = qint64(512) * 1024 * 1024;

// The peer of a connected Unix domain socket: SO_PEERCRED uid and pid, a pidfd on that pid, the
// executable's path and digest, then a check that the pidfd's process is still alive and the socket's
// other end still open, so a pid reused while we looked cannot pass as the peer. The digest is cached
// per (device, inode, size, mtime, ctime) of the image. Fails with a one-line reason. Any thread.
Result<XpcPeer, QString> peerOfSocket(int fd);

} // namespace platform
