#include "app/AmbrelApp.h"
#include "app/AmbrelAppDelegate.h"
#include "app/AppNotifications.h"
#include "app/DiagnosticsInputs.h"
#include "app/HelperCommand.h"
#include "app/MenuBarExtra.h"
#include "app/OverlayAlertPresentation.h"
#include "app/ProcessServices.h"
#include "app/RegisteredDefaults.h"
#include "app/ReviewShots.h"
#include "app/SettingsScene.h"
#include "app/SingleInstance.h"
#include "app/TestProbe.h"
#include "app/UnixSignalWatcher.h"
#include "foundation/HttpAnalyticsClient.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/LogEscaping.h"
#include "platform/MainThreadWaits.h"
#include "platform/Platform.h"
#include "platform/QtScheduler.h"
#include "platform/factory/PlatformFactory.h"
#include "platform/linux/UnixXpcConnection.h"
#include "platform/qt/MenuBarStripStatusBar.h"
#include "platform/qt/UserDefaultsFileWatcher.h"
#include "ui/kit/SystemFont.h"
#include "ui/menubar/IconGallery.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QEventLoop>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>
#include <mutex>

namespace {

// Lines that arrive before the logger knows the platform's system facts are held
// back until the logger exists; after retire() (the logger is going) they are dropped.
// The platform may report from its own threads, hence the lock around every use.
class StartupLogSink {
public:
    void operator()(const QString& line)
    {
        std::lock_guard lock(mutex_);
        if (log_)
            log_->log(line);
        else if (!retired_)
            held_ << line;
    }
    void release(LogManager& log)
    {
        std::lock_guard lock(mutex_);
        log_ = &log;
        for (const QString& line : std::as_const(held_))
            log_->log(line);
        held_.clear();
    }
    void retire()
    {
        std::lock_guard lock(mutex_);
        log_ = nullptr;
        retired_ = true;
    }

private:
    std::mutex mutex_;
    LogManager* log_ = nullptr;
    bool retired_ = false;
    QStringList held_;
};

// The desktop's light/dark switch reaches the application as a palette change; the shell listens for the
// system's appearance notification instead.
class ThemeChangeRelay final : public QObject {
public:
    explicit ThemeChangeRelay(platform::NotificationCenter& notifications) : notifications_(notifications) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            notifications_.post(QString::fromLatin1(kInterfaceThemeChangedNotification));
        return QObject::eventFilter(watched, event);
    }

private:
    platform::NotificationCenter& notifications_;
};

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

