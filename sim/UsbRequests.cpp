/*
 * Answers the simulator's USB requests by turning JSON arguments into calls on the machine's USB
 * model and its outcome back into JSON. An unknown op gives an empty optional rather than a
 * failure, so a caller can tell "not mine" from "refused".
 */
#include "sim/UsbRequests.h"

#include "sim/Machine.h"
#include "sim/UsbDeviceModel.h"

namespace sim {

using Reply = platform::Result<QJsonValue, QString>;

std::optional<Reply> handleUsbRequest(Machine& machine, const QString& op, const QJsonObject& arguments)
{
    namespace ud = usbdevices;
    if (op == QLatin1String(ud::kList)) return Reply::success(machine.usb().devicesJson(true));
    if (op == QLatin1String(ud::kAttach)) {
        // The device is built in full before the model is asked, so a malformed description fails
        // without attaching anything.
        auto device = UsbDevice::fromJson(arguments);
        if (!device) return Reply::failure(device.error());
        const auto location = machine.usb().attach(std::move(device).value());
        if (!location) return Reply::failure(location.error());
        return Reply::success(usbLocationText(location.value()));
    }
    if (op == QLatin1String(ud::kDetach)) {
        const QJsonValue given = arguments.value(QStringLiteral("location"));
        std::optional<quint32> location;
        // Text goes through parseUsbLocation; a number must be whole and within 1…0xFFFFFFFF, so
        // 0, 2.5 and 4294967296 leave `location` empty and are refused below.
        if (given.isString())
            location = parseUsbLocation(given.toString());
        else if (given.isDouble() && given.toDouble() >= 1 && given.toDouble() <= 0xFFFFFFFF &&
                 given.toDouble() == static_cast<double>(static_cast<qint64>(given.toDouble())))
            location = static_cast<quint32>(given.toDouble());
        if (!location) return Reply::failure(QStringLiteral("argument \"location\": expected a USB location ID"));
        const auto detached = machine.usb().detach(*location);
        if (!detached) return Reply::failure(detached.error());
        return Reply::success(true);
    }
    return std::nullopt;
}

} // namespace sim
