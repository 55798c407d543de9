// The global shortcut across the programs: ambrel-sim and the app in a throw-away AMBREL_HOME with onboarding done;
// the shortcut is pressed with `ambrel-sim key` (the press a user makes) again and again, each opening followed by a
// press that closes the panel. For each opening it takes the time from the simulated Mac taking the press (the time
// its answer carries) to the app's "status item clicked" line, written once the click has shown the panel, being
// seen in the log; it prints every figure, the median, the 90th percentile and the slowest against the goal of a
// tenth of a second. The panel's first frame comes after that line: the integration test times it in the app's own
// part (HotKeyInProcessTest), where it holds the strict figure, and gives the whole path across processes a looser
// bound, as a loaded machine stretches the hops between them.
//
//   ambrel_hotkey_bench [--presses N] [--scenario NAME]
//
// Not a test: its figures depend on the machine's load (take the median of a few runs on a quiet machine).

#include "integration/SystemProcesses.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using testing_support::SystemHome;

constexpr qint64 kGoalMs = 100;
const QString kRegistered = QStringLiteral("Global shortcut registered: ⌃⌥A");
const QString kClicked = QStringLiteral("Global shortcut: status item clicked");

void say(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// One press: the time from the simulated Mac taking it to its line in the log, or none when it went wrong.
std::optional<qint64> press(const SystemHome& home)
{
    const qsizetype linesBefore = home.log().count(kClicked);
    QProcess key;
    key.setProcessEnvironment(home.environment());
    key.start(testing_support::programPath(QStringLiteral("ambrel-sim")),
              {QStringLiteral("key"), QStringLiteral("ctrl+opt+a")});
    QDateTime seenAt;
    const bool seen = testing_support::waitFor(
        [&] {
            if (home.log().count(kClicked) == linesBefore) return false;
            seenAt = QDateTime::currentDateTimeUtc();
            return true;
        },
        5000, home.logPath());
    if (!testing_support::waitFor([&] { return key.state() == QProcess::NotRunning; }, 10000) || !seen) return {};
    const QJsonObject reply = QJsonDocument::fromJson(key.readAllStandardOutput()).object();
    const QDateTime pressedAt =
        QDateTime::fromString(reply.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (!reply.value(QStringLiteral("delivered")).toBool() || !pressedAt.isValid()) return {};
    return pressedAt.msecsTo(seenAt);
}

qint64 percentile(std::vector<qint64> sorted, double fraction)
{
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

int fail(const QString& why, const SystemHome& home)
{
    say(QStringLiteral("hotkey bench: ") + why);
    say(QString::fromStdString(home.logTail(1500)));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pressesOption(QStringLiteral("presses"), QStringLiteral("Openings to time."),
                                           QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QStringLiteral("Simulator scenario."),
                                            QStringLiteral("NAME"),
                                            QString::fromLatin1(testing_support::kTestScenario));
    parser.addOption(pressesOption);
    parser.addOption(scenarioOption);
    parser.process(application);
    bool numeric = false;
    const int presses = parser.value(pressesOption).toInt(&numeric);
    if (!numeric || presses < 1) {
        say(QStringLiteral("hotkey bench: --presses takes a positive count"));
        return 2;
    }

    SystemHome home;
    QProcess sim;
    QProcess app;
    const auto stopAll = [&] {
        testing_support::stop(app);
        testing_support::stop(sim);
    };
    if (!home.isValid()) return fail(QStringLiteral("no temporary home"), home);
    if (!home.startSimulator(sim, parser.value(scenarioOption))) return fail(QStringLiteral("no simulator"), home);
    if (home.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                             QStringLiteral("true")) != 0) {
        stopAll();
        return fail(QStringLiteral("the onboarding default was not written"), home);
    }
    // Long enough for every press at the slowest; the app quits on its own should this program die.
    if (!home.startApp(app, 60 + presses * 2) || !home.waitForLogLine(kRegistered, 10000)) {
        stopAll();
        return fail(QStringLiteral("the app did not register the shortcut"), home);
    }

    std::vector<qint64> openings;
    for (int i = 0; i < presses; ++i) {
        const std::optional<qint64> opened = press(home);
        if (!opened || !press(home)) {
            stopAll();
            return fail(QStringLiteral("press %1 was not seen through").arg(i + 1), home);
        }
        openings.push_back(*opened);
    }
    stopAll();

    QStringList each;
    for (const qint64 ms : openings)
        each << QString::number(ms);
    say(QStringLiteral("press to dropdown, ms, in order: ") + each.join(QLatin1Char(' ')));
    std::vector<qint64> sorted = openings;
    std::sort(sorted.begin(), sorted.end());
    const qint64 median = percentile(sorted, 0.5);
    say(QStringLiteral("median %1 ms, 90th percentile %2 ms, slowest %3 ms, first %4 ms (goal: %5 ms, %6)")
            .arg(median)
            .arg(percentile(sorted, 0.9))
            .arg(sorted.back())
            .arg(openings.front())
            .arg(kGoalMs)
            .arg(median <= kGoalMs ? QStringLiteral("met") : QStringLiteral("missed")));
    return 0;
}
