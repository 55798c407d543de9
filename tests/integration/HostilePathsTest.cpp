// Things that are no regular file, or no sane one, in place of the settings file
// and of the log: the app must start, run and quit on time with its reason logged,
// and lose nothing that sat beside them. Every case runs its own app (and the
// simulator that app starts) in its own AMBREL_HOME, all at once.

#include "integration/SystemProcesses.h"
#include "platform/SafeFile.h"
#include "support/HostilePath.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using testing_support::HostileKind;
using testing_support::SystemHome;

constexpr int kDeadlineMs = 15000;
constexpr const char* kSettings = "Library/Preferences/io.tarnwick.ambrel.json";
const QByteArray kNeighbourBytes = R"({"kept": {"string": "beside"}})";

enum class Target { settings, log };

struct Case {
    Target target;
    HostileKind kind;
    // Expected in the log for a settings case, on standard error for a log case.
    const char* line;
};

const Case kCases[] = {
    {Target::settings, HostileKind::fifo, "io.tarnwick.ambrel.json is a FIFO, not a regular file; kept it as"},
    {Target::settings, HostileKind::devZero, "is a character device, not a regular file; kept it as"},
    {Target::settings, HostileKind::directory, "is a directory, not a regular file; kept it as"},
    {Target::settings, HostileKind::danglingLink, "which does not exist; the domain starts empty"},
    {Target::settings, HostileKind::unreadable, "cannot be read (Permission denied); it is left as it is"},
    {Target::settings, HostileKind::oversize, "is too large (67108865 bytes"},
    {Target::log, HostileKind::fifo, "it is a FIFO, not a regular file"},
    {Target::log, HostileKind::devZero, "it is a character device, not a regular file"},
    {Target::log, HostileKind::directory, "it is a directory, not a regular file"},
    {Target::log, HostileKind::danglingLink, "No such file or directory"},
    {Target::log, HostileKind::unreadable, "Permission denied"},
    // Not refused: rotated away whole into ambrel.log.1, and the log goes on.
    {Target::log, HostileKind::oversize, nullptr},
};

// The test reads through the safe reader too: a FIFO staged as the log would hang a plain open.
QByteArray readBytes(const QString& path)
{
    auto read = platform::SafeFile::readAll(path);
    return read ? std::move(read).value() : QByteArray();
}

struct AppRun {
    const Case* hostileCase;
    SystemHome home;
    QString hostile;   // the staged path
    QString neighbour; // a real file beside it, which must come through untouched
    std::unique_ptr<QProcess> app = std::make_unique<QProcess>();

    QString name() const
    {
        return QStringLiteral("%1 in place of the %2")
            .arg(QString::fromLatin1(testing_support::hostileKindName(hostileCase->kind)),
                 hostileCase->target == Target::settings ? QStringLiteral("settings") : QStringLiteral("log"));
    }
};

void stage(AppRun& run)
{
    ASSERT_TRUE(run.home.isValid());
    run.hostile = run.hostileCase->target == Target::settings ? run.home.file(QString::fromLatin1(kSettings))
                                                              : run.home.logPath();
    const QString folder = QFileInfo(run.hostile).path();
    testing_support::makeHostile(run.hostile, run.hostileCase->kind);
    run.neighbour = folder + QStringLiteral("/io.tarnwick.neighbour.json");
    QFile neighbour(run.neighbour);
    ASSERT_TRUE(neighbour.open(QIODevice::WriteOnly));
    ASSERT_EQ(neighbour.write(kNeighbourBytes), kNeighbourBytes.size());

    // Files, not pipes: nothing reads the pipes while the other cases are awaited.
    run.app->setStandardOutputFile(run.home.file(QStringLiteral("stdout.txt")));
    run.app->setStandardErrorFile(run.home.file(QStringLiteral("stderr.txt")));
    ASSERT_TRUE(run.home.start(*run.app, QStringLiteral("ambrel"),
                               {QStringLiteral("--quit-after"), QStringLiteral("2")}, SystemHome::Channels::asSet));
}

