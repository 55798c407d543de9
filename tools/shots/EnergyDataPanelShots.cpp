/*
 * Seeds a temporary energy store with a week of two apps, then for each colour scheme builds the
 * energy data panel, runs an export, requests a wipe and grabs the window. The store, actions and
 * fake save panel are shared by both passes, while the window and panel are new each time. The
 * wipe request comes after the export has settled, so the picture holds the outcome of both.
 */
#include "tools/shots/EnergyDataPanelShots.h"

#include "energy/EnergyDataActions.h"
#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeFileRevealer.h"
#include "tests/fakes/FakeSavePanel.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/energy/EnergyDataDebugView.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace shots {

using namespace energy;
using namespace kit;
using namespace energyui;

platform::Result<QStringList, QString> renderEnergyDataPanelShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    ShotEnergyStore history;
    if (!history.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));
    auto& [scratch, scheduler, paths, log, store, defaults] = history;
    developersettings::kDeveloperModeVisible.writeTo(defaults, true);
    // A week of ten-minute samples of two apps, rolled up by day, with a battery day each.
    const QDateTime now = scheduler.now();
    const QDateTime start = now.addDays(-7);
    store.queue().sync([&] {
        store.upsertApp("com.example.orbit", "Orbit", QString("/Applications/Orbit.app"), now);
        store.upsertApp("com.example.mail", "Mail", QString("/Applications/Mail.app"), now);
        // 7 × 24 × 6 makes 1008 samples, the last starting 600 seconds short of seven full days.
        // The flag is false for every third one (0, 3, 6), and the first app's value cycles from
        // 20 to 30 while the second stays at 3.
        for (int i = 0; i < 7 * 24 * 6; ++i)
            store.insertSamples(start.addSecs(600 * i), 600, i % 3 != 0,
                                {{"com.example.orbit", {}, 20.0 + i % 11, {}}, {"com.example.mail", {}, 3.0, {}}});
        // The seven windows lie end to end from the start, the last one ending at now, so together
        // they span the samples inserted above.
        for (int day = 0; day < 7; ++day) {
            const QDateTime dayStart = start.addDays(day);
            store.rollupAppDay(dayStart, dayStart.addDays(1), store.dayKeys().key(dayStart));
            store.upsertDailyBattery(EnergyStore::DailyBatterySnapshot::empty(store.dayKeys().key(dayStart)));
        }
    });
    platform::FixedSystemInfo system;
    platform::BackgroundWork work(scheduler);
    EnergyDataActions actions(store, system, work, scheduler, [&scheduler] { return scheduler.now(); });
    FakeSavePanel savePanel(scheduler);
    FakeFileRevealer revealer;
    const auto settle = [&] { history.settle(&work); };

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("energy-data-panel-%1.png").arg(schemeName(scheme));
        QWidget window;
        setWindowColorScheme(&window, scheme);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Keeps the window at the layout's size hint, so it follows the panel as the export and
        // the wipe request change it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* panel = new EnergyDataDebugView(
            EnergyDataDebugView::Dependencies{actions, savePanel, revealer, defaults,
                                              [&scheduler] { return scheduler.now().date(); }},
            [] {}, &window);
        layout->addWidget(panel);
        settle();
        // The answer has to be in place before the export asks for a file. It points into the
        // temporary folder, so the export stays out of the user's own files.
        savePanel.answerWith(scratch.filePath(QStringLiteral("ambrel-energy-export.json")));
        panel->exportData();
        settle();
        panel->requestWipe();
        window.show();
        QApplication::processEvents();
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
