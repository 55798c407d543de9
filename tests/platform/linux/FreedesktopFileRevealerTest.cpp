/*
 * Checks how a file is shown in the desktop's file manager over D-Bus, and the fallback that opens
 * its folder. Two tests need no daemon: one inspects the built message, the other uses a
 * connection that was never opened. The fixture tests run on a private bus, where the test either
 * registers a file manager or leaves its name unowned. The revealer's callbacks write into a
 * shared record, and a local event loop must run for calls and replies to arrive before that
 * record is read.
 */
#include "platform/linux/FreedesktopFileRevealer.h"

#include "PrivateBus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusPendingCallWatcher>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::FreedesktopFileRevealer;

TEST(FreedesktopFileRevealer, AsksTheFileManagerToShowTheOneFileByItsUri)
{
    const QDBusMessage message =
        FreedesktopFileRevealer::showItemsMessage(QStringLiteral("/tmp/a b/ambrel-logs-1.txt"));
    EXPECT_EQ(message.service(), QStringLiteral("org.freedesktop.FileManager1"));
    EXPECT_EQ(message.path(), QStringLiteral("/org/freedesktop/FileManager1"));
    EXPECT_EQ(message.interface(), QStringLiteral("org.freedesktop.FileManager1"));
    EXPECT_EQ(message.member(), QStringLiteral("ShowItems"));
    // Stops the test on a wrong count, since the indexing below would run past a shorter list.
    ASSERT_EQ(message.arguments().size(), 2);
    // The path travels as a percent-encoded file URI, so the space in "a b" becomes %20. It is a
    // list of one because ShowItems takes an array.
    EXPECT_EQ(message.arguments()[0].toStringList(),
              QStringList{QStringLiteral("file:///tmp/a%20b/ambrel-logs-1.txt")});
    EXPECT_EQ(message.arguments()[1].toString(), QString());
}

TEST(FreedesktopFileRevealer, WithoutABusTheContainingFolderOpensAndTheFallbackIsLogged)
{
    std::vector<QUrl> opened;
    QStringList log;
    // A connection name nobody connected: no bus to ask.
    FreedesktopFileRevealer revealer(
        QDBusConnection(QStringLiteral("ambrel-test-no-bus")),
        [&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        },
        [&log](const QString& line) { log << line; });

    // No event loop runs in this test, so the folder has to be opened and the line logged before
    // reveal returns.
    revealer.reveal(QStringLiteral("/home/me/tmp/ambrel-diagnostics-1000/ambrel-logs-1.txt"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("file:///home/me/tmp/ambrel-diagnostics-1000")));
    EXPECT_THAT(log, ::testing::ElementsAre(QStringLiteral("File manager: no session bus; opened the folder instead")));
}

// Serves ShowItems on the private bus and records the calls.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Both arguments of a call land in this one list, the URIs first and the startup id last, so a
    // call with one URI leaves two entries.
    QStringList shown;
    std::function<void()> onCall;

public Q_SLOTS:
    // The slot's name and parameter types become the D-Bus member and its signature, so renaming
    // it or changing a type makes the call fail.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shown << uris;
        shown << startupId;
        // Runs after the arguments are stored, so a callback that quits the loop leaves the record
        // complete.
        if (onCall) onCall();
    }
    // Not part of the interface: answered after ShowItems, so its reply trails that one's.
    void Ping() {}
};

// What the revealer's callbacks saw. Shared, so that a reply arriving after its test
// has ended writes somewhere harmless.
struct Seen {
    std::vector<QUrl> opened;
    QStringList log;
    std::function<void()> onOpen;
};

