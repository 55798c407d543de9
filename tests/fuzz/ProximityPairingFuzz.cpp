// libFuzzer target for the proximity-pairing decoder: any advertisement bytes with any peripheral name, as a
// stranger's device may send them. The first input byte chooses the name: 0 for none, otherwise the number of
// bytes at the end of the input taken as UTF-8 (invalid sequences included); the bytes between are the
// manufacturer data. Built and run by scripts/fuzz, not by CTest.

#include "devices/ProximityPairingDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace devices;

namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
    const auto* payload = reinterpret_cast<const char*>(data + 1);
    const auto payloadLength = static_cast<qsizetype>(size - 1 - nameLength);
    std::optional<QString> name;
    if (data[0] != 0) name = QString::fromUtf8(payload + payloadLength, static_cast<qsizetype>(nameLength));

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const ProximityPairingDecoder::DecodeResult result =
        ProximityPairingDecoder::decodeAdvert(QByteArrayView(payload, payloadLength), name, now);
    if (!result.ok()) {
        if (payloadLength < ProximityPairingDecoder::kMinimumLength &&
            result.error() != ProximityPairingDecoder::RejectionReason::wrongType)
            std::abort();
        return 0;
    }

    // What the scanner and the device service rely on for an accepted device.
    const BluetoothDevice& device = result.value();
    if (payloadLength < ProximityPairingDecoder::kMinimumLength || !name) std::abort();
    if (!device.id.startsWith(QLatin1String("ble:n:")) || device.aliasIDs != QSet<QString>{device.id}) std::abort();
    if (device.name.isEmpty() || isBlank(device.name.front()) || isBlank(device.name.back())) std::abort();
    if (!device.id.startsWith(QLatin1String("ble:n:") + device.name.toLower() + u':')) std::abort();
    if (device.batteries.empty() || device.batteries.size() > 3) std::abort();
    for (const BluetoothBattery& battery : device.batteries)
        if (!battery.percent || *battery.percent < 10 || *battery.percent > 100 || *battery.percent % 10 != 0 ||
            !battery.isApproximate)
            std::abort();
    if (!device.isConnected || !device.isReadingLive || device.lastSeen != now ||
        device.source != BluetoothDevice::Source::bleContinuity)
        std::abort();
    return 0;
}
