// The host and the plug-in as separate processes: fixtures in the app group's container, commands over the
// control socket, renders and trees on disk.

#include "support/WidgetHostTest.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetCenter.h"
#include "platform/linux/InotifyDarwinNotifyCenter.h"
#include "widgets/shared/WidgetShared.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

using testing_support::kBin;
using testing_support::kDeadlineMs;

class WidgetHostEndToEndTest : public testing_support::WidgetHostTest {};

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
    const auto token = notices.addObserver(QString::fromLatin1(kWidgetRefreshRequestedNotice), [&] {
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
               {"serve", "--os", "26.0", "--plugin", kBin + QStringLiteral("/no-such-plugin.so")});
    ASSERT_TRUE(host.waitForFinished(10000));
    EXPECT_NE(host.exitCode(), 0);
    const QList<QByteArray> lines = host.readAllStandardError().trimmed().split('\n');
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QByteArray& l) { return l.startsWith("ambrel-widgethost:"); }),
              1);
}

} // namespace
