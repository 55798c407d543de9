#include "app/UnixSignalWatcher.h"
#include "foundation/LogManager.h"
#include "platform/QtScheduler.h"

#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <csignal>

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
    parser.addOption(quitAfter);
    parser.process(app);

    platform::QtScheduler scheduler;
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, [] { QApplication::quit(); });

    LogManager& log = LogManager::shared();
    log.logSessionStart();

    platform::TimerHandle quitTimer;
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const double seconds = parser.value(quitAfter).toDouble(&ok);
        if (!ok || !(seconds >= 0) || seconds > 86400.0 * 365) {
            fprintf(stderr, "ambrel: --quit-after needs a number of seconds\n");
            return 2;
        }
        quitTimer = scheduler.schedule(platform::Duration(static_cast<long long>(seconds * 1000)),
                                       [] { QApplication::quit(); });
    }

    const int status = QApplication::exec();
    log.drain();
    return status;
}
