#pragma once

#include "platform/Bluetooth.h"
#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sim {

// What Battery Level Status (2BED) tells; none: the peripheral has no 2BED.
enum class GattChargeStatus { none, charging, discharging };
// How a peripheral answers a connect: after its delay, never, or with a failure after its delay.
enum class GattConnectMode { normal, silent, fail };
// Faults of its GATT side, each named as `gatt behave` names it.
enum class GattFault { discoveryError, noServices, readError, emptyLevel, shortStatus, badUtf8 };

// One LE peripheral in readable form; its GATT database is built from it (gattDatabase).
struct GattPeripheral {
    QUuid identifier;
    std::optional<QString> name;
    // Battery Level's byte; 0…255, since a peripheral may send more than 100.
    int battery = 100;
    // 2A19 (and 2BED) can notify.
    bool notify = false;
    GattChargeStatus status = GattChargeStatus::none;
    // Device Information (180A) exists when either is given.
    std::optional<QString> maker;
    std::optional<QString> model;
    bool hid = false;
    bool batteryService = true;
    // The system holds a link to it (what retrieveConnectedPeripherals sees).
    bool linked = false;
    GattConnectMode connect = GattConnectMode::normal;
    double connectDelaySeconds = 0.5;
    QString failText = QStringLiteral("Peer removed pairing information");
    // An established link ends after this long, with dropText as its error (none: a clean close).
    std::optional<double> dropAfterSeconds;
    std::optional<QString> dropText;
    std::set<GattFault> faults;

    bool operator==(const GattPeripheral&) const = default;
};

struct GattCharacteristicEntry {
    platform::BluetoothUuid uuid;
    std::uint32_t properties = 0;
    QByteArray value;
};
struct GattServiceEntry {
    platform::BluetoothUuid uuid;
    std::vector<GattCharacteristicEntry> characteristics;
};

// The database the peripheral serves, faults applied: 180F (2A19 read[/notify], 2BED read[/notify] when a status is
// given: flags 0, power state 0x21 charging or 0x41 discharging, 0), 180A (2A29, 2A24 read, UTF-8), 1812 (2A4A read).
std::vector<GattServiceEntry> gattDatabase(const GattPeripheral& peripheral);

// A UUID text as it is; any other text becomes a name-based UUID of it, the same on every run and the same one an
// advertiser of that id has, so "kb" names one peripheral everywhere. Null for an empty text.
QUuid gattPeripheralIdentifier(const QString& text);

// The JSON form {identifier, name?, battery?, notify?, status? (charging|discharging|null), maker?, model?, hid?,
// batteryService?, linked?, connect? (normal|silent|fail), connectDelaySeconds?, failText?, dropAfterSeconds? (null:
// never), dropText?, faults? [discovery-error|no-services|read-error|empty-level|short-status|bad-utf8]}; with base,
// only the fields given change and identifier may be left out. The reason otherwise.
platform::Result<GattPeripheral, QString> gattPeripheralFromJson(const QJsonObject& object,
                                                                 const GattPeripheral* base = nullptr);
// The form above; withDatabase adds "services": [{uuid, characteristics: [{uuid, properties, hex}]}].
QJsonObject gattPeripheralToJson(const GattPeripheral& peripheral, bool withDatabase);
// One `gatt behave` word applied to the peripheral (seconds and text as that word takes them); "modify-services" is
// an event, not a setting, and is refused here.
platform::Result<void, QString> applyGattBehaviour(GattPeripheral& peripheral, const QString& behaviour,
                                                   std::optional<double> seconds, std::optional<QString> text);

// The LE peripherals with a GATT database, the system's links to them, and each central's connections. A connect is
// pending until its peripheral exists, then answers after the peripheral's delay of simulated time (at once for no
// delay) by connecting or failing, or never (silent). An established link may drop after a time. Cancelling a
// pending connect tells nothing; cancelling an established link tells gattDisconnected with no error. Discovery,
// reads and subscriptions answer at once through events of the asking central; a changed value reaches every
// subscribed link. Events go through the callback of each call that may send (see SimProtocol.h). The centrals
// themselves are BluetoothModel's: it checks them before calling. Not thread-safe.
class GattPeripheralModel {
public:
    using Send = std::function<void(const QString& event, const QJsonObject& fields)>;

    const std::vector<GattPeripheral>& peripherals() const { return peripherals_; }
    const GattPeripheral* peripheral(const QUuid& identifier) const;
    // Refused for a null identifier or one already present.
    platform::Result<void, QString> add(GattPeripheral peripheral, const Send& send);
    // Replaces the peripheral of that identifier; every changed value is pushed to the links subscribed to it.
    platform::Result<void, QString> replace(GattPeripheral peripheral, const Send& send);
    // Its established links end with an error; pending connects to it wait on, as for any absent peripheral.
    bool remove(const QUuid& identifier, const Send& send);
    // All peripherals at once (a scenario); identifiers distinct and not null. Links end as in remove.
    platform::Result<void, QString> setAll(std::vector<GattPeripheral> peripherals, const Send& send);
    // Every established link to it hears that all its services were invalidated; their subscriptions end.
    bool modifyServices(const QUuid& identifier, const Send& send);

    // The linked peripherals exposing any of these services, in the order they were added.
    std::vector<const GattPeripheral*> linkedWith(const std::vector<platform::BluetoothUuid>& services) const;
    // Connecting or connected; a repeated connect changes nothing.
    platform::BluetoothPeripheralState connect(qint64 central, const QUuid& identifier, const Send& send);
    // Whether the link had been established (and so was told gattDisconnected).
    bool cancel(qint64 central, const QUuid& identifier, const Send& send);
    // False when the link is not established or (characteristics, reads) the attribute does not exist.
    bool discoverServices(qint64 central, const QUuid& identifier, const std::vector<platform::BluetoothUuid>& services,
                          const Send& send);
    bool discoverCharacteristics(qint64 central, const QUuid& identifier, const platform::BluetoothUuid& service,
                                 const Send& send);
    bool read(qint64 central, const QUuid& identifier, const platform::BluetoothUuid& service,
              const platform::BluetoothUuid& characteristic, const Send& send);
    // Whether the link is subscribed afterwards; only notify or indicate characteristics can be.
    bool setNotify(qint64 central, const QUuid& identifier, const platform::BluetoothUuid& service,
                   const platform::BluetoothUuid& characteristic, bool enabled);
    platform::BluetoothPeripheralState state(qint64 central, const QUuid& identifier) const;

    // A released central, or the radio leaving poweredOn: links and pending connects go without a word.
    void dropCentral(qint64 central);
    void dropAll() { connections_.clear(); }

    void advance(double seconds, const Send& send);

    // [{"central", "pid", "identifier", "state", "notifying": ["180F/2A19", …]}]
    QJsonArray connectionsJson(const std::function<qint64(qint64 central)>& pidOf) const;

private:
    using Key = std::pair<qint64, QUuid>;
    using Attribute = std::pair<platform::BluetoothUuid, platform::BluetoothUuid>;
    struct Connection {
        bool established = false;
        double elapsed = 0;
        std::vector<Attribute> notifying;
    };

    GattPeripheral* find(const QUuid& identifier);
    Connection* established(qint64 central, const QUuid& identifier);
    void endLinksTo(const QUuid& identifier, const Send& send);
    void push(const GattPeripheral& before, const GattPeripheral& after, const Send& send);

    std::vector<GattPeripheral> peripherals_;
    std::map<Key, Connection> connections_;
};

} // namespace sim
