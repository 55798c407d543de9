// libFuzzer target for the iOS device listing: any bytes as the shim's device list, and the same bytes split at the
// first NUL as the standard output of "idevice_id -l" and "idevice_id -n". Built and run by scripts/fuzz, not by
// CTest.

#include "devices/mobile/IOSDeviceService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

namespace {

// Every listed UDID could be handed to a tool as an argument without being read as an option.
void checkUdids(const IOSDeviceService::Listing& listing)
{
    for (const auto& [udid, connection] : listing) {
        if (!IOSDeviceService::isSafeUdid(udid) || udid.startsWith(QLatin1Char('-'))) std::abort();
        for (const QChar c : udid)
            if (c.isSpace()) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString shimText = QString::fromUtf8(bytes);
    const IOSDeviceService::Listing shim = IOSDeviceService::parseShimDeviceList(shimText);
    if (shim.size() > static_cast<std::size_t>(shimText.count(QLatin1Char('\n'))) + 1) std::abort();
    checkUdids(shim);

    const qsizetype split = bytes.indexOf('\0');
    const QByteArray usbBytes = split < 0 ? bytes : bytes.left(split);
    const QByteArray networkBytes = split < 0 ? QByteArray() : bytes.mid(split + 1);
    const QStringList usb =
        IOSDeviceService::toolLines(IOSDeviceService::decodeToolOutput(usbBytes).value_or(QString()));
    const QStringList network =
        IOSDeviceService::toolLines(IOSDeviceService::decodeToolOutput(networkBytes).value_or(QString()));
    for (const QStringList* lines : {&usb, &network})
        for (const QString& line : *lines)
            if (line.isEmpty() || line.contains(QLatin1Char('\n')) || line.front() == QLatin1Char('\t') ||
                line.back() == QLatin1Char('\t'))
                std::abort();

    const IOSDeviceService::Listing listing = IOSDeviceService::mergeToolListing(usb, network);
    if (listing.size() > static_cast<std::size_t>(usb.size() + network.size())) std::abort();
    checkUdids(listing);
    // USB entries come first, and no network entry repeats a USB UDID.
    bool networkSeen = false;
    for (const auto& [udid, connection] : listing) {
        if (connection == IOSDevice::Connection::wifi) {
            networkSeen = true;
            if (usb.contains(udid)) std::abort();
        } else if (networkSeen) {
            std::abort();
        }
    }
    return 0;
}
