// ambrel run against an ambrel-sim that is killed under it: the app says so once, starts a
// simulator again as at start-up, and follows the new one.

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kBin = QString::fromUtf8(AMBREL_BIN_DIR);
const QString kLossLine = QStringLiteral("Lost the simulated Mac at ");

class SimulatorLossTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("AMBREL_HOME"), home_.path());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        logPath_ = home_.path() + QStringLiteral("/Library/Application Support/Ambrel/Logs/ambrel.log");
    }

    void TearDown() override
    {
        for (QProcess* p : {&app_, &sim_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(2000);
        }
        // The simulator the app started is detached; it must not outlive the test's home.
        cli({QStringLiteral("shutdown")});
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

    // Waits, without sleeping, until condition holds or the deadline passes: re-checked whenever the
    // log file changes and on a coarse tick (for the simulator's replies).
    bool waitFor(const std::function<bool()>& condition, int deadlineMs)
    {
        if (condition()) return true;
        QEventLoop loop;
        QFileSystemWatcher watcher;
        if (QFile::exists(logPath_)) watcher.addPath(logPath_);
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, [&] {
            if (condition()) loop.quit();
        });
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

    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QString logPath_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(SimulatorLossTest, AKilledSimulatorIsLoggedOnceAndTheAppFollowsTheNextOne)
{
    start(sim_, QStringLiteral("ambrel-sim"), {QStringLiteral("serve")});
    ASSERT_TRUE(waitFor([&] { return cli({QStringLiteral("status")}) == 0; }, 10000)) << "simulator never answered";
    start(app_, QStringLiteral("ambrel"), {QStringLiteral("--quit-after"), QStringLiteral("60")});
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("🚀 SESSION START")); }, 15000))
        << "no session line; log:\n"
        << log().toStdString();

    sim_.kill();
    ASSERT_TRUE(sim_.waitForFinished(5000));
    ASSERT_TRUE(waitFor([&] { return log().contains(kLossLine); }, 5000)) << "log:\n"
                                                                          << log().right(2000).toStdString();

    // The app starts the next simulator itself, as it does at start-up.
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("✅ The simulated Mac at ")); }, 15000))
        << "the app never saw a simulator again; log:\n"
        << log().right(2000).toStdString();
    ASSERT_EQ(cli({QStringLiteral("level"), QStringLiteral("42")}), 0);
    EXPECT_TRUE(waitFor([&] { return log().contains(QStringLiteral("Battery level changed: 42%")); }, 5000))
        << "log:\n"
        << log().right(2000).toStdString();

    EXPECT_EQ(log().count(kLossLine), 1) << "one line per loss";
    app_.terminate();
    ASSERT_TRUE(app_.waitForFinished(10000));
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
}

} // namespace