// What was staged is still there, or kept aside beside its name.
void expectNothingLost(const AppRun& run)
{
    EXPECT_EQ(readBytes(run.neighbour), kNeighbourBytes);
    const QFileInfo hostile(run.hostile);
    if (run.hostileCase->target == Target::log) {
        if (run.hostileCase->kind == HostileKind::oversize) {
            EXPECT_EQ(QFileInfo(run.hostile + QStringLiteral(".1")).size(), testing_support::kOversizeBytes);
            return;
        }
        // Refused, so left exactly where it was.
        EXPECT_TRUE(hostile.exists() || hostile.isSymLink());
        if (run.hostileCase->kind == HostileKind::directory) {
            EXPECT_TRUE(QFileInfo::exists(run.hostile + "/inside"));
        }
        return;
    }
    if (run.hostileCase->kind == HostileKind::danglingLink) {
        EXPECT_TRUE(hostile.isSymLink()); // the user's link stays
        return;
    }
    if (run.hostileCase->kind == HostileKind::unreadable) {
        EXPECT_TRUE(hostile.exists()); // not read, so not judged: it stays where it is
        return;
    }
    const QStringList aside = QDir(hostile.path())
                                  .entryList({hostile.fileName() + QStringLiteral(".corrupt-*")},
                                             QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
}

TEST(HostilePathsTest, AppQuitsOnTimeWithItsReasonAndLosesNothing)
{
    std::vector<std::unique_ptr<AppRun>> runs;
    for (const Case& hostileCase : kCases) {
        if (hostileCase.kind == HostileKind::unreadable && !testing_support::permissionBitsBindUs()) {
            std::printf("note: unreadable %s row left out: running as root, whom permission bits do not stop\n",
                        hostileCase.target == Target::settings ? "settings" : "log");
            continue;
        }
        auto run = std::make_unique<AppRun>();
        run->hostileCase = &hostileCase;
        stage(*run);
        if (::testing::Test::HasFatalFailure()) return;
        runs.push_back(std::move(run));
    }

    QElapsedTimer clock;
    clock.start();
    for (const auto& run : runs) {
        SCOPED_TRACE(run->name().toStdString());
        const bool finished =
            run->app->waitForFinished(static_cast<int>(std::max<qint64>(0, kDeadlineMs - clock.elapsed())));
        EXPECT_TRUE(finished) << "still running after " << kDeadlineMs << " ms";
        if (!finished) {
            run->app->kill();
            run->app->waitForFinished(2000);
            continue;
        }
        EXPECT_EQ(run->app->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->app->exitCode(), 0);

        const QString log = QString::fromUtf8(readBytes(run->home.logPath()));
        const QString standardError = QString::fromUtf8(readBytes(run->home.file(QStringLiteral("stderr.txt"))));
        if (run->hostileCase->target == Target::settings) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(run->hostileCase->line))) << "log:\n" << log.toStdString();
        } else if (run->hostileCase->line) {
            const QString expected = QStringLiteral("ambrel: cannot write the log at ") + run->hostile +
                                     QStringLiteral(": ") + QString::fromUtf8(run->hostileCase->line) + u'\n';
            EXPECT_EQ(standardError.count(QStringLiteral("cannot write the log")), 1) << standardError.toStdString();
            EXPECT_TRUE(standardError.contains(expected)) << standardError.toStdString();
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("SESSION START"))) << log.toStdString();
            EXPECT_FALSE(standardError.contains(QStringLiteral("cannot write the log"))) << standardError.toStdString();
        }
        expectNothingLost(*run);
    }
    RecordProperty("allCasesMs", static_cast<int>(clock.elapsed()));

    // The simulators the apps started would linger a few seconds; end them now.
    std::vector<std::unique_ptr<QProcess>> shutdowns;
    for (const auto& run : runs) {
        auto cli = std::make_unique<QProcess>();
        static_cast<void>(run->home.start(*cli, QStringLiteral("ambrel-sim"), {QStringLiteral("shutdown")}));
        shutdowns.push_back(std::move(cli));
    }
    for (const auto& cli : shutdowns)
        cli->waitForFinished(5000);
}

} // namespace
