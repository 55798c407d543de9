/*
 * Replaces a file's whole contents by filling a temporary sibling and renaming it over the target.
 * The target path is settled first, then its folder is opened once, and what stands at the name is
 * checked before anything is created. The new file then gets its mode, its bytes, an optional
 * flush and a checked close, in that order, before the rename. Failures carry errno, which is
 * taken before cleanup calls can overwrite it.
 */
#include "platform/AtomicFile.h"

#include "platform/FileDescriptor.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using WriteResult = Result<void, AtomicWriteError>;
using Code = AtomicWriteError::Code;

// The kernel's own limit on a path's link hops (MAXSYMLINKS).
constexpr int kMaxLinkHops = 40;
// Leaves room for the random part within NAME_MAX (255 bytes).
constexpr qsizetype kMaxTemporaryPrefixBytes = 200;
constexpr int kTemporaryNameAttempts = 100;

WriteResult fail(Code code, int error, const QString& path, const QString& problem)
{
    return WriteResult::failure(AtomicWriteError{code, error, path, problem});
}

// The file that links at path lead to (path itself when it is no link), which may not exist yet.
Result<QString, AtomicWriteError> resolveLinks(const QString& path)
{
    // Only the last component is looked at, one link per hop. A failed lstat also ends the walk
    // with success: a dangling link thus yields the name to create, and other errors are left to
    // the later steps of write().
    QString current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const QByteArray native = QFile::encodeName(current);
        struct stat attributes {};
        if (::lstat(native.constData(), &attributes) != 0 || !S_ISLNK(attributes.st_mode))
            return Result<QString, AtomicWriteError>::success(current);
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(native.constData(), target.data(), static_cast<std::size_t>(target.size()));
        // readlink neither terminates its result nor reports truncation, so a completely filled
        // buffer may hold a cut-off path. 4095 bytes are accepted, 4096 are refused.
        if (length < 0 || length >= target.size())
            return Result<QString, AtomicWriteError>::failure({Code::linkRefused, length < 0 ? errno : ENAMETOOLONG,
                                                               path, QStringLiteral("its link cannot be read")});
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/conf linking to ../b/conf becomes /a/../b/conf. The dots stay in the path for the
        // kernel to resolve, which stays right when /a is itself a link.
        current = next.startsWith(QLatin1Char('/')) ? next : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    // Links that point at each other end here too; nothing else detects a cycle.
    return Result<QString, AtomicWriteError>::failure(
        {Code::linkRefused, ELOOP, path, QStringLiteral("it is a chain of more than %1 links").arg(kMaxLinkHops)});
}

// Returns 0 or an errno value instead of setting errno. Empty contents skip the loop and succeed,
// which leaves an empty file.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = retryOnInterrupt([&] { return ::write(fd, next, static_cast<std::size_t>(left)); });
        if (written < 0) return errno;
        // No progress and no error would make this loop spin forever, so it is reported as a full
        // disk.
        if (written == 0) return ENOSPC;
        next += written;
        left -= static_cast<qsizetype>(written);
    }
    return 0;
}

} // namespace

QString AtomicWriteError::describe() const
{
    return path + QStringLiteral(": ") + problem;
}

