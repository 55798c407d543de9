#pragma once

#include "support/LogLines.h"
#include "support/TestLogEnvironment.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"

#include "app/AlertPresentation.h"
#include "app/AmbrelApp.h"
#include "app/AmbrelAppDelegate.h"
#include "app/MenuBarExtra.h"
#include "app/MenuBarServices.h"
#include "app/ProcessServices.h"
#include "battery/BatteryService.h"
#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeAudioPlayer.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeEnergySamplerService.h"
#include "fakes/FakeHotKeys.h"
#include "fakes/FakeHttpPoster.h"
#include "fakes/FakeMenuBarDevicePinsManager.h"
#include "fakes/FakePowerSources.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSmcUserClient.h"
#include "fakes/FakeStatusBar.h"
#include "fakes/FakeSystemInfo.h"
#include "fakes/FakeWidgetBridge.h"
#include "fakes/FakeWorkspace.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/Platform.h"
#include "support/TempHome.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>

// The Mac's internal battery as the power-source list gives it.
inline platform::Value::Dictionary internalBattery(std::int64_t percent, bool onAC = false)
{
    return {{QStringLiteral("Type"), "InternalBattery"},
            {QStringLiteral("Current Capacity"), percent},
            {QStringLiteral("Max Capacity"), 100},
            {QStringLiteral("Power Source State"), onAC ? "AC Power" : "Battery Power"},
            {QStringLiteral("Is Charging"), onAC && percent < 100},
            {QStringLiteral("Time to Full Charge"), onAC ? 45 : -1},
            {QStringLiteral("Time to Empty"), onAC ? -1 : 185}};
}

// Records every way a fired alert becomes visible, in order.
class RecordingAlertPresentation final : public app::AlertPresentation {
public:
    std::vector<app::ToastRequest> toasts;
    std::vector<app::SystemNotificationRequest> notifications;
    std::vector<std::pair<std::int64_t, bool>> monitorUpdates;
    QStringList dismissScans;
    QStringList events; // "toast", "device toast", "notification", "monitor", "scan"

    void showToast(const app::ToastRequest& toast) override
    {
        toasts.push_back(toast);
        events << QStringLiteral("toast");
    }
    void showDeviceToast(const battery::BatteryAlert&, const devices::BluetoothDevice&,
                         std::optional<std::int64_t>) override
    {
        events << QStringLiteral("device toast");
    }
    void startBatteryNotificationMonitor(std::int64_t level, bool isCharging) override
    {
        monitorUpdates.emplace_back(level, isCharging);
        events << QStringLiteral("monitor");
    }
    void scanAndDismissBatteryAlert(const QString& reason, bool) override
    {
        dismissScans << reason;
        events << QStringLiteral("scan");
    }
    void postNotification(const app::SystemNotificationRequest& notification) override
    {
        notifications.push_back(notification);
        events << QStringLiteral("notification");
    }
};

// One run of the application over a platform made of fakes and the manual scheduler: what a process
// holds from start to exit. Several runs may share one home, as launches of the program share a Mac.
class ShellRun {
public:
    // realDevicePins: the process services make their own pins manager over the run's defaults instead of the fake.
    // moreBackends may set backends the run leaves to the platform's defaults (a process list, say).
    explicit ShellRun(const platform::Paths& paths, std::int64_t batteryPercent = 62, bool onAC = false,
                      bool realDevicePins = false,
                      const std::function<void(platform::Platform::Backends&)>& moreBackends = {})
    {
        auto power = std::make_unique<FakePowerSources>();
        powerSources = power.get();
        setBattery(batteryPercent, onAC);
        auto registryFake = std::make_unique<FakeRegistry>();
        registryFake->add(QStringLiteral("AppleSMC"));
        registry = registryFake.get();
        auto system = std::make_unique<FakeSystemInfo>();
        systemInfo = system.get();
        auto apps = std::make_unique<FakeWorkspace>();
        workspace = apps.get();
        platform::Platform::Backends backends;
        backends.powerSources = std::move(power);
        backends.registry = std::move(registryFake);
        backends.smcUserClient = std::make_unique<FakeSmcUserClient>();
        backends.systemInfo = std::move(system);
        backends.workspace = std::move(apps);
        backends.displays = std::make_unique<FakeDisplays>();
        backends.audioPlayerFactory = FakeAudioPlayer::factory(sounds);
        auto keys = std::make_unique<FakeHotKeys>(scheduler);
        hotKeys = keys.get();
        backends.hotKeys = std::move(keys);
        if (moreBackends) moreBackends(backends);
        platform = std::make_unique<platform::Platform>(paths, scheduler, std::move(backends));

        log = std::make_unique<foundation::LogManager>(testing_support::testLogEnvironment(paths.applicationSupport()));

        statusBar = std::make_unique<FakeStatusBar>(&platform->standardUserDefaults());
        app::ProcessServices::Options options;
        options.relauncher = [this]() {
            ++relaunches;
            return platform::Result<void, QString>::success();
        };
        options.terminator = [this](const QString&) { ++terminations; };
        energySampler = handIn<FakeEnergySamplerService>(options.energySampler);
        widgetBridge = handIn<FakeWidgetBridge>(options.widgetBridge);
        if (!realDevicePins) devicePins = handIn<FakeMenuBarDevicePinsManager>(options.devicePins);
        shared =
            std::make_unique<app::ProcessServices>(*platform, *statusBar, *log, analytics, http, std::move(options));
        charging = &shared->chargingService();
    }

