#pragma once

#include "platform/Bluetooth.h"
#include "platform/Result.h"
#include "sim/GattPeripheralModel.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sim {

// A proximity-pairing advertisement in readable form. Levels are 0 to 100 % or none; each becomes one nibble of tens
// (rounded), so 0 to 4 % send nibble 0, which a reader takes as no reading, and none sends 15.
struct PairingAdvert {
    std::uint16_t modelId = 0;
    std::optional<int> left;
    std::optional<int> right;
    std::optional<int> caseLevel;
    bool leftCharging = false;
    bool rightCharging = false;
    bool caseCharging = false;
    // Status bit 0x20: the left bud's level goes in the high nibble of byte 8 rather than the low one.
    bool swap = false;

    bool operator==(const PairingAdvert&) const = default;
};

// One nearby device that advertises: what a central hears of it, and how often.
struct BluetoothAdvertiser {
    // The simulator's own name for it (CLI and scenarios); the peripheral identifier derives from it.
    QString id;
    // The GAP name; absent, or blank, as some peripherals are.
    std::optional<QString> name;
    // The manufacturer-specific data, company identifier included (4C 00 for Apple); empty: the advertisement has
    // no manufacturer-data entry at all.
    QByteArray manufacturerData;
    // Seconds of simulated time between two advertisements.
    double intervalSeconds = 1.0;
    bool inRange = true;
    // The readable form the data was built from, if any; a later change of some levels starts from it.
    std::optional<PairingAdvert> pairing;

    // Stable for one id across restarts of the simulator, as a Mac keeps one identifier per peripheral.
    QUuid identifier() const;

    bool operator==(const BluetoothAdvertiser&) const = default;
};

// The model id of a product by kind name ("airpodsPro2") or as hex ("0x1420", "1420"); the reason otherwise.
platform::Result<std::uint16_t, QString> pairingModelId(const QString& text);
// The kind names pairingModelId() knows, in table order.
QStringList pairingModelNames();
// The 29 bytes the buds send: 4C 00 07 19 01, the model id (big-endian), the status, the buds' nibbles, the case's
// nibble with the charging flags (0x10 left, 0x20 right, 0x40 case), then zeros for the lid counter and the
// encrypted part the readers ignore. Levels outside 0…100 are refused.
platform::Result<QByteArray, QString> encodePairing(const PairingAdvert& advert);

// The simulated Mac's Bluetooth LE side as CoreBluetooth shows it: the radio's state, the application's permission,
// the central managers each process created, and the advertisers in the room.
//
// Every central is told each change of the radio. While the radio is powered on and a central scans, an in-range
// advertiser reaches it: at once when the scan starts or when the advertiser is added, changed or comes into range,
// then once per interval of simulated time (at most once per advance, so a long step does not flood). A scan without
// duplicates hears each advertiser once. The radio leaving poweredOn ends every scan. Events go through the callback
// of each call that may send: "bluetoothStateChanged" and "bluetoothDiscovered" (platform/sim/SimProtocol.h), each
// naming its central; what one central hears in one call (a step, the start of its scan) is one event. Not thread-safe;
// the Machine's callers serialise.
class BluetoothModel {
public:
    using Send = std::function<void(const QString& event, const QJsonObject& fields)>;

    platform::BluetoothState state() const { return state_; }
    void setState(platform::BluetoothState state, const Send& send);
    // notDetermined 0, restricted 1, denied 2, allowedAlways 3 (the default).
    platform::BluetoothAuthorizationRaw authorization() const { return authorization_; }
    void setAuthorization(platform::BluetoothAuthorizationRaw raw) { authorization_ = raw; }

    // A new central of process pid; its ref is never 0 and never reused.
    qint64 createCentral(qint64 pid);
    // False when pid holds no such central.
    bool releaseCentral(qint64 pid, qint64 central);
    // The process has gone: its centrals go with it.
    void releaseAllOf(qint64 pid);
    // Starts (or restarts, with new options) a scan; false when pid holds no such central. A scan asked for while the
    // radio is not powered on is ignored (isScanning stays false), as CoreBluetooth ignores it.
    bool startScan(qint64 pid, qint64 central, bool allowDuplicates, const Send& send);
    bool stopScan(qint64 pid, qint64 central);
    bool isScanning(qint64 central) const;

