#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "devices/mobile/CompanionWatchSource.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <array>
#include <cstdint>
#include <vector>

namespace battery {
class SoundRegistry;
} // namespace battery

namespace devicespage {

// The rules of the Devices settings page and its parts, without widgets. Main thread only where a registry or the
// language is read; pure otherwise.

// The device's stored alerts, in stored order: those whose device identifier is one of its alias identifiers.
std::vector<battery::BatteryAlert> deviceAlerts(const std::vector<battery::BatteryAlert>& alerts,
                                                const devices::BluetoothDevice& device);
// Whether one of them is enabled.
bool hasEnabledDeviceAlerts(const std::vector<battery::BatteryAlert>& alerts, const devices::BluetoothDevice& device);

// What hiding or showing a device writes to "hiddenBluetoothDeviceIDs".
struct HiddenIDsWrite {
    // The identifiers, sorted in ascending string order and joined with ",".
    QString raw;
    // Alias identifiers that hold a ",": the comma list cannot carry them, so they are neither added nor removed.
    QStringList skipped;
};
// A hidden device (every alias identifier in `hidden`) loses all its alias identifiers from the set, any other
// device adds all of them; the identifiers already stored that contain a "," stay as they are.
HiddenIDsWrite toggledHiddenIDs(const devices::BluetoothDevice& device, QSet<QString> hidden);

// The unsaved new alert of the device alert editor: enabled, at the top of the screen, no glow, not persistent;
// 10 % red for low battery, 80 % green for charged; the registry's default positive sound of the type; bound to the
// device's `id`.
battery::BatteryAlert deviceAlertDraft(battery::AlertType type, const QString& deviceID,
                                       const battery::SoundRegistry& registry, QUuid id = QUuid::createUuid());

// The card's summary line: "Sound" (a sound the registry finds that is not "No Sound"), the position's name, "Glow",
// "Persistent", joined with " • "; never empty.
QString deviceAlertSummary(const battery::BatteryAlert& alert, const battery::SoundRegistry& registry);
// "Notify when below" for low battery, "Notify when at or above" for charged.
QString deviceAlertSliderLabel(battery::AlertType type);
// The threshold slider's closed range: 1…50 for low battery, 50…100 for charged.
std::array<double, 2> deviceAlertSliderRange(battery::AlertType type);
// "10% Remaining" for a low-battery alert, "80% Charged" for a charged one.
QString devicePreviewStatusText(const battery::BatteryAlert& alert);

// The detected-devices list's fixed height: min(n, 8) × 52 + 8 points.
int detectedDevicesListHeight(int deviceCount);

// The settings row's second line: the batteries with a level ("L ~80%", "Case 40%", "45%"), or "No battery data",
// then, with `hasEnabledAlerts`, the enabled alerts of the device, low battery before charged and by threshold
// ("Alerts: Low 10%, Full 80%"); parts joined with " · ".
QString deviceDetailLine(const devices::BluetoothDevice& device, bool hasEnabledAlerts,
                         const std::vector<battery::BatteryAlert>& alerts);

// One of the row's three round buttons as its state draws it.
struct RowButtonLook {
    kit::SymbolName symbol;
    kit::DynamicColor symbolColor;
    kit::DynamicColor circleFill;
    QString toolTip;
    bool operator==(const RowButtonLook&) const = default;
};
RowButtonLook bellButtonLook(bool isAlertEditorOpen, bool hasEnabledAlerts);
RowButtonLook pinButtonLook(bool isPinned);
RowButtonLook eyeButtonLook(bool isHidden);

// The Apple Watch card's status sentence for the relay's status at `now`.
QString watchRelayStatusLine(const devices::CompanionWatchSource::Status& status, const QDateTime& now);

// The notes footer's second line, with its link to the Menu Bar page in the inline markdown the tables keep.
QString pinNoteText();

} // namespace devicespage
