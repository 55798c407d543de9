// The App Usage page on a year of raw samples at the engine's real density (EnergyBenchHistory.h's "year" history,
// a real store in the temporary folder), on the offscreen platform with the application's Qt scheduler, so the store
// answers on its own queue while the GUI thread runs its event loop, as in the app. The page sits in a scrolling pane
// of the settings window's size, as the app shows it, so a frame paints what the pane shows.
//   first complete frame: from asking for the page (making and showing it) to its first frame painted with the day's
//   rows and every section built and fed, a fresh page each time;
//   window switch: from a click on a window capsule to the first such frame with that window's rows;
//   longest main-thread pass: the longest single pass of the GUI thread over each of those spans, where the page's
//   construction and show, and the click, count as one pass each. The page never waits for the store, so a pass is
//   only the page's own work.
// Goals: the first complete frame within 100 ms, a switch within 50 ms (medians), no pass above 16 ms. Prints the
// figures; exits 1 when a goal is missed.
// Then, as a Google Benchmark:
//   reads while pruning: the aggregator's start (its catch-up: day rollups, then the retention) on a copy of the year
//   history, whose 335 days of expired samples the retention deletes; the pages' reads (App Usage's top apps, the
//   Battery page's daily rollups) asked at once and again every 50 ms until the prune ends, each timed from asking
//   to its answer on the GUI thread. Goal: every answer within 200 ms.

#include "PaintCounter.h"
#include "bench/energy/EnergyBenchHistory.h"
#include "energy/EnergyDailyAggregator.h"
#include "energy/EnergyReads.h"
#include "foundation/AppTerminator.h"
#include "platform/BackgroundWork.h"
#include "platform/NotificationCenter.h"
#include "platform/QtScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeEnergySamplerService.h"
#include "tests/fakes/FakeWorkspace.h"
#include "ui/energy/EnergyDashboardView.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;
using namespace energy;
using namespace foundation;
using namespace kit;
using namespace energyui;

namespace {

using namespace energybench;

LogManager::Environment memoryOnlyLog()
{
    LogManager::Environment environment;
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    return environment;
}

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Dashboard {
    Dashboard()
        : history("year", 365), log(memoryOnlyLog()),
          defaults(QStringLiteral("io.tarnwick.ambrel.bench"), scratch.filePath(QStringLiteral("defaults.json"))),
          reads(history.store(), defaults, scheduler, [] { return kNow; }), terminator(workspace, scheduler, log)
    {
        sampler.setAvailable(true);
        std::vector<LiveEnergyRow> live;
        for (std::size_t i = 0; i < 10; ++i)
            live.push_back({QString::fromLatin1(kApps[i].bundleId), QString::fromLatin1(kApps[i].name), std::nullopt,
                            kApps[i].baseImpact, 0.1});
        sampler.setLiveTop(std::move(live));
    }

    // A page in its pane; the pane owns the page.
    std::unique_ptr<QScrollArea> make()
    {
        auto pane = std::make_unique<QScrollArea>();
        pane->setWidgetResizable(true);
        pane->resize(700, 650);
        pane->setWidget(new EnergyDashboardView(
            EnergyDashboardView::Dependencies{reads, sampler, scheduler, defaults, {terminator, workspace, work}, {}}));
        return pane;
    }

    static EnergyDashboardView& pageIn(QScrollArea& pane) { return *static_cast<EnergyDashboardView*>(pane.widget()); }

    History history;
    QTemporaryDir scratch;
    platform::QtScheduler scheduler;
    LogManager log;
    platform::UserDefaults defaults;
    EnergyReads reads;
    FakeEnergySamplerService sampler;
    FakeWorkspace workspace;
    platform::BackgroundWork work{scheduler};
    AppTerminator terminator;
};

Dashboard& dashboard()
{
    static Dashboard shared;
    return shared;
}

// Whole: the latest load applied with rows, and every section built and fed.
bool complete(const EnergyDashboardView& page, std::uint64_t generation)
{
    const EnergyDashboardModel& model = page.model();
    return model.generation() >= generation && !model.isLoading() && !model.rows().empty() &&
           page.sectionsPending() == 0;
}

// Turns the loop until `done` holds and the page painted after it did, keeping the longest pass in `longest`.
template <typename Done> void runUntilPainted(QWidget& page, PaintCounter& counter, double& longest, Done done)
{
    int paintsAtDone = -1;
    for (;;) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, milliseconds(pass));
        if (paintsAtDone < 0 && done()) {
            paintsAtDone = counter.paints;
            page.update();
        }
        if (paintsAtDone >= 0 && counter.paints > paintsAtDone) return;
    }
}