WriteResult AtomicFile::write(const QString& path, const QByteArray& contents, const Options& options)
{
    QString target = path;
    // When links are refused the path stays unresolved, so that the check inside the opened folder
    // still sees the link itself.
    if (!options.root && !options.refuseLinks) {
        auto resolved = resolveLinks(path);
        if (!resolved) return WriteResult::failure(resolved.error());
        target = resolved.value();
    }
    const QFileInfo targetInfo(target);
    const QByteArray name = QFile::encodeName(targetInfo.fileName());
    // A path ending in a slash has an empty file name, so it is turned away here along with the
    // dot names.
    if (name.isEmpty() || name == "." || name == "..")
        return fail(Code::notRegular, 0, path, QStringLiteral("it names a folder, not a file"));

    int folderFd = -1;
    if (options.root) {
        auto opened = openTrustedFolder(targetInfo.path(), *options.root);
        if (!opened) {
            const SafeFileError& e = opened.error();
            // Only a policy refusal keeps its own code; whatever else went wrong counts as an
            // unavailable folder.
            return fail(e.code == SafeFileError::Code::untrustedFolder ? Code::untrustedFolder
                                                                       : Code::folderUnavailable,
                        e.systemError, path, QStringLiteral("its folder ") + e.problem);
        }
        folderFd = opened.value();
    } else {
        const QByteArray native = QFile::encodeName(targetInfo.path());
        folderFd = retryOnInterrupt([&] { return ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
        if (folderFd < 0) {
            // Copied first, since building the message may itself change errno.
            const int error = errno;
            return fail(
                Code::folderUnavailable, error, path,
                QStringLiteral("its folder %1 cannot be opened: %2").arg(targetInfo.path(), systemErrorText(error)));
        }
    }
    // Lookup, creation, rename and removal all go through this descriptor, so they act on one
    // folder even if its path is renamed or replaced meanwhile.
    const FileDescriptor folder(folderFd);

    struct stat existing {};
    // A failed lookup, as for a file that does not exist yet, lets the write go on.
    if (::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // Links to follow were resolved above; one here is refused, or appeared since.
        if (S_ISLNK(existing.st_mode))
            return fail(Code::linkRefused, 0, path,
                        QStringLiteral("a link is in its place, and links are not followed for this file"));
        // rename would silently replace a socket, FIFO or device node, so these have to be stopped
        // before it.
        if (!S_ISREG(existing.st_mode))
            return fail(Code::notRegular, 0, path,
                        QStringLiteral("%1 is %2, not a regular file, and is left as it is")
                            .arg(options.root ? QStringLiteral("it") : target, fileKindName(existing.st_mode)));
    }

    // The longest name is 1 + 200 + 5 + 13 = 219 bytes, as a 64-bit number takes at most 13 digits
    // in base 36.
    const QByteArray prefix = '.' + name.left(kMaxTemporaryPrefixBytes) + ".tmp-";
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
        temporary = prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = retryOnInterrupt([&] {
            return ::openat(folder.get(), temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, options.mode);
        });
        // Only a name collision is worth another random number; a full disk or a missing
        // permission would fail the same way again. When the attempts run out, errno is still
        // EEXIST and is reported below.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int error = errno;
        return fail(Code::createFailed, error, path,
                    QStringLiteral("cannot create a temporary file beside it: %1").arg(systemErrorText(error)));
    }
    FileDescriptor file(fd);
    // For failures up to and including the rename, while the temporary name still exists. The
    // error is passed by value, so closing and unlinking cannot alter what is reported.
    const auto discard = [&](Code code, int error, const QString& what) {
        file.reset();
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail(code, error, path, what + QStringLiteral(": ") + systemErrorText(error));
    };

    // The umask would narrow the mode at creation; the caller asked for these bits exactly.
    if (::fchmod(file.get(), options.mode) != 0)
        return discard(Code::createFailed, errno, QStringLiteral("cannot set the temporary file's mode"));
    if (const int error = writeAll(file.get(), contents); error != 0)
        return discard(Code::writeFailed, error, QStringLiteral("cannot write the new contents"));
    // Has to come before the rename: otherwise a power cut could leave the target's name on a file
    // whose data never reached the disk.
    if (options.durable && retryOnInterrupt([&] { return ::fsync(file.get()); }) != 0)
        return discard(Code::writeFailed, errno, QStringLiteral("cannot flush the new contents to disk"));
    // Some file systems (NFS) report a failed write-back only at close.
    if (const int error = file.reset(); error != 0)
        return discard(Code::writeFailed, error, QStringLiteral("cannot close the new contents"));
    // Both names lie in the same folder, so the move replaces the old entry in one step. A reader
    // that already has the old file open keeps reading the old contents.
    if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        return discard(Code::renameFailed, errno, QStringLiteral("cannot move the new contents into place"));

    // EINVAL: a file system that cannot flush a folder, where the rename is as durable as it gets.
    if (options.durable && retryOnInterrupt([&] { return ::fsync(folder.get()); }) != 0 && errno != EINVAL) {
        // This does not go through discard: the temporary name is gone and the old contents are
        // already replaced, so nothing can be rolled back.
        const int error = errno;
        return fail(Code::folderNotSynced, error, path,
                    QStringLiteral("the new contents are in place, but the folder cannot be flushed: %1")
                        .arg(systemErrorText(error)));
    }
    return WriteResult::success();
}

} // namespace platform
