#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// The programs of this build run as processes in a throw-away AMBREL_HOME, for the
// integration tests. Main thread only; every wait runs the thread's event loop and
// never sleeps.
namespace testing_support {

// The scenario the tests serve unless they need another.
inline constexpr const char* kTestScenario = "laptop-apple-silicon-battery";

// Where the build put ambrel and ambrel-sim.
QString binFolder();
QString programPath(const QString& program);

// Re-checks condition on a 50 ms tick, and whenever the file at watchPath changes
// (when given and present), until it holds or deadlineMs has passed.
bool waitFor(const std::function<bool()>& condition, int deadlineMs, const QString& watchPath = {});

// Ends a process the test started: SIGTERM, SIGKILL after 5 s.
void stop(QProcess& process);

// How long the app's clean quit may take: its goodbye to the widgets, the energy store's last checkpoint and the
// settings' last write each wait for the disk, which under other programs' heavy writing takes seconds.
constexpr int kCleanQuitMs = 30000;

// A temporary AMBREL_HOME, removed with the object, and the environment its programs
// run in (offscreen Qt, so no display is needed).
class SystemHome {
public:
    enum class Channels {
        merged, // standard error joins standard output, which the test may read
        asSet,  // as the caller set them up before start (files, say)
    };

    SystemHome();
    SystemHome(const SystemHome&) = delete;
    SystemHome& operator=(const SystemHome&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }
    const QProcessEnvironment& environment() const { return environment_; }
    // Sets a variable of the environment the programs started from now on run in.
    void setVariable(const QString& name, const QString& value) { environment_.insert(name, value); }

    // The app's log and its contents so far (empty while there is none).
    QString logPath() const;
    QString log() const;
    // The log's last characters, for failure messages.
    std::string logTail(qsizetype characters = 2000) const;

    // Starts program from the build's folder in this home; fails when it did not start within 5 s.
    ::testing::AssertionResult start(QProcess& process, const QString& program, const QStringList& arguments,
                                     Channels channels = Channels::merged) const;
    // `ambrel-sim serve` (with scenario, unless empty), and waits up to 10 s for it to answer.
    ::testing::AssertionResult startSimulator(QProcess& process, const QString& scenario) const;
    // `ambrel --quit-after quitAfterSeconds`, and waits up to 15 s for its session to start.
    ::testing::AssertionResult startApp(QProcess& process, int quitAfterSeconds) const;

    // One `ambrel-sim` command against this home: its exit code, or -1 after 10 s.
    int simulator(const QStringList& arguments) const;
    // One `ambrel-sim` command that answers JSON (`status`, `helper status`): the object, empty when it did not.
    QJsonObject simulatorJson(const QStringList& arguments) const;
    // `ambrel-sim defaults write` of one of the app's defaults ("-bool", "-int", …): the exit code.
    int writeAppDefault(const QString& key, const QString& type, const QString& value) const;
    // Waits until the log contains text.
    ::testing::AssertionResult waitForLogLine(const QString& text, int deadlineMs) const;
    // Runs a simulator command and waits for every line to appear in the log after it.
    ::testing::AssertionResult commandLogs(const QStringList& command, const QStringList& lines, int deadlineMs) const;

private:
    QTemporaryDir dir_;
    QProcessEnvironment environment_;
};

// Whether the SMC's charge-inhibit control is set in an `ambrel-sim status` answer.
bool chargeInhibited(const QJsonObject& status);

} // namespace testing_support
