// One frame of the power-flow canvas with three flows (Mac, battery helping out, one USB device) and the highlight
// mid-way, into a 2× image as the card draws it at up to 30 frames a second: geometry, paths, gradients and the
// measured labels.

#include "ui/kit/Canvas.h"
#include "ui/kit/SystemFont.h"
#include "ui/power/FlowCanvas.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

using namespace powerui;
using namespace kit;

namespace {

std::vector<FlowEndpoint> threeFlows()
{
    return {
        {QStringLiteral("mac"), 18.4, QColor::fromRgbF(0.5f, 0.5f, 0.5f), QStringLiteral("laptopcomputer"),
         QStringLiteral("Mac"), true, false},
        {QStringLiteral("battery-drain"), 6.2, QColor(255, 149, 0), QStringLiteral("battery.25"),
         QStringLiteral("Battery (helping out)"), false, true},
        {QStringLiteral("usb-00140000"), 2.5, QColor::fromRgbF(0.42f, 0.42f, 0.42f), QStringLiteral("cable.connector"),
         QStringLiteral("Drive"), true, false},
    };
}

void BM_FlowCanvasFrame(benchmark::State& state)
{
    const std::vector<FlowEndpoint> endpoints = threeFlows();
    const QSizeF size(220, 100);
    QImage image = makeCanvas(size, static_cast<double>(state.range(0)));
    double t = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintFlowCanvas(painter, flowCanvasGeometry(endpoints, size, flowPhase(t, 4.8), false), ColorScheme::light);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        t += 1.0 / 30;
    }
}
// At the device pixel ratio of the screen: 1 here, 2 on a Retina display.
BENCHMARK(BM_FlowCanvasFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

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
    return 0;
}
