// The host and the plug-in as separate processes: fixtures in the app group's container, commands over the
// control socket, renders and trees on disk.

#include "support/WidgetHostTest.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetCenter.h"
#include "platform/linux/InotifyDarwinNotifyCenter.h"
#include "widgets/extension/WidgetExtension.h"
#include "widgets/model/WidgetShared.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testing_support::kBin;
using testing_support::kDeadlineMs;

class WidgetHostEndToEndTest : public testing_support::WidgetHostTest {
protected:
    QString socketPath() const
    {
        return QDir(home_.paths().runtime()).filePath(QString::fromLatin1(widgethost::kSocketName));
    }

    // A connection to the host's control socket that never sends anything; -1 when none could be made. A blocking
    // one waits (5 s at most) while the listener's backlog is full; a non-blocking one gives up at once.
    int idleConnection(bool blocking) const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
        if (fd < 0) return -1;
        const timeval patience{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        const QByteArray path = QFile::encodeName(socketPath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Waits until the host has closed every one of `peers` (each reads as the end of the stream); false when some
    // are still open at the deadline.
    static bool waitUntilClosed(const std::vector<int>& peers)
    {
        std::vector<pollfd> open;
        for (const int fd : peers)
            open.push_back({fd, POLLIN, 0});
        const QDeadlineTimer deadline(kDeadlineMs);
        std::size_t left = open.size();
        while (left > 0 && !deadline.hasExpired()) {
            if (::poll(open.data(), open.size(), static_cast<int>(deadline.remainingTime())) <= 0) continue;
            for (pollfd& p : open) {
                char byte;
                if (p.fd < 0 || p.revents == 0) continue;
                if (::recv(p.fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                    p.fd = -1; // poll skips it from now on
                    --left;
                }
            }
        }
        return left == 0;
    }

    // The host's open descriptors, and a new soft limit on them (as `ulimit -n` would have set it).
    int hostDescriptors() const
    {
        return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(host_.processId()))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                    .size());
    }
    bool limitHostDescriptors(rlim_t limit) const
    {
        rlimit current{};
        if (::prlimit(static_cast<pid_t>(host_.processId()), RLIMIT_NOFILE, nullptr, &current) != 0) return false;
        current.rlim_cur = std::min(limit, current.rlim_max);
        return ::prlimit(static_cast<pid_t>(host_.processId()), RLIMIT_NOFILE, &current, nullptr) == 0;
    }
};

TEST_F(WidgetHostEndToEndTest, PlacedWidgetsRenderReloadAgeAndClickThrough)
{
    writeSnapshot(0);
    ASSERT_EQ(startHost(QStringLiteral("26.0")), "AmbrelModernWidgets");
    QStringList ids;
    for (const QStringList& place :
         {QStringList{"place", "batteries", "systemMedium"}, QStringList{"place", "mac", "systemSmall", "gauge=ring"},
          QStringList{"place", "device", "systemSmall"}}) {
        const QJsonObject reply = command(place);
        ASSERT_TRUE(reply.value("ok").toBool()) << QJsonDocument(reply).toJson().toStdString();
        ids << reply.value("id").toString();
    }
    EXPECT_FALSE(command({"place", "device", "systemLarge"}).value("ok").toBool()) << "undeclared family";
    // The device widget got the query's default device.
    EXPECT_EQ(command({"list"}).value("widgets").toArray().at(2).toObject().value("values").toObject().value("device"),
              QStringLiteral("dev:0000000a"));
    for (const QString& id : ids) {
        ASSERT_TRUE(waitForTree(id, [](const QJsonObject& t) { return !t.value("isPlaceholder").toBool(true); }))
            << id.toStdString();
        EXPECT_TRUE(QFile::exists(renderPath(id, ".png")));
        EXPECT_EQ(tree(id).value("bundle").toString(), QStringLiteral("AmbrelModernWidgets"));
    }
    EXPECT_TRUE(showsText(tree(ids[1]), QStringLiteral("11")));
    EXPECT_TRUE(showsText(tree(ids[2]), QStringLiteral("42")));
    QFile configurations(state_ + QStringLiteral("/configurations.json"));
    ASSERT_TRUE(configurations.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::toWidgetConfigurations(configurations.readAll()).value().size(), 3u);

    // A new snapshot and a reload re-render; a corrupt one and one of schema 2 give the setup message.
    writeSnapshot(1, true);
    ASSERT_TRUE(command({"reload"}).value("ok").toBool());
    EXPECT_TRUE(waitForTree(ids[1], [](const QJsonObject& t) { return showsText(t, QStringLiteral("57")); }));
    for (bool corrupt : {true, false}) {
        writeSnapshot(1, true, corrupt ? 1 : 2, corrupt);
        ASSERT_TRUE(command({"reload"}).value("ok").toBool());
        EXPECT_TRUE(waitForTree(ids[1], [](const QJsonObject& t) {
            return !showsText(t, QStringLiteral("57")) &&
                   t.value("tapURL") == QStringLiteral("ambrel://widget/settings");
        })) << corrupt;
    }
    EXPECT_TRUE(command({"list"}).value("ok").toBool()) << "still serving";

    // Aging: the footer and the button region; a click on the button is the refresh notice, seen here.
    writeSnapshot(0);
    command({"reload"});
    ASSERT_TRUE(waitForTree(ids[1], [](const QJsonObject& t) { return showsText(t, QStringLiteral("11")); }));
    ASSERT_TRUE(command({"advance", "1501"}).value("ok").toBool());
    ASSERT_TRUE(waitForTree(ids[1], [](const QJsonObject& t) { return t.value("refreshButton").toBool(); }));
    const QJsonArray button = tree(ids[1]).value("buttonRect").toArray();
    ASSERT_EQ(button.size(), 4);

    platform::InotifyDarwinNotifyCenter notices(home_.paths().runtime());
    std::mutex mutex;
    std::condition_variable heard;
    int posts = 0;
    const auto token = notices.addObserver(QString::fromLatin1(widgetmodel::kWidgetRefreshRequestedNotice), [&] {
        std::lock_guard lock(mutex);
        ++posts;
        heard.notify_all();
    });
    const QJsonObject click = command(
        {"click", ids[1], QString::number(button[0].toDouble() + 5), QString::number(button[1].toDouble() + 5)});
    EXPECT_EQ(click.value("action").toString(), QStringLiteral("intent"));
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(heard.wait_for(lock, std::chrono::seconds(5), [&] { return posts == 1; }));
    }
    notices.removeObserver(token);
    EXPECT_EQ(command({"click", ids[1], "20", "20"}).value("url").toString(),
              QStringLiteral("ambrel://widget/settings"));

