#pragma once

#include "devices/BluetoothDevice.h"
#include "devices/DeviceKind.h"
#include "platform/Bluetooth.h"
#include "platform/Result.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace devices {

// Apple proximity-pairing advertisements (manufacturer data of company 0x004C, message type 0x07), in which
// AirPods and Beats announce their batteries, turned into a device. Pure functions, callable from any thread;
// they read at most the first 10 bytes of the data and build a device only for an accepted advertisement.
namespace ProximityPairingDecoder {

// Why an advertisement gave no device; the scanner counts each reason on its own.
enum class RejectionReason {
    wrongType,    // fewer than 10 bytes, or not an Apple proximity-pairing message
    unknownModel, // the model id is not in the model table
    noBattery,    // no battery field holds a reading, or the peripheral has no name left after trimming
};

// The device (accepted) or why there is none (rejected).
using DecodeResult = platform::Result<BluetoothDevice, RejectionReason>;

// Bytes the decoder needs; bytes from this offset on are not read.
inline constexpr qsizetype kMinimumLength = 10;

// The kind of a 16-bit model id (byte 5 high, byte 6 low); none for a model the decoder does not know.
std::optional<DeviceKind> kindForModel(std::uint16_t modelId);

// manufacturerData: the manufacturer-specific data, company identifier included. name: the peripheral's name
// (not the advertisement's local name); only spaces and tabs are trimmed from it. now: the device's last-seen time.
// Accepted devices have the id "ble:n:<trimmed name, lower case>:<model id, lower-case hex, no leading zeros>".
DecodeResult decodeAdvert(QByteArrayView manufacturerData, const std::optional<QString>& name, const QDateTime& now);

// One advertisement as a central delivers it: its manufacturer-data entry (platform::kAdvertisementManufacturerDataKey)
// and the peripheral's name go to decodeAdvert; no entry, or one that is not data, is wrongType. The advertised local
// name, the identifier and the signal strength are not read.
DecodeResult decodeDiscovery(const platform::BluetoothDiscovery& discovery, const QDateTime& now);

} // namespace ProximityPairingDecoder

} // namespace devices
