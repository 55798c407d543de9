// The extra-large all-batteries widget with sixteen devices, as a host draws one timeline entry: resolve the devices,
// build the view tree, lay it out and paint it into a 2× image with its container. Painting needs a QGuiApplication
// of its own.
// Goal: the whole entry within 20 ms. Prints the median; exits 1 when the goal is missed.

#include "ui/kit/Canvas.h"
#include "ui/kit/SystemFont.h"
#include "widgets/views/BatteriesWidgetContentView.h"
#include "widgets/views/WidgetGallery.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace kit;

namespace {

constexpr double kGoalMs = 20;

const widgetviews::WidgetGalleryState& sixteenDevices()
{
    static const std::vector<widgetviews::WidgetGalleryState> states =
        widgetviews::widgetGalleryStates(QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC));
    return *std::find_if(states.begin(), states.end(), [](const widgetviews::WidgetGalleryState& s) {
        return s.name == QLatin1String("batteries-sixteen-devices");
    });
}

// The host keeps a translator per language; the entry itself builds, lays out and paints.
const widgetviews::WidgetEnvironment& environment()
{
    static const widgetviews::WidgetEnvironment env =
        widgetviews::galleryEnvironment(sixteenDevices(), widgetmodel::WidgetFamily::systemExtraLarge,
                                        widgetviews::WidgetRenderContext::Mode::fullColor, ColorScheme::light);
    return env;
}

void drawEntry(const widgetviews::WidgetGalleryState& state, QImage& image)
{
    const widgetviews::WidgetEnvironment& env = environment();
    const QSizeF content =
        widgetviews::widgetFamilySize(widgetmodel::WidgetFamily::systemExtraLarge)
            .shrunkBy(QMarginsF(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin,
                                widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin));
    const widgetviews::Node root = widgetviews::widgetContent(state, env);
    const widgetviews::Placed tree = widgetviews::layout(root, content);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    widgetviews::paint(painter, tree);
}

void BM_ExtraLargeBatteriesWidget(benchmark::State& bench)
{
    const widgetviews::WidgetGalleryState& state = sixteenDevices();
    QImage image = makeCanvas(widgetviews::widgetFamilySize(widgetmodel::WidgetFamily::systemExtraLarge), 2);
    for (auto _ : bench) {
        drawEntry(state, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ExtraLargeBatteriesWidget)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    applyApplicationFont();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::vector<double> runs;
    QImage image = makeCanvas(widgetviews::widgetFamilySize(widgetmodel::WidgetFamily::systemExtraLarge), 2);
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        drawEntry(sixteenDevices(), image);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    std::printf("extra-large all-batteries widget, 16 devices: median %.2f ms (goal %.0f ms): %s\n", median, kGoalMs,
                median <= kGoalMs ? "met" : "missed");
    return median <= kGoalMs ? 0 : 1;
}
