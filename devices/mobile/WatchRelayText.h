#pragma once

#include "platform/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace devices {

// The Watch relay's pure side: the shim's device list and companion answers turned into values, and the one-line
// texts of a read for the log and the status report. No state, no shim call; callable from any thread.
namespace watchrelay {

// Value keys asked of a phone, comma-separated as the shim takes them.
inline constexpr const char* kBatteryKeys = "BatteryCurrentCapacity,BatteryIsCharging";
inline constexpr const char* kFullKeys = "BatteryCurrentCapacity,BatteryIsCharging,DeviceName,ProductType";
inline constexpr const char* kProbeKeys =
    "BatteryCurrentCapacity,BatteryIsCharging,DeviceName,ProductType,ProductVersion,BuildVersion,SerialNumber,"
    "HardwareModel,ExternalPowerSourceConnected,BatteryLevel";

// The transport word of a phone on a cable; the list says it, or says nothing.
inline constexpr const char* kUSBTransport = "USB";

// One line of the shim's device list.
struct PhoneEntry {
    QString udid;
    // "USB", or the shim's word for a network link.
    QString transport;
    bool operator==(const PhoneEntry&) const = default;
};

// One watch as its phone reported it.
struct WatchResult {
    QString udid;
    // 0...100; none when the phone gave no level, or one outside that range.
    std::optional<int> percent;
    std::optional<bool> isCharging;
    std::optional<QString> name;
    std::optional<QString> productType;
    // Per value key, the error the phone gave for it.
    std::map<QString, QString> errors;
    // Per value key, the milliseconds the phone took.
    std::map<QString, std::int64_t> elapsedMs;
    bool operator==(const WatchResult&) const = default;
};

// One phone's outcome in one read.
struct PhoneResult {
    QString udid;
    QString transport;
    // The companion-values call's status: 0 success, 1 unreachable, negative lockdown codes.
    std::int32_t lockdownStatus = 0;
    std::optional<QString> detail;
    std::optional<QString> registryError;
    // The phone returned a property-list dictionary.
    bool answered = false;
    std::vector<WatchResult> watches;
    // Present only when Wi-Fi sync was attempted.
    std::optional<std::int32_t> wifiSync;
    std::optional<QString> wifiSyncDetail;
    bool operator==(const PhoneResult&) const = default;
};

// The last six characters of a UDID, all of it when shorter.
QString lastSix(const QString& udid);
// "phone …" and the last six characters, escaped for a log line.
QString phoneLabel(const QString& udid);

// The device list's text: lines at "\n", fields at "\t", empty pieces dropped; the UDID first, the transport word
// second or "USB". A line of tabs alone gives nothing; a UDID listed twice gives two entries.
std::vector<PhoneEntry> parsePhoneList(const QByteArray& text);

// One dictionary of the answer's "Watches": none without a non-empty string "UDID".
std::optional<WatchResult> parseWatch(const platform::Value::Dictionary& watch);

// The phone's answer as a result: not answered when there is no text, the text is no property list or its top
// level is no dictionary; otherwise its watches (a "Watches" of another type gives none) and "RegistryError".
// The status and the detail go on as the shim gave them; wifiSync stays absent.
PhoneResult phoneResultFromAnswer(const PhoneEntry& phone, const std::optional<QByteArray>& answer, std::int32_t status,
                                  const std::optional<QString>& detail);

// "watch …XXXXXX 80% charging", with the product type and the timings when verbose, and the errors always.
QString watchLine(const WatchResult& watch, bool verbose);
// "<transport> phone …XXXXXX: " and what the phone said: failed, no watch, or its watches.
QString phoneLine(const PhoneResult& phone, bool verbose);
// The read in one line: the phone lines, the cooldown count and the duration, or the no-iPhone text.
QString outcomeLine(int phoneCount, int skippedCount, const std::vector<PhoneResult>& results, double seconds);

} // namespace watchrelay

} // namespace devices
