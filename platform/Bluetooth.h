#pragma once

#include "platform/Value.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace platform {

// A central manager's view of the radio (CBManagerState, raw values as the Mac numbers them).
enum class BluetoothState {
    unknown = 0,
    resetting = 1,
    unsupported = 2,
    unauthorized = 3,
    poweredOff = 4,
    poweredOn = 5
};

// The application's Bluetooth permission (CBManager.authorization). Carried as the raw number, since a later system
// may add values the application does not know: notDetermined 0, restricted 1, denied 2, allowedAlways 3.
using BluetoothAuthorizationRaw = int;
inline constexpr BluetoothAuthorizationRaw kBluetoothAllowedAlways = 3;

// The advertisement dictionary's manufacturer-specific data (CBAdvertisementDataManufacturerDataKey), company
// identifier included (4C 00 for Apple).
inline constexpr const char* kAdvertisementManufacturerDataKey = "kCBAdvDataManufacturerData";
// The advertised local name (CBAdvertisementDataLocalNameKey); not the peripheral's GAP name.
inline constexpr const char* kAdvertisementLocalNameKey = "kCBAdvDataLocalName";

// One advertisement as a central delivers it (centralManager:didDiscoverPeripheral:advertisementData:RSSI:).
struct BluetoothDiscovery {
    QUuid identifier;            // the peripheral's identifier: stable for one peripheral on this Mac
    std::optional<QString> name; // the peripheral's GAP name, possibly absent or blank
    // The advertisement's entries as the system hands them over; any entry may be missing or of another type.
    Value::Dictionary advertisementData;
    int rssi = 0;
};

// One CBCentralManager, created on the main queue without the power alert. Each central has its own scan; the radio's
// state is told to every central. Main thread only; its signals are emitted on the main thread.
class BluetoothCentral : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BluetoothCentral() override = default;

    // unknown until the first stateChanged after creation.
    virtual BluetoothState state() const = 0;
    // scanForPeripheralsWithServices:nil. allowDuplicates: every advertisement of a peripheral is delivered, not only
    // its first of this scan. Scanning again replaces the options of a running scan.
    virtual void scanForPeripherals(bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;

Q_SIGNALS:
    // centralManagerDidUpdateState: once soon after creation (never from inside the creating call), then on every
    // change of the radio.
    void stateChanged(platform::BluetoothState state);
    // Only while this central scans.
    void peripheralDiscovered(const platform::BluetoothDiscovery& discovery);
};

// CoreBluetooth as the application uses it. Main thread only.
class Bluetooth {
public:
    virtual ~Bluetooth() = default;

    // A new central manager; its first state arrives through stateChanged.
    virtual std::unique_ptr<BluetoothCentral> createCentral(QObject* parent = nullptr) = 0;
    // The application's permission, read afresh on every call.
    virtual BluetoothAuthorizationRaw authorization() const = 0;
};

// A Mac without Bluetooth: every central reports unsupported, the permission is allowedAlways.
class UnsupportedBluetooth final : public Bluetooth {
public:
    std::unique_ptr<BluetoothCentral> createCentral(QObject* parent = nullptr) override;
    BluetoothAuthorizationRaw authorization() const override { return kBluetoothAllowedAlways; }
};

} // namespace platform
