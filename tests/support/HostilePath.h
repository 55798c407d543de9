#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

// Things that may sit where the program expects one of its files.
enum class HostileKind {
    fifo,    // open() for reading blocks until a writer comes, unless non-blocking
    devZero, // a link to /dev/zero: endless bytes
    directory,
    danglingLink, // a link to a file in a folder that does not exist
    unreadable,   // a regular file with mode 000 (no obstacle to root)
    oversize,     // a sparse regular file above 64 MiB
};

inline const char* hostileKindName(HostileKind kind)
{
    switch (kind) {
    case HostileKind::fifo:
        return "fifo";
    case HostileKind::devZero:
        return "devZero";
    case HostileKind::directory:
        return "directory";
    case HostileKind::danglingLink:
        return "danglingLink";
    case HostileKind::unreadable:
        return "unreadable";
    case HostileKind::oversize:
        return "oversize";
    }
    return "?";
}

inline constexpr HostileKind kAllHostileKinds[] = {HostileKind::fifo,       HostileKind::devZero,
                                                   HostileKind::directory,  HostileKind::danglingLink,
                                                   HostileKind::unreadable, HostileKind::oversize};

inline constexpr qint64 kOversizeBytes = qint64(64) * 1024 * 1024 + 1;

// Permission bits do not stop root, so a case that relies on them cannot be staged.
inline bool permissionBitsBindUs()
{
    return ::geteuid() != 0;
}

// Puts a thing of kind at path, creating its folder; fails the current test when it cannot.
inline void makeHostile(const QString& path, HostileKind kind, const QByteArray& unreadableContents = "{}")
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case HostileKind::fifo:
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0) << path.toStdString();
        return;
    case HostileKind::devZero:
        ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0);
        return;
    case HostileKind::directory:
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        return;
    case HostileKind::danglingLink: {
        const QByteArray target = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/gone/file"));
        ASSERT_EQ(::symlink(target.constData(), native.constData()), 0);
        return;
    }
    case HostileKind::unreadable: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(unreadableContents), unreadableContents.size());
        file.close();
        ASSERT_EQ(::chmod(native.constData(), 0), 0);
        return;
    }
    case HostileKind::oversize: {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, kOversizeBytes), 0);
        ::close(fd);
        return;
    }
    }
}

} // namespace testing_support
