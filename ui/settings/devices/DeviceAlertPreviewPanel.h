#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

namespace devicespage {

class CapsuleButton;

// The preview inside an expanded device alert card: "Alert Preview" with a Test button over a dark stage that holds a
// mock of the device toast (the device's symbol and name, the alert's level text, tinted in the alert's colour). It
// keeps no state of its own: the card hands it the edited alert at every change (setAlert), so the mock follows every
// edit before it is saved. Main thread only.
class DeviceAlertPreviewPanel final : public QWidget {
    Q_OBJECT
public:
    DeviceAlertPreviewPanel(devices::BluetoothDevice device, battery::BatteryAlert alert, QColor accentColor,
                            std::function<void()> onTest, QWidget* parent = nullptr);

    void setAlert(const battery::BatteryAlert& alert, const QColor& accentColor);

    const battery::BatteryAlert& alert() const { return alert_; }
    // The mock toast's second line.
    QString statusText() const;
    // The mock toast's tint: the system colour named by the alert's colour, in the scheme the panel draws in.
    QColor alertTint() const;
    CapsuleButton* testButton() const { return test_; }

private:
    friend class DevicePreviewStage;
    devices::BluetoothDevice device_;
    battery::BatteryAlert alert_;
    std::function<void()> onTest_;
    CapsuleButton* test_ = nullptr;
    QWidget* stage_ = nullptr;
};

} // namespace devicespage