// The charging service releases a discharge before the process ends, waiting for the helper's reply at most
// 2 s; the event loop has stopped, so a nested one turns meanwhile. The 3 s bound only guards against a
// service that never answers.
void waitForQuitPreparation(AmbrelApp& ambrel, platform::Scheduler& scheduler)
{
    if (!ambrel.isPreparingQuit()) return;
    QEventLoop loop;
    QObject::connect(&ambrel, &AmbrelApp::quitPrepared, &loop, &QEventLoop::quit);
    const platform::TimerHandle bound = scheduler.schedule(std::chrono::seconds(3), [&loop] { loop.quit(); });
    const platform::mainthreadwaits::EventLoopScope running;
    loop.exec();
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
    auto created =
        platform::PlatformFactory::create({platform::PlatformKind::simulatedMac, std::nullopt, {}}, paths, scheduler);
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

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--helper") == 0) return runHelperCommand(argc, argv);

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
    QCommandLineOption statusBarOption(QStringLiteral("status-bar"),
                                       QStringLiteral("Where the menu-bar item lives: strip (default) or tray."),
                                       QStringLiteral("KIND"), QStringLiteral("strip"));
    QCommandLineOption shotsOption(
        QStringLiteral("shots"), QStringLiteral("Save screenshots of the menu bar and the panel into DIR, then quit."),
        QStringLiteral("DIR"));
    QCommandLineOption diagnosticsOption(
        QStringLiteral("diagnostics"), QStringLiteral("Print the support report of this Mac and the app, then quit."));
    QCommandLineOption renderIconsOption(QStringLiteral("render-icons"),
                                         QStringLiteral("Write the battery icon in every style and state into DIR."),
                                         QStringLiteral("DIR"));
    parser.addOption(quitAfter);
    parser.addOption(diagnosticsOption);
    parser.addOption(renderIconsOption);
    parser.addOption(platformOption);
    parser.addOption(statusBarOption);
    parser.addOption(shotsOption);
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("ambrel:// links to open."),
                                 QStringLiteral("[url...]"));
    parser.process(app);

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
    const auto kind = platform::PlatformFactory::kindFromName(parser.value(platformOption));
    if (!kind) {
        printError(QStringLiteral("unknown platform \"%1\" (sim or linux)").arg(parser.value(platformOption)));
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

    SingleInstance::Request request;
    for (const QString& argument : parser.positionalArguments())
        request.urls.append(QUrl(argument));
    if (request.urls.size() > SingleInstance::kMaxURLs) {
        printError(QStringLiteral("at most %1 URLs at a time").arg(SingleInstance::kMaxURLs));
        return 2;
    }

    // One application per home, decided by a lock the instance holds for its life: a later start hands its
    // URLs (or its reopen) to the holder and ends. Decided before anything slow, so the holder listens at once.
    const platform::Paths paths = platform::Paths::fromEnvironment();
    const bool printsReport = parser.isSet(diagnosticsOption);
    platform::QtScheduler scheduler;
    SingleInstance instance(paths.runtime(), scheduler);
    auto listening = platform::Result<void, QString>::success();
    // A review run never takes the place of a running instance.
    if (!parser.isSet(shotsOption) && !printsReport) {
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

    auto sink = std::make_shared<StartupLogSink>();
    const platform::Platform::LogSink platformLog = [sink](const QString& line) { (*sink)(line); };
    platform::PlatformChoice choice{*kind, std::nullopt, {}};
    // A report run shows no menu-bar item.
    if (!printsReport) {
        choice.statusBar = *statusBarKind;
        choice.stripOptions = platform::MenuBarStripStatusBar::optionsFromEnvironment(
            QProcessEnvironment::systemEnvironment(), platformLog);
    }
    auto created = platform::PlatformFactory::create(choice, paths, scheduler, platformLog);
    if (!created) {
        printError(created.error());
        return 1;
    }
    std::unique_ptr<platform::Platform> machine = std::move(created).value();

    LogManager::Environment environment = LogManager::defaultEnvironment();
    // The platform outlives every use the logger makes of it: main drains the log before it goes.
    environment.systemInfo = std::shared_ptr<const platform::SystemInfo>(&machine->systemInfo(), [](auto*) {});
    // The process-wide logger: installed here, before the services, and gone only after them.
    LogManager log(environment);
    sink->release(log);
    const auto retireSink = qScopeGuard([&sink] { sink->retire(); });
    const auto installedLog = ProcessWide<LogManager>::install(log);
    if (printsReport) {
        // The same report the support mail attaches, read with the app's registered defaults in place.
        machine->standardUserDefaults().registerDefaults(registeredDefaultsDictionary());
        const QByteArray text = diagnosticsReport(DiagnosticsSources{*machine}, log).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        log.drain();
        return 0;
    }
    instance.setLog(&log);
    const auto detachInstanceLog = qScopeGuard([&instance] { instance.setLog(nullptr); });
    if (!listening)
        log.log(QStringLiteral("⚠️ Single instance: not listening (") + platform::escapedForLog(listening.error()) +
                QStringLiteral("); later starts will not reach this one"));

    applyApplicationFont();
    platform::UserDefaults& defaults = machine->standardUserDefaults();
    // Another process (`defaults write`, a second instance) may change the domain while this one runs.
    platform::UserDefaultsFileWatcher defaultsWatcher(defaults, scheduler);
    platform::StatusBar* statusBar = machine->statusBar();
    if (!statusBar) {
        printError(QStringLiteral("no status bar to show the menu-bar item in"));
        log.drain();
        return 1;
    }
    auto* strip = dynamic_cast<platform::MenuBarStripStatusBar*>(statusBar);

    int status = 0;
    {
        QNetworkAccessManager network;
        HttpAnalyticsClient::registerDefaults(defaults);
        HttpAnalyticsClient analyticsClient(defaults, log, network);
        ProcessServices::Options options;
        // The new process finds the lock held and no one listening, so it waits until this one has ended
        // (marking its exit clean on the way) and takes over; a later start meanwhile waits the same way.
        options.relauncher = [&instance]() {
            instance.stopListening();
            auto launched = MenuBarIconVisibility::launchNewInstance();
            if (!launched) static_cast<void>(instance.listen());
            return launched;
        };
        const auto openSystemURL = [&log, &machine](const QUrl& url) {
            if (machine->workspace().openURL(url)) return;
            log.log(QStringLiteral("🔗 No system settings on this machine to open: ") + platform::escapedURLForLog(url));
        };
        options.openURL = openSystemURL;
        ProcessServices shared(*machine, *statusBar, log, analyticsClient, network, std::move(options));

        // Fired alerts become toasts, the glow and system notifications; it outlives the application object.
        OverlayAlertPresentation presentation(*machine, log, &shared.localization());
        AmbrelApp ambrel(AmbrelApp::Environment{*machine, log, shared, {}, &presentation, openSystemURL, {}});
        ambrel.body();
        AmbrelAppDelegate& delegate = ambrel.delegate();

        QObject::connect(&instance, &SingleInstance::requestReceived, &delegate,
                         [&delegate](const SingleInstance::Request& received) {
                             if (received.urls.isEmpty())
                                 delegate.applicationShouldHandleReopen(false);
                             else
                                 delegate.application(received.urls);
                             delegate.applicationDidBecomeActive();
                         });
        if (!request.urls.isEmpty()) scheduler.post([&delegate, urls = request.urls] { delegate.application(urls); });
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                         [&delegate](Qt::ApplicationState s) {
                             if (s == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
                         });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &ambrel, [&ambrel, &scheduler] {
            ambrel.applicationWillTerminate();
            waitForQuitPreparation(ambrel, scheduler);
        });
        ThemeChangeRelay themeRelay(machine->notificationCenter());
        app.installEventFilter(&themeRelay);

        std::unique_ptr<ReviewShots> shots;
        if (parser.isSet(shotsOption)) {
            shots = std::make_unique<ReviewShots>(
                parser.value(shotsOption), strip ? strip->widget() : nullptr, *ambrel.menuBarExtra(),
                ambrel.onboardingManager(), scheduler, log,
                ReviewShots::LowPower{ambrel.lowPowerModeController(), &ambrel.battery()});
            shots->setSystemVersion(machine->systemInfo().operatingSystemVersion());
            if (SettingsScene* scene = ambrel.settingsScene())
                shots->setSettingsPages(
                    [scene](SettingsPage page, QWidget* parent) { return scene->makePage(page, parent); });
            QObject::connect(shots.get(), &ReviewShots::finished, &app, [&status](bool ok) {
                status = ok ? 0 : 1;
                QApplication::quit();
            });
            shots->start();
        }

        // Only for the end-to-end tests: see TestProbe.h.
        const std::unique_ptr<TestProbe> probe =
            TestProbe::fromEnvironment(QProcessEnvironment::systemEnvironment(), scheduler);
        // Nothing of the running app asks for the USB peripherals yet (the power-flow card that shows them is not
        // placed), so a probed run starts their service, for its 3 s rescans to run under the test.
        if (probe) shared.usbPeripheralService();
        if (probe && probe->opensSettings())
            scheduler.post([&ambrel] {
                if (SettingsScene* scene = ambrel.settingsScene()) scene->open();
            });

        platform::TimerHandle quitTimer;
        if (quitAfterSeconds)
            quitTimer = scheduler.schedule(platform::Duration(static_cast<long long>(*quitAfterSeconds * 1000)),
                                           [] { QApplication::quit(); });
        const int exitCode = [] {
            const platform::mainthreadwaits::EventLoopScope running;
            return QApplication::exec();
        }();
        if (status == 0) status = exitCode;
    }
    log.drain();
    return status;
}
