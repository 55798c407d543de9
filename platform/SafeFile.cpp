/*
 * Opens regular files for reading and turns each failure into an error worded for the log. With a
 * root policy, open() first opens and examines the folder, then opens the name relative to that
 * descriptor; without one it opens the path directly. Both routes then meet the same fstat checks
 * on type and size. read() applies a cap again, since the file can grow after open(), and
 * readAll() chains the two.
 */
#include "platform/SafeFile.h"

#include "platform/FileDescriptor.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using OpenResult = Result<SafeFile, SafeFileError>;

SafeFileError failure(SafeFileError::Code code, int error, const QString& path, QString problem)
{
    return SafeFileError{code, error, path, std::move(problem)};
}

// What a failed open() of path means, worded for the log.
SafeFileError openFailure(int error, const QString& path, bool rootPolicy)
{
    using Code = SafeFileError::Code;
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    // lstat looks at the name itself, so a link is recognised even when its target is missing; the
    // ENOENT and ELOOP cases need that to choose their wording.
    const bool isLink = ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    switch (error) {
    case ENOENT:
        if (isLink)
            return failure(
                Code::danglingLink, error, path,
                QStringLiteral("is a link to %1, which does not exist").arg(QFileInfo(path).symLinkTarget()));
        return failure(Code::notFound, error, path, QStringLiteral("does not exist"));
    case ENOTDIR:
        return failure(Code::notFound, error, path, QStringLiteral("does not exist (%1)").arg(systemErrorText(error)));
    case EACCES:
    case EPERM:
        return failure(Code::permissionDenied, error, path,
                       QStringLiteral("cannot be read (%1)").arg(systemErrorText(error)));
    case ELOOP:
        // Under the root policy the name is opened with O_NOFOLLOW, so a link there gives ELOOP.
        // Otherwise ELOOP means too many links while resolving the path, and the system's text is
        // reported.
        if (rootPolicy && isLink)
            return failure(Code::linkRefused, error, path, QStringLiteral("is a link, which is never followed here"));
        return failure(Code::linkRefused, error, path,
                       QStringLiteral("cannot be read (%1)").arg(systemErrorText(error)));
    case ENXIO: {
        // A socket, or a device without its driver: open() refuses them before fstat could.
        struct stat target {};
        // stat follows links, so the kind named is the target's. When the lookup fails or now
        // finds a regular file, the generic ioError is returned instead.
        if (::stat(native.constData(), &target) == 0 && !S_ISREG(target.st_mode))
            return failure(Code::notRegular, error, path,
                           QStringLiteral("is %1, not a regular file").arg(fileKindName(target.st_mode)));
        break;
    }
    default:
        break;
    }
    return failure(Code::ioError, error, path, QStringLiteral("cannot be read (%1)").arg(systemErrorText(error)));
}

// For "/etc/app.conf" this is "/etc"; a bare "app.conf" gives ".", so the current directory is
// then the folder examined.
QString folderOf(const QString& path)
{
    return QFileInfo(path).path();
}

} // namespace

QString SafeFileError::describe() const
{
    return path + QLatin1Char(' ') + problem;
}

QString fileKindName(mode_t mode)
{
    if (S_ISREG(mode)) return QStringLiteral("a regular file");
    if (S_ISDIR(mode)) return QStringLiteral("a directory");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISLNK(mode)) return QStringLiteral("a link");
    return QStringLiteral("an unknown kind of file");
}

