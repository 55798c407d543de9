// The Battery page on the offscreen platform, on Qt's event loop as the application runs it: from the page's creation
// to its first frame with data (create, show, turn the loop until its reload is applied, grab), and the longest turn
// of the main loop while it reloads. Two histories:
//   synthetic: the "ambrel_useFakeEnergyData" switch, a year of generated data (made on the main thread by the reads);
//   store:     a database at the engine's density: 14 days of level and temperature samples once a minute (what
//              retention keeps) and a year of daily rollups.
// Goals: the first frame with data within 100 ms; no turn of the main loop above 16 ms during a reload.
// Prints the figures; exits 1 when a goal is missed.

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "energy/EnergyReads.h"
#include "energy/EnergySamplerService.h"
#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/QtScheduler.h"
#include "support/TempHome.h"
#include "ui/insights/BatteryInsightsView.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr double kFirstFrameGoalMs = 100;
constexpr double kTurnGoalMs = 16;

class IdleSampler final : public EnergySamplerService {
public:
    void start(BatteryService&) override {}
    void sampleNow() override {}
};

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void fillStore(EnergyStore& store, const QDateTime& now)
{
    store.queue().sync([&] {
        store.exec("BEGIN;");
        const QDateTime start = now.addSecs(-14 * 86400);
        int pct = 80;
        for (int minute = 0; minute <= 14 * 1440; ++minute) {
            const QDateTime ts = start.addSecs(minute * 60LL);
            const int ofDay = minute % 1440;
            const bool plugged = ofDay >= 600 && ofDay < 1000;
            if (plugged && minute % 2 == 0) pct = std::min(100, pct + 1);
            if (!plugged && minute % 6 == 0) pct = std::max(5, pct - 1);
            store.insertLevelSample(ts, pct, plugged && pct < 100, plugged);
            store.insertTempSample(ts, plugged ? 34.0 : 30.5);
        }
        for (int day = 365; day >= 0; --day) {
            EnergyStore::DailyBatterySnapshot rollup =
                EnergyStore::DailyBatterySnapshot::empty(store.dayKeys().key(now.date().addDays(-day)));
            rollup.maxCapacityMah = 5000 - (365 - day);
            rollup.cycleCountEnd = 100 + (365 - day) / 2;
            store.upsertDailyBattery(rollup);
        }
        store.exec("COMMIT;");
    });
}

struct Figures {
    double firstFrameMedian = 0;
    double firstFrameWorst = 0;
    double longestTurn = 0;
};

Figures measure(QApplication& app, const BatteryInsightsView::Dependencies& dependencies)
{
    Figures figures;
    std::vector<double> firstFrames;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto page = std::make_unique<BatteryInsightsView>(dependencies);
        page->resize(760, 1400);
        page->show();
        while (page->reloadsApplied() == 0)
            app.processEvents(QEventLoop::AllEvents);
        const QPixmap frame = page->grab();
        firstFrames.push_back(milliseconds(timer));
        if (frame.isNull()) std::fprintf(stderr, "no frame\n");
    }
    figures.firstFrameMedian = median(firstFrames);
    figures.firstFrameWorst = *std::max_element(firstFrames.begin(), firstFrames.end());

    // Reloads of a page on screen, each started from a turn of the loop as a new sample starts one.
    BatteryInsightsView page(dependencies);
    page.resize(760, 1400);
    page.show();
    while (page.reloadsApplied() == 0)
        app.processEvents();
    for (int run = 0; run < kRuns; ++run) {
        const int applied = page.reloadsApplied();
        dependencies.scheduler.post([&page] { page.reloadData(); });
        while (page.reloadsApplied() == applied) {
            QElapsedTimer turn;
            turn.start();
            app.processEvents(QEventLoop::AllEvents);
            figures.longestTurn = std::max(figures.longestTurn, milliseconds(turn));
        }
    }
    return figures;
}

bool report(const char* history, const Figures& figures)
{
    const bool frameMet = figures.firstFrameWorst <= kFirstFrameGoalMs;
    const bool turnMet = figures.longestTurn <= kTurnGoalMs;
    std::printf("%-9s first frame with data: median %6.1f ms, worst %6.1f ms (goal <= %.0f ms: %s)\n", history,
                figures.firstFrameMedian, figures.firstFrameWorst, kFirstFrameGoalMs, frameMet ? "met" : "MISSED");
    std::printf("%-9s longest main-loop turn during a reload: %6.1f ms (goal <= %.0f ms: %s)\n", history,
                figures.longestTurn, kTurnGoalMs, turnMet ? "met" : "MISSED");
    return frameMet && turnMet;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationFont();

    platform::QtScheduler scheduler;
    FakeMac mac;
    mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                           {"NominalChargeCapacity", 4600},
                                                           {"AppleRawCurrentCapacity", 3000},
                                                           {"CycleCount", 120},
                                                           {"Temperature", 3025}});
    BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, scheduler,
                           *mac.logger);
    testing_support::TempHome home;
    LogManager::Environment quiet;
    quiet.applicationSupportFolder = [] { return std::optional<QString>(); };
    LogManager log(std::move(quiet));
    const auto clock = [&scheduler] { return scheduler.now(); };
    EnergyStore store(home.paths(), log, clock);
    EnergyReads reads(store, *mac.defaults, scheduler, clock);
    IdleSampler sampler;
    const BatteryInsightsView::Dependencies dependencies{battery, sampler, BatteryHistoryReads::from(reads), scheduler};

    // A first page outside the figures: fonts, symbols and the store's first open are the process's, not the page's.
    measure(app, dependencies);

    bool met = true;
    EnergySamplerService::kUseFakeEnergyData.writeTo(*mac.defaults, true);
    met &= report("synthetic", measure(app, dependencies));
    EnergySamplerService::kUseFakeEnergyData.writeTo(*mac.defaults, false);
    fillStore(store, scheduler.now());
    met &= report("store", measure(app, dependencies));
    return met ? 0 : 1;
}