    // The app has quit: a click hands the open link.
    writeSnapshot(0, false);
    command({"reload"});
    ASSERT_TRUE(waitForTree(
        ids[0], [](const QJsonObject& t) { return t.value("tapURL") == QStringLiteral("ambrel://widget/open"); }));
    EXPECT_EQ(command({"click", ids[0], "30", "30"}).value("url").toString(), QStringLiteral("ambrel://widget/open"));

    // Bad commands get an error reply, and the host goes on.
    EXPECT_FALSE(command({"advance", "soon"}).value("ok").toBool());
    EXPECT_FALSE(command({"bogus"}).value("ok").toBool());
    EXPECT_TRUE(command({"list"}).value("ok").toBool());
}

TEST_F(WidgetHostEndToEndTest, TheSimulatedMacsSystemChoosesTheBundleAtEachStart)
{
    writeSnapshot(0);
    QDir().mkpath(state_);
    QFile placed(state_ + u'/' + QString::fromLatin1(widgethost::kPlacedFile));
    ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
    placed.write("{ not json");
    placed.close();
    // No container background, which only the modern widgets honour.
    const QString group = QString::fromLatin1(platform::Paths::kAppGroup);
    platform::UserDefaults suite(group, *platform::Platform::defaultsFilePath(home_.paths(), group));
    suite.set(QStringLiteral("widgetBackgroundStyle"), platform::Value(QStringLiteral("clear")));

    // macOS 26 from the simulated Mac: the modern bundle, with Appearance and the background style.
    ASSERT_TRUE(startSimulator(QStringLiteral("laptop-macos26")));
    ASSERT_EQ(startServing({}), "AmbrelModernWidgets");
    EXPECT_TRUE(hostErr_.contains("OS 26.2.0")) << "the system is the simulated Mac's";
    EXPECT_FALSE(QDir(state_).entryList({QStringLiteral("placed.json.corrupt-*")}).isEmpty());
    const QString id = command({"place", "mac", "systemSmall"}).value("id").toString();
    ASSERT_FALSE(id.isEmpty());
    const QImage modern = firstRealRender(id);
    ASSERT_FALSE(modern.isNull());
    EXPECT_EQ(marginAlpha(modern), 0) << "the clear background";
    EXPECT_TRUE(command({"place", "mac", "systemSmall", "appearance=monochrome"}).value("ok").toBool());

    // The Mac goes back to 15.5, as its command line says it; the host reads the system when it starts.
    ASSERT_EQ(simulator({"set", "system.osVersion", "15.5"}), 0);
    EXPECT_EQ(command({"list"}).value("bundle").toString(), QStringLiteral("AmbrelModernWidgets"))
        << "a running host keeps its bundle";
    stopHost();
    ASSERT_EQ(startServing({}), "AmbrelLegacyWidgets");
    EXPECT_EQ(command({"list"}).value("widgets").toArray().size(), 2) << "the placed widgets stay";
    const QImage legacy = firstRealRender(id);
    ASSERT_FALSE(legacy.isNull());
    EXPECT_GT(marginAlpha(legacy), 200) << "the background style is ignored before 26";
    EXPECT_FALSE(command({"place", "mac", "systemSmall", "appearance=monochrome"}).value("ok").toBool())
        << "no Appearance before 26";
}

