#pragma once

#include "platform/BackgroundWork.h"
#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace platform {

class FileDescriptor;
class SafeFile;

// An image's digest is cached under its device, inode, size and modification time. The change time is
// left out: chmod or a new link changes it without touching a byte, which made every such change cost
// a full read. Writing the file changes its modification time (or its size).
struct XpcImageKey {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    friend bool operator==(const XpcImageKey&, const XpcImageKey&) = default;
    friend auto operator<=>(const XpcImageKey&, const XpcImageKey&) = default;
};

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
    // The image that was digested, so a record of the digest can be trusted again without a read.
    XpcImageKey image;
};

// Largest executable image that is digested; a larger one is refused.
inline constexpr qint64 kXpcMaxExecutableBytes = qint64(512) * 1024 * 1024;

// The peer of a connected Unix domain socket: SO_PEERCRED uid and pid, a pidfd on that pid, the
// executable's path and digest, then a check that the pidfd's process is still alive and the socket's
// other end still open, so a pid reused while we looked cannot pass as the peer. The digest is cached
// per image (XpcImageKey). Fails with a one-line reason. Any thread; may read the whole image.
Result<XpcPeer, QString> peerOfSocket(int fd);

// peerOfSocket for the main thread: the cheap steps there, the image read (when its digest is not
// cached) on queue, and done called on the main thread through scheduler, inline when nothing had to
// be read, and not at all once owner has gone.
void peerOfSocketThen(int fd, SerialQueue& queue, Scheduler& scheduler, WorkOwner owner,
                      std::function<void(Result<XpcPeer, QString>)> done);

// The steps of the peer check, for a listener that spreads them over threads.
namespace detail {

// The running image of a process, opened through /proc/<pid>/exe.
struct XpcImage {
    QString executablePath; // as XpcPeer::executablePath
    XpcImageKey key;
    std::shared_ptr<SafeFile> file; // the open image, for digestImage
};

// readlink, open and fstat of /proc/<pid>/exe: cheap, never reads the image. Any thread.
Result<XpcImage, QString> openImageOfProcess(pid_t pid);
// The digest already known for key. Any thread.
std::optional<QByteArray> cachedImageDigest(const XpcImageKey& key);
// Records a digest known from elsewhere (a trusted record of an earlier read of the same image), so
// the first check of that image reads nothing. Any thread.
void rememberImageDigest(const XpcImageKey& key, const QByteArray& digest);
// Reads the whole image (up to kXpcMaxExecutableBytes) and caches its digest; gives up early once
// *cancelled is true. Any thread; meant for a worker.
Result<QByteArray, QString> digestImage(const XpcImage& image, const std::atomic<bool>* cancelled = nullptr);
// The pidfd's process has not exited (pidfd_open(2): a pidfd turns readable at exit).
bool processAlive(int pidfd);
// pidfd_open(2) on pid: the descriptor, or -1 (errno set) when the process has gone.
int openPidfd(pid_t pid);

// A descriptor on /proc/<pid> of the pidfd's process, or null when it has gone. A /proc/<pid> directory
// stays bound to the process it was opened for (once that process is gone, nothing can be looked up through
// it, even when the pid is another's), and it is kept only when the pidfd's process is still alive after the
// open, so it never names a later holder of the pid. Any thread.
std::shared_ptr<FileDescriptor> openProcessDirectory(pid_t pid, int pidfd);
// The executable the process of procDirectory runs now, as XpcImageKey, from one fstatat of its "exe" entry:
// no walk of /proc and no open. Empty once the process has exited. Any thread.
std::optional<XpcImageKey> runningImageKey(int procDirectory);

// The process at the other end of a connected socket, as SO_PEERCRED names it, with a pidfd on it:
// SO_PEERPIDFD where the kernel has it; else the pid is opened, and kept only while the socket's other
// end is still open, so a pid reused while we looked cannot pass. Fails with a one-line reason.
struct ConnectedProcess {
    uid_t uid = 0;
    pid_t pid = 0;
    std::shared_ptr<FileDescriptor> pidfd;
};
Result<ConnectedProcess, QString> connectedProcess(int fd);

} // namespace detail

} // namespace platform
