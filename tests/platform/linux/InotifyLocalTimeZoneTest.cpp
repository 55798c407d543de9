#include "platform/linux/InotifyLocalTimeZone.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using platform::InotifyLocalTimeZone;

namespace {

// The process's TZ for one test, restored after it; the C library is told at each change.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* value)
    {
        if (const char* old = std::getenv("TZ")) previous_ = std::string(old);
        ::setenv("TZ", value, 1);
        ::tzset();
    }
    ~ScopedTZ()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTZ(const ScopedTZ&) = delete;
    ScopedTZ& operator=(const ScopedTZ&) = delete;

private:
    std::optional<std::string> previous_;
};

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// The local date, time and offset of an instant, and where an hour later lands, as text for a readable diff.
std::string described(const QDateTime& local)
{
    const QDateTime later = local.addSecs(3600);
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString() + " " +
           std::to_string(local.offsetFromUtc()) + " +1h " +
           later.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + " " +
           std::to_string(later.offsetFromUtc()) + " @" + std::to_string(local.toMSecsSinceEpoch());
}

TEST(InotifyLocalTimeZone, ConversionsAgreeWithTheCLibraryAroundEachDSTChange)
{
    struct Zone {
        const char* tz;
        QDateTime spring; // the instant clocks go forward
        QDateTime autumn; // the instant they go back
    };
    const Zone zones[] = {
        {"Europe/Berlin", utc(2026, 3, 29, 1, 0), utc(2026, 10, 25, 1, 0)},
        {"America/New_York", utc(2026, 3, 8, 7, 0), utc(2026, 11, 1, 6, 0)},
        {"Australia/Lord_Howe", utc(2026, 10, 3, 15, 30), utc(2026, 4, 4, 15, 0)}, // a half-hour change
    };
    const qint64 aroundMs[] = {-3'600'000, -1'800'000, -1, 0, 1, 1'800'000, 3'600'000, 86'400'000};
    for (const Zone& zone : zones) {
        ScopedTZ tz(zone.tz);
        InotifyLocalTimeZone local;
        ASSERT_TRUE(local.zone().isValid()) << zone.tz;
        EXPECT_EQ(local.zone().id(), QByteArray(zone.tz));
        for (const QDateTime& change : {zone.spring, zone.autumn})
            for (const qint64 offset : aroundMs) {
                const QDateTime instant = change.addMSecs(offset);
                EXPECT_EQ(described(local.toLocal(instant)), described(instant.toLocalTime()))
                    << zone.tz << " at " << instant.toString(Qt::ISODateWithMs).toStdString();
            }
    }
}

TEST(InotifyLocalTimeZone, AZoneWithoutANameConvertsAsTheCLibraryDoes)
{
    ScopedTZ tz("Europe/Berlin");
    InotifyLocalTimeZone::Options options;
    options.read = [] { return QTimeZone(); };
    InotifyLocalTimeZone local(options);
    const QDateTime instant = utc(2026, 3, 29, 1, 0).addMSecs(-1);
    EXPECT_EQ(described(local.toLocal(instant)), described(instant.toLocalTime()));
    EXPECT_EQ(local.toLocal(instant).timeSpec(), Qt::LocalTime);
}

// The zone file in a folder of the test's own, replaced as the system replaces it when the zone is set.
struct InotifyLocalTimeZoneWatch : ::testing::Test {
    InotifyLocalTimeZoneWatch()
    {
        options.zoneFile = dir.filePath(QStringLiteral("localtime"));
        options.read = [this] {
            ++reads;
            if (waiting) waiting->quit();
            return zone;
        };
        writeFile(QStringLiteral("localtime"));
    }
    void writeFile(const QString& name)
    {
        // Written beside, then moved over: the link a zone change makes arrives the same way.
        QFile f(dir.filePath(name + QStringLiteral(".new")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TZif");
        f.close();
        QFile::remove(dir.filePath(name));
        ASSERT_TRUE(QFile::rename(f.fileName(), dir.filePath(name)));
    }
    // Runs the event loop until the zone has been read more than `than` times in all, or five seconds have passed.
    bool waitForReadsAbove(int than)
    {
        if (reads > than) return true;
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        waiting = nullptr;
        return reads > than;
    }

    QTemporaryDir dir;
    QTimeZone zone{"Europe/Berlin"};
    int reads = 0;
    QEventLoop* waiting = nullptr;
    InotifyLocalTimeZone::Options options;
};

TEST_F(InotifyLocalTimeZoneWatch, ReplacingTheZoneFileRefreshesTheZoneAndItsConversions)
{
    InotifyLocalTimeZone local(options);
    ASSERT_TRUE(local.isWatching());
    int changes = 0;
    QObject::connect(&local, &platform::LocalTimeZone::zoneChanged, [&] { ++changes; });
    EXPECT_EQ(reads, 1);
    const QDateTime instant = utc(2026, 7, 1, 12, 0);
    EXPECT_EQ(local.toLocal(instant).time(), QTime(14, 0));

    zone = QTimeZone("Asia/Tokyo");
    writeFile(QStringLiteral("localtime"));
    ASSERT_TRUE(waitForReadsAbove(1));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(local.zone().id(), QByteArray("Asia/Tokyo"));
    EXPECT_EQ(local.toLocal(instant).time(), QTime(21, 0));

    // The other name of the zone counts too; a read that finds the same zone says nothing.
    const int before = reads;
    writeFile(QStringLiteral("timezone"));
    ASSERT_TRUE(waitForReadsAbove(before));
    EXPECT_EQ(changes, 1);
}

TEST_F(InotifyLocalTimeZoneWatch, OtherFilesOfTheFolderReadNothing)
{
    InotifyLocalTimeZone local(options);
    writeFile(QStringLiteral("hostname"));
    // The zone file last, so once its read has come every earlier event has been seen.
    writeFile(QStringLiteral("localtime"));
    ASSERT_TRUE(waitForReadsAbove(1));
    EXPECT_EQ(reads, 2) << "only the zone file's replacement reads the zone";
}

TEST(InotifyLocalTimeZone, AFolderThatCannotBeWatchedKeepsTheZoneReadAtTheStart)
{
    InotifyLocalTimeZone::Options options;
    options.zoneFile = QStringLiteral("/nonexistent-ambrel-folder/localtime");
    options.read = [] { return QTimeZone("Asia/Tokyo"); };
    InotifyLocalTimeZone local(options);
    EXPECT_FALSE(local.isWatching());
    EXPECT_EQ(local.zone().id(), QByteArray("Asia/Tokyo"));
}

} // namespace
