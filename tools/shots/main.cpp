#include "app/AmbrelApp.h"
#include "app/ApplicationLaunch.h"
#include "app/SettingsScene.h"
#include "app/UnixSignalWatcher.h"
#include "foundation/AppLanguage.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "platform/MainThreadWaits.h"
#include "platform/Platform.h"
#include "platform/QtScheduler.h"
#include "platform/factory/PlatformFactory.h"
#include "platform/qt/MenuBarStripStatusBar.h"
#include "tools/shots/ReviewShots.h"
#include "ui/kit/AnimationClock.h"

#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <QtCore/QSet>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

using namespace shots;
using namespace app;
using namespace foundation;
using namespace settings;

// `ambrel-shots [--language CODE] DIR`: runs the application on the simulated Mac that serves AMBREL_HOME, as
// `ambrel` does, in the in-app language CODE when one is given, saves the review screenshots into DIR and quits; the
// exit status says whether every shot was saved. A review run never takes the place of a running instance.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Saves the review screenshots of Ambrel on the simulated Mac into DIR, then quits."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("dir"), QStringLiteral("Where the screenshots go."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("Shoots in the in-app language CODE (de, ja, zh-Hans, …)."),
                                            QStringLiteral("CODE"));
    parser.addOption(languageOption);
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: ambrel-shots [--language CODE] DIR\n");
        return 2;
    }
    const QString folder = parser.positionalArguments().front();
    std::optional<AppLanguage> language;
    if (parser.isSet(languageOption)) {
        language = AppLanguage::fromRawValue(parser.value(languageOption));
        if (!language || *language == AppLanguage::system) {
            std::fprintf(stderr, "ambrel-shots: no in-app language %s\n", qPrintable(parser.value(languageOption)));
            return 2;
        }
    }

    // The views shot on their own run over in-process simulated Macs that settle by waiting for their queues while
    // the loop turns, so a waiting call is named once per kind on stderr instead of ending the review; `ambrel` and
    // the tests still stop on one.
    // The handler is copied for each report, so what was named lives beside it.
    platform::mainthreadwaits::setHandler([reported = std::make_shared<QSet<QString>>()](const QString& what) {
        if (reported->contains(what)) return;
        reported->insert(what);
        std::fprintf(stderr, "ambrel-shots: waiting call on the main thread: %s\n", qPrintable(what));
    });

    const platform::Paths paths = platform::Paths::fromEnvironment();
    platform::QtScheduler scheduler;
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, [] { QApplication::exit(1); });

    ApplicationLaunch launch;
    launch.makePlatform = [&paths, &scheduler, language](const platform::PlatformChoice& choice,
                                                         platform::Platform::LogSink log) {
        auto made = platform::PlatformFactory::create(choice, paths, scheduler, std::move(log));
        // Chosen before the application starts, as a user's earlier choice in General would be, so every view
        // is built in the language from the first.
        if (made && language)
            LocalizationManager::kLanguage.writeTo(made.value()->standardUserDefaults(), language->rawValue());
        return made;
    };
    launch.started = [&folder, &scheduler](ApplicationLaunch::Running& running) {
        AmbrelApp& ambrel = running.app;
        // Every shot shows where its motion comes to rest.
        running.animation.setDurationFactor(0);
        // A child of the application object, so it goes with the scenes it shoots.
        auto* shots =
            new ReviewShots(folder, running.strip ? running.strip->widget() : nullptr, *ambrel.menuBarExtra(),
                            ambrel.onboardingManager(), running.overlays, scheduler, running.log,
                            ReviewShots::LowPower{ambrel.lowPowerModeController(), &ambrel.battery()}, &ambrel);
        shots->setSystemVersion(running.machine.systemInfo().operatingSystemVersion());
        shots->setAppleSilicon(running.machine.systemInfo().isAppleSilicon());
        if (SettingsScene* scene = ambrel.settingsScene())
            shots->setSettingsPages(
                [scene](SettingsPage page, QWidget* parent) { return scene->makePage(page, parent); });
        QObject::connect(shots, &ReviewShots::finished, qApp, [](bool ok) { QApplication::exit(ok ? 0 : 1); });
        shots->start();
    };
    const auto ran = runApplication(launch, scheduler);
    if (!ran) {
        std::fprintf(stderr, "ambrel-shots: %s\n", qPrintable(ran.error()));
        return 1;
    }
    return ran.value();
}
