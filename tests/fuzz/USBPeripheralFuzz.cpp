// libFuzzer target for one USB device's registry properties: the bytes build a property dictionary (the keys the
// service reads and a few others, each of any value type), which goes through makePeripheral and describeRejected.
// Checks what the service and the power-flow card rely on: a listed device has its usb- id, a name, an icon and a
// finite draw of at least 0.5 W; the rejection line keeps its shape; the same properties give the same answers.
// Built and run by scripts/fuzz through tests/fuzz/CMakeLists.txt, not by CTest.

#include "power/USBPeripheralService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace power;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint64_t bits64()
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | byte();
        return value;
    }
    QString text()
    {
        const std::size_t length = std::min<std::size_t>(byte() % 48, size_ - std::min(at_, size_));
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(length));
        at_ += length;
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const std::array<const char*, 9> kKeys{"idVendor",          "idProduct",       "bDeviceClass",
                                       "locationID",        "Requested Power", "USB Product Name",
                                       "kUSBProductString", "USB Vendor Name", "sessionID"};

platform::Value valueFrom(Input& in)
{
    switch (in.byte() % 8) {
    case 0:
        return static_cast<long long>(static_cast<std::int8_t>(in.byte()) * 37); // small, maybe negative
    case 1:
        return static_cast<long long>(in.bits64());
    case 2:
        return static_cast<unsigned long long>(in.bits64());
    case 3: {
        double d;
        const std::uint64_t bits = in.bits64();
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 4:
        return static_cast<bool>(in.byte() & 1);
    case 5:
        return platform::Value();
    default:
        return in.text();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    platform::Value::Dictionary properties;
    while (!in.empty()) {
        const std::uint8_t which = in.byte();
        const QString key = which < 200 ? QString::fromLatin1(kKeys[which % kKeys.size()]) : in.text();
        properties[key] = valueFrom(in);
    }

    const auto peripheral = USBPeripheralService::makePeripheral(properties);
    if (peripheral) {
        if (!peripheral->id.startsWith(QLatin1String("usb-")) || peripheral->id.size() != 12) std::abort();
        if (peripheral->name.isEmpty() || peripheral->name != peripheral->name.trimmed()) std::abort();
        if (peripheral->icon.isEmpty()) std::abort();
        if (!std::isfinite(peripheral->estimatedWatts) || peripheral->estimatedWatts < 0.5) std::abort();
        if (!properties.count(QStringLiteral("idVendor"))) std::abort();
    }
    const QString line = USBPeripheralService::describeRejected(properties);
    if (!line.startsWith(QLatin1String("v=")) || !line.endsWith(u'"') || !line.contains(QLatin1String("W \"")))
        std::abort();

    if (USBPeripheralService::makePeripheral(properties) != peripheral) std::abort();
    if (USBPeripheralService::describeRejected(properties) != line) std::abort();
    return 0;
}