// The app's reloads reach the host as Darwin notices: each post, stamped here as it is made, against the time the
// host logs it in reloads.log, on the same wall clock (the host's clock has not been advanced). The median of several
// posts, so one slow turn of a loaded machine does not decide.
TEST_F(WidgetHostEndToEndTest, APostIsObservedInTheOtherProcessWithin100Milliseconds)
{
    ASSERT_EQ(startHost(QStringLiteral("26.0")), "AmbrelModernWidgets");
    platform::InotifyDarwinNotifyCenter notices(home_.paths().runtime());
    const QString log = state_ + u'/' + QString::fromLatin1(widgethost::kReloadsLog);
    // The log's whole lines.
    const auto lines = [&] {
        QFile file(log);
        QList<QByteArray> out = file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
        if (!out.isEmpty()) out.removeLast();
        return out;
    };
    std::vector<qint64> latencies;
    for (int i = 0; i < 9; ++i) {
        const qsizetype before = lines().size();
        const qint64 posted = QDateTime::currentMSecsSinceEpoch();
        notices.post(QString::fromLatin1(platform::kReloadAllTimelinesNotice));
        ASSERT_TRUE(waitForFile(log, [&] { return lines().size() > before; })) << "post " << i << " was not observed";
        const QList<QByteArray> now = lines();
        ASSERT_EQ(now.size(), before + 1) << "one reload per post";
        const QList<QByteArray> fields = now.last().split(' ');
        ASSERT_EQ(fields.value(1), QByteArray("reloadAllTimelines"));
        const QDateTime observed = QDateTime::fromString(QString::fromLatin1(fields.at(0)), Qt::ISODateWithMs);
        ASSERT_TRUE(observed.isValid()) << fields.at(0).toStdString();
        latencies.push_back(observed.toMSecsSinceEpoch() - posted);
    }
    std::sort(latencies.begin(), latencies.end());
    std::cerr << "post to observation: median " << latencies[latencies.size() / 2] << " ms, longest "
              << latencies.back() << " ms\n";
    EXPECT_LE(latencies[latencies.size() / 2], 100);
}

TEST_F(WidgetHostEndToEndTest, WithoutTheEntitlementTheWidgetsShowTheSetupState)
{
    writeSnapshot(0);
    ASSERT_EQ(startHost(QStringLiteral("26.0"), QString()), "AmbrelModernWidgets");
    const QString id = command({"place", "mac", "systemSmall"}).value("id").toString();
    ASSERT_TRUE(waitForTree(id, [](const QJsonObject& t) { return !t.value("isPlaceholder").toBool(true); }));
    EXPECT_FALSE(showsText(tree(id), QStringLiteral("11")));
    EXPECT_EQ(tree(id).value("tapURL").toString(), QStringLiteral("ambrel://widget/settings"));
}

TEST_F(WidgetHostEndToEndTest, APlugInOfAnotherVersionIsRefusedInOneLine)
{
    QProcess host;
    host.setProcessEnvironment(environment());
    host.start(kBin + QStringLiteral("/ambrel-widgethost"),
               {"serve", "--os", "26.0", "--plugin", QStringLiteral(AMBREL_OTHER_VERSION_PLUGIN)});
    ASSERT_TRUE(host.waitForFinished(kDeadlineMs));
    EXPECT_NE(host.exitCode(), 0);
    QList<QByteArray> lines = host.readAllStandardError().trimmed().split('\n');
    lines.removeIf([](const QByteArray& l) { return !l.startsWith("ambrel-widgethost:"); });
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QByteArray("has ABI version ") + QByteArray::number(widgetext::kAbiVersion + 1) +
                                  "; this host needs " + QByteArray::number(widgetext::kAbiVersion)))
        << lines[0].toStdString();
}

