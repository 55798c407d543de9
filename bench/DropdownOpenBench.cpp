// From a click on the status item to the dropdown's first painted frame, on the offscreen platform: the whole
// application over the shell tests' fake Mac, so the click takes the real path (the panel, built in the seconds
// after the start, opens below the item, the view appears). The first opening of a process also draws for the first
// time what every later one shares; a fresh application in a warm process shows the cost of its first showing
// alone; later openings show the kept panel again. The time the building took (preparationMs, the seconds after
// the start on the manual clock) and the resident memory it and the first opening add are read from
// /proc/self/statm before and after.

#include "PaintCounter.h"
#include "ShellHarness.h"

#include "app/MenuBarExtra.h"
#include "app/RegisteredDefaults.h"
#include "platform/linux/GlibcMallocTuning.h"
#include "platform/linux/WorkerThreadCore.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace bench;
using namespace foundation;
using namespace kit;

namespace {

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// An application that has launched with onboarding done, as a user who set it up long ago starts it.
struct LaunchedApp {
    LaunchedApp()
    {
        run = &shell.start(62);
        run->defaults().set(QString::fromLatin1(onboardingsettings::kHasCompletedOnboarding.name), true);
        run->launch();
    }
    // The first seconds after the start, in which the app builds its panel; returns how long that took.
    double settleAfterLaunch()
    {
        QElapsedTimer clock;
        clock.start();
        run->scheduler.advance(app::MenuBarExtra::kPanelPreparationDelay);
        QApplication::processEvents();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    // Clicks the item and returns once the panel's window painted its first frame.
    void clickAndWaitForFirstFrame()
    {
        run->item()->performClick();
        QWidget* window = run->app->menuBarExtra()->contentWindow();
        if (!window) return;
        PaintCounter counter;
        window->installEventFilter(&counter);
        while (counter.paints == 0) {
            run->scheduler.runPending();
            QApplication::processEvents();
        }
        window->removeEventFilter(&counter);
    }
    void close()
    {
        run->app->menuBarExtra()->closeContent();
        QApplication::processEvents();
    }

    ShellHarness shell;
    ShellRun* run = nullptr;
};

void firstOpeningInProcess(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<LaunchedApp>();
        const double launched = residentMegabytes();
        state.counters["preparationMs"] = app->settleAfterLaunch();
        const double before = residentMegabytes();
        state.counters["rssPreparedMB"] = before - launched;
        state.ResumeTiming();
        app->clickAndWaitForFirstFrame();
        state.PauseTiming();
        state.counters["rssAddedMB"] = residentMegabytes() - before;
        app.reset();
        state.ResumeTiming();
    }
}

void firstOpeningOfAFreshApp(benchmark::State& state)
{
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<LaunchedApp>();
        app->settleAfterLaunch();
        const double before = residentMegabytes();
        state.ResumeTiming();
        app->clickAndWaitForFirstFrame();
        state.PauseTiming();
        added += residentMegabytes() - before;
        app.reset();
        state.ResumeTiming();
    }
    state.counters["rssAddedMB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
}

void laterOpening(benchmark::State& state)
{
    LaunchedApp app;
    app.clickAndWaitForFirstFrame();
    app.close();
    for (auto _ : state) {
        app.clickAndWaitForFirstFrame();
        state.PauseTiming();
        app.close();
        state.ResumeTiming();
    }
}

// Registered first so that it runs in a process that has opened no dropdown yet.
BENCHMARK(firstOpeningInProcess)
    ->Name("DropdownOpen/firstOpeningInProcess")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(firstOpeningOfAFreshApp)->Name("DropdownOpen/firstOpeningOfAFreshApp")->Unit(benchmark::kMillisecond);
BENCHMARK(laterOpening)->Name("DropdownOpen/laterOpening")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The process as the app's main() sets it up: glibc's allocator and Qt's shared pool shape what an opening
    // costs (where a freed store's pages go, how many threads a large blend wakes).
    platform::tuneMallocForALongRunningProcess();
    platform::keepWorkerThreadsOnOneCore();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(std::min(2, QThread::idealThreadCount()));
    applyApplicationFont();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
