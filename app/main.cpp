#include "app/ApplicationLaunch.h"
#include "app/DiagnosticsInputs.h"
#include "app/FontDatabaseWarmUp.h"
#include "app/HelperCommand.h"
#include "app/RegisteredDefaults.h"
#include "app/SingleInstance.h"
#include "app/UnixSignalWatcher.h"
#include "battery/BatteryReader.h"
#include "devices/IORegHIDSource.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessHttpPoster.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/QtScheduler.h"
#include "platform/SerialQueue.h"
#include "platform/factory/PlatformFactory.h"
#include "platform/linux/GlibcMallocTuning.h"
#include "platform/linux/InotifyLocalTimeZone.h"
#include "platform/linux/UnixXpcConnection.h"
#include "platform/linux/WorkerThreadCore.h"
#include "platform/qt/MediaModuleLoader.h"
#include "platform/qt/SoundProcess.h"
#include "platform/qt/UnsupportedWindowNotes.h"
#include "ui/kit/SystemFont.h"
#include "ui/menubar/IconGallery.h"
#include "widgets/views/WidgetGallery.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace foundation;
using namespace menubar;
using namespace kit;

namespace app {

namespace {

void printError(const QString& message)
{
    std::fprintf(stderr, "ambrel: %s\n", qPrintable(message));
}

void printNote(const QString& message)
{
    std::fprintf(stdout, "ambrel: %s\n", qPrintable(message));
}

void printText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// `ambrel --helper CALL [ARGS…]`: no window, no single instance, so it runs beside the app.
int runHelperCommand(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(2);
    if (arguments == QStringList{QStringLiteral("--help")} || arguments == QStringList{QStringLiteral("-h")}) {
        printText(stdout, helpercommand::usage());
        return 0;
    }
    // A malformed call needs no simulated Mac.
    if (const auto call = helpercommand::parseCall(arguments); !call) {
        printText(stderr, QStringLiteral("ambrel: %1\n%2").arg(call.error(), helpercommand::usage()));
        return static_cast<int>(helpercommand::Exit::usage);
    }
    const platform::Paths paths = platform::Paths::fromEnvironment();
    platform::QtScheduler scheduler;
    auto created = platform::PlatformFactory::create({platform::PlatformKind::simulatedMac, std::nullopt, {}, {}},
                                                     paths, scheduler);
    if (!created) {
        printError(created.error());
        return static_cast<int>(helpercommand::Exit::unreachable);
    }
    platform::UnixXpcConnection connection(
        paths.machServiceSocket(QString::fromLatin1(helperproto::kServiceName), true), scheduler);
    const auto outcome = helpercommand::run(arguments, created.value()->serviceManagement(), connection);
    printText(stdout, outcome.output);
    printText(stderr, outcome.error);
    return static_cast<int>(outcome.exit);
}

// `ambrel --play-sounds`: the app's child that plays its sounds (platform/qt/SoundProcess.h); no window, no single
// instance, and the media plug-in's problem, when it has one, is what each sound fails with.
int runSoundProcess(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString problem;
    const auto media =
        platform::MediaPlayerFactories::builtBesideProgram([&problem](const QString& line) { problem = line; });
    return platform::runSoundServer(media.audio, [&problem] { return problem; });
}

// `ambrel --post`: the app's child that posts one outside request (foundation/ProcessHttpPoster.h).
int runPostProcess(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return foundation::runHttpPostProcess(QCoreApplication::applicationDirPath());
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The help, the report and the galleries print or write files, and a hand-over of links to the running instance shows
// nothing: none of them needs a screen.
bool needsNoScreen(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "--help-all" || argument == "--diagnostics" ||
            argument.startsWith("--render-icons") || argument.startsWith("--render-widgets") ||
            !argument.startsWith('-'))
            return true;
    }
    return false;
}

} // namespace

} // namespace app

using namespace app;

