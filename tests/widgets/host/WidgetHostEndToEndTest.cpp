// The host and the plug-in as separate processes: fixtures in the app group's container, commands over the
// control socket, renders and trees on disk.

#include "support/TempHome.h"

#include "platform/WidgetCenter.h"
#include "platform/linux/InotifyDarwinNotifyCenter.h"
#include "widgets/shared/WidgetShared.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

const QString kBin = QStringLiteral(AMBREL_BIN_DIR);

class WidgetHostEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container_ = home_.paths().groupContainer();
        QDir().mkpath(container_);
        state_ = platform::widgetHostStateFolder(home_.paths());
    }
    void TearDown() override
    {
        if (host_.state() != QProcess::NotRunning) {
            host_.kill();
            host_.waitForFinished(5000);
        }
    }

    QProcessEnvironment environment(const QString& entitlements = QStringLiteral("unset")) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AMBREL_HOME"), home_.root());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("AMBREL_WIDGETHOST_OPENER"), QString());
        if (entitlements != QLatin1String("unset")) env.insert(QStringLiteral("AMBREL_ENTITLEMENTS"), entitlements);
        return env;
    }

    void startHost(const QString& os, const QString& entitlements = QStringLiteral("unset"))
    {
        host_.setProcessEnvironment(environment(entitlements));
        host_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host_.start(kBin + QStringLiteral("/ambrel-widgethost"), {QStringLiteral("serve"), QStringLiteral("--os"), os});
        ASSERT_TRUE(host_.waitForStarted(5000));
        for (int i = 0; i < 100; ++i) {
            if (command({QStringLiteral("list")}).value(QLatin1String("ok")).toBool()) return;
            QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.05")});
        }
        FAIL() << "the host did not come up";
    }

    QJsonObject command(const QStringList& args) const
    {
        QProcess cli;
        cli.setProcessEnvironment(environment());
        cli.start(kBin + QStringLiteral("/ambrel-widgethost"), args);
        cli.waitForFinished(20000);
        return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    }

    void writeSnapshot(qint64 agoSeconds, bool running = true, int schema = 1, bool corrupt = false) const
    {
        const QString generated =
            QDateTime::currentDateTimeUtc().addSecs(-agoSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        QByteArray json =
            QStringLiteral(
                R"({"appIsRunning":%1,"appVersion":"1.6.2","bluetoothStatus":"authorized","buildFlavor":"direct",)"
                R"("devices":[{"aliasIDs":[],"batteries":[],"isApproximate":false,"isCharging":false,)"
                R"("isConnected":true,"isPluggedIn":false,"isThisMac":false,"key":"dev:0000000a","kindRaw":"mouse",)"
                R"("lastSeen":"%2","name":"Mouse","percent":42,"symbolName":"computermouse"}],)"
                R"("generatedAt":"%2","knownDevices":[],"mac":{"chargeLimitPercent":80,"hasBattery":true,)"
                R"("isChargingBattery":false,"isDischargingByAmbrel":false,"isHeldByAmbrel":false,)"
                R"("isHeldBySystem":false,"isLowPowerMode":false,"isPluggedIn":false,"name":"MacBook",)"
                R"("percent":%4,"symbolName":"laptopcomputer"},"pinnedKeys":[],"schemaVersion":%3})")
                .arg(running ? QStringLiteral("true") : QStringLiteral("false"), generated)
                .arg(schema)
                .arg(agoSeconds == 0 ? 11 : 57)
                .toUtf8();
        if (corrupt) json.chop(10);
        QFile file(container_ + QStringLiteral("/widget-snapshot.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    QJsonObject tree(const QString& id) const
    {
        QFile file(state_ + QStringLiteral("/renders/") + id + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Waits (polling the files another process writes) until the tree of id satisfies done.
    bool waitForTree(const QString& id, const std::function<bool(const QJsonObject&)>& done) const
    {
        for (int i = 0; i < 200; ++i) {
            if (done(tree(id))) return true;
            QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.05")});
        }
        return false;
    }

    static bool contains(const QJsonObject& tree, const QString& text)
    {
        return QJsonDocument(tree).toJson().contains(text.toUtf8());
    }

    testing_support::TempHome home_;
    QString container_, state_;
    QProcess host_;
};

TEST_F(WidgetHostEndToEndTest, PlacedWidgetsRenderReloadAgeAndClickThrough)
{
    writeSnapshot(0);
    startHost(QStringLiteral("26.0"));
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
        EXPECT_TRUE(QFile::exists(state_ + QStringLiteral("/renders/") + id + QStringLiteral(".png")));
        EXPECT_EQ(tree(id).value("bundle").toString(), QStringLiteral("AmbrelModernWidgets"));
    }
    EXPECT_TRUE(contains(tree(ids[1]), QStringLiteral("\"text\": \"11")));
    EXPECT_TRUE(contains(tree(ids[2]), QStringLiteral("42")));
    QFile configurations(state_ + QStringLiteral("/configurations.json"));
    ASSERT_TRUE(configurations.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::toWidgetConfigurations(configurations.readAll()).value().size(), 3u);

    // A new snapshot and a reload re-render; a corrupt one and one of schema 2 give the setup message.
    writeSnapshot(1, true);
    ASSERT_TRUE(command({"reload"}).value("ok").toBool());
    EXPECT_TRUE(waitForTree(ids[1], [](const QJsonObject& t) { return contains(t, QStringLiteral("57")); }));
    for (bool corrupt : {true, false}) {
        writeSnapshot(1, true, corrupt ? 1 : 2, corrupt);
        ASSERT_TRUE(command({"reload"}).value("ok").toBool());
        EXPECT_TRUE(waitForTree(ids[1], [](const QJsonObject& t) {
            return !contains(t, QStringLiteral("57")) &&
                   t.value("tapURL") == QStringLiteral("ambrel://widget/settings");
        })) << corrupt;
    }
    EXPECT_TRUE(command({"list"}).value("ok").toBool()) << "still serving";

    // Aging: the footer and the button region; a click on the button is the refresh notice, seen here.
    writeSnapshot(0);
    command({"reload"});
    ASSERT_TRUE(waitForTree(ids[1], [](const QJsonObject& t) { return contains(t, QStringLiteral("11")); }));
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

TEST_F(WidgetHostEndToEndTest, OlderSystemsGetTheLegacyBundleAndCorruptStateIsMovedAside)
{
    writeSnapshot(0);
    QDir().mkpath(state_);
    QFile placed(state_ + QStringLiteral("/placed.json"));
    ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
    placed.write("{ not json");
    placed.close();
    startHost(QStringLiteral("15.5"));
    EXPECT_FALSE(QDir(state_).entryList({QStringLiteral("placed.json.corrupt-*")}).isEmpty());
    EXPECT_EQ(command({"list"}).value("bundle").toString(), QStringLiteral("AmbrelLegacyWidgets"));
    EXPECT_FALSE(command({"place", "mac", "systemSmall", "appearance=monochrome"}).value("ok").toBool())
        << "no Appearance before 26";
}

TEST_F(WidgetHostEndToEndTest, WithoutTheEntitlementTheWidgetsShowTheSetupState)
{
    writeSnapshot(0);
    startHost(QStringLiteral("26.0"), QString());
    const QString id = command({"place", "mac", "systemSmall"}).value("id").toString();
    ASSERT_TRUE(waitForTree(id, [](const QJsonObject& t) { return !t.value("isPlaceholder").toBool(true); }));
    EXPECT_FALSE(contains(tree(id), QStringLiteral("\"text\": \"11")));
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
