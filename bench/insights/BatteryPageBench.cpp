// The Battery page on the offscreen platform, in a scrolling pane of the settings window's size as the app shows it, on
// Qt's event loop with the application's Qt scheduler:
//   first complete frame: from asking for the page (making and showing it) to its first frame painted with every
//   section built and the reload applied, a fresh page each time;
//   longest main-thread pass: the longest single pass of the GUI thread over that span (the page's construction and
//   show count as one pass), and from a reload's start to its frame.
// Two histories:
//   synthetic: the "ambrel_useFakeEnergyData" switch, a year of generated data;
//   store:     a database at the engine's density: 14 days of level and temperature samples once a minute (what
//              retention keeps) and a year of daily rollups.
// Goals: the first complete frame within 100 ms; no pass above 16 ms. Prints the figures; exits 1 when a goal is
// missed.

#include "PaintCounter.h"
#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "energy/EnergyReads.h"
#include "energy/EnergySamplerService.h"
#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "platform/QtScheduler.h"
#include "platform/linux/GlibcMallocTuning.h"
#include "platform/linux/InotifyLocalTimeZone.h"
#include "platform/linux/WorkerThreadCore.h"
#include "support/TempHome.h"
#include "ui/insights/BatteryInsightsView.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;
using namespace energy;
using namespace foundation;
using namespace battery;
using namespace kit;
using namespace insights;

namespace {

constexpr int kRuns = 7;
constexpr double kFirstFrameGoalMs = 100;
constexpr double kPassGoalMs = 16;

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
    // The longest single pass of the main thread from asking for the page (its construction and show are one pass)
    // until its first complete frame: every section built, the reload applied and painted.
    double longestPassToFirstFrame = 0;
    // The same from a reload's start until its rows are painted.
    double longestPassInReload = 0;
};

// The page in a scrolling pane of the settings window's size, as the app shows it, so a frame paints what the pane
// shows; the pane owns the page.
std::unique_ptr<QScrollArea> inPane(std::unique_ptr<BatteryInsightsView> page)
{
    auto pane = std::make_unique<QScrollArea>();
    pane->setWidgetResizable(true);
    pane->resize(760, 650);
    pane->setWidget(page.release());
    return pane;
}

// Turns the loop until `done` holds and the page painted after it did, keeping the longest pass in `longest`.
template <typename Done>
void runUntilPainted(QApplication& app, QWidget& page, PaintCounter& counter, double& longest, Done done)
{
    int paintsAtDone = -1;
    for (;;) {
        QElapsedTimer pass;
        pass.start();
        app.processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, milliseconds(pass));
        if (paintsAtDone < 0 && done()) {
            paintsAtDone = counter.paints;
            page.update();
        }
        if (paintsAtDone >= 0 && counter.paints > paintsAtDone) return;
    }
}

Figures measure(QApplication& app, const BatteryInsightsView::Dependencies& dependencies)
{
    Figures figures;
    std::vector<double> firstFrames;
    const auto complete = [](const BatteryInsightsView& page) {
        return page.sectionsPending() == 0 && page.reloadsApplied() > 0;
    };
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QScrollArea> pane = inPane(std::make_unique<BatteryInsightsView>(dependencies));
        auto& page = static_cast<BatteryInsightsView&>(*pane->widget());
        PaintCounter counter;
        page.installEventFilter(&counter);
        pane->show();
        figures.longestPassToFirstFrame = std::max(figures.longestPassToFirstFrame, milliseconds(timer));
        runUntilPainted(app, page, counter, figures.longestPassToFirstFrame, [&] { return complete(page); });
        firstFrames.push_back(milliseconds(timer));
        page.removeEventFilter(&counter);
    }
    figures.firstFrameMedian = median(firstFrames);
    figures.firstFrameWorst = *std::max_element(firstFrames.begin(), firstFrames.end());

    // Reloads of a page on screen, each started from a turn of the loop as a new sample starts one.
    std::unique_ptr<QScrollArea> pane = inPane(std::make_unique<BatteryInsightsView>(dependencies));
    auto& page = static_cast<BatteryInsightsView&>(*pane->widget());
    PaintCounter counter;
    page.installEventFilter(&counter);
    pane->show();
    double ignored = 0;
    runUntilPainted(app, page, counter, ignored, [&] { return complete(page); });
    for (int run = 0; run < kRuns; ++run) {
        const int applied = page.reloadsApplied();
        dependencies.scheduler.post([&page] { page.reloadData(); });
        runUntilPainted(app, page, counter, figures.longestPassInReload,
                        [&] { return page.reloadsApplied() > applied; });
    }
    page.removeEventFilter(&counter);
    return figures;
}

bool report(const char* history, const Figures& figures)
{
    const bool frameMet = figures.firstFrameWorst <= kFirstFrameGoalMs;
    const bool passMet = figures.longestPassToFirstFrame <= kPassGoalMs;
    const bool reloadMet = figures.longestPassInReload <= kPassGoalMs;
    std::printf("%-9s first complete frame: median %6.1f ms, worst %6.1f ms (goal <= %.0f ms: %s)\n", history,
                figures.firstFrameMedian, figures.firstFrameWorst, kFirstFrameGoalMs, frameMet ? "met" : "MISSED");
    std::printf("%-9s longest main-thread pass, page asked -> first complete frame: %6.1f ms (goal <= %.0f ms: %s)\n",
                history, figures.longestPassToFirstFrame, kPassGoalMs, passMet ? "met" : "MISSED");
    std::printf("%-9s longest main-thread pass, reload -> its frame: %6.1f ms (goal <= %.0f ms: %s)\n", history,
                figures.longestPassInReload, kPassGoalMs, reloadMet ? "met" : "MISSED");
    return frameMet && passMet && reloadMet;
}

} // namespace

int main(int argc, char** argv)
{
    // The process as the app's main() sets it up: glibc's allocator and Qt's shared pool shape what a pass costs
    // (where a freed picture's pages go, how many threads a large blend wakes).
    platform::tuneMallocForALongRunningProcess();
    platform::keepWorkerThreadsOnOneCore();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(std::min(2, QThread::idealThreadCount()));
    applyApplicationFont();

    // The app's scheduler: local times in the zone it holds in memory. Without one every local time asks the C
    // library, which looks at the zone file again for each synthetic sample's time: a third of the first frame.
    platform::InotifyLocalTimeZone zone;
    platform::QtScheduler scheduler(zone);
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
