/*
 * Writes bytes into the group container of a temporary home and checks what the store reads back.
 * The fixture's put() and load() work on the same path, so a test encodes or damages a snapshot,
 * stores it, then compares the optional that comes out. Refused input shows up as nullopt rather
 * than as an error. Expected values are rebuilt from the sample at one fixed UTC time, so whole
 * snapshots can be compared for equality.
 */
#include "widgets/model/WidgetSnapshotStore.h"

#include "widgets/model/WidgetSnapshotCodec.h"

#include "platform/Entitlements.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

using namespace widgetmodel;

namespace {

using platform::Entitlements;

const Entitlements kEntitled = Entitlements::exactly({QString::fromLatin1(WidgetSnapshotStore::kAppGroupIdentifier)});

QDateTime wholeSecond()
{
    // With no fraction of a second, equality after encoding and decoding does not depend on how
    // milliseconds are written.
    return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), QTimeZone::utc());
}

QString fixture(const char* name)
{
    return QStringLiteral(AMBREL_WIDGET_FIXTURES "/") + QString::fromLatin1(name);
}

class WidgetSnapshotStoreTest : public ::testing::Test {
protected:
    QString container() const { return home_.paths().groupContainer(); }
    QString file() const { return WidgetSnapshotStore::fileURL(container()); }
    // Some tests call this before anything has made the container folder, so they rely on the
    // helper creating it.
    void put(const QByteArray& bytes) const { testing_support::writeBytes(file(), bytes); }
    std::optional<WidgetSnapshot> load() const { return WidgetSnapshotStore::load(home_.paths(), kEntitled); }

    testing_support::TempHome home_;
};

TEST_F(WidgetSnapshotStoreTest, TheFileLiesAtTheTopOfTheGroupContainer)
{
    EXPECT_EQ(WidgetSnapshotStore::containerURL(home_.paths(), kEntitled), container());
    EXPECT_EQ(file(), container() + QStringLiteral("/widget-snapshot.json"));
}

TEST_F(WidgetSnapshotStoreTest, WithoutTheEntitlementThereIsNoContainerAndNoSnapshot)
{
    put(encodeWidgetSnapshot(WidgetSnapshot::sample(wholeSecond())));
    // A valid file is already in place, so nullopt here can only come from the entitlements: none
    // at all, or one for another group. The last expectation of the test loads that same file with
    // the right entitlement.
    for (const Entitlements& entitlements :
         {Entitlements::none(), Entitlements::exactly({QStringLiteral("K8ZRW2NQ5T.io.tarnwick.other")})}) {
        EXPECT_EQ(WidgetSnapshotStore::containerURL(home_.paths(), entitlements), std::nullopt);
        EXPECT_EQ(WidgetSnapshotStore::load(home_.paths(), entitlements), std::nullopt);
    }
    EXPECT_EQ(WidgetSnapshotStore::load(std::nullopt), std::nullopt);
    EXPECT_TRUE(load());
}

TEST_F(WidgetSnapshotStoreTest, EveryFailureReadsAsNoSnapshot)
{
    EXPECT_EQ(load(), std::nullopt) << "no container folder yet";
    ASSERT_TRUE(QDir().mkpath(container()));
    EXPECT_EQ(load(), std::nullopt) << "no file yet";

    const QByteArray valid = encodeWidgetSnapshot(WidgetSnapshot::sample(wholeSecond()));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The altered cases edit the encoder's exact compact text. If its spacing or key names change,
    // replace() finds nothing, the valid bytes stay as they were, and the case fails because the
    // snapshot loads.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"the text null", QByteArray("null")},
        {"cut short", valid.left(valid.size() / 2)},
        {"schema version 2", QByteArray(valid).replace("\"schemaVersion\":1", "\"schemaVersion\":2")},
        {"schema version 0", QByteArray(valid).replace("\"schemaVersion\":1", "\"schemaVersion\":0")},
        {"over one mebibyte", QByteArray(valid).replace("\"appVersion\":\"preview\"",
                                                        "\"appVersion\":\"" + QByteArray(1 << 20, 'a') + "\"")},
    };
    for (const Case& c : cases) {
        put(c.bytes);
        EXPECT_EQ(load(), std::nullopt) << c.name;
    }

    // A folder or a FIFO at the file's name is refused without waiting on it.
    ASSERT_TRUE(QFile::remove(file()));
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opens it
    // that way would hang this test instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    EXPECT_EQ(load(), std::nullopt);
    ASSERT_TRUE(QFile::remove(file()));
    // The path itself becomes a folder here, which is why the FIFO had to be removed first.
    ASSERT_TRUE(QDir().mkpath(file()));
    EXPECT_EQ(load(), std::nullopt);
}

TEST_F(WidgetSnapshotStoreTest, AcceptsVersionOneWithExtraKeysAndReadsAfreshEachTime)
{
    const QByteArray valid = encodeWidgetSnapshot(WidgetSnapshot::sample(wholeSecond()));
    put(QByteArray(valid).replace("{\"appIsRunning\"", "{\"addedLater\":[1,{}],\"appIsRunning\""));
    EXPECT_EQ(load(), WidgetSnapshot::sample(wholeSecond()));

    // Just under the cap is still read.
    put(QByteArray(valid).replace("\"appVersion\":\"preview\"",
                                  "\"appVersion\":\"" + QByteArray((1 << 20) - valid.size() - 100, 'a') + "\""));
    // The new text replaces the 7 letters of "preview", so the file has 1048576 - 100 - 7 =
    // 1048469 bytes, 107 below one mebibyte.
    ASSERT_TRUE(load());
    EXPECT_GT(load()->appVersion.size(), 1000);

    // Same path, new content: a load that kept an earlier result would still return the old time.
    put(encodeWidgetSnapshot(WidgetSnapshot::sample(wholeSecond().addSecs(60))));
    EXPECT_EQ(load()->generatedAt, wholeSecond().addSecs(60));
    EXPECT_TRUE(WidgetSnapshotStore::loadFile(fixture("every-field.json")));
}

TEST_F(WidgetSnapshotStoreTest, ConcurrentLoadsShareTheDecoder)
{
    put(encodeWidgetSnapshot(WidgetSnapshot::sample(wholeSecond())));
    const WidgetSnapshot expected = WidgetSnapshot::sample(wholeSecond());
    std::atomic<int> matches{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Threads only count matches, and the single expectation runs after they end, so a
            // wrong result in one round lowers the total below 160.
            for (int round = 0; round < 20; ++round)
                if (load() == expected) ++matches;
        });
    // The lambdas hold references to locals, so the threads must end before those go out of scope.
    // Destroying a thread that is still joinable would also terminate the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(matches.load(), 8 * 20);
}

} // namespace
