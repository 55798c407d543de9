#include "app/AmbrelApp.h"
#include "app/UnixSignalWatcher.h"
#include "foundation/LogManager.h"
#include "platform/Platform.h"
#include "platform/QtScheduler.h"

#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>
#include <mutex>

namespace {

// Lines that arrive before the logger knows the platform's system facts are held
// back, so the shared logger is configured before its first use.
class StartupLogSink {
public:
    void operator()(const QString& line)
    {
        std::lock_guard lock(mutex_);
        if (ready_)
            LogManager::shared().log(line);
        else
            held_ << line;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        ready_ = true;
        for (const QString& line : std::as_const(held_)) LogManager::shared().log(line);
        held_.clear();
    }

private:
    std::mutex mutex_;
    bool ready_ = false;
    QStringList held_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ambrel, the battery and power utility of the menu bar."));
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Quit cleanly after SECONDS."),
                                 QStringLiteral("SECONDS"));
    QCommandLineOption platformOption(QStringLiteral("platform"),
                                      QStringLiteral("The machine to run on: sim (default) or linux."),
                                      QStringLiteral("KIND"), QStringLiteral("sim"));
    parser.addOption(quitAfter);
    parser.addOption(platformOption);
    parser.process(app);

    std::optional<double> quitAfterSeconds;
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const double seconds = parser.value(quitAfter).toDouble(&ok);
        if (!ok || !(seconds >= 0) || seconds > 86400.0 * 365) {
            std::fprintf(stderr, "ambrel: --quit-after needs a number of seconds\n");
            return 2;
        }
        quitAfterSeconds = seconds;
    }
    const auto kind = platform::Platform::kindFromName(parser.value(platformOption));
    if (!kind) {
        std::fprintf(stderr, "ambrel: unknown platform \"%s\" (sim or linux)\n",
                     qPrintable(parser.value(platformOption)));
        return 2;
    }

    platform::QtScheduler scheduler;
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, [] { QApplication::quit(); });

    auto sink = std::make_shared<StartupLogSink>();
    const platform::Paths paths = platform::Paths::fromEnvironment();
    auto created = platform::Platform::create(*kind, paths, scheduler, [sink](const QString& line) { (*sink)(line); });
    if (!created) {
        std::fprintf(stderr, "ambrel: %s\n", qPrintable(created.error()));
        return 1;
    }
    std::unique_ptr<platform::Platform> machine = std::move(created).value();

    LogManager::Environment environment = LogManager::defaultEnvironment();
    // The platform outlives every use the logger makes of it: main drains the log before it goes.
    environment.systemInfo = std::shared_ptr<const platform::SystemInfo>(&machine->systemInfo(), [](auto*) {});
    LogManager::configureShared(environment);
    LogManager& log = LogManager::shared();
    sink->release();

    int status = 0;
    {
        AmbrelApp ambrel(*machine, log);
        log.logSessionStart();

        platform::TimerHandle quitTimer;
        if (quitAfterSeconds)
            quitTimer = scheduler.schedule(platform::Duration(static_cast<long long>(*quitAfterSeconds * 1000)),
                                           [] { QApplication::quit(); });
        status = QApplication::exec();
    }
    log.drain();
    return status;
}