// On success the open descriptor passes to the caller; a failure leaves nothing open. Owner and
// mode are read from the descriptor, not the name, so a folder swapped in later does not change
// what was judged.
Result<int, SafeFileError> openTrustedFolder(const QString& folder, const RootFilePolicy& policy)
{
    using R = Result<int, SafeFileError>;
    using Code = SafeFileError::Code;
    const QByteArray native = QFile::encodeName(folder);
    const int fd =
        retryOnInterrupt([&] { return ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) {
        // Saved first because the lstat below can overwrite errno.
        const int error = errno;
        // O_NOFOLLOW | O_DIRECTORY on a link gives ELOOP or ENOTDIR, depending on the kernel.
        struct stat link {};
        if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return R::failure(failure(Code::untrustedFolder, error, folder,
                                      QStringLiteral("is a link, not a folder a root process may use")));
        return R::failure(failure(error == ENOENT ? Code::notFound : Code::ioError, error, folder,
                                  QStringLiteral("cannot be opened as a folder (%1)").arg(systemErrorText(error))));
    }
    struct stat attributes {};
    QString problem;
    // The first failing check supplies the problem; an empty string means all passed. Mode 0775
    // has the group write bit 020 set, so it is refused as "mode 0775", while 0755 passes.
    if (::fstat(fd, &attributes) != 0)
        problem = QStringLiteral("cannot be examined (%1)").arg(systemErrorText(errno));
    else if (attributes.st_uid != policy.folderOwner)
        problem = QStringLiteral("is owned by uid %1, not %2").arg(attributes.st_uid).arg(policy.folderOwner);
    else if ((attributes.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        problem = QStringLiteral("is writable by other users (mode %1)")
                      .arg(attributes.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (!problem.isEmpty()) {
        ::close(fd);
        return R::failure(failure(Code::untrustedFolder, 0, folder, problem));
    }
    return R::success(fd);
}

OpenResult SafeFile::open(const QString& path, const Options& options)
{
    using Code = SafeFileError::Code;
    // O_NOCTTY: a terminal named here must not become the process's controlling one.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = -1;
    if (options.root) {
        auto folder = openTrustedFolder(folderOf(path), *options.root);
        if (!folder) return OpenResult::failure(folder.error());
        const FileDescriptor folderFd(folder.value());
        const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
        // openat looks the name up in the folder already examined, so renaming or replacing the
        // folder's path in between does not redirect the open.
        fd = retryOnInterrupt([&] { return ::openat(folderFd.get(), name.constData(), kFlags | O_NOFOLLOW); });
        if (fd < 0) return OpenResult::failure(openFailure(errno, path, true));
    } else {
        const QByteArray native = QFile::encodeName(path);
        fd = retryOnInterrupt([&] { return ::open(native.constData(), kFlags); });
        if (fd < 0) return OpenResult::failure(openFailure(errno, path, false));
    }

    // Takes ownership of fd before the checks, so the early returns below close it through the
    // destructor. The size stays 0 until fstat supplies it.
    SafeFile file(fd, path, 0);
    struct stat attributes {};
    if (::fstat(fd, &attributes) != 0) {
        // Copied before the message is built, since those calls may change errno.
        const int error = errno;
        return OpenResult::failure(
            failure(Code::ioError, error, path, QStringLiteral("cannot be examined (%1)").arg(systemErrorText(error))));
    }
    if (!S_ISREG(attributes.st_mode))
        return OpenResult::failure(
            failure(Code::notRegular, 0, path,
                    QStringLiteral("is %1, not a regular file").arg(fileKindName(attributes.st_mode))));
    file.size_ = static_cast<qint64>(attributes.st_size);
    if (file.size_ > options.maxBytes)
        return OpenResult::failure(failure(Code::tooLarge, 0, path,
                                           QStringLiteral("is too large (%1 bytes, more than the %2 read here)")
                                               .arg(file.size_)
                                               .arg(options.maxBytes)));
    return OpenResult::success(std::move(file));
}

Result<QByteArray, SafeFileError> SafeFile::readAll(const QString& path, const Options& options)
{
    // The same cap is used twice: open() compares it with the size at opening, read() with the
    // bytes that actually arrive.
    auto file = open(path, options);
    if (!file) return Result<QByteArray, SafeFileError>::failure(file.error());
    SafeFile opened = std::move(file).value();
    return opened.read(options.maxBytes);
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
SafeFile::SafeFile(SafeFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), size_(other.size_)
{
}

SafeFile& SafeFile::operator=(SafeFile&& other) noexcept
{
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        size_ = other.size_;
    }
    return *this;
}

SafeFile::~SafeFile()
{
    close();
}

void SafeFile::close()
{
    if (fd_ < 0) return;
    // Linux frees the descriptor even when close() fails, so it is never retried.
    ::close(fd_);
    fd_ = -1;
}

Result<QByteArray, SafeFileError> SafeFile::read(qint64 maxBytes)
{
    using R = Result<QByteArray, SafeFileError>;
    using Code = SafeFileError::Code;
    QByteArray data;
    // Only a preallocation, bounded by the cap: the loop reads to end of file whatever size_ says,
    // so a file reporting 0 bytes is still read.
    data.reserve(static_cast<qsizetype>(std::clamp<qint64>(size_, 0, maxBytes)));
    char chunk[65536];
    for (;;) {
        const ssize_t got = retryOnInterrupt([&] { return ::read(fd_, chunk, sizeof chunk); });
        if (got < 0) {
            const int error = errno;
            return R::failure(failure(Code::ioError, error, path_,
                                      QStringLiteral("cannot be read (%1)").arg(systemErrorText(error))));
        }
        if (got == 0) break;
        // Tested before appending, so data stays within the cap. With maxBytes 100000, a first
        // chunk of 65536 fits; a second of 40000 would make 105536 and gives tooLarge, discarding
        // what was read.
        if (data.size() + got > maxBytes)
            return R::failure(
                failure(Code::tooLarge, 0, path_,
                        QStringLiteral("grew past the %1 bytes read here while being read").arg(maxBytes)));
        data.append(chunk, static_cast<qsizetype>(got));
    }
    return R::success(std::move(data));
}

} // namespace platform
