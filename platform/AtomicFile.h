#pragma once

#include "platform/Result.h"
#include "platform/SafeFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

#include <sys/types.h>

namespace platform {

// Why a whole-file write failed. Unless the code is folderNotSynced, the file at
// the path is exactly as it was before the call.
struct AtomicWriteError {
    enum class Code {
        folderUnavailable, // the folder is missing or cannot be opened
        untrustedFolder,   // the folder fails the root policy
        linkRefused,  // a link at the target under refuseLinks or the root policy, or a link chain too long to follow
        notRegular,   // the target (or, without the root policy, what its links lead to) is not a regular file
        createFailed, // the temporary file could not be created
        writeFailed,  // a write, the fsync or the close of the temporary file failed (a full disk, EFBIG)
        renameFailed,
        folderNotSynced, // the new file is in place, but the folder could not be flushed
    };

    Code code = Code::writeFailed;
    int systemError = 0; // errno of the failed call; 0 when the refusal is ours
    QString path;
    // What went wrong, fit to stand in parentheses after the path in a log line.
    QString problem;

    // path + ": " + problem.
    QString describe() const;
};

// Writes files whole, so a reader (or the next start after a crash or a full disk)
// finds either the old contents or the new ones, never a mix or an empty file.
//
// The bytes go to a new temporary file beside the target (created with O_EXCL and
// the caller's mode, exactly, whatever the umask), every byte is checked in (short
// writes and EINTR are continued), the file is fsynced and closed, renamed over the
// target, and the folder is fsynced so the rename itself survives a power cut. On
// any failure before the rename the temporary file is removed and the old file
// stays as it was.
//
// Links at the target, for the app's own files: followed, so a user who linked
// their settings file elsewhere keeps the link and the file it points to is the
// one replaced (a dangling link's target is created, when its folder exists).
// What the links lead to must be a regular file or nothing: a link to /dev/zero
// or a directory is refused, never replaced.
// With refuseLinks, for a file a link must never redirect (one another process
// reads from a shared folder): a link at the target is refused, never followed,
// and an existing target must be a regular file.
// Under a RootFilePolicy (a root process's files): the folder must pass the policy,
// a link at the target is refused, never followed, and an existing target must be
// a regular file; the temporary file and the rename stay inside the folder opened
// once, so nothing swapped in on the path after the check is written through.
//
// The folder is not created here. Any thread; blocking (call it off the main thread
// where the file is large).
class AtomicFile {
public:
    struct Options {
        // Permission bits of the new file (0600 for the user's private files).
        mode_t mode = 0600;
        std::optional<RootFilePolicy> root;
        // Refuse a link at the target rather than follow it; always so under the root policy.
        bool refuseLinks = false;
        // Flush the file and the folder, so the new contents survive a power cut. Off for a file the running app
        // writes again from what it holds (a power cut may then cost the last write, never a mix): a flush blocks
        // until the disk has the data, and each one wakes the thread several times.
        bool durable = true;
    };

    static Result<void, AtomicWriteError> write(const QString& path, const QByteArray& contents,
                                                const Options& options);
    static Result<void, AtomicWriteError> write(const QString& path, const QByteArray& contents)
    {
        return write(path, contents, Options{});
    }

    AtomicFile() = delete;
};

} // namespace platform