// A widget stored at a size its kind does not come in is refused as `place` refuses it; the others stay placed.
TEST_F(WidgetHostEndToEndTest, AStoredWidgetOfASizeItsKindDoesNotOfferIsRefusedInOneLineAndTheOthersLoad)
{
    writeSnapshot(0);
    QDir().mkpath(state_);
    QFile placed(state_ + u'/' + QString::fromLatin1(widgethost::kPlacedFile));
    ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
    placed.write(R"({"widgets":[
        {"id":"w1","kind":"io.tarnwick.ambrel.widget.batteries","family":"systemMedium","values":{}},
        {"id":"w2","kind":"io.tarnwick.ambrel.widget.device","family":"systemLarge","values":{}},
        {"id":"w3","kind":"io.tarnwick.ambrel.widget.mac","family":"systemSmall","values":{}}]})");
    placed.close();

    ASSERT_EQ(startHost(QStringLiteral("26.0")), "AmbrelModernWidgets");
    QList<QByteArray> refusals = hostErr_.split('\n');
    refusals.removeIf([](const QByteArray& l) { return !l.contains("placed.json"); });
    ASSERT_EQ(refusals.size(), 1) << hostErr_.toStdString();
    EXPECT_TRUE(refusals[0].contains("io.tarnwick.ambrel.widget.device") && refusals[0].contains("systemLarge"))
        << refusals[0].toStdString();
    QStringList ids;
    for (const QJsonValue& w : command({"list"}).value("widgets").toArray())
        ids << w.toObject().value("id").toString();
    EXPECT_EQ(ids, (QStringList{"w1", "w3"}));
}

// Many idle peers at the usual descriptor limit: the host closes those past its cap at once and the others at their
// deadline, and goes on serving at the same socket file.
TEST_F(WidgetHostEndToEndTest, IdleConnectionsPastTheCapLeaveTheControlSocketServing)
{
    ASSERT_EQ(startHost(QStringLiteral("26.0")), "AmbrelModernWidgets");
    ASSERT_TRUE(limitHostDescriptors(1024));
    std::vector<int> peers;
    const auto closePeers = qScopeGuard([&] {
        for (const int fd : peers)
            ::close(fd);
    });
    for (int i = 0; i < 1100; ++i) {
        const int fd = idleConnection(true);
        if (fd < 0) break;
        peers.push_back(fd);
    }
    EXPECT_EQ(peers.size(), 1100u) << "every peer got through to the listener";
    EXPECT_TRUE(waitUntilClosed(peers)) << "the host let idle peers hold connections";
    EXPECT_TRUE(QFileInfo(socketPath()).exists());
    EXPECT_TRUE(command({"list"}).value("ok").toBool());
    EXPECT_EQ(host_.state(), QProcess::Running);
}

// Out of descriptors, the host stops accepting for a while instead of giving up its listener, and serves again once
// descriptors are free; meanwhile a second host, which cannot reach it, leaves its socket file alone.
TEST_F(WidgetHostEndToEndTest, RunningOutOfDescriptorsPausesTheControlSocketAndKeepsIt)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitized host checks each object's type the first time it meets it by writing the object into a pipe,
    // which a host without descriptors cannot make, so it reports objects as bad; the plain build runs this.
    GTEST_SKIP() << "the sanitizers' type check needs descriptors this test takes from the host";
#endif
    ASSERT_EQ(startHost(QStringLiteral("26.0")), "AmbrelModernWidgets");
    const auto inode = [&]() -> ino_t {
        struct stat st {};
        return ::lstat(QFile::encodeName(socketPath()).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto served = inode();
    ASSERT_NE(served, 0u);
    // Room for a few connections, fewer than the cap.
    ASSERT_TRUE(limitHostDescriptors(static_cast<rlim_t>(hostDescriptors() + 3)));
    std::vector<int> peers;
    const auto closePeers = qScopeGuard([&] {
        for (const int fd : peers)
            ::close(fd);
    });
    // Until the backlog is full: nothing more can reach the host.
    for (int i = 0; i < 200; ++i) {
        const int fd = idleConnection(false);
        if (fd < 0) break;
        peers.push_back(fd);
    }
    ASSERT_TRUE(waitForLine(host_, hostErr_, "Too many open files")) << hostErr_.toStdString();
    EXPECT_EQ(inode(), served) << "the socket file of a serving host stays";

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(kBin + QStringLiteral("/ambrel-widgethost"), {"serve", "--os", "26.0"});
    ASSERT_TRUE(second.waitForFinished(kDeadlineMs));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("another host serves"));
    EXPECT_EQ(inode(), served) << "a second host took the name";

    for (const int fd : peers)
        ::close(fd);
    peers.clear();
    EXPECT_TRUE(command({"list"}).value("ok").toBool());
    EXPECT_EQ(inode(), served);
    EXPECT_EQ(host_.state(), QProcess::Running);
}

} // namespace
