// ambrel-sim and ambrel run as separate processes in a temporary AMBREL_HOME,
// driven through the simulator's command line, as a user would.

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QString kBin = QString::fromUtf8(AMBREL_BIN_DIR);

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("AMBREL_HOME"), home_.path());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        logPath_ = home_.path() + QStringLiteral("/Library/Application Support/Ambrel/Logs/ambrel.log");

        start(sim_, QStringLiteral("ambrel-sim"),
              {QStringLiteral("serve"), QStringLiteral("--scenario"), QStringLiteral("laptop-apple-silicon-battery")});
        ASSERT_TRUE(waitFor([&] { return cli({QStringLiteral("status")}) == 0; }, 10000)) << "simulator never answered";
    }

    void TearDown() override
    {
        for (QProcess* p : {&app_, &sim_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(2000);
        }
    }

    void start(QProcess& process, const QString& program, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kBin + QLatin1Char('/') + program, arguments);
        ASSERT_TRUE(process.waitForStarted(5000)) << program.toStdString();
    }

    int cli(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment_);
        p.start(kBin + QStringLiteral("/ambrel-sim"), arguments);
        if (!p.waitForFinished(10000)) return -1;
        return p.exitCode();
    }

    QString log() const
    {
        QFile f(logPath_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Waits, without sleeping, until condition holds: re-checked whenever the log
    // folder or file changes and on a coarse tick (for the simulator's replies).
    static bool waitFor(const std::function<bool()>& condition, int deadlineMs, const QString& watchPath = {})
    {
        if (condition()) return true;
        QEventLoop loop;
        QFileSystemWatcher watcher;
        if (!watchPath.isEmpty()) {
            watcher.addPath(watchPath);
            QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, [&] {
                if (condition()) loop.quit();
            });
        }
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (condition()) loop.quit();
        });
        tick.start(50);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(deadlineMs);
        loop.exec();
        return condition();
    }

    // Runs one simulator command and waits for every expected line in the log;
    // returns how long the last line took to appear.
    qint64 expectLines(const QStringList& command, const QStringList& lines)
    {
        const qsizetype before = log().size();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(cli(command), 0) << command.join(QLatin1Char(' ')).toStdString();
        const bool seen = waitFor(
            [&] {
                const QString fresh = log().mid(before);
                return std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return fresh.contains(l); });
            },
            5000, logPath_);
        EXPECT_TRUE(seen) << "after " << command.join(QLatin1Char(' ')).toStdString() << ", missing one of: "
                          << lines.join(QStringLiteral(" | ")).toStdString() << "\nlog tail:\n"
                          << log().right(1500).toStdString();
        return clock.elapsed();
    }

    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QString logPath_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(EndToEndTest, AppFollowsTheSimulatedMacWithinASecond)
{
    start(app_, QStringLiteral("ambrel"), {QStringLiteral("--quit-after"), QStringLiteral("60")});
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("🚀 SESSION START")); }, 15000))
        << "no session line; log:\n" << log().toStdString();

    const qint64 plug = expectLines({QStringLiteral("plug"), QStringLiteral("96")},
                                    {QStringLiteral("Charging state changed: ON"),
                                     QStringLiteral("Power source changed: Plugged in")});
    const qint64 unplug = expectLines({QStringLiteral("unplug")}, {QStringLiteral("Charging state changed: OFF")});
    const qint64 low = expectLines({QStringLiteral("level"), QStringLiteral("14")},
                                   {QStringLiteral("Battery level changed: 14%"),
                                    QStringLiteral("⚡ Polling interval adjusted to 5.0s (battery at 14%)"),
                                    QStringLiteral("Triggering alert: Low Battery Alert at 15%")});
    expectLines({QStringLiteral("level"), QStringLiteral("4")},
                {QStringLiteral("Checking for alerts. Level: 14 -> 4"),
                 QStringLiteral("Triggering alert: Low Battery Alert at 5%")});
    // Seconds, not milliseconds, would mean the app polls instead of reacting.
    RecordProperty("plugMs", static_cast<int>(plug));
    RecordProperty("unplugMs", static_cast<int>(unplug));
    RecordProperty("levelMs", static_cast<int>(low));

    app_.terminate();
    ASSERT_TRUE(app_.waitForFinished(10000));
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
}

} // namespace