class FreedesktopFileRevealerOnABus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the daemon
        // reports skipped tests, not failed ones.
        if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    }

    FreedesktopFileRevealer revealerOn(const QString& connectionName)
    {
        // The init captures copy the shared pointer instead of the fixture, so each callback keeps
        // the record alive by itself.
        return FreedesktopFileRevealer(
            bus.connect(connectionName),
            [seen = seen](const QUrl& url) {
                seen->opened.push_back(url);
                if (seen->onOpen) seen->onOpen();
                return true;
            },
            [seen = seen](const QString& line) { seen->log << line; });
    }

    // Runs the event loop until quit or five seconds have passed.
    static void runUntil(const std::function<void(QEventLoop&)>& start)
    {
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // A quit made directly inside start would be lost, because exec has not begun; it has to
        // come from an event that exec delivers.
        start(loop);
        loop.exec();
    }

    PrivateBus bus;
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

TEST_F(FreedesktopFileRevealerOnABus, AServingFileManagerIsAskedAndNoFolderOpens)
{
    QDBusConnection server = bus.connect(QStringLiteral("ambrel-test-file-manager"));
    ASSERT_TRUE(server.isConnected()) << server.lastError().message().toStdString();
    FakeFileManager fileManager;
    ASSERT_TRUE(server.registerObject(QString::fromLatin1(FreedesktopFileRevealer::kObjectPath), &fileManager,
                                      QDBusConnection::ExportAllSlots));
    // The object is exported before the name is claimed, so a caller that finds the service also
    // finds the object.
    ASSERT_TRUE(server.registerService(QString::fromLatin1(FreedesktopFileRevealer::kService)));

    const QString client = QStringLiteral("ambrel-test-client");
    FreedesktopFileRevealer revealer = revealerOn(client);
    runUntil([&](QEventLoop& loop) {
        fileManager.onCall = [&loop] { loop.quit(); };
        revealer.reveal(QStringLiteral("/tmp/ambrel-logs-1.txt"));
    });
    EXPECT_EQ(fileManager.shown, (QStringList{QStringLiteral("file:///tmp/ambrel-logs-1.txt"), QString()}));

    // Once the trailing reply is in, the ShowItems reply has been handled too.
    QDBusMessage ping = QDBusMessage::createMethodCall(QString::fromLatin1(FreedesktopFileRevealer::kService),
                                                       QString::fromLatin1(FreedesktopFileRevealer::kObjectPath),
                                                       QString::fromLatin1(FreedesktopFileRevealer::kInterface),
                                                       QStringLiteral("Ping"));
    runUntil([&](QEventLoop& loop) {
        // Ping goes out on the revealer's own connection, looked up by name. D-Bus keeps the order
        // of messages between the same two connections; from another connection, Ping could
        // overtake ShowItems.
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(client).asyncCall(ping), &loop);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop, [&loop] { loop.quit(); });
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen->opened.empty());
    EXPECT_TRUE(seen->log.isEmpty());
}

TEST_F(FreedesktopFileRevealerOnABus, NoFileManagerOnTheBusOpensTheFolder)
{
    FreedesktopFileRevealer revealer = revealerOn(QStringLiteral("ambrel-test-lonely-client"));
    runUntil([&](QEventLoop& loop) {
        seen->onOpen = [&loop] { loop.quit(); };
        revealer.reveal(QStringLiteral("/tmp/x/ambrel-logs-1.txt"));
    });
    // The stored callback refers to the loop that has just been destroyed, so it is cleared before
    // a later open could call it.
    seen->onOpen = nullptr;
    ASSERT_EQ(seen->opened.size(), 1u);
    EXPECT_EQ(seen->opened[0], QUrl(QStringLiteral("file:///tmp/x")));
    ASSERT_EQ(seen->log.size(), 1);
    // The match ends at the prefix shared by the standard D-Bus error names, so the test does not
    // depend on which one an unowned name produces.
    EXPECT_TRUE(seen->log[0].startsWith(QStringLiteral("File manager: ShowItems failed (org.freedesktop.DBus.Error.")))
        << seen->log[0].toStdString();
}

} // namespace

#include "FreedesktopFileRevealerTest.moc"
