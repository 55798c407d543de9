// ambrel-sim and ambrel as separate processes, with the test in the widget host's place: it watches the reload notice
// and reads the snapshot file the app writes into the app group's container, and posts the refresh notice a widget's
// button posts. The host itself (rendering, clicks, the not-running view) is tested with the host.

#include "integration/SystemProcesses.h"

#include "widgets/model/WidgetSnapshotStore.h"

#include "platform/Paths.h"
#include "platform/WidgetCenter.h"
#include "platform/linux/InotifyDarwinNotifyCenter.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using testing_support::SystemHome;
using testing_support::waitFor;

class WidgetBridgeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QStringLiteral("desk-accessories")));
        ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("11")}), 0);
        ASSERT_EQ(
            home_.simulator({QStringLiteral("set"), QStringLiteral("system.osVersion"), QStringLiteral("\"26.0\"")}),
            0);
        // The device readers wait for onboarding.
        ASSERT_EQ(home_.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                                        QStringLiteral("true")),
                  0);
        notices_.addObserver(QString::fromLatin1(platform::kReloadAllTimelinesNotice), [this] { ++reloads_; });
    }
    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    QString snapshotPath() const { return widgetmodel::WidgetSnapshotStore::fileURL(paths_.groupContainer()); }
    QByteArray snapshotBytes() const
    {
        QFile file(snapshotPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::optional<widgetmodel::WidgetSnapshot> snapshot() const
    {
        return widgetmodel::WidgetSnapshotStore::loadFile(snapshotPath());
    }
    ::testing::AssertionResult snapshotSoon(const std::function<bool(const widgetmodel::WidgetSnapshot&)>& check,
                                            int ms) const
    {
        if (waitFor(
                [&] {
                    const auto s = snapshot();
                    return s && check(*s);
                },
                ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "snapshot: " << snapshotBytes().left(600).toStdString() << "\nlog tail:\n"
               << home_.logTail(3000);
    }

    SystemHome home_;
    platform::Paths paths_ = platform::Paths::underRoot(home_.path());
    // The widget host's ear: the app's reloads arrive here as notices.
    platform::InotifyDarwinNotifyCenter notices_{paths_.runtime()};
    std::atomic<int> reloads_{0};
    QProcess sim_;
    QProcess app_;
};

TEST_F(WidgetBridgeEndToEndTest, LaunchChangeRefreshAndQuitReachTheWidgets)
{
    ASSERT_TRUE(home_.startApp(app_, 300));
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🧩 Widgets: bridge started (container: ") +
                                         paths_.groupContainer() + QStringLiteral(")"),
                                     15000))
        << home_.logTail();
    const QString log = home_.log();
    const qsizetype launch = log.indexOf(QStringLiteral("🧩 Widgets: reload (launch) · 1 in 24h"));
    ASSERT_GE(launch, 0) << home_.logTail();
    EXPECT_LT(launch, log.indexOf(QStringLiteral("🧩 Widgets: bridge started")));
    EXPECT_TRUE(snapshotBytes().startsWith(R"({"appIsRunning":true)"));
    EXPECT_TRUE(snapshotSoon([](const widgetmodel::WidgetSnapshot& s) { return s.mac && s.mac->percent == 11; }, 5000));
    ASSERT_TRUE(waitFor([&] { return reloads_ >= 1; }, 5000)) << "the launch reload reaches the host";
    // The desk's accessories arrive as the readers find them, each under a registry key.
    EXPECT_TRUE(snapshotSoon(
        [](const widgetmodel::WidgetSnapshot& s) {
            return s.devices.size() >= 2 &&
                   std::all_of(s.devices.begin(), s.devices.end(), [](const widgetmodel::WidgetDevice& d) {
                       return d.key.startsWith(QLatin1String("dev:")) && d.key.size() == 12;
                   });
        },
        30000));

    // Crossing the mark 10 is urgent: the file and a reload within the debounce, the battery's poll and 8 s.
    const int before = reloads_;
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("10")}), 0);
    EXPECT_TRUE(
        snapshotSoon([](const widgetmodel::WidgetSnapshot& s) { return s.mac && s.mac->percent == 10; }, 15000));
    EXPECT_TRUE(waitFor([&] { return reloads_ > before; }, 15000));

    // A widget's refresh button, from another process.
    notices_.post(QStringLiteral("io.tarnwick.ambrel.widget.refreshRequested"));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("🧩 Widgets: refresh requested from a widget"), 5000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("🧩 Widgets: reload (widget-button"), 15000)) << home_.logTail();

    // A clean quit tells the widgets, and reloads them at once.
    const int running = reloads_;
    testing_support::stop(app_);
    EXPECT_TRUE(snapshotBytes().startsWith(R"({"appIsRunning":false)")) << snapshotBytes().left(200).toStdString();
    EXPECT_TRUE(waitFor([&] { return reloads_ > running; }, 5000));
}

TEST_F(WidgetBridgeEndToEndTest, WithoutTheAppGroupEveryWriteFailsWithTheStoreError)
{
    home_.setVariable(QStringLiteral("AMBREL_ENTITLEMENTS"), QString());
    ASSERT_TRUE(home_.startApp(app_, 300));
    EXPECT_TRUE(home_.waitForLogLine(
        QStringLiteral("⚠️ Widgets: App Group container unavailable — check the application-groups entitlement"),
        15000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("⚠️ Widgets: snapshot write failed: App Group container "
                                                    "K8ZRW2NQ5T.io.tarnwick.ambrel is unavailable (missing "
                                                    "entitlement?)"),
                                     15000));
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("🧩 Widgets: bridge started (container: nil)"), 15000));
    testing_support::stop(app_);
    EXPECT_FALSE(QFile::exists(snapshotPath()));
    EXPECT_TRUE(
        home_.log().contains(QStringLiteral("⚠️ Widgets: goodbye snapshot write failed: App Group container")));
    EXPECT_EQ(reloads_, 0);
}

} // namespace
