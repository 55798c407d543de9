#include "platform/Bluetooth.h"

namespace platform {

namespace {

// Tells its one state soon after creation, as a central on a Mac without the radio does.
class UnsupportedCentral final : public BluetoothCentral {
public:
    explicit UnsupportedCentral(QObject* parent) : BluetoothCentral(parent)
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                state_ = BluetoothState::unsupported;
                Q_EMIT stateChanged(state_);
            },
            Qt::QueuedConnection);
    }
    BluetoothState state() const override { return state_; }
    void scanForPeripherals(bool) override {}
    void stopScan() override {}
    bool isScanning() const override { return false; }

private:
    BluetoothState state_ = BluetoothState::unknown;
};

} // namespace

std::unique_ptr<BluetoothCentral> UnsupportedBluetooth::createCentral(QObject* parent)
{
    return std::make_unique<UnsupportedCentral>(parent);
}

} // namespace platform
