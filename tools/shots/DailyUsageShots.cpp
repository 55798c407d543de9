#include "tools/shots/DailyUsageShots.h"

#include "energy/EnergyReads.h"
#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeEnergySamplerService.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/energy/DailyUsageView.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace shots {

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

// The Battery page's column: the settings window's detail width less the page's margins.
constexpr int kSectionWidth = 620;
constexpr int kMargin = 24;

} // namespace

platform::Result<QStringList, QString> renderDailyUsageShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    ShotEnergyStore history;
    if (!history.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));
    auto& [scratch, scheduler, paths, log, store, defaults] = history;
    const QDateTime now = scheduler.now();
    // The Battery page's own history, so the section shows the days the page's shots show.
    store.queue().sync([&] { seedShotHistory(store, now, ShotBatteryFacts{}); });
    EnergyReads reads(store, defaults, scheduler, [&scheduler] { return scheduler.now(); });
    FakeEnergySamplerService sampler;
    sampler.setAvailable(true);
    sampler.setLastSampleAt(now.addSecs(-38));
    const auto settle = [&] { history.settle(); };

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("settings-battery-daily-usage-%1.png").arg(schemeName(scheme));
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        // Placed by hand rather than by a layout: a window's layout sizes it by its contents' size hints, which
        // guess wrapped texts taller than they turn out; the page's column lays the section out by its height for
        // its width, as here.
        auto* section = new DailyUsageView(
            DailyUsageView::Dependencies{DailyUsageView::fetchFrom(reads), sampler, scheduler}, &window);
        section->move(kMargin, kMargin);
        window.resize(kSectionWidth + 2 * kMargin, 400);
        window.show();
        settle();
        if (section->reloadsApplied() == 0 || section->rollups().empty())
            return Rendered::failure(name + QStringLiteral(": the daily usage did not load"));
        QApplication::processEvents();
        const int height = section->heightForWidth(kSectionWidth);
        section->resize(kSectionWidth, height);
        window.resize(kSectionWidth + 2 * kMargin, height + 2 * kMargin);
        QApplication::processEvents();
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
