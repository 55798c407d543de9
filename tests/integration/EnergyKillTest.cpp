// ambrel killed with SIGKILL while it samples app energy: every sample committed before the kill is still in
// energy.db afterwards and the file passes SQLite's integrity check. The app writes a tick in one transaction in WAL
// mode, so a kill can lose at most the tick in flight, never a committed one nor the file.

#include "integration/SystemProcesses.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

namespace {

using testing_support::SystemHome;

// One statement's first column as text, on a connection of its own (closed again at once, so it never holds a read
// snapshot while the app writes); nothing when the file cannot be opened or the statement fails.
std::optional<std::string> queryOnce(const QString& path, const char* sql, int flags)
{
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            out = text != nullptr ? text : "";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
}

class EnergyKillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
    }

    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    QString dbPath() const { return home_.file(QStringLiteral("Library/Application Support/Ambrel/energy.db")); }

    // The committed sample rows, read-only; -1 while the file or its table is not there yet.
    int committedSamples() const
    {
        if (!QFileInfo::exists(dbPath())) return -1;
        const auto count = queryOnce(dbPath(), "SELECT COUNT(*) FROM samples;", SQLITE_OPEN_READONLY);
        return count ? std::stoi(*count) : -1;
    }

    // A wake makes the sampler tick; waits until a tick's rows are committed.
    ::testing::AssertionResult wakeAndWaitForMoreSamples(int* count)
    {
        const int before = *count;
        if (home_.simulator({QStringLiteral("sleep"), QStringLiteral("1")}) != 0)
            return ::testing::AssertionFailure() << "ambrel-sim sleep 1 failed";
        if (!testing_support::waitFor([&] { return (*count = committedSamples()) > before; }, 10000))
            return ::testing::AssertionFailure() << "no new samples after a wake (" << before << " rows)\n"
                                                 << home_.logTail();
        return ::testing::AssertionSuccess();
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(EnergyKillTest, AKillDuringSamplingKeepsEveryCommittedSampleAndAnIntactFile)
{
    ASSERT_TRUE(home_.startApp(app_, 120));

    // The first tick comes 5 s after the start.
    int count = -1;
    ASSERT_TRUE(testing_support::waitFor([&] { return (count = committedSamples()) > 0; }, 20000))
        << "no samples in " << dbPath().toStdString() << "\n"
        << home_.logTail();
    ASSERT_TRUE(wakeAndWaitForMoreSamples(&count));

    // Another wake, and the kill while its tick is on the way: the count read last is what must survive.
    ASSERT_EQ(home_.simulator({QStringLiteral("sleep"), QStringLiteral("1")}), 0);
    const int committed = committedSamples();
    ASSERT_GE(committed, count);
    app_.kill();
    ASSERT_TRUE(app_.waitForFinished(5000));
    ASSERT_EQ(app_.exitStatus(), QProcess::CrashExit);

    // Reopened as the next launch would (read-write, so SQLite recovers the log the killed process left).
    const auto integrity = queryOnce(dbPath(), "PRAGMA integrity_check;", SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(integrity.has_value()) << "the file no longer opens";
    EXPECT_EQ(*integrity, "ok");
    const auto after = queryOnce(dbPath(), "SELECT COUNT(*) FROM samples;", SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(std::stoi(*after), committed);
}

} // namespace
