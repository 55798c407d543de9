// The widget host's two costs, over the modern bundle and the sample desk (six devices), at 2×:
// - one widget's render, as the host does it for each timeline entry and every minute: the entry's drawing, the
//   widget painted at its family's size with its 16-point margins, and the picture's PNG encoding;
// - one full reload of the three widgets ./run places: the reload command, a timeline asked of each on the pool, and
//   each one rendered and written to renders/<id>.png and .json, until the third has been written (each reload
//   reads other levels, since the host writes only a widget whose drawing changed).
// Painting needs a QGuiApplication, and the reload the Qt event loop, so this is a program of its own.
// Goals: an app's change reaches the desktop within a quarter of a second of its post (which takes up to 100 ms): so
// 150 ms for the reload, and 100 ms for any one widget's render. The PNG's encoding is most of a render. Prints the
// medians; exits 1 when a goal is missed.

#include "platform/QtScheduler.h"
#include "tests/fakes/FakeDarwinNotifyCenter.h"
#include "ui/kit/SystemFont.h"
#include "widgets/extension/WidgetDeclarations.h"
#include "widgets/host/WidgetHost.h"
#include "widgets/host/WidgetHostRender.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

using namespace kit;

namespace {

constexpr double kRenderGoalMs = 100;
constexpr double kReloadGoalMs = 150;

// The bundle over the sample desk, its notices and timer inert, and a host of it in a folder of its own.
class Fixture {
public:
    Fixture()
    {
        widgetext::WidgetBundleInputs inputs;
        inputs.os = {26, 0, 0};
        inputs.services.now = [this] { return clock.now(); };
        // Each reload reads other levels, so it redraws all three widgets: the host writes only what changed.
        inputs.services.load = [this] {
            widgetmodel::WidgetSnapshot snapshot = widgetmodel::WidgetSnapshot::sample(clock.now());
            const std::int64_t shift = reloads.load() % 2;
            if (snapshot.mac) snapshot.mac->percent -= shift;
            for (widgetmodel::WidgetDevice& device : snapshot.devices) {
                if (device.percent) *device.percent -= shift;
                for (widgetmodel::WidgetBatterySlot& slot : device.batteries)
                    if (slot.percent) *slot.percent -= shift;
            }
            return snapshot;
        };
        inputs.notices = &notices;
        inputs.after = [](std::int64_t, std::function<void()>) {};
        bundle = widgetext::makeWidgetBundle(std::move(inputs));
        widgethost::WidgetHost::Options options;
        options.stateFolder = state.path();
        host = std::make_unique<widgethost::WidgetHost>(*bundle, scheduler, clock, notices, options,
                                                        [](const QString&) {});
        host->start();
    }

