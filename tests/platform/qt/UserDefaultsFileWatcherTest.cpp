#include "platform/qt/UserDefaultsFileWatcher.h"

#include "platform/AtomicFile.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// The file-system events are the kernel's, not ours to time: they are waited for, within a bound.
bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(5'000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

struct UserDefaultsFileWatcherTest : ::testing::Test {
    void SetUp() override
    {
        QObject::connect(&watcher, &UserDefaultsFileWatcher::reloaded, [this] { ++reloads; });
        // The process's first write creates the file; its look is over before each test begins.
        defaults.set(QStringLiteral("limitPercent"), 80);
        waitForTheLook();
        scheduler.advance(UserDefaultsFileWatcher::kCoalesceInterval);
        ASSERT_EQ(scheduler.pendingTimers(), 0u);
        ASSERT_EQ(reloads, 0) << "the first write is the process's own";
        token = defaults.observe(QStringLiteral("limitPercent"),
                                 [this](const QString&, const Value& value) { seen.push_back(value); });
    }

    // What another process does: a whole new file renamed over the old one.
    void writeFromOutside(const QByteArray& json)
    {
        ASSERT_TRUE(AtomicFile::write(path, json, {.mode = 0600, .root = {}}));
    }
    // The event reached the watcher, which now waits out the coalescing interval.
    void waitForTheLook()
    {
        ASSERT_TRUE(waitFor([this] { return scheduler.pendingTimers() > 0; }));
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Preferences/io.tarnwick.ambrel.json"));
    ManualScheduler scheduler;
    UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), path};
    UserDefaultsFileWatcher watcher{defaults, scheduler};
    int reloads = 0;
    std::vector<Value> seen;
    ObserverToken token;
};

TEST_F(UserDefaultsFileWatcherTest, AnOutsideWriteReloadsOnceAndReachesTheKeysObservers)
{
    writeFromOutside(R"({"limitPercent": {"int": "75"}, "manageEnabled": {"bool": true}})");
    waitForTheLook();
    // A second write within the interval folds into the same look.
    writeFromOutside(R"({"limitPercent": {"int": "70"}, "manageEnabled": {"bool": true}})");
    QCoreApplication::processEvents();
    scheduler.advance(UserDefaultsFileWatcher::kCoalesceInterval);

    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Value(70));
    EXPECT_EQ(defaults.object(QStringLiteral("manageEnabled")), Value(true));
}

TEST_F(UserDefaultsFileWatcherTest, TheProcesssOwnWritesDoNotReload)
{
    defaults.set(QStringLiteral("manageEnabled"), true);
    waitForTheLook();
    scheduler.advance(UserDefaultsFileWatcher::kCoalesceInterval);
    EXPECT_EQ(reloads, 0);

    // Nor does an outside write of what memory already holds.
    writeFromOutside(R"({"manageEnabled": {"bool": true}, "limitPercent": {"int": "80"}})");
    waitForTheLook();
    scheduler.advance(UserDefaultsFileWatcher::kCoalesceInterval);
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(UserDefaultsFileWatcherTest, AnInPlaceRewriteIsSeenToo)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"limitPercent": {"int": "60"}})");
    file.close();
    waitForTheLook();
    scheduler.advance(UserDefaultsFileWatcher::kCoalesceInterval);

    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("limitPercent")), 60);
}

TEST_F(UserDefaultsFileWatcherTest, LaterOutsideWritesAfterAReloadAreSeenAgain)
{
    for (int limit : {75, 65}) {
        SCOPED_TRACE(limit);
        writeFromOutside(QStringLiteral(R"({"limitPercent": {"int": "%1"}})").arg(limit).toUtf8());
        waitForTheLook();
        scheduler.advance(UserDefaultsFileWatcher::kCoalesceInterval);
    }
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(seen, (std::vector<Value>{Value(75), Value(65)}));
}

} // namespace