    // Refused when the id is empty or already present.
    platform::Result<void, QString> addAdvertiser(BluetoothAdvertiser advertiser, const Send& send);
    // Replaces the advertiser of the same id; refused when there is none.
    platform::Result<void, QString> replaceAdvertiser(BluetoothAdvertiser advertiser, const Send& send);
    bool removeAdvertiser(const QString& id);
    // All advertisers at once (a scenario); ids must be distinct and not empty.
    platform::Result<void, QString> setAdvertisers(std::vector<BluetoothAdvertiser> advertisers, const Send& send);
    const std::vector<BluetoothAdvertiser>& advertisers() const { return advertisers_; }
    const BluetoothAdvertiser* advertiser(const QString& id) const;

    // Whether pid holds this central.
    bool holds(qint64 pid, qint64 central) const;

    // The LE peripherals with a GATT database and the centrals' connections to them. Releasing a central drops its
    // links and pending connects without a word; so does the radio leaving poweredOn.
    GattPeripheralModel& gatt() { return gatt_; }
    const GattPeripheralModel& gatt() const { return gatt_; }

    // Simulated time moves on: each advertiser whose interval has passed advertises once; pending connects and
    // links move on (GattPeripheralModel::advance).
    void advance(double seconds, const Send& send);

    // {"state", "authorization", "centrals": [{"central", "pid", "scanning", "allowDuplicates"}],
    //  "advertisers": [{"id", "identifier", "name", "hex", "intervalSeconds", "inRange"}],
    //  "peripherals": [gattPeripheralToJson with the database], "connections": [GattPeripheralModel's]}
    QJsonObject toJson() const;
    QJsonArray gattPeripheralsJson(bool withDatabase) const;
    QJsonArray gattConnectionsJson() const;

private:
    struct Central {
        qint64 pid = 0;
        bool scanning = false;
        bool allowDuplicates = false;
        // Advertisers heard in this scan, for a scan without duplicates.
        std::set<QString> heard;
    };
    struct Timing {
        double sinceLast = 0;
    };

    // The discoveries the central hears of these advertisers now, in their order (a scan without duplicates marks
    // them heard).
    QJsonArray heardBy(Central& central, const std::vector<const BluetoothAdvertiser*>& advertisers);
    // One "bluetoothDiscovered" of the central with these discoveries; none when there are none.
    static void sendDiscoveries(qint64 ref, const QJsonArray& discoveries, const Send& send);
    // To every central, each hearing these advertisers in one event.
    void deliver(const std::vector<const BluetoothAdvertiser*>& advertisers, const Send& send);
    // Every advertiser, in order, as deliver() and heardBy() take them.
    std::vector<const BluetoothAdvertiser*> allAdvertisers() const;
    // An advertiser that is new or has changed is heard at once by every scanning central.
    void announce(const BluetoothAdvertiser& advertiser, const Send& send);
    BluetoothAdvertiser* find(const QString& id);

    platform::BluetoothState state_ = platform::BluetoothState::poweredOn;
    platform::BluetoothAuthorizationRaw authorization_ = platform::kBluetoothAllowedAlways;
    std::map<qint64, Central> centrals_;
    qint64 nextCentral_ = 1;
    std::vector<BluetoothAdvertiser> advertisers_;
    std::map<QString, Timing> timing_;
    GattPeripheralModel gatt_;
};

// The names of the radio's states and of the permission's values as the CLI, settings and status write them.
QString bluetoothStateName(platform::BluetoothState state);
std::optional<platform::BluetoothState> bluetoothStateFromName(const QString& name);
QString bluetoothAuthorizationName(platform::BluetoothAuthorizationRaw raw);
std::optional<platform::BluetoothAuthorizationRaw> bluetoothAuthorizationFromName(const QString& name);

// An advertiser from its JSON form {id, name?, hex? | pairing {model, left, right, case, charging?, swap?},
// intervalSeconds?, inRange?}; with base, only the fields given change (name null: no name). The reason otherwise.
platform::Result<BluetoothAdvertiser, QString> advertiserFromJson(const QJsonObject& object,
                                                                  const BluetoothAdvertiser* base = nullptr);
QJsonObject advertiserToJson(const BluetoothAdvertiser& advertiser);

} // namespace sim