int main(int argc, char** argv)
{
    platform::Paths::adoptBuildTreeHome();
    platform::Paths::keepRuntimeFilesUnderHome();
    platform::tuneMallocForALongRunningProcess();
    if (argc >= 2 && qstrcmp(argv[1], "--helper") == 0) return runHelperCommand(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], platform::soundprocess::kArgument) == 0) return runSoundProcess(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], foundation::ProcessHttpPoster::kArgument) == 0) return runPostProcess(argc, argv);
    // fontconfig reads its configuration while the rest of the start-up goes on, the application object's included.
    FontDatabaseWarmUp fontDatabase;
    platform::keepWorkerThreadsOnOneCore();
    // The battery's poll, the HID poll and a log line come at the same beat: one thread wakes for the three.
    platform::SerialQueue::shareWorkerThread({QString::fromLatin1(battery::BatteryReader::kQueueLabel),
                                              QString::fromLatin1(devices::IORegHIDSource::kQueueLabel),
                                              QString::fromLatin1(foundation::LogManager::kQueueLabel)},
                                             QByteArrayLiteral("reads-and-log"));

    // Without a display Qt's default platform aborts the process; what needs no screen draws offscreen instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay()) {
        if (!needsNoScreen(argc, argv)) {
            printError(QStringLiteral("no display to show the menu bar on: run it under one (./run starts a virtual "
                                      "display), or set QT_QPA_PLATFORM=offscreen"));
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    platform::silenceUnsupportedWindowNotes();
    QApplication app(argc, argv);
    // Qt's font database goes with the application object: the thread that may be filling it ends first.
    const auto endFontDatabaseWarmUp = qScopeGuard([&fontDatabase] { fontDatabase.join(); });
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's shared pool splits some image work across threads, one per core by default, and each thread it has made
    // stays 30 s with its stack and its event loop's descriptor; a menu bar's pictures are small, and two are plenty.
    QThreadPool::globalInstance()->setMaxThreadCount(std::min(2, QThread::idealThreadCount()));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ambrel, the battery and power utility of the menu bar."));
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Quit cleanly after SECONDS."),
                                 QStringLiteral("SECONDS"));
    // Not "platform": QApplication takes -platform and --platform for its own plugin before we read them.
    QCommandLineOption machineOption(QStringLiteral("machine"),
                                     QStringLiteral("The machine to run on: sim (default) or linux."),
                                     QStringLiteral("KIND"), QStringLiteral("sim"));
    QCommandLineOption statusBarOption(QStringLiteral("status-bar"),
                                       QStringLiteral("Where the menu-bar item lives: strip (default) or tray."),
                                       QStringLiteral("KIND"), QStringLiteral("strip"));
    QCommandLineOption diagnosticsOption(
        QStringLiteral("diagnostics"), QStringLiteral("Print the support report of this Mac and the app, then quit."));
    QCommandLineOption renderIconsOption(QStringLiteral("render-icons"),
                                         QStringLiteral("Write the battery icon in every style and state into DIR."),
                                         QStringLiteral("DIR"));
    QCommandLineOption renderWidgetsOption(
        QStringLiteral("render-widgets"),
        QStringLiteral("Write the three widgets in every family, mode and appearance across their states into DIR."),
        QStringLiteral("DIR"));
    parser.addOption(quitAfter);
    QCommandLineOption widgetFixturesOption(
        QStringLiteral("widget-fixtures"),
        QStringLiteral("With --render-widgets: also draw the snapshot documents in FOLDER (repeatable)."),
        QStringLiteral("FOLDER"));
    parser.addOption(renderWidgetsOption);
    parser.addOption(widgetFixturesOption);
    parser.addOption(diagnosticsOption);
    parser.addOption(renderIconsOption);
    parser.addOption(machineOption);
    parser.addOption(statusBarOption);
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("ambrel:// links to open."),
                                 QStringLiteral("[url...]"));
    parser.process(app);
    // The font database fills beside the rest of the start-up, for the menu bar's first texts (a start that hands
    // its links over waits for it as it ends, a few milliseconds).
    fontDatabase.fill();

    std::optional<double> quitAfterSeconds;
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const double seconds = parser.value(quitAfter).toDouble(&ok);
        if (!ok || !(seconds >= 0) || seconds > 86400.0 * 365) {
            printError(QStringLiteral("--quit-after needs a number of seconds"));
            return 2;
        }
        quitAfterSeconds = seconds;
    }
    const auto kind = platform::PlatformFactory::kindFromName(parser.value(machineOption));
    if (!kind) {
        printError(QStringLiteral("unknown machine \"%1\" (sim or linux)").arg(parser.value(machineOption)));
        return 2;
    }
    const auto statusBarKind = platform::statusBarBackendFromName(parser.value(statusBarOption));
    if (!statusBarKind) {
        printError(QStringLiteral("unknown status bar \"%1\" (strip or tray)").arg(parser.value(statusBarOption)));
        return 2;
    }
    if (parser.isSet(renderIconsOption)) {
        applyApplicationFont();
        const auto written = renderIconGallery(parser.value(renderIconsOption));
        if (!written) {
            printError(written.error());
            return 1;
        }
        printNote(
            QStringLiteral("wrote %1 images into %2").arg(written.value().size()).arg(parser.value(renderIconsOption)));
        return 0;
    }

    if (parser.isSet(renderWidgetsOption)) {
        applyApplicationFont();
        const auto written =
            widgetviews::renderWidgetGallery(parser.value(renderWidgetsOption), parser.values(widgetFixturesOption));
        if (!written) {
            printError(written.error());
            return 1;
        }
        printNote(QStringLiteral("wrote %1 files into %2")
                      .arg(written.value().size())
                      .arg(parser.value(renderWidgetsOption)));
        return 0;
    }

    SingleInstance::Request request;
    request.urls = parser.positionalArguments();
    if (request.urls.size() > SingleInstance::kMaxURLs) {
        printError(QStringLiteral("at most %1 URLs at a time").arg(SingleInstance::kMaxURLs));
        return 2;
    }
    // Refused here and at once: the running instance would cut the request off, and this start would wait on it.
    // Counted as the instance counts it, without the closing newline.
    if (const qsizetype length = SingleInstance::encode(request).chopped(1).size();
        length > SingleInstance::kMaxRequestBytes) {
        printError(QStringLiteral("the links are too long to open (%1 bytes; at most %2 at a time)")
                       .arg(length)
                       .arg(SingleInstance::kMaxRequestBytes));
        return 2;
    }

    // One application per home, decided by a lock the instance holds for its life: a later start hands its
    // URLs (or its reopen) to the holder and ends. Decided before anything slow, so the holder listens at once.
    const platform::Paths paths = platform::Paths::fromEnvironment();
    const bool printsReport = parser.isSet(diagnosticsOption);
    // Local times come from the zone read once and again when the system's zone changes.
    platform::InotifyLocalTimeZone localZone;
    auto createdScheduler =
        platform::PlatformFactory::createScheduler(paths, QProcessEnvironment::systemEnvironment(), localZone);
    if (!createdScheduler) {
        printError(createdScheduler.error());
        return 1;
    }
    platform::Scheduler& scheduler = *createdScheduler.value();
    SingleInstance instance(paths.runtime(), scheduler);
    auto listening = platform::Result<void, QString>::success();
    // A report run never takes the place of a running instance.
    if (!printsReport) {
        const auto claimed = instance.claim(request);
        if (!claimed) {
            printError(claimed.error());
            return 1;
        }
        if (claimed.value() == SingleInstance::Role::handedOver) {
            printNote(QStringLiteral("handed to the running instance"));
            return 0;
        }
        listening = instance.listen();
    }

    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, [] { QApplication::quit(); });

    ApplicationLaunch launch;
    launch.makePlatform = [&paths, &scheduler](platform::PlatformChoice choice, platform::Platform::LogSink log) {
        choice.soundProgram = QCoreApplication::applicationFilePath();
        return platform::PlatformFactory::create(choice, paths, scheduler, std::move(log));
    };
    launch.kind = *kind;
    launch.statusBar = *statusBarKind;
    if (printsReport) {
        // The same report the support mail attaches, read with the app's registered defaults in place.
        launch.instead = [](platform::Platform& machine, LogManager& log) {
            machine.standardUserDefaults().registerDefaults(registeredDefaultsDictionary());
            const QByteArray text = diagnosticsReport(DiagnosticsSources{machine}, log).toUtf8();
            std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
            return 0;
        };
    } else {
        launch.instance = &instance;
        launch.listening = std::move(listening);
        launch.urls = request.urls;
        launch.postingProgram = QCoreApplication::applicationFilePath();
    }
    platform::TimerHandle quitTimer;
    if (quitAfterSeconds)
        launch.started = [&quitTimer, &scheduler, seconds = *quitAfterSeconds](ApplicationLaunch::Running&) {
            quitTimer = scheduler.schedule(platform::Duration(static_cast<long long>(seconds * 1000)),
                                           [] { QApplication::quit(); });
        };
    const auto ran = runApplication(launch, scheduler);
    // Drawings still running on Qt's pool post their results to the scheduler, which goes before the application.
    QThreadPool::globalInstance()->waitForDone();
    if (!ran) {
        printError(ran.error());
        return 1;
    }
    return ran.value();
}
