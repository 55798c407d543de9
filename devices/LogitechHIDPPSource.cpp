/*
 * Ends HID++ reading by cancelling timers, dropping the per-device state and passing an empty list
 * through the service's duplicate collapsing before it recomputes.
 */
#include "devices/LogitechHIDPPSource.h"

#include "devices/BluetoothDeviceService.h"
#include "foundation/LogManager.h"

#include <QtCore/QThread>

using namespace foundation;

namespace devices {

LogitechHIDPPSource::LogitechHIDPPSource(BluetoothDeviceService& service, LogManager& log)
    : service_(&service), log_(log)
{
}

void LogitechHIDPPSource::stop()
{
    if (!isStarted_) return;
    isStarted_ = false;
    pollTimer_.cancel();
    for (auto& [key, device] : devices_) {
        device.timeoutWork.cancel();
        device.reportBuffer.clear();
    }
    devices_.clear();
    latest_.clear();
    // The service is held weakly; when it has gone, the local state is still cleared and the stop
    // still logged.
    if (service_) {
        Q_ASSERT(QThread::currentThread() == service_->thread());
        service_->hidppDevices = service_->collapseDuplicateIDs({}, QStringLiteral("HIDPP"));
        service_->recomputeDevices();
    }
    log_.log(QStringLiteral("LogitechHIDPP: stopped"));
}

} // namespace devices
