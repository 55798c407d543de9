// The playground's background setter and the real widget host: the style it stores in the app group's suite is the
// one the plug-in reads at its next render, so "Clear (no background)" leaves the container empty.

#include "support/TempHome.h"

#include "platform/ManualScheduler.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetCenter.h"
#include "tests/fakes/FakeFileRevealer.h"
#include "tests/fakes/FakeWidgetBridge.h"
#include "tests/fakes/FakeWidgetCenter.h"
#include "ui/kit/PopUpButton.h"
#include "widgets/bridge/WidgetPlaygroundView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

const QString kBin = QStringLiteral(AMBREL_BIN_DIR);

class WidgetPlaygroundHostTest : public ::testing::Test {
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

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AMBREL_HOME"), home_.root());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("AMBREL_WIDGETHOST_OPENER"), QString());
        return env;
    }
    QJsonObject command(const QStringList& args) const
    {
        QProcess cli;
        cli.setProcessEnvironment(environment());
        cli.start(kBin + QStringLiteral("/ambrel-widgethost"), args);
        cli.waitForFinished(20000);
        return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    }
    // The host's picture of widget `id` once it differs from `before`, polling the file another process writes.
    QImage nextRender(const QString& id, const QImage& before) const
    {
        const QString path = state_ + QStringLiteral("/renders/") + id + QStringLiteral(".png");
        for (int i = 0; i < 200; ++i) {
            const QImage image(path);
            if (!image.isNull() && image != before) return image;
            QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.05")});
        }
        return {};
    }
    // The widget's first render from the snapshot, past the placeholder the host shows first.
    QImage firstRealRender(const QString& id) const
    {
        const QString stem = state_ + QStringLiteral("/renders/") + id;
        for (int i = 0; i < 200; ++i) {
            QFile tree(stem + QStringLiteral(".json"));
            if (tree.open(QIODevice::ReadOnly) &&
                !QJsonDocument::fromJson(tree.readAll()).object().value(QLatin1String("isPlaceholder")).toBool(true))
                return QImage(stem + QStringLiteral(".png"));
            QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.05")});
        }
        return {};
    }
    // The alpha of the container between the widget's edge and its content (the 16 pt margin), left middle.
    static int marginAlpha(const QImage& image)
    {
        const double ratio = image.width() / 170.0;
        return qAlpha(image.pixel(static_cast<int>(6 * ratio), static_cast<int>(85 * ratio)));
    }

    testing_support::TempHome home_;
    QString container_, state_;
    QProcess host_;
};

TEST_F(WidgetPlaygroundHostTest, ClearBackgroundReachesTheHostsNextRender)
{
    // A snapshot so the widget draws its content, not its setup message.
    {
        QFile file(container_ + QStringLiteral("/widget-snapshot.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        file.write(
            QStringLiteral(
                R"({"appIsRunning":true,"appVersion":"1.6.2","bluetoothStatus":"authorized","buildFlavor":"direct",)"
                R"("devices":[],"generatedAt":"%1","knownDevices":[],"mac":{"hasBattery":true,)"
                R"("isChargingBattery":false,"isDischargingByAmbrel":false,"isHeldByAmbrel":false,)"
                R"("isHeldBySystem":false,"isLowPowerMode":false,"isPluggedIn":false,"name":"MacBook",)"
                R"("percent":64,"symbolName":"laptopcomputer"},"pinnedKeys":[],"schemaVersion":1})")
                .arg(now)
                .toUtf8());
    }
    host_.setProcessEnvironment(environment());
    host_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host_.start(kBin + QStringLiteral("/ambrel-widgethost"),
                {QStringLiteral("serve"), QStringLiteral("--os"), QStringLiteral("26.0")});
    ASSERT_TRUE(host_.waitForStarted(5000));
    QJsonObject placed;
    for (int i = 0; i < 100 && !placed.value(QLatin1String("ok")).toBool(); ++i) {
        placed = command({QStringLiteral("place"), QStringLiteral("mac"), QStringLiteral("systemSmall")});
        if (!placed.value(QLatin1String("ok")).toBool())
            QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.05")});
    }
    ASSERT_TRUE(placed.value(QLatin1String("ok")).toBool()) << "the host did not come up";
    const QString id = placed.value(QLatin1String("id")).toString();
    const QImage regular = firstRealRender(id);
    ASSERT_FALSE(regular.isNull());
    EXPECT_GT(marginAlpha(regular), 200) << "the regular material fills the container";

    // The playground over the app group's own suite file, the one the plug-in reads.
    const QString group = QString::fromLatin1(platform::Paths::kAppGroup);
    platform::UserDefaults suite(group, *platform::Platform::defaultsFilePath(home_.paths(), group));
    platform::UserDefaults standard(QStringLiteral("standard"), home_.file(QStringLiteral("standard.json")));
    platform::ManualScheduler scheduler;
    FakeWidgetBridge bridge;
    FakeWidgetCenter center;
    FakeFileRevealer revealer;
    WidgetPlaygroundView view(WidgetPlaygroundView::Dependencies{standard, &suite, scheduler, bridge, center, revealer,
                                                                 [this] { return std::optional<QString>(container_); },
                                                                 26});
    view.backgroundPicker()->activated(view.backgroundPicker()->findData(QStringLiteral("clear")));
    EXPECT_EQ(platform::UserDefaults::ReadOnly(suite.filePath()).stringForKey(QStringLiteral("widgetBackgroundStyle")),
              QStringLiteral("clear"));
    EXPECT_EQ(bridge.publications(), QStringList{QStringLiteral("playground-bg (forced)")});

    // The reload the forced publication asks for.
    ASSERT_TRUE(command({QStringLiteral("reload")}).value(QLatin1String("ok")).toBool());
    const QImage clear = nextRender(id, regular);
    ASSERT_FALSE(clear.isNull());
    EXPECT_EQ(marginAlpha(clear), 0) << "no container background";
}

} // namespace
