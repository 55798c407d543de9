#pragma once

#include "devices/BluetoothDevice.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace devices {

class BluetoothDeviceService;

// The HID++ battery reader. The service creates it and stops it with monitoring, but nothing starts it on this
// build, so it opens no device and its collection stays empty; its stop still releases whatever it would hold.
// Main thread only.
class LogitechHIDPPSource final {
public:
    // One open HID++ device. The HID handles are placeholders: no device is ever opened here.
    struct HIDPPDevice {
        QString product;
        std::int64_t productID = 0;
        std::vector<std::uint8_t> reportBuffer;
        std::optional<std::uint8_t> featureIndex1004;
        std::optional<std::uint8_t> featureIndex1000;
        platform::TimerHandle timeoutWork;
    };

    LogitechHIDPPSource(BluetoothDeviceService& service, foundation::LogManager& log);

    // Nothing when it never started; else ends the poll and every device, hands the service an empty list and
    // logs "LogitechHIDPP: stopped".
    void stop();
    bool isStarted() const { return isStarted_; }

private:
    QPointer<BluetoothDeviceService> service_;
    foundation::LogManager& log_;
    bool isStarted_ = false;
    std::map<std::int64_t, HIDPPDevice> devices_;
    std::map<QString, BluetoothDevice> latest_;
    platform::TimerHandle pollTimer_;
};

} // namespace devices
