#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "ui/kit/SymbolName.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <optional>

namespace overlays {

// What one battery toast shows: the presenter's showToast arguments, and where it sits.
struct ToastContent {
    std::optional<battery::BatteryAlert> alert; // none for messages that are not a battery alert
    std::int64_t level = 0;
    bool isCharging = false;
    std::optional<battery::AlertType> alertType;
    std::optional<QString> customTitle;
    std::optional<QString> customSubtitle;
    std::optional<kit::SymbolName> customIcon;
    std::optional<QColor> customIconTint;
    bool useHollowBorder = false;
    std::optional<QString> timeRemaining; // as its source formatted it
    bool isCentered = false;

    friend bool operator==(const ToastContent&, const ToastContent&) = default;
};

// What one device toast shows.
struct DeviceToastContent {
    devices::BluetoothDevice device;
    std::int64_t displayPercent = 0;
    battery::AlertType alertType = battery::AlertType::lowBattery;
    QColor alertColor;
    bool isCentered = false;

    friend bool operator==(const DeviceToastContent&, const DeviceToastContent&) = default;
};

} // namespace overlays
