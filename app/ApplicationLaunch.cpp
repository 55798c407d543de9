#include "app/ApplicationLaunch.h"

#include "app/AmbrelApp.h"
#include "app/AmbrelAppDelegate.h"
#include "app/AppNotifications.h"
#include "app/FirstIconFrame.h"
#include "app/HeldUntilFirstFrame.h"
#include "app/MenuBarExtra.h"
#include "app/OverlayAlertPresentation.h"
#include "app/ProcessServices.h"
#include "app/RestingMainThread.h"
#include "app/SettingsReset.h"
#include "app/SettingsScene.h"
#include "app/TestProbe.h"
#include "foundation/HttpAnalyticsClient.h"
#include "foundation/LazyHttpPoster.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessHttpPoster.h"
#include "foundation/ProcessWide.h"
#include "platform/LogEscaping.h"
#include "platform/MainThreadWaits.h"
#include "platform/linux/WorkerThreadCore.h"
#include "platform/qt/MenuBarStripStatusBar.h"
#include "platform/qt/UserDefaultsFileWatcher.h"
#include "ui/kit/AnimationClock.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include <mutex>

using namespace foundation;
using namespace menubar;
using namespace kit;

namespace app {

namespace {

// A bar that never paints the item (hidden, or its window never exposed) holds the services back no longer than this.
constexpr platform::Duration kLongestWaitForTheFirstIconFrame = std::chrono::seconds(1);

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

} // namespace

platform::Result<int, QString> runApplication(const ApplicationLaunch& launch, platform::Scheduler& scheduler)
{
    using Ran = platform::Result<int, QString>;
    if (!launch.makePlatform) return Ran::failure(QStringLiteral("no way to make the platform"));
    auto sink = std::make_shared<StartupLogSink>();
    const platform::Platform::LogSink platformLog = [sink](const QString& line) { (*sink)(line); };
    platform::PlatformChoice choice{launch.kind, std::nullopt, {}, {}};
    // A report run shows no menu-bar item.
    if (!launch.instead) {
        choice.statusBar = launch.statusBar;
        choice.stripOptions = platform::MenuBarStripStatusBar::optionsFromEnvironment(
            QProcessEnvironment::systemEnvironment(), platformLog);
        // The machine's clock, as the app reads it: in the zone held in memory, where a local time of the C library
        // reads the zone file again at every minute's tick.
        if (!choice.stripOptions.clock) choice.stripOptions.clock = [&scheduler] { return scheduler.now(); };
    }
    auto created = launch.makePlatform(choice, platformLog);
    if (!created) return Ran::failure(created.error());
    std::unique_ptr<platform::Platform> machine = std::move(created).value();

    LogManager::Environment environment = LogManager::defaultEnvironment();
    environment.clock = [&scheduler] { return scheduler.now(); };
    // The platform outlives every use the logger makes of it: the log is drained before it goes.
    environment.systemInfo = std::shared_ptr<const platform::SystemInfo>(&machine->systemInfo(), [](auto*) {});
    // The process-wide logger: installed here, before the services, and gone only after them.
    LogManager log(environment);
    sink->release(log);
    const auto retireSink = qScopeGuard([&sink] { sink->retire(); });
    const auto installedLog = ProcessWide<LogManager>::install(log);
    if (launch.instead) {
        const int status = launch.instead(*machine, log);
        log.drain();
        return Ran::success(status);
    }
    SingleInstance* instance = launch.instance;
    if (instance) instance->setLog(&log);
    const auto detachInstanceLog = qScopeGuard([instance] {
        if (instance) instance->setLog(nullptr);
    });
    if (instance && !launch.listening)
        log.log(QStringLiteral("⚠️ Single instance: not listening (") +
                platform::escapedForLog(launch.listening.error()) +
                QStringLiteral("); later starts will not reach this one"));

    applyApplicationFont();
    // Every animation of the process runs on the scheduler, and stands still while the Mac reduces motion.
    AnimationClock animationClock(scheduler, &machine->interfacePreferences());
    platform::UserDefaults& defaults = machine->standardUserDefaults();
    // A reset the last instance asked for (see SettingsReset) happens before anything reads a setting.
    SettingsReset::applyPendingReset(machine->paths(), defaults, log);
    // Another process (`defaults write`, a second instance) may change the domain while this one runs.
    platform::UserDefaultsFileWatcher defaultsWatcher(defaults, scheduler);
    platform::StatusBar* statusBar = machine->statusBar();
    if (!statusBar) {
        log.drain();
        return Ran::failure(QStringLiteral("no status bar to show the menu-bar item in"));
    }
    auto* strip = dynamic_cast<platform::MenuBarStripStatusBar*>(statusBar);

    int status = 0;
    {
        // Qt Network is mapped only once the first outside request is posted, and then in the child that posts it.
        LazyHttpPoster inProcess(QCoreApplication::applicationDirPath(), log, scheduler);
        ProcessHttpPoster fromChild(launch.postingProgram, scheduler);
        HttpPoster& http = launch.postingProgram.isEmpty() ? static_cast<HttpPoster&>(inProcess) : fromChild;
        HttpAnalyticsClient::registerDefaults(defaults);
        HttpAnalyticsClient analyticsClient(defaults, log, http);
        ProcessServices::Options options;
        // The new process finds the lock held and no one listening, so it waits until this one has ended
        // (marking its exit clean on the way) and takes over; a later start meanwhile waits the same way.
        if (instance)
            options.relauncher = [instance]() {
                instance->stopListening();
                auto launched = MenuBarIconVisibility::launchNewInstance();
                if (!launched) static_cast<void>(instance->listen());
                return launched;
            };
        // The system opens addresses from another process: asked on the worker, a refusal logged when it comes
        // back, unless this block has ended by then.
        const auto urlOpening = std::make_shared<int>(0);
        const auto openSystemURL = [&log, &machine, opening = std::weak_ptr<const void>(urlOpening)](const QUrl& url) {
            platform::Workspace& workspace = machine->workspace();
            machine->backgroundWork().run(
                platform::WorkOwner(opening), [&workspace, url] { return workspace.openURL(url); },
                [&log, url](bool opened) {
                    if (opened) return;
                    log.log(QStringLiteral("🔗 No system settings on this machine to open: ") +
                            platform::escapedURLForLog(url));
                });
        };
        options.openURL = openSystemURL;
        ProcessServices shared(*machine, *statusBar, log, analyticsClient, http, std::move(options));

        // Fired alerts become toasts, the glow and system notifications; it outlives the application object.
        OverlayAlertPresentation presentation(*machine, log, &shared.localization());
        // What the icon does not need waits until the strip has drawn it; the desktop's tray draws it out of sight.
        HeldUntilFirstFrame afterFirstFrame(scheduler);
        AmbrelApp::Environment appEnvironment{
            *machine, log, shared, {}, &presentation, openSystemURL, {}, &presentation.overlays(), {}};
        if (strip)
            appEnvironment.afterFirstIconFrame = [&afterFirstFrame](std::function<void()> work) {
                afterFirstFrame.add(std::move(work));
            };
        AmbrelApp ambrel(std::move(appEnvironment));
        ambrel.body();
        AmbrelAppDelegate& delegate = ambrel.delegate();
        // The moment the battery first shows in the bar, in the clock a start-up benchmark reads beside its own.
        std::unique_ptr<FirstIconFrame> firstFrame;
        if (strip) {
            firstFrame = std::make_unique<FirstIconFrame>(
                *strip->widget(), [&ambrel] { return ambrel.menuBarExtra() && ambrel.menuBarExtra()->hasLabelImage(); },
                [&log, &afterFirstFrame] {
                    log.log(QStringLiteral("🖼️ Menu bar icon: first image drawn (monotonic clock %1 ms)")
                                .arg(FirstIconFrame::monotonicMilliseconds(), 0, 'f', 3));
                    afterFirstFrame.release();
                });
            afterFirstFrame.releaseAfter(kLongestWaitForTheFirstIconFrame);
        }
        // From the first frame on, the main thread shares the workers' core whenever only the bar is shown.
        RestingMainThread resting([](bool atRest) { platform::keepThreadWithWorkers(atRest); });
        if (strip)
            afterFirstFrame.add([watch = QPointer<RestingMainThread>(&resting), strip] {
                if (!watch) return;
                watch->setMenuBarWindow(strip->widget()->windowHandle());
                watch->start();
            });
        else
            resting.start();

        if (instance)
            QObject::connect(instance, &SingleInstance::requestReceived, &delegate,
                             [&delegate](const SingleInstance::Request& received) {
                                 if (received.urls.isEmpty())
                                     delegate.applicationShouldHandleReopen(false);
                                 else
                                     delegate.application(received.urls);
                                 delegate.applicationDidBecomeActive();
                             });
        if (!launch.urls.isEmpty()) scheduler.post([&delegate, urls = launch.urls] { delegate.application(urls); });
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &delegate,
                         [&delegate](Qt::ApplicationState s) {
                             if (s == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
                         });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &ambrel, [&ambrel, &scheduler] {
            ambrel.applicationWillTerminate();
            waitForQuitPreparation(ambrel, scheduler);
        });
        ThemeChangeRelay themeRelay(machine->notificationCenter());
        qApp->installEventFilter(&themeRelay);

        ApplicationLaunch::Running running{*machine, log, ambrel, presentation.overlays(), animationClock, strip};
        if (launch.started) launch.started(running);

        // Only for the end-to-end tests: see TestProbe.h.
        const std::unique_ptr<TestProbe> probe =
            TestProbe::fromEnvironment(QProcessEnvironment::systemEnvironment(), scheduler);
        // Only the Battery page's chargers card asks for the USB peripherals, once that page is opened, so a probed
        // run starts their service, for its 3 s rescans to run under the test.
        if (probe) shared.usbPeripheralService();
        if (probe && probe->opensSettings())
            scheduler.post([&ambrel] {
                if (SettingsScene* scene = ambrel.settingsScene()) scene->open();
            });

        status = [] {
            const platform::mainthreadwaits::EventLoopScope loop;
            return QApplication::exec();
        }();
    }
    log.drain();
    return Ran::success(status);
}

} // namespace app
