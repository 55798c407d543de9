#pragma once

#include "platform/Result.h"
#include "platform/Value.h"
#include "sim/DeviceTools.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sim {

// Whether the phone trusts this Mac, as its lockdown service answers.
enum class PhonePairing { ok, pending, denied, unpaired };

// What a shim call is about: each kind may be given its own code.
enum class LockdownCall { values, battery, companion };

// One Apple Watch paired with a phone.
struct SimWatch {
    QString udid;
    int level = 0; // BatteryCurrentCapacity, percent
    bool charging = false;
    QString name = QStringLiteral("Apple Watch");
    QString productType = QStringLiteral("Watch6,1");
    // Reading the key fails with the text.
    std::map<QString, QString> errors;
    // The milliseconds reported per key (ElapsedMs); kDefaultElapsedMs for the others.
    std::map<QString, std::int64_t> timings;
    // Further keys the watch answers (the probe's ProductVersion, SerialNumber, …).
    platform::Value::Dictionary values;

    bool operator==(const SimWatch&) const = default;
};

// A battery registry entry built from a few figures (`phone battery`), in place of the default entry.
struct SimPhoneBattery {
    std::int64_t design = 0; // DesignCapacity, mAh
    std::int64_t full = 0;   // the full-charge capacity, mAh
    // NominalChargeCapacity, mAh; none: the key is left out.
    std::optional<std::int64_t> nominal;
    std::int64_t cycles = 0;
    double temperatureC = 29.6; // as "Temperature", hundredths of a degree
    int percent = 54;           // the charge the entry shows
    // "MaxCapacity" 100 and "CurrentCapacity" the percent, with the raw mAh keys beside them; otherwise both in mAh
    // and no raw keys.
    bool percentStyle = false;
    // The entry inside an "IORegistry" dictionary, as a diagnostics dump prints it.
    bool wrapped = false;
    // Serial, voltage, lifetime, first use and maker's data in an "AmbrelPackNode" beside the battery's keys.
    bool pack = false;
    // BatteryData's "MaximumCapacityPercent"; none: the key is left out.
    std::optional<int> health;

    bool operator==(const SimPhoneBattery&) const = default;
};

// One iPhone or iPad the Mac can reach through the lockdown shim.
struct SimPhone {
    QString udid;
    QString name;
    QString productType;
    QString deviceClass = QStringLiteral("iPhone"); // "iPhone" or "iPad"
    QString productVersion = QStringLiteral("18.2");
    std::int64_t totalDiskCapacity = 128000000000;
    QString serialNumber; // empty: derived from the UDID
    bool usb = false;
    bool wifi = false;
    PhonePairing pairing = PhonePairing::ok;
    bool locked = false;
    // Forced codes per call kind, over what pairing and lock give.
    std::map<LockdownCall, std::int32_t> codes;
    // Every call about the phone takes this long.
    double delaySeconds = 0;
    // What switching Wi-Fi sync on answers (1 switched on, 2 already on, else refused).
    std::int32_t wifiSyncStatus = 1;
    std::optional<QString> wifiSyncDetail;
    // The watch registry cannot be read: no watches, and this as "RegistryError".
    std::optional<QString> registryError;
    // Further lockdown values, over the named ones.
    platform::Value::Dictionary values;
    // The battery registry entry as it is; empty: built from gauge, or else a default entry.
    platform::Value::Dictionary battery;
    std::optional<SimPhoneBattery> gauge;
    std::optional<QString> batteryDetail;
    std::vector<SimWatch> watches;

    bool reachable() const { return usb || wifi; }
    bool operator==(const SimPhone&) const = default;
};

// A device event for the shim's subscribers: kind 0 removed, 1 added, 2 paired.
struct PhoneEvent {
    int kind = 0;
    QString udid;
    bool usb = false;

    bool operator==(const PhoneEvent&) const = default;
};

// The phones of the simulated Mac and their watches, and how each answers the lockdown shim. Changes that a
// subscriber would notice answer the events to send.
class PhoneModel {
public:
    using Events = platform::Result<std::vector<PhoneEvent>, QString>;
    using Done = platform::Result<void, QString>;
    enum class Link { usb, wifi };

