/*
 * Checks how a snapshot reaches the shared container and when two snapshots count as the same. The
 * write tests use a temporary home, read the file back as bytes or through the model's store, and
 * look at what else is left in the folder. Failures are forced with a missing container, a file
 * size limit and a folder in the file's place. The last test changes one field at a time and
 * compares in both directions.
 */
#include "widgets/bridge/WidgetSnapshotWriter.h"

#include "widgets/model/WidgetSnapshotStore.h"

#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace widgetbridge;

namespace {

// The 720 ms are there to be lost: the file holds whole seconds, which a round value would not
// show.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 26, 53, 720), Qt::UTC);

// A file that cannot be opened reads as empty, so comparisons with earlier contents also fail when
// the file is gone.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WidgetSnapshotWrite, WritesTheByteFormIntoAFreshContainer)
{
    testing_support::TempHome home;
    const QString container = home.file(QStringLiteral("Library/Group Containers/K8ZRW2NQ5T.io.tarnwick.ambrel"));
    ASSERT_FALSE(QDir(container).exists());

    // The container does not exist yet, nor does its parent, so the write has to create the whole
    // path.
    ASSERT_TRUE(WidgetSnapshotStore::write(widgetmodel::WidgetSnapshot::sample(kNow), container));
    const QByteArray bytes = readAll(widgetmodel::WidgetSnapshotStore::fileURL(container));
    EXPECT_TRUE(bytes.startsWith(R"({"appIsRunning":true)"));
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains(R"("generatedAt":"2026-03-14T09:26:53Z")")) << "the fraction is dropped";
    const auto back = widgetmodel::WidgetSnapshotStore::load(container);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->generatedAt, kNow.addMSecs(-720));
    EXPECT_TRUE(QDir(container).entryList(QDir::Files).size() == 1) << "no temporary file is left";
}

TEST(WidgetSnapshotWrite, NoContainerFailsWithTheStoreErrorAndTouchesNothing)
{
    testing_support::TempHome home;
    // Lists the whole tree under the home, so a stray folder or file at any depth would show up in
    // the comparison.
    const auto entries = [&] {
        QStringList all;
        for (QDirIterator it(home.root(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            all << it.next();
        return all;
    };
    const QStringList before = entries();
    const auto failed = WidgetSnapshotStore::write(widgetmodel::WidgetSnapshot::sample(kNow), std::nullopt);
    ASSERT_FALSE(failed);
    // A missing container has its own error code, unlike a failed write, which carries a
    // description only.
    EXPECT_EQ(failed.error().storeError, WidgetSnapshotStore::StoreError::noContainer);
    EXPECT_EQ(
        failed.error().description,
        QStringLiteral("App Group container K8ZRW2NQ5T.io.tarnwick.ambrel is unavailable (missing entitlement?)"));
    EXPECT_EQ(entries(), before);
}

TEST(WidgetSnapshotWrite, AFailedWriteKeepsThePreviousFileWhole)
{
    testing_support::TempHome home;
    const QString container = home.file(QStringLiteral("group"));
    ASSERT_TRUE(WidgetSnapshotStore::write(widgetmodel::WidgetSnapshot::sample(kNow), container));
    const QByteArray before = readAll(widgetmodel::WidgetSnapshotStore::fileURL(container));

    // The kernel refuses to grow any file past a few bytes (EFBIG): the new snapshot cannot be written at all.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    tiny.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // Differs from the stored snapshot in time and in appIsRunning, so a file that was replaced or
    // half written could not equal the earlier bytes.
    widgetmodel::WidgetSnapshot next = widgetmodel::WidgetSnapshot::sample(kNow.addSecs(60));
    next.appIsRunning = false;
    const auto failed = WidgetSnapshotStore::write(next, container);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler apply to the whole process, so both are restored before the
    // checks: a failing ASSERT returns at once and would leave them in place for later tests.
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().storeError.has_value());
    EXPECT_TRUE(failed.error().description.contains(QStringLiteral("widget-snapshot.json")));
    EXPECT_EQ(readAll(widgetmodel::WidgetSnapshotStore::fileURL(container)), before);
    EXPECT_EQ(QDir(container).entryList(QDir::Files).size(), 1) << "the temporary file is gone";

    // Creates a folder at the very path of the snapshot file. The size limit is lifted by now, so
    // that folder is what makes the write fail.
    QDir().mkpath(widgetmodel::WidgetSnapshotStore::fileURL(home.file(QStringLiteral("folder"))));
    EXPECT_FALSE(WidgetSnapshotStore::write(next, home.file(QStringLiteral("folder"))))
        << "a folder at the file's name is not replaced";
}

TEST(WidgetSnapshotChangeTest, NeutralisesOnlyGenerationAndPresentDevicesSightings)
{
    using Edit = std::function<void(widgetmodel::WidgetSnapshot&)>;
    // Each edit is applied to a copy of base, and equal says whether the change may be ignored.
    struct Case {
        const char* name;
        Edit edit;
        bool equal;
    };
    const Case cases[] = {
        {"itself", [](widgetmodel::WidgetSnapshot&) {}, true},
        {"generatedAt", [](widgetmodel::WidgetSnapshot& s) { s.generatedAt = s.generatedAt.addSecs(30); }, true},
        {"a present device's lastSeen",
         [](widgetmodel::WidgetSnapshot& s) { s.devices[2].lastSeen = s.generatedAt.addSecs(9); }, true},
        {"a known device's lastSeen",
         [](widgetmodel::WidgetSnapshot& s) {
             // Counts as a change because it records when an absent device was last there. A
             // present device's lastSeen follows each build's time and would make every snapshot
             // look new.
             s.knownDevices.front().lastSeen = s.knownDevices.front().lastSeen.addSecs(1);
         },
         false},
        {"the devices' order", [](widgetmodel::WidgetSnapshot& s) { std::swap(s.devices[0], s.devices[1]); }, false},
        {"a level", [](widgetmodel::WidgetSnapshot& s) { s.devices[0].percent = 3; }, false},
        {"the version", [](widgetmodel::WidgetSnapshot& s) { s.appVersion = QStringLiteral("2"); }, false},
        {"appIsRunning", [](widgetmodel::WidgetSnapshot& s) { s.appIsRunning = false; }, false},
    };
    widgetmodel::WidgetSnapshot base = widgetmodel::WidgetSnapshot::sample(kNow);
    // Adds a remembered device so that the row reading knownDevices.front() has one to change.
    base.knownDevices.push_back({QStringLiteral("dev:0a1b2c3d"),
                                 {QStringLiteral("kvc:1")},
                                 QStringLiteral("Mouse"),
                                 QStringLiteral("mouse"),
                                 QStringLiteral("computermouse"),
                                 kNow.addDays(-1),
                                 40});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widgetmodel::WidgetSnapshot other = base;
        c.edit(other);
        EXPECT_EQ(equalsIgnoringTimestamps(base, other), c.equal);
        // Run the other way round as well, since the result must not depend on which snapshot is
        // the older.
        EXPECT_EQ(equalsIgnoringTimestamps(other, base), c.equal);
    }
}

} // namespace
