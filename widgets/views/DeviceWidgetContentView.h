#pragma once

#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetResolvedDevice.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/WidgetTheme.h"

#include <optional>

namespace widgetviews {

// The single-device widget: the chosen device as one large ring tile, or the state that explains its absence.

enum class DeviceWidgetState { setup, notRunning, bluetoothNudge, noDevice, device };

struct DeviceWidgetPlan {
    DeviceWidgetState state = DeviceWidgetState::setup;
    std::optional<widgetmodel::WidgetResolvedDevice> device;
    std::optional<widgetmodel::WidgetBluetoothStatus> nudgeStatus;
    // aging shows the smaller ring and the freshness label.
    bool aging = false;
};

// The first check that applies: no snapshot; not running or older than an hour; no device (the Bluetooth prompt
// for an empty list with a status other than authorized, else the hint to pick one); the device.
DeviceWidgetPlan planDeviceWidget(const widgetmodel::WidgetSnapshot* snapshot,
                                  const widgetmodel::WidgetDeviceConfig& config, const WidgetRenderContext& context);

struct DeviceWidgetContentView {
    const widgetmodel::WidgetSnapshot* snapshot = nullptr;
    widgetmodel::WidgetDeviceConfig config;
    WidgetRenderContext context;

    Node body(const WidgetEnvironment& env) const;
};

} // namespace widgetviews
