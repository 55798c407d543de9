/*
 * Checks the process table read from procfs, first against the live /proc entry of the test
 * process, then against a small made-up tree in a temporary folder. The made-up tree gives the
 * cases a live system can't offer on demand, such as an empty command line or an oversized pid.
 */
#include "platform/linux/ProcfsProcessList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// Finds the first argument by skipping the 4-byte count, the path and its padding. With the path
// /bin/a followed by two zero bytes and then a, the first zero is at 10, the argument starts at 12
// and ends at 13. Gives nothing when no zero follows the path.
std::optional<QString> firstArgument(const QByteArray& area)
{
    // count, path, zero padding, then argv[0]
    qsizetype at = area.indexOf('\0', 4);
    if (at < 0) return std::nullopt;
    while (at < area.size() && area[at] == '\0')
        ++at;
    const qsizetype end = area.indexOf('\0', at);
    return QString::fromUtf8(area.mid(at, end < 0 ? -1 : end - at));
}

TEST(ProcfsProcessList, SeesThisProcessWithItsPathAndArguments)
{
    platform::ProcfsProcessList table;
    const std::int32_t self = ::getpid();
    const auto pids = table.pids();
    EXPECT_NE(std::find(pids.begin(), pids.end(), self), pids.end());
    EXPECT_TRUE(std::all_of(pids.begin(), pids.end(), [](std::int32_t pid) { return pid > 0; }));

    const auto path = table.executablePath(self);
    ASSERT_TRUE(path.has_value());
    // Both sides are resolved to canonical paths, so a symbolic link in either can't make equal
    // files look different.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(*path)).canonicalFilePath(),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());

    const auto area = table.argumentArea(self);
    ASSERT_TRUE(area.has_value());
    std::int32_t count = 0;
    // Copied rather than read through a cast pointer, because the byte array promises no alignment
    // for an integer.
    std::memcpy(&count, area->constData(), sizeof count);
    EXPECT_GE(count, 1);
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstArgument(*area), QString::fromUtf8(cmdline.readAll().split('\0').value(0)));

    EXPECT_FALSE(table.billedEnergy(self).has_value()); // Linux keeps no such count
}

TEST(ProcfsProcessList, AnEndedOrMissingProcessReadsAsNone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("42")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("self")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("99999999999"))); // beyond a 32-bit pid
    QFile empty(root.filePath(QStringLiteral("42/cmdline")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly)); // a kernel thread's empty command line
    empty.close();

    platform::ProcfsProcessList table(root.path());
    // Of the three folders only 42 is a pid: self is no number and 99999999999 does not fit.
    EXPECT_EQ(table.pids(), std::vector<std::int32_t>{42});
    EXPECT_FALSE(table.executablePath(42).has_value());
    // An empty command line reads as no value, not as an area with zero arguments; pid 7, which
    // has no folder, reads the same way.
    EXPECT_FALSE(table.argumentArea(42).has_value());
    EXPECT_FALSE(table.argumentArea(7).has_value());
    EXPECT_TRUE(platform::ProcfsProcessList(root.filePath(QStringLiteral("absent"))).pids().empty());
}

} // namespace
