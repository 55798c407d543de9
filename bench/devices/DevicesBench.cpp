// One proximity-pairing advertisement through the decoder, as the scanner meets them during a scan window: an
// accepted AirPods Pro advertisement heard again (the usual case), accepted advertisements of more devices than
// the decoder remembers (each builds its id and alias set anew), and the cheap rejections.

#include "devices/ProximityPairingDecoder.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <vector>

using namespace devices;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000);
const std::optional<QString> kName = QStringLiteral("AirPods Pro ");

void decodeEach(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state) {
        ProximityPairingDecoder::DecodeResult result = ProximityPairingDecoder::decodeAdvert(data, kName, kNow);
        benchmark::DoNotOptimize(result);
    }
}

void BM_DecodeAcceptedAdvert(benchmark::State& state)
{
    decodeEach(state, QByteArray::fromHex("4c000719010e202b971500000000000000000000000000000000"));
}

void BM_DecodeAcceptedAdvertOfManyDevices(benchmark::State& state)
{
    const QByteArray data = QByteArray::fromHex("4c000719010e202b9715");
    std::vector<std::optional<QString>> names;
    for (int i = 0; i < 32; ++i)
        names.emplace_back(QStringLiteral("AirPods Pro %1").arg(i));
    std::size_t next = 0;
    for (auto _ : state) {
        ProximityPairingDecoder::DecodeResult result = ProximityPairingDecoder::decodeAdvert(data, names[next], kNow);
        benchmark::DoNotOptimize(result);
        next = (next + 1) % names.size();
    }
}

void BM_DecodeUnknownModelAdvert(benchmark::State& state)
{
    decodeEach(state, QByteArray::fromHex("4c0007190103202b9715"));
}

void BM_DecodeOtherAppleMessage(benchmark::State& state)
{
    decodeEach(state, QByteArray::fromHex("4c001005011c00000000"));
}

} // namespace

BENCHMARK(BM_DecodeAcceptedAdvert)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DecodeAcceptedAdvertOfManyDevices)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DecodeUnknownModelAdvert)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DecodeOtherAppleMessage)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
