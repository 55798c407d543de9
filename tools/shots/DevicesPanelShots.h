#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Writes the dropdown's Connected Devices section for review by eye into `dir` (created when missing), expanded
// under the header placeholder ("panel-devices-light.png", "-dark.png"): the device service's mock AirPods, mouse
// and MX mouse as live rows (earbud slots, orange and red levels), a remembered iPhone in range and a keyboard seen
// hours ago under "Last seen", and the nudge of a simulated Mac whose Bluetooth permission is denied. Returns the
// files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderDevicesPanelShots(const QString& dir);
