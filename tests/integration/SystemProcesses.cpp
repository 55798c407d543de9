/*
 * Runs the build's programs as child processes and turns their effects into test results.
 * Starting, commanding and log waiting rest on waitFor, which spins a local event loop until a
 * condition holds. SystemHome hands each child the same environment, and that shared home is how a
 * simulator, an app and one-off simulator commands find each other. The app is observed through
 * its log file, reread whole on each check, and the simulator through exit codes and JSON answers.
 * Callers must start the simulator before sending it commands.
 */
#include "integration/SystemProcesses.h"

#include <QtCore/QJsonDocument>

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTimer>

#include <algorithm>

namespace testing_support {

namespace {

constexpr int kStartMs = 5000;
constexpr int kCommandMs = 10000;
constexpr int kSimulatorAnswersMs = 10000;
constexpr int kSessionStartsMs = 15000;
constexpr int kTerminateMs = 5000;
constexpr int kKillMs = 2000;
constexpr int kTickMs = 50;

} // namespace

QString binFolder()
{
    return QString::fromUtf8(AMBREL_BIN_DIR);
}

QString programPath(const QString& program)
{
    return binFolder() + QLatin1Char('/') + program;
}

// The deadline ends the loop but cannot interrupt a condition that is itself blocking, so a slow
// condition can carry the wait past deadlineMs. Needs a running Qt application object's event
// handling on the calling thread.
bool waitFor(const std::function<bool()>& condition, int deadlineMs, const QString& watchPath)
{
    if (condition()) return true;
    QEventLoop loop;
    const auto check = [&] {
        if (condition()) loop.quit();
    };
    // The watcher only makes a log line seen sooner; the tick alone would find it too.
    QFileSystemWatcher watcher;
    // A file that does not exist yet cannot be watched, so a log created during the wait is found
    // by the tick alone.
    if (!watchPath.isEmpty() && QFile::exists(watchPath)) watcher.addPath(watchPath);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, check);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, check);
    tick.start(kTickMs);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(deadlineMs);
    loop.exec();
    // Asked once more because the loop also ends on the deadline: a condition that came true since
    // the last tick still counts as success.
    return condition();
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    // After a kill the process must still be reaped, which the second wait does; when SIGTERM was
    // enough, that wait returns at once.
    if (!process.waitForFinished(kTerminateMs)) process.kill();
    process.waitForFinished(kKillMs);
}

SystemHome::SystemHome() : environment_(QProcessEnvironment::systemEnvironment())
{
    // Inserted over the inherited environment, so values set in the developer's shell for these
    // two do not reach the children.
    environment_.insert(QStringLiteral("AMBREL_HOME"), dir_.path());
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

QString SystemHome::logPath() const
{
    return file(QStringLiteral("Library/Application Support/Ambrel/Logs/ambrel.log"));
}

QString SystemHome::log() const
{
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::string SystemHome::logTail(qsizetype characters) const
{
    return log().right(characters).toStdString();
}

::testing::AssertionResult SystemHome::start(QProcess& process, const QString& program, const QStringList& arguments,
                                             Channels channels) const
{
    // Environment and channel mode take effect only at start, so both are set before it.
    process.setProcessEnvironment(environment_);
    if (channels == Channels::merged) process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(programPath(program), arguments);
    if (process.waitForStarted(kStartMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << program.toStdString()
                                         << " did not start: " << process.errorString().toStdString();
}

::testing::AssertionResult SystemHome::startSimulator(QProcess& process, const QString& scenario) const
{
    QStringList arguments{QStringLiteral("serve")};
    if (!scenario.isEmpty()) arguments << QStringLiteral("--scenario") << scenario;
    if (auto started = start(process, QStringLiteral("ambrel-sim"), arguments); !started) return started;
    // Each probe is a complete `ambrel-sim status` run, and exit code 0 is what counts as an
    // answer.
    if (waitFor([&] { return simulator({QStringLiteral("status")}) == 0; }, kSimulatorAnswersMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simulator never answered";
}

::testing::AssertionResult SystemHome::startApp(QProcess& process, int quitAfterSeconds) const
{
    if (auto started = start(process, QStringLiteral("ambrel"),
                             {QStringLiteral("--quit-after"), QString::number(quitAfterSeconds)});
        !started)
        return started;
    // The whole log is searched, so a session line from an earlier run in the same home satisfies
    // this at once.
    if (waitFor([&] { return log().contains(QStringLiteral("🚀 SESSION START")); }, kSessionStartsMs, logPath()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no session line; log:\n" << log().toStdString();
}

int SystemHome::simulator(const QStringList& arguments) const
{
    QProcess p;
    p.setProcessEnvironment(environment_);
    p.start(programPath(QStringLiteral("ambrel-sim")), arguments);
    // Also false when the program could not be started. On a timeout the local QProcess kills the
    // command as it is destroyed.
    if (!p.waitForFinished(kCommandMs)) return -1;
    return p.exitCode();
}

QJsonObject SystemHome::simulatorJson(const QStringList& arguments) const
{
    QProcess p;
    p.setProcessEnvironment(environment_);
    p.start(programPath(QStringLiteral("ambrel-sim")), arguments);
    if (!p.waitForFinished(kCommandMs)) return {};
    // The exit code is not consulted; output that is not a JSON object parses to an empty one.
    // Standard error stays separate here, so messages there cannot spoil the parsing.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool chargeInhibited(const QJsonObject& status)
{
    // A missing key yields an empty object and finally false, so an empty status from a failed
    // command reads the same as "not inhibited".
    return status.value(QStringLiteral("smc"))
        .toObject()
        .value(QStringLiteral("controls"))
        .toObject()
        .value(QStringLiteral("chargeInhibited"))
        .toBool();
}

int SystemHome::writeAppDefault(const QString& key, const QString& type, const QString& value) const
{
    return simulator(
        {QStringLiteral("defaults"), QStringLiteral("write"), QStringLiteral("io.tarnwick.ambrel"), key, type, value});
}

::testing::AssertionResult SystemHome::waitForLogLine(const QString& text, int deadlineMs) const
{
    // Text logged before the call counts too; commandLogs is the one that looks only at what is
    // new.
    if (waitFor([&] { return log().contains(text); }, deadlineMs, logPath())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text.toStdString() << "\" within " << deadlineMs
                                         << " ms; log tail:\n"
                                         << logTail();
}

::testing::AssertionResult SystemHome::commandLogs(const QStringList& command, const QStringList& lines,
                                                   int deadlineMs) const
{
    // Measured before the command runs, so lines the app logs while the command is still finishing
    // are included. With 500 characters logged beforehand, the search starts at index 500.
    const qsizetype before = log().size();
    const std::string commandText = command.join(QLatin1Char(' ')).toStdString();
    if (const int exitCode = simulator(command); exitCode != 0)
        return ::testing::AssertionFailure() << "ambrel-sim " << commandText << " ended with " << exitCode;
    const bool seen = waitFor(
        [&] {
            const QString fresh = log().mid(before);
            // The lines may appear in any order, and all must be present in the same reading of
            // the log.
            return std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return fresh.contains(l); });
        },
        deadlineMs, logPath());
    if (seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << commandText
                                         << ", missing one of: " << lines.join(QStringLiteral(" | ")).toStdString()
                                         << "\nlog tail:\n"
                                         << logTail(1500);
}

} // namespace testing_support
