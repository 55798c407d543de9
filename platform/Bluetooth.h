#pragma once

#include "platform/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QUuid>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// A CBUUID: a 16-bit, 32-bit or 128-bit attribute type. The short forms stand for UUIDs on the Bluetooth base
// 0000xxxx-0000-1000-8000-00805F9B34FB, and a 128-bit UUID on that base is kept in its short form (16-bit where the
// top half is zero), so "180F", "0000180F" and "0000180F-0000-1000-8000-00805F9B34FB" are one value. A
// default-constructed one is null and equals no real attribute type.
class BluetoothUuid {
public:
    BluetoothUuid() = default;
    static BluetoothUuid fromShort(std::uint16_t value);
    static BluetoothUuid from32(std::uint32_t value);
    static BluetoothUuid fromUuid(const QUuid& uuid);
    // 4 or 8 hex digits, or a full UUID with or without braces; letter case does not matter. None otherwise.
    static std::optional<BluetoothUuid> fromString(QStringView text);

    bool isNull() const { return bits_ == 0; }
    // 16, 32 or 128; 0 when null.
    int bits() const { return bits_; }
    // Upper-case hex: "180F", "0000FEAA" for 32-bit, the full 8-4-4-4-12 form without braces for 128-bit; "" when null.
    QString toString() const;
    // The full 128-bit UUID (the short forms expanded on the base).
    QUuid toUuid() const { return uuid_; }

    bool operator==(const BluetoothUuid& other) const { return uuid_ == other.uuid_ && bits_ == other.bits_; }

private:
    QUuid uuid_;
    int bits_ = 0;
};

// The assigned numbers of the GATT services and characteristics that the readers, the diagnostic and the simulated
// Mac share.
namespace gattid {
inline BluetoothUuid batteryService()
{
    return BluetoothUuid::fromShort(0x180F);
}
inline BluetoothUuid batteryLevel()
{
    return BluetoothUuid::fromShort(0x2A19);
}
inline BluetoothUuid batteryLevelStatus()
{
    return BluetoothUuid::fromShort(0x2BED);
}
inline BluetoothUuid deviceInformation()
{
    return BluetoothUuid::fromShort(0x180A);
}
inline BluetoothUuid manufacturerName()
{
    return BluetoothUuid::fromShort(0x2A29);
}
inline BluetoothUuid modelNumber()
{
    return BluetoothUuid::fromShort(0x2A24);
}
inline BluetoothUuid humanInterfaceDevice()
{
    return BluetoothUuid::fromShort(0x1812);
}
inline BluetoothUuid hidInformation()
{
    return BluetoothUuid::fromShort(0x2A4A);
}
} // namespace gattid

std::size_t qHash(const BluetoothUuid& uuid, std::size_t seed = 0) noexcept;

// CBCharacteristicProperties bits.
inline constexpr std::uint32_t kCharacteristicBroadcast = 0x01;
inline constexpr std::uint32_t kCharacteristicRead = 0x02;
inline constexpr std::uint32_t kCharacteristicWriteWithoutResponse = 0x04;
inline constexpr std::uint32_t kCharacteristicWrite = 0x08;
inline constexpr std::uint32_t kCharacteristicNotify = 0x10;
inline constexpr std::uint32_t kCharacteristicIndicate = 0x20;

// A CBCharacteristic as a value: which service it belongs to, what it can do and the bytes it last carried.
struct BluetoothCharacteristic {
    BluetoothUuid service;
    BluetoothUuid uuid;
    std::uint32_t properties = 0;
    // The value as last read or notified; none before the first (CBCharacteristic.value nil). Empty is a value.
    std::optional<QByteArray> value;
    bool isNotifying = false;

    bool operator==(const BluetoothCharacteristic&) const = default;
};

// A CBService as a value; characteristics none until they have been discovered.
struct BluetoothService {
    BluetoothUuid uuid;
    std::optional<std::vector<BluetoothCharacteristic>> characteristics;

    bool operator==(const BluetoothService&) const = default;
};

// CBPeripheralState, raw values as the Mac numbers them.
enum class BluetoothPeripheralState { disconnected = 0, connecting = 1, connected = 2, disconnecting = 3 };