    ~ShellRun()
    {
        // The application goes before the services it was handed, and the log is written out last.
        app.reset();
        shared.reset();
        log->drain();
    }

    void setBattery(std::int64_t percent, bool onAC = false)
    {
        powerSources->setDescriptions({internalBattery(percent, onAC)},
                                      onAC ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));
    }

    // The Mac's power source changes, and the system says so; the battery service reads it on the next turn.
    void changePowerSource(std::int64_t percent, bool onAC = false)
    {
        setBattery(percent, onAC);
        powerSources->emitChange();
        settleBatteryReads();
    }
    // Runs posted work and waits for the battery service's reads (a marker on its queue) and the
    // background worker until none has any left.
    void settleBatteryReads()
    {
        do {
            if (app) app->battery().readQueue().sync([] {});
            platform->backgroundWork().waitUntilIdle();
        } while (scheduler.runPending() > 0);
    }

    platform::UserDefaults& defaults() { return platform->standardUserDefaults(); }

    // Runs the application's constructor; the two start-up tasks wait for the scheduler.
    app::AmbrelApp& construct()
    {
        app = std::make_unique<app::AmbrelApp>(
            app::AmbrelApp::Environment{*platform, *log, *shared, [this](const QString& step) { steps << step; },
                                        &presentation, [this](const QUrl& url) { openedURLs << url; },
                                        [this] { return bluetooth; }, nullptr, afterFirstIconFrame});
        return *app;
    }
    // Constructs, builds the scenes and lets the label appear, as a launch does.
    app::AmbrelApp& launch()
    {
        construct();
        app->body();
        scheduler.runPending();
        return *app;
    }

    FakeStatusItem* item() const
    {
        return app && app->menuBarExtra() ? static_cast<FakeStatusItem*>(app->menuBarExtra()->statusItem()) : nullptr;
    }

    // Logged messages without the version prefix.
    QStringList logLines() { return testing_support::loggedMessages(*log); }
    QStringList newLogLines()
    {
        const QStringList all = logLines();
        const QStringList fresh = all.mid(seenLines_);
        seenLines_ = all.size();
        return fresh;
    }

    platform::ManualScheduler scheduler;
    FakePowerSources* powerSources = nullptr;
    FakeRegistry* registry = nullptr;
    FakeSystemInfo* systemInfo = nullptr;
    FakeWorkspace* workspace = nullptr;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<foundation::LogManager> log;
    std::unique_ptr<FakeStatusBar> statusBar;
    FakeAnalyticsClient analytics;
    FakeHttpPoster http;
    std::unique_ptr<app::ProcessServices> shared;
    std::unique_ptr<app::AmbrelApp> app;
    // The fakes the process services were handed; they own them.
    // The real one, over the fakes: no helper is registered, so it holds and discharges nothing.
    charging::ChargingService* charging = nullptr;
    FakeEnergySamplerService* energySampler = nullptr;
    FakeWidgetBridge* widgetBridge = nullptr;
    // Null for a run with the real pins manager.
    FakeMenuBarDevicePinsManager* devicePins = nullptr;
    // The platform's global hot keys, under the real shortcut manager.
    FakeHotKeys* hotKeys = nullptr;
    // What the application's sound player was asked to play.
    std::shared_ptr<FakeAudioPlayer::Journal> sounds = std::make_shared<FakeAudioPlayer::Journal>();

    RecordingAlertPresentation presentation;
    QStringList steps;
    // Handed to the application as the program's wait for the first drawn icon; unset, the tasks are posted.
    std::function<void(std::function<void()>)> afterFirstIconFrame;
    QList<QUrl> openedURLs;
    devices::BluetoothAuthorization bluetooth = devices::BluetoothAuthorization::allowedAlways;
    int relaunches = 0;
    int terminations = 0;

private:
    // Fills an options slot with a new fake and answers it.
    template <typename Fake, typename Interface> static Fake* handIn(std::unique_ptr<Interface>& slot)
    {
        auto fake = std::make_unique<Fake>();
        Fake* raw = fake.get();
        slot = std::move(fake);
        return raw;
    }

    qsizetype seenLines_ = 0;
};

// A throw-away home and the run of the application in it; relaunch() ends one run and starts the next
// over the same files.
class ShellHarness {
public:
    ShellRun& run() { return *run_; }
    ShellRun& start(std::int64_t batteryPercent = 62, bool onAC = false)
    {
        run_.reset();
        run_ = std::make_unique<ShellRun>(home.paths(), batteryPercent, onAC, realDevicePins, moreBackends);
        return *run_;
    }
    // The process ends without the will-terminate notification (a crash or a kill).
    void kill() { run_.reset(); }

    testing_support::TempHome home;
    // Runs started from now on pin devices for real.
    bool realDevicePins = false;
    // Runs started from now on take these backends too.
    std::function<void(platform::Platform::Backends&)> moreBackends;

private:
    std::unique_ptr<ShellRun> run_;
};
