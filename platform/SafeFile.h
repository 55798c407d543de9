#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

#include <sys/types.h>

namespace platform {

// How a root process (the helper) reaches its files. The file lives directly in a
// folder that is a real directory (not a link), owned by folderOwner and writable
// by no one else, so no other user can plant a name in it; a link at the file's
// own name is never followed, and only a regular file is ever opened. Ancestors of
// the folder are the caller's to choose (a root-owned system folder).
struct RootFilePolicy {
    // Root outside tests, which run as whoever they run as.
    uid_t folderOwner = 0;
};

// Why a file was not read.
struct SafeFileError {
    enum class Code {
        notFound,
        danglingLink, // a link whose target does not exist
        notRegular,   // a FIFO, a device, a directory or a socket
        tooLarge,     // above the caller's cap
        permissionDenied,
        linkRefused,     // a link under the root policy, or a chain of links too long to follow
        untrustedFolder, // the folder fails the root policy
        ioError,
    };

    Code code = Code::ioError;
    int systemError = 0; // errno of the failed call; 0 when the refusal is ours
    QString path;
    // What is wrong, worded to follow the path in a log line: "is a FIFO, not a regular file".
    QString problem;

    // path + " " + problem.
    QString describe() const;
};

// A read-only handle on a regular file. Opening never blocks: the file is opened
// with O_NONBLOCK (a FIFO without a writer would otherwise wait forever) and
// checked with fstat afterwards, so whatever the name points to by then is what
// gets judged. Anything but a regular file is refused, and so is a file above the
// caller's cap (a link to /dev/zero or a runaway file must not be read into
// memory). Without a RootFilePolicy links are followed: the user may link their
// own files. Owns its descriptor; move-only. Any thread.
class SafeFile {
public:
    // Far above any settings file; callers with larger files choose their own cap.
    static constexpr qint64 kDefaultMaxBytes = qint64(64) * 1024 * 1024;

    struct Options {
        // A file larger than this on open, or one that grows past it while being read, is refused.
        qint64 maxBytes = kDefaultMaxBytes;
        std::optional<RootFilePolicy> root;
    };

    static Result<SafeFile, SafeFileError> open(const QString& path, const Options& options);
    static Result<SafeFile, SafeFileError> open(const QString& path) { return open(path, Options{}); }
    // The whole file, within options.maxBytes.
    static Result<QByteArray, SafeFileError> readAll(const QString& path, const Options& options);
    static Result<QByteArray, SafeFileError> readAll(const QString& path) { return readAll(path, Options{}); }

    SafeFile(SafeFile&& other) noexcept;
    SafeFile& operator=(SafeFile&& other) noexcept;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    ~SafeFile();

    int descriptor() const { return fd_; }
    const QString& path() const { return path_; }
    // Size in bytes when the file was opened.
    qint64 size() const { return size_; }

    // From the current offset to the end of the file; tooLarge when more than
    // maxBytes are there (the file may have grown since open).
    Result<QByteArray, SafeFileError> read(qint64 maxBytes);

private:
    SafeFile(int fd, QString path, qint64 size) : fd_(fd), path_(std::move(path)), size_(size) {}
    void close();

    int fd_ = -1;
    QString path_;
    qint64 size_ = 0;
};

// "a FIFO", "a character device", "a directory", … for a st_mode file type.
QString fileKindName(mode_t mode);

// Opens folder for a root process's file (see RootFilePolicy) and returns its
// descriptor, which the caller closes; untrustedFolder when it fails the policy.
Result<int, SafeFileError> openTrustedFolder(const QString& folder, const RootFilePolicy& policy);

} // namespace platform
