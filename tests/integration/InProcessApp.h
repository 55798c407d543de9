#pragma once

// The application as app/main.cpp wires it over the simulated Mac, built in the test's own process so a test can
// reach its widgets: minus the single-instance lock, the signal watcher, the network analytics client and outside
// requests.

#include "integration/SystemProcesses.h"

#include "app/AmbrelApp.h"
#include "app/OverlayAlertPresentation.h"
#include "app/ProcessServices.h"
#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeHttpPoster.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/Platform.h"
#include "platform/QtScheduler.h"
#include "platform/factory/PlatformFactory.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/overlays/Toast.h"

#include <functional>
#include <memory>

namespace testing_support {

// AMBREL_HOME points at the test's home while the application runs in this process.
class HomeVariable {
public:
    explicit HomeVariable(const QString& home) : previous_(qgetenv("AMBREL_HOME"))
    {
        qputenv("AMBREL_HOME", home.toUtf8());
    }
    ~HomeVariable() { qputenv("AMBREL_HOME", previous_); }

private:
    QByteArray previous_;
};

// The application as app/main.cpp wires it over the simulated Mac, minus the single-instance lock, the signal
// watcher, the network analytics client and outside requests (a poster that sends nothing).
struct InProcessApp {
    // `onToast` sees every battery toast the presenter shows, as the real view shows it.
    explicit InProcessApp(const SystemHome& home, std::function<void(const overlays::ToastContent&)> onToast = {})
        : homeVariable(home.path()), paths(platform::Paths::underRoot(home.path()))
    {
        auto created = platform::PlatformFactory::create(
            {platform::PlatformKind::simulatedMac, platform::StatusBarBackend::strip, {}, {}}, paths, scheduler,
            [this](const QString& line) { platformLines << line; });
        if (!created) {
            error = created.error();
            return;
        }
        machine = std::move(created).value();
        foundation::LogManager::Environment environment = foundation::LogManager::defaultEnvironment();
        environment.applicationSupportFolder = [support = paths.applicationSupport()] {
            return std::optional<QString>(support);
        };
        environment.systemInfo = std::shared_ptr<const platform::SystemInfo>(&machine->systemInfo(), [](auto*) {});
        log = std::make_unique<foundation::LogManager>(environment);
        installedLog = foundation::ProcessWide<foundation::LogManager>::install(*log);
        if (!machine->statusBar()) {
            error = QStringLiteral("no status bar");
            return;
        }
        app::ProcessServices::Options options;
        options.relauncher = [] { return platform::Result<void, QString>::success(); };
        options.terminator = [](const QString&) {};
        shared = std::make_unique<app::ProcessServices>(*machine, *machine->statusBar(), *log, analytics, http,
                                                        std::move(options));
        overlays::OverlayWindow::Views views;
        if (onToast)
            views.makeToast = [this, onToast](const overlays::ToastContent& content, overlays::ToastManager& manager,
                                              std::function<void()> onDismiss) {
                onToast(content);
                return static_cast<QWidget*>(
                    new overlays::Toast(presentation->overlayContext(), content, manager, std::move(onDismiss)));
            };
        presentation =
            std::make_unique<app::OverlayAlertPresentation>(*machine, *log, &shared->localization(), std::move(views));
        app = std::make_unique<app::AmbrelApp>(app::AmbrelApp::Environment{
            *machine, *log, *shared, {}, presentation.get(), [](const QUrl&) {}, {}, &presentation->overlays()});
        app->body();
    }
    ~InProcessApp()
    {
        // In the order main's scopes end them: the application, the presentation, the services, then the log.
        app.reset();
        presentation.reset();
        shared.reset();
        installedLog.reset();
        if (log) log->drain();
    }

    HomeVariable homeVariable;
    platform::Paths paths;
    platform::QtScheduler scheduler;
    QStringList platformLines;
    QString error;
    std::unique_ptr<platform::Platform> machine;
    std::unique_ptr<foundation::LogManager> log;
    foundation::ProcessWide<foundation::LogManager>::Installation installedLog;
    FakeAnalyticsClient analytics;
    FakeHttpPoster http;
    std::unique_ptr<app::ProcessServices> shared;
    std::unique_ptr<app::OverlayAlertPresentation> presentation;
    std::unique_ptr<app::AmbrelApp> app;
};

} // namespace testing_support
