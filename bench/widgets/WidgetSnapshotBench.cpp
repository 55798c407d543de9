// The widget extension decodes the snapshot afresh for every timeline entry of every placed widget, and a device
// query decodes it again; a full desk is 16 devices (a few earbuds with their compartments) and 60 remembered
// devices. Budget: 1 ms per decode. The encoding (the app's side, once per snapshot written) is measured beside it.

#include "widgets/model/WidgetSnapshotCodec.h"

#include <QtCore/QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks take their input from fullDesk(), which builds the same devices each time: every
// date set here derives from this one instant, not from the clock. The snapshot is built, and for
// decoding also encoded, before the timed loop starts, so only the codec call is measured.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 26, 53), QTimeZone::utc());

widgetmodel::WidgetSnapshot fullDesk()
{
    widgetmodel::WidgetSnapshot snapshot = widgetmodel::WidgetSnapshot::sample(kNow);
    snapshot.devices.clear();
    for (int i = 0; i < 16; ++i) {
        widgetmodel::WidgetDevice device;
        // Eight hexadecimal digits, zero-padded: device 10 gets "dev:0000000a".
        device.key = QStringLiteral("dev:%1").arg(i, 8, 16, QLatin1Char('0'));
        device.aliasIDs = {QStringLiteral("mock:device-%1").arg(i), QStringLiteral("AA-BB-CC-DD-EE-%1").arg(i, 2)};
        device.name = QStringLiteral("Robin's Device %1").arg(i);
        device.kindRaw = QStringLiteral("airpodsPro2");
        device.symbolName = QStringLiteral("airpods.pro");
        device.percent = 5 * i;
        device.isConnected = true;
        device.lastSeen = kNow;
        // Devices 0, 4, 8 and 12 carry three slots. The third holds nullopt instead of a number,
        // so the absent value goes through the codec too.
        if (i % 4 == 0)
            device.batteries = {{widgetmodel::WidgetBatterySlot::Slot::left, 40, false, false},
                                {widgetmodel::WidgetBatterySlot::Slot::right, 41, true, false},
                                {widgetmodel::WidgetBatterySlot::Slot::caseCompartment, std::nullopt, false, true}};
        snapshot.devices.push_back(std::move(device));
    }
    for (int i = 0; i < 60; ++i) {
        widgetmodel::WidgetKnownDevice known;
        // Starting at 1000 (hexadecimal 3e8, so "dev:000003e8") keeps these keys apart from the
        // sixteen above, which end at f.
        known.key = QStringLiteral("dev:%1").arg(1000 + i, 8, 16, QLatin1Char('0'));
        known.aliasIDs = {QStringLiteral("mock:known-%1").arg(i)};
        known.name = QStringLiteral("Remembered Mouse %1").arg(i);
        known.kindRaw = QStringLiteral("magicMouse");
        known.symbolName = QStringLiteral("magicmouse");
        known.lastSeen = kNow.addSecs(-60 * i);
        // Every third entry, 20 of the 60, is given no percentage, so both forms are encoded.
        if (i % 3 != 0) known.lastKnownPercent = i;
        snapshot.knownDevices.push_back(std::move(known));
    }
    return snapshot;
}

void BM_WidgetSnapshotDecode(benchmark::State& state)
{
    const QByteArray bytes = widgetmodel::encodeWidgetSnapshot(fullDesk());
    const widgetmodel::WidgetSnapshotDecoder& decoder = widgetmodel::WidgetSnapshotDecoder::shared();
    // One untimed decode first: a failing decode could return early and report a flattering time.
    // After SkipWithError the loop below runs no iterations.
    if (!decoder.decode(bytes)) state.SkipWithError("the full desk does not decode");
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.decode(bytes));
    // A plain counter, not a rate: it shows the payload size beside the time, so a slower decode
    // can be told from a larger snapshot.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WidgetSnapshotDecode)->Unit(benchmark::kMicrosecond);

void BM_WidgetSnapshotEncode(benchmark::State& state)
{
    const widgetmodel::WidgetSnapshot snapshot = fullDesk();
    for (auto _ : state)
        benchmark::DoNotOptimize(widgetmodel::encodeWidgetSnapshot(snapshot));
}
BENCHMARK(BM_WidgetSnapshotEncode)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