constexpr int kFirstFrameRuns = 15;
constexpr int kSwitches = 30;
constexpr double kFirstFrameGoalMs = 100;
constexpr double kSwitchGoalMs = 50;
constexpr double kPassGoalMs = 16;

struct Figures {
    std::vector<double> firstFrames;
    // From asking for the page (its construction and show are one pass) to its first complete frame.
    double longestPassToFirstFrame = 0;
    std::vector<double> switches;
    // From a click on a window capsule (the click is one pass) to that window's complete frame.
    double longestPassInSwitch = 0;
    std::size_t rows = 0;
};

void measureFirstFrames(Dashboard& d, Figures& figures)
{
    for (int run = 0; run < kFirstFrameRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QScrollArea> pane = d.make();
        EnergyDashboardView& page = Dashboard::pageIn(*pane);
        PaintCounter counter;
        page.installEventFilter(&counter);
        pane->show();
        figures.longestPassToFirstFrame = std::max(figures.longestPassToFirstFrame, milliseconds(timer));
        runUntilPainted(page, counter, figures.longestPassToFirstFrame, [&] { return complete(page, 1); });
        figures.firstFrames.push_back(milliseconds(timer));
        figures.rows = page.model().rows().size();
        page.removeEventFilter(&counter);
    }
}

void measureSwitches(Dashboard& d, Figures& figures)
{
    std::unique_ptr<QScrollArea> pane = d.make();
    EnergyDashboardView& page = Dashboard::pageIn(*pane);
    PaintCounter counter;
    page.installEventFilter(&counter);
    pane->show();
    double ignored = 0;
    runUntilPainted(page, counter, ignored, [&] { return complete(page, 1); });
    std::size_t next = 1;
    for (int run = 0; run < kSwitches; ++run) {
        WindowCapsuleButton* button = page.windowButtons()[next];
        const std::uint64_t generation = page.model().generation() + 1;
        QElapsedTimer timer;
        timer.start();
        button->click();
        figures.longestPassInSwitch = std::max(figures.longestPassInSwitch, milliseconds(timer));
        runUntilPainted(page, counter, figures.longestPassInSwitch, [&] { return complete(page, generation); });
        figures.switches.push_back(milliseconds(timer));
        next = (next + 1) % page.windowButtons().size();
    }
    page.removeEventFilter(&counter);
}

bool report(const Figures& figures)
{
    const double firstMedian = median(figures.firstFrames);
    const double firstWorst = *std::max_element(figures.firstFrames.begin(), figures.firstFrames.end());
    const double switchMedian = median(figures.switches);
    const double switchWorst = *std::max_element(figures.switches.begin(), figures.switches.end());
    const bool firstMet = firstMedian <= kFirstFrameGoalMs;
    const bool passMet = figures.longestPassToFirstFrame <= kPassGoalMs;
    const bool switchMet = switchMedian <= kSwitchGoalMs;
    const bool switchPassMet = figures.longestPassInSwitch <= kPassGoalMs;
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("App Usage, %zu rows, %d fresh pages, %d window switches\n", figures.rows, kFirstFrameRuns, kSwitches);
    std::printf("first complete frame: median %6.1f ms, worst %6.1f ms (goal <= %.0f ms: %s)\n", firstMedian,
                firstWorst, kFirstFrameGoalMs, verdict(firstMet));
    std::printf("longest main-thread pass, page asked -> first complete frame: %6.1f ms (goal <= %.0f ms: %s)\n",
                figures.longestPassToFirstFrame, kPassGoalMs, verdict(passMet));
    std::printf("window switch, click -> complete frame: median %6.1f ms, worst %6.1f ms (goal <= %.0f ms: %s)\n",
                switchMedian, switchWorst, kSwitchGoalMs, verdict(switchMet));
    std::printf("longest main-thread pass, click -> complete frame: %6.1f ms (goal <= %.0f ms: %s)\n",
                figures.longestPassInSwitch, kPassGoalMs, verdict(switchPassMet));
    std::fflush(stdout);
    return firstMet && passMet && switchMet && switchPassMet;
}