// A CBPeripheral as one central sees it. Main thread only; its signals are emitted on the main thread, never from
// inside the call that asked. Owned by its central and handed out as a std::shared_ptr: the central keeps one object
// per identifier (the same object every time it is retrieved, connected or reported), so holders may compare
// pointers. An object outlives its central if someone still holds it; it then reports disconnected and its requests
// do nothing.
class BluetoothPeripheral : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BluetoothPeripheral() override = default;

    virtual QUuid identifier() const = 0;
    // The GAP name; none when the peripheral has not given one (or the central has never met it).
    virtual std::optional<QString> name() const = 0;
    virtual BluetoothPeripheralState state() const = 0;
    // As last discovered, with the characteristics and values learnt since; none before the first discovery and
    // after a discovery that gave no list. Invalidated services leave it when servicesModified is emitted.
    virtual std::optional<std::vector<BluetoothService>> services() const = 0;

    // discoverServices: with these services (empty: all); only the requested ones the peripheral has come back, then
    // servicesDiscovered. Ignored unless connected.
    virtual void discoverServices(const std::vector<BluetoothUuid>& services) = 0;
    // discoverCharacteristics:nil forService: (a service of services()); then characteristicsDiscovered.
    virtual void discoverCharacteristics(const BluetoothUuid& service) = 0;
    // readValueForCharacteristic: (named by its service and uuid); then valueUpdated.
    virtual void readValue(const BluetoothCharacteristic& characteristic) = 0;
    // setNotifyValue:forCharacteristic:. Only a characteristic with the notify or indicate bit can be subscribed;
    // while subscribed, every value the peripheral pushes arrives through valueUpdated.
    virtual void setNotifyValue(bool enabled, const BluetoothCharacteristic& characteristic) = 0;

Q_SIGNALS:
    // peripheral:didDiscoverServices: with the error's localizedDescription, or none.
    void servicesDiscovered(const std::optional<QString>& error);
    // peripheral:didDiscoverCharacteristicsForService:error:; the service as services() now holds it.
    void characteristicsDiscovered(const platform::BluetoothService& service, const std::optional<QString>& error);
    // peripheral:didUpdateValueForCharacteristic:error:, for a read or a notification. On an error the
    // characteristic keeps its earlier value.
    void valueUpdated(const platform::BluetoothCharacteristic& characteristic, const std::optional<QString>& error);
    // peripheral:didModifyServices: the services the peripheral no longer offers as they were.
    void servicesModified(const std::vector<platform::BluetoothService>& invalidated);
};

using BluetoothPeripheralPtr = std::shared_ptr<BluetoothPeripheral>;

// One CBCentralManager, created on the main queue without the power alert. Each central has its own scan and its own
// connections; the radio's state is told to every central. Main thread only; its signals are emitted on the main
// thread, never from inside the call that caused them.
//
// Connections: connectPeripheral asks for a link with no time-out of its own (a peripheral not around now connects
// when it comes, or never); it ends in connected or failedToConnect. An established link ends in disconnected.
// Cancelling a connect that never completed delivers NO disconnected signal: the peripheral is disconnected at once and
// nothing further is told. Cancelling an established link delivers disconnected with no error. The radio leaving
// poweredOn ends every link and pending connect silently (stateChanged tells it). A destroyed central drops its pending
// connects and its links.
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

    // retrieveConnectedPeripheralsWithServices: the peripherals the system holds linked that expose at least one of
    // these services, in the system's order. Their state() is this central's own (usually disconnected).
    virtual std::vector<BluetoothPeripheralPtr>
    retrieveConnectedPeripherals(const std::vector<BluetoothUuid>& services) = 0;
    // retrievePeripheralsWithIdentifiers: an object for each distinct identifier, in the order given, also for
    // peripherals not around now (their name is then none).
    virtual std::vector<BluetoothPeripheralPtr> retrievePeripherals(const std::vector<QUuid>& identifiers) = 0;
    // connectPeripheral:options:nil (named so as not to hide QObject::connect). The peripheral turns connecting at
    // once; a peripheral of another central, or a radio not powered on, is ignored.
    virtual void connectPeripheral(const BluetoothPeripheralPtr& peripheral) = 0;
    // cancelPeripheralConnection: see above for which signal follows.
    virtual void cancelPeripheralConnection(const BluetoothPeripheralPtr& peripheral) = 0;

Q_SIGNALS:
    // centralManagerDidUpdateState: once soon after creation (never from inside the creating call), then on every
    // change of the radio.
    void stateChanged(platform::BluetoothState state);
    // Only while this central scans.
    void peripheralDiscovered(const platform::BluetoothDiscovery& discovery);
    // centralManager:didConnectPeripheral:
    void connected(const platform::BluetoothPeripheralPtr& peripheral);
    // centralManager:didFailToConnectPeripheral:error: with the error's localizedDescription.
    void failedToConnect(const platform::BluetoothPeripheralPtr& peripheral, const QString& error);
    // centralManager:didDisconnectPeripheral:error: (none: the link was cancelled or closed cleanly).
    void disconnected(const platform::BluetoothPeripheralPtr& peripheral, const std::optional<QString>& error);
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

// A Mac without Bluetooth: every central reports unsupported, retrieves nothing and ignores connects; the permission
// is allowedAlways.
class UnsupportedBluetooth final : public Bluetooth {
public:
    std::unique_ptr<BluetoothCentral> createCentral(QObject* parent = nullptr) override;
    BluetoothAuthorizationRaw authorization() const override { return kBluetoothAllowedAlways; }
};

} // namespace platform

template <> struct std::hash<platform::BluetoothUuid> {
    std::size_t operator()(const platform::BluetoothUuid& uuid) const noexcept { return platform::qHash(uuid); }
};