    // Runs the event loop until `done` holds, checked at each of the host's renders; false after 10 s.
    bool runUntil(const std::function<bool()>& done)
    {
        if (done()) return true;
        QEventLoop loop;
        QObject::connect(host.get(), &widgethost::WidgetHost::widgetsChanged, &loop, [&] {
            if (done()) loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }

    // The three widgets of a first start, each past its placeholder.
    bool placeThree()
    {
        int placed = 0;
        for (const QStringList& placing : {QStringList{QStringLiteral("batteries"), QStringLiteral("systemMedium")},
                                           QStringList{QStringLiteral("mac"), QStringLiteral("systemSmall")},
                                           QStringList{QStringLiteral("device"), QStringLiteral("systemSmall")}})
            host->handle({QStringLiteral("place"), placing}, [&placed](const QJsonObject&) { ++placed; });
        return runUntil([&] {
            bool all = placed == 3;
            host->handle({QStringLiteral("list"), {}}, [&all](const QJsonObject& reply) {
                for (const QJsonValue& w : reply.value(QLatin1String("widgets")).toArray())
                    all = all && w.toObject().value(QLatin1String("hasTimeline")).toBool();
            });
            return all;
        });
    }

    // One reload: the command, then every widget's new timeline rendered and written (one render each).
    bool reload()
    {
        int renders = 0;
        ++reloads;
        const auto counting =
            QObject::connect(host.get(), &widgethost::WidgetHost::widgetsChanged, [&renders] { ++renders; });
        host->handle({QStringLiteral("reload"), {}}, [](const QJsonObject&) {});
        const bool done = runUntil([&renders] { return renders >= 3; });
        QObject::disconnect(counting);
        return done;
    }

    // The first timeline entry of `kind` with its query's defaults, as a placed widget shows it.
    widgetext::EntryHandle entry(const char* kind) const
    {
        const widgetext::WidgetDeclaration* decl = bundle->widget(widgethost::kindFromArgument(QLatin1String(kind)));
        const QLocale locale(env.locale);
        const QJsonObject stored = widgethost::withDefaultEntities(decl->intent(), {}, locale);
        return decl->timeline(widgetmodel::intentValuesFromJson(decl->intent(), stored, locale), {}).entries.front();
    }

    platform::QtScheduler scheduler;
    widgethost::HostClock clock{scheduler};
    // Read by the snapshot loads on the host's pool.
    std::atomic<int> reloads{0};
    FakeDarwinNotifyCenter notices;
    QTemporaryDir state;
    widgethost::HostEnvironment env;
    std::unique_ptr<widgetext::WidgetBundle> bundle;
    std::unique_ptr<widgethost::WidgetHost> host;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// What the host does for one entry before writing it: draw, paint at 2×, encode.
QByteArray renderOnce(const widgetext::EntryHandle& entry, widgetmodel::WidgetFamily family,
                      const widgethost::HostEnvironment& env)
{
    const widgetext::WidgetEntryDrawing drawing = entry.draw(widgethost::hostEnvironmentFor(env, family));
    const widgethost::RenderedEntry rendered = widgethost::renderEntry(drawing, family, env);
    return widgethost::encodePng(rendered.image);
}

struct RenderCase {
    const char* kind;
    widgetmodel::WidgetFamily family;
};
// Each family once, on the widget that offers it (only the batteries widget comes large and extra large).
constexpr RenderCase kRenderCases[] = {{"mac", widgetmodel::WidgetFamily::systemSmall},
                                       {"device", widgetmodel::WidgetFamily::systemSmall},
                                       {"batteries", widgetmodel::WidgetFamily::systemMedium},
                                       {"batteries", widgetmodel::WidgetFamily::systemLarge},
                                       {"batteries", widgetmodel::WidgetFamily::systemExtraLarge}};

void BM_RenderWidget(benchmark::State& bench)
{
    const RenderCase& c = kRenderCases[bench.range(0)];
    const widgetext::EntryHandle entry = fixture().entry(c.kind);
    for (auto _ : bench)
        benchmark::DoNotOptimize(renderOnce(entry, c.family, fixture().env));
    bench.SetLabel(std::string(c.kind) + " " + rawValue(c.family).toStdString());
}
BENCHMARK(BM_RenderWidget)->DenseRange(0, std::size(kRenderCases) - 1)->Unit(benchmark::kMillisecond);

void BM_ReloadThreeWidgets(benchmark::State& bench)
{
    for (auto _ : bench)
        if (!fixture().reload()) bench.SkipWithError("a reload did not render every widget within 10 s");
}
BENCHMARK(BM_ReloadThreeWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename Run> double medianMs(Run run)
{
    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        runs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    applyApplicationFont();
    if (!fixture().placeThree()) {
        std::fprintf(stderr, "the host did not place the three widgets\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool met = true;
    for (const RenderCase& c : kRenderCases) {
        const widgetext::EntryHandle entry = fixture().entry(c.kind);
        const widgethost::HostEnvironment& env = fixture().env;
        const double median = medianMs([&] { renderOnce(entry, c.family, env); });
        // The share of the PNG: the same without the encoding.
        const double painted = medianMs(
            [&] { widgethost::renderEntry(entry.draw(widgethost::hostEnvironmentFor(env, c.family)), c.family, env); });
        met = met && median <= kRenderGoalMs;
        std::printf("render %s %s: median %.2f ms, %.2f ms of it before the PNG (goal %.0f ms)\n", c.kind,
                    qPrintable(rawValue(c.family)), median, painted, kRenderGoalMs);
    }
    bool reloaded = true;
    const double reload = medianMs([&] { reloaded = fixture().reload() && reloaded; });
    met = met && reloaded && reload <= kReloadGoalMs;
    std::printf("reload of three placed widgets: median %.2f ms (goal %.0f ms)%s\n", reload, kReloadGoalMs,
                reloaded ? "" : ", a reload timed out");
    std::printf("%s\n", met ? "goals met" : "goals missed");
    return met ? 0 : 1;
}