void BM_ReadsWhileTheRetentionPrunesAYear(benchmark::State& state)
{
    Dashboard& d = dashboard();
    EnergyStore& kept = d.history.store();
    // The kept history stays whole for the other benchmarks: each run prunes a copy.
    kept.queue().sync([&] { kept.exec("PRAGMA wal_checkpoint(TRUNCATE);"); });
    double worstMs = 0;
    double firstTopAppsMs = 0;
    double firstBatteryMs = 0;
    double pruneSeconds = 0;
    int answers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        const platform::Paths paths = platform::Paths::underRoot(home.path());
        const QString copy = QDir(paths.applicationSupport()).filePath(QStringLiteral("Ambrel/energy.db"));
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(d.history.dbPath(), copy)) {
            state.SkipWithError("cannot copy the year history");
            return;
        }
        auto store = std::make_unique<EnergyStore>(paths, d.log, [] { return kNow; });
        EnergyReads reads(*store, d.defaults, d.scheduler, [] { return kNow; });
        platform::NotificationCenter notifications;
        EnergyDailyAggregator aggregator(
            EnergyDailyAggregator::Dependencies{d.scheduler, notifications, d.log, *store, store->dayKeys(), {}});
        state.ResumeTiming();

        QElapsedTimer pruning;
        pruning.start();
        bool pruned = false;
        aggregator.rollUpAppEnergy([&] { pruned = true; });
        const auto owner = std::make_shared<int>(0);
        int inFlight = 0;
        const auto ask = [&](bool first) {
            const auto timed = [&, first](double* firstMs) {
                auto timer = std::make_shared<QElapsedTimer>();
                timer->start();
                ++inFlight;
                return [&, timer, first, firstMs](auto) {
                    const double ms = double(timer->nsecsElapsed()) / 1e6;
                    worstMs = std::max(worstMs, ms);
                    if (first) *firstMs = ms;
                    ++answers;
                    --inFlight;
                };
            };
            reads.fetchTopApps(EnergyTimeWindow::last24h, 10, owner, timed(&firstTopAppsMs));
            reads.fetchDailyBatteryRollups(30, owner, timed(&firstBatteryMs));
        };
        ask(true);
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        while (!pruned || inFlight > 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!pruned && inFlight == 0 && sinceAsked.elapsed() >= 50) {
                ask(false);
                sinceAsked.restart();
            }
        }
        pruneSeconds = double(pruning.elapsed()) / 1000;
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["worstAnswerMs"] = worstMs;
    state.counters["firstTopAppsMs"] = firstTopAppsMs;
    state.counters["firstBatteryMs"] = firstBatteryMs;
    state.counters["pruneSeconds"] = pruneSeconds;
    state.counters["answers"] = answers;
}
BENCHMARK(BM_ReadsWhileTheRetentionPrunesAYear)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationFont();
    // The app fills the font database as it starts, long before a settings page opens; without this the first
    // page's construction would also pay fontconfig's start.
    static_cast<void>(QFontDatabase::families());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Figures figures;
    measureFirstFrames(dashboard(), figures);
    measureSwitches(dashboard(), figures);
    const bool met = report(figures);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
