// One publication of the widget bridge on a full desk: the live build (16 connected devices registered, 10 pins
// resolved, 60 remembered devices copied out, the registry saved when a sighting moved) and the atomic write of the
// file into a container on disk. Budget: 10 ms for build plus write; p50 and p99 are reported beside the mean.

#include "widgets/bridge/WidgetSnapshotBuilder.h"
#include "widgets/bridge/WidgetSnapshotWriter.h"

#include "platform/UserDefaults.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace devices;

namespace {

const QDateTime kStart(QDate(2026, 3, 14), QTime(9, 26, 53), QTimeZone::utc());

BluetoothDevice deskDevice(int i)
{
    BluetoothDevice device;
    device.id = QStringLiteral("kvc:%1").arg(i);
    device.aliasIDs = {device.id, QStringLiteral("ble:p:%1").arg(i)};
    device.name = QStringLiteral("Robin's Device %1").arg(i);
    device.kind = i % 4 == 0 ? DeviceKind::airpodsPro2 : DeviceKind::magicMouse;
    device.isConnected = true;
    if (i % 4 == 0)
        device.batteries = {{BluetoothBattery::Slot::left, 40, false, false},
                            {BluetoothBattery::Slot::right, 41, true, false},
                            {BluetoothBattery::Slot::caseCompartment, std::nullopt, false, true}};
    else
        device.batteries = {{BluetoothBattery::Slot::single, 5 * i, false, false}};
    return device;
}

// What both benchmarks publish: the desk, its registry and the container, in a folder of their own.
struct Desk {
    QTemporaryDir folder;
    platform::UserDefaults suite{QStringLiteral("group"), folder.filePath(QStringLiteral("group.json"))};
    std::optional<widgetbridge::WidgetDeviceRegistry> registry;
    widgetbridge::WidgetLiveState live;
    widgetbridge::WidgetHostFacts facts{QStringLiteral("1.6.2"), QStringLiteral("MacBookPro18,3"),
                                        QStringLiteral("Robin's Mac")};
    widgetbridge::SymbolExists symbols = [](const QString&) { return true; };
    QString container = folder.filePath(QStringLiteral("K8ZRW2NQ5T.io.tarnwick.ambrel"));

    Desk();
};

void report(benchmark::State& state, std::vector<double>& milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto percentile = [&](double p) {
        return milliseconds.empty()
                   ? 0.0
                   : milliseconds[static_cast<std::size_t>(p * static_cast<double>(milliseconds.size() - 1))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
}

Desk::Desk()
{
    // 44 remembered devices that are away, then the 16 on the desk register beside them: 60 entries.
    std::vector<widgetbridge::WidgetDeviceRegistry::Entry> away;
    for (int i = 0; i < 44; ++i)
        away.push_back({QStringLiteral("dev:%1").arg(i, 8, 16, QLatin1Char('0')),
                        {QStringLiteral("mock:away-%1").arg(i)},
                        QStringLiteral("Remembered Mouse %1").arg(i),
                        QStringLiteral("magicMouse"),
                        QStringLiteral("magicmouse"),
                        kStart.addSecs(-3600 * i),
                        i % 3 ? std::optional<std::int64_t>(i) : std::nullopt});
    suite.set(QString::fromLatin1(widgetbridge::WidgetDeviceRegistry::kDefaultsKey),
              platform::Value(widgetbridge::WidgetDeviceRegistry::encode(away)));
    registry = widgetbridge::WidgetDeviceRegistry::load({&suite, {}, [](const QString&) { return true; }, {}, {}});
    live.mac.effectivePercent = 57;
    live.mac.timeRemaining = QStringLiteral("3h 12m");
    live.mac.manageEnabled = true;
    for (int i = 0; i < 16; ++i)
        live.visibleDevices.push_back(deskDevice(i));
    for (int i = 0; i < 10; ++i)
        live.pinAliases.push_back(
            {i < 8 ? QStringLiteral("kvc:%1").arg(i * 2) : QStringLiteral("mock:away-%1").arg(i)});
}

void BM_WidgetPublicationBuildAndWrite(benchmark::State& state)
{
    Desk desk;
    std::vector<double> milliseconds;
    QDateTime now = kStart;
    for (auto _ : state) {
        // A second per publication: every 61st one moves the sightings and writes the registry too.
        now = now.addSecs(1);
        const auto started = std::chrono::steady_clock::now();
        const widgetmodel::WidgetSnapshot snapshot =
            widgetbridge::makeLiveWidgetSnapshot(desk.live, desk.facts, *desk.registry, now, desk.symbols);
        const auto written = widgetbridge::WidgetSnapshotStore::write(snapshot, desk.container);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        if (!written) state.SkipWithError("the write failed");
    }
    if (desk.registry->entries().size() != 60) state.SkipWithError("the registry does not hold 60 entries");
    report(state, milliseconds);
}
BENCHMARK(BM_WidgetPublicationBuildAndWrite)->Unit(benchmark::kMillisecond)->Iterations(2000);

// The build alone: what the main thread spends before the file system's share (QSaveFile's fsync at commit).
void BM_WidgetPublicationBuild(benchmark::State& state)
{
    Desk desk;
    std::vector<double> milliseconds;
    QDateTime now = kStart;
    for (auto _ : state) {
        now = now.addSecs(1);
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            widgetbridge::makeLiveWidgetSnapshot(desk.live, desk.facts, *desk.registry, now, desk.symbols));
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    report(state, milliseconds);
}
BENCHMARK(BM_WidgetPublicationBuild)->Unit(benchmark::kMillisecond)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
