/*
 * Sets up one throwaway simulated machine and its workspace, looks the icons up once into a shelf,
 * then steps a fresh deck through its cards for each colour scheme and grabs the window after each
 * step. The lookup has to finish before the first grab, since the pictures show whatever the shelf
 * holds by then. Each failure returns at once with its reason, and pictures saved before it stay
 * in the folder.
 */
#include "tools/shots/WrappedShots.h"

#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimWorkspace.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/kit/ColorScheme.h"
#include "ui/report/AmbrelWrappedView.h"
#include "ui/report/WrappedSampleReport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace shots {

namespace {

// Indexed by the deck's step, from 0 to kLastWrappedStep, so the order must follow the cards; a
// tenth step would read past the nine names.
const char* const kCardNames[] = {"intro", "energy",      "drainer", "cycles", "hour",
                                  "month", "leaderboard", "health",  "share"};

} // namespace

platform::Result<QStringList, QString> renderWrappedShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    auto machine = sim::loadScenario(QStringLiteral("laptop-apple-silicon-battery"));
    if (!machine) return Rendered::failure(machine.error());
    machine.value()->apps().add(QStringLiteral("Xcode"), QStringLiteral("com.apple.dt.Xcode"));
    machine.value()->apps().setIcon(QStringLiteral("Xcode"), QStringLiteral("6CB8FF"), QStringLiteral("1462D6"));
    platform::ManualScheduler scheduler;
    auto channel = std::make_shared<sim::InProcessChannel>(std::move(machine).value());
    platform::SimWorkspace workspace(*channel, scheduler);
    platform::BackgroundWork work(scheduler);
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath("defaults.json"));

    const report::WrappedReport report = report::wrappedSampleReport();
    report::WrappedIconShelf shelf;
    work.run(
        &shelf, [&workspace, apps = report.topApps] { return report::lookUpWrappedAppIcons(workspace, apps, 168); },
        [&shelf](report::WrappedAppIcons icons) { shelf.set(std::move(icons)); });
    // Finished work may leave its result on the scheduler, and running that may start more work,
    // so the two are drained in turn until a pass finds nothing pending.
    do {
        work.waitUntilIdle();
    } while (scheduler.runPending() > 0);

    report::WrappedCardStyles styles;
    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setFixedSize(820, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* deck =
            new report::AmbrelWrappedView(report, [] {}, {&styles, &defaults, &shelf, QLocale(QStringLiteral("en"))});
        // The layout gives the deck to the window, which deletes it at the end of each pass, so
        // the second scheme starts again at the first card.
        layout->addWidget(deck);
        window.show();
        for (int step = 0; step <= report::kLastWrappedStep; ++step) {
            if (step > 0) deck->next();
            // The card that left is deleted once its exit has run, which the review's stopped motion does at once.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Files count from 1 while steps count from 0: step 1 in dark gives
            // "wrapped-2-energy-dark.png".
            const QString name = QStringLiteral("wrapped-%1-%2-%3.png")
                                     .arg(step + 1)
                                     .arg(QLatin1String(kCardNames[step]), schemeName(scheme));
            // Checked before the grab, so a window that fails is not written out.
            if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
            const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
            if (!saved) return Rendered::failure(saved.error());
            written << saved.value();
        }
    }
    return Rendered::success(written);
}

} // namespace shots