    static constexpr std::int64_t kDefaultElapsedMs = 15;
    static constexpr const char* kDefaultBatteryDetail = "read via name=AppleSmartBattery";

    static const std::map<QString, PhonePairing>& pairingNames(); // "ok", "pending", "denied", "unpaired"
    static QString pairingName(PhonePairing pairing);

    // False after `phone shim off`: the shim reports itself unavailable and answers like its stubs.
    bool shimOn() const { return shimOn_; }
    void setShimOn(bool on) { shimOn_ = on; }
    // The command-line tools that answer from the same phones, whatever the shim does.
    DeviceTools& tools() { return tools_; }
    const DeviceTools& tools() const { return tools_; }

    const std::vector<SimPhone>& phones() const { return phones_; }
    const SimPhone* find(const QString& udid) const;
    // The phone a watch belongs to, and the watch.
    std::pair<SimPhone*, SimWatch*> findWatch(const QString& udid);

    // A UDID already in use (by a phone or a watch) is refused.
    Events add(SimPhone phone);
    Done replaceAll(std::vector<SimPhone> phones);
    Events setLink(const QString& udid, Link link, bool on);
    // Pairing becomes ok, and the phone says so even when it already was.
    Events trust(const QString& udid);
    Events setPairing(const QString& udid, PhonePairing pairing);
    Events remove(const QString& udid);
    Done setLocked(const QString& udid, bool locked);
    Done setDelay(const QString& udid, double seconds);
    Done setWifiSync(const QString& udid, std::int32_t status, std::optional<QString> detail);
    Done setRegistryError(const QString& udid, std::optional<QString> text);
    // Figures out of range are refused; none returns the phone to the default entry.
    Done setBattery(const QString& udid, std::optional<SimPhoneBattery> gauge);

    Done addWatch(const QString& phoneUdid, SimWatch watch);
    Done setWatch(const QString& udid, std::optional<int> level, std::optional<bool> charging);
    Done setWatchError(const QString& udid, const QString& key, std::optional<QString> text);
    Done removeWatch(const QString& udid);

    // --- the answers -------------------------------------------------------------------------------
    // 0, 1 (not reachable) or the lockdown code of the phone's pairing and lock.
    static std::int32_t code(const SimPhone* phone, LockdownCall call);
    // The reachable phones: [{"udid", "transport"}], "USB" for a phone on both links.
    QJsonArray deviceList() const;
    static platform::Value deviceValues(const SimPhone& phone);
    // What the registry text holds: the phone's own dictionary, its gauge's entry, or a default one.
    static platform::Value batteryRegistry(const SimPhone& phone);
    static platform::Value batteryEntry(const SimPhoneBattery& gauge, const SimPhone& phone);
    // {"Watches": [...], "RegistryError"?} for the keys asked for.
    static platform::Value companionAnswer(const SimPhone& phone, const QStringList& keys);

    // As `phone` lists it and the "phones.list" setting takes it.
    static QJsonObject phoneJson(const SimPhone& phone);
    static QJsonObject watchJson(const SimWatch& watch);
    // {"shim", "phones"}
    QJsonObject toJson() const;

private:
    SimPhone* findMutable(const QString& udid);
    bool udidTaken(const QString& udid) const;

    std::vector<SimPhone> phones_;
    bool shimOn_ = true;
    DeviceTools tools_;
};

// A gauge as phoneJson writes it ("gauge") and back; the reason names the field at fault.
QJsonObject simPhoneBatteryJson(const SimPhoneBattery& gauge);
platform::Result<SimPhoneBattery, QString> simPhoneBatteryFromJson(const QJsonValue& json, const QString& where);

// One phone of the "phones.list" setting (the keys of PhoneModel::phoneJson); the reason names the field at fault.
platform::Result<SimPhone, QString> simPhoneFromJson(const QJsonValue& json, const QString& where);

} // namespace sim
