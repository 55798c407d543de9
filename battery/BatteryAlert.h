#pragma once

#include "battery/DeviceBatteryReading.h"
#include "battery/JsonCoding.h"
#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QHashFunctions>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace battery {

// What a BatteryAlert watches: a falling level (lowBattery) or a rising one (charged).
enum class AlertType { lowBattery, charged };
// Where the alert's toast is shown.
enum class AlertPosition { top, center };
// The colour the alert is shown in.
enum class AlertColor { red, orange, yellow, green };

inline constexpr std::array<AlertType, 2> allAlertTypes{AlertType::lowBattery, AlertType::charged};
inline constexpr std::array<AlertPosition, 2> allAlertPositions{AlertPosition::top, AlertPosition::center};
inline constexpr std::array<AlertColor, 4> allAlertColors{AlertColor::red, AlertColor::orange, AlertColor::yellow,
                                                          AlertColor::green};

// Raw values are stored in JSON and must never change. fromRawValue matches exactly
// (case-sensitive) and gives nothing for any other text.
QString rawValue(AlertType type);
QString rawValue(AlertPosition position);
QString rawValue(AlertColor color);
std::optional<AlertType> alertTypeFromRawValue(const QString& raw);
std::optional<AlertPosition> alertPositionFromRawValue(const QString& raw);
std::optional<AlertColor> alertColorFromRawValue(const QString& raw);

// Localized names, looked up in the language chosen in the application.
QString displayName(AlertType type);
QString displayName(AlertPosition position);
QString displayName(AlertColor color);

// One threshold rule on the Mac's battery, or on another device's battery when
// deviceIdentifier is present. Field order is the JSON key order and the hash order.
struct BatteryAlert {
    QUuid id;
    bool isEnabled = true;
    AlertType type = AlertType::lowBattery;
    // Percent of charge; the model enforces no range.
    std::int64_t percentage = 0;
    AlertColor color = AlertColor::red;
    AlertPosition position = AlertPosition::top;
    bool showGlow = false;
    bool keepUntilDismissed = false;
    // The AlertSound filename to play; empty for no sound.
    QString soundFilename;
    std::optional<QString> deviceIdentifier;
    // Stands for the charge limit; set and cleared only by the alert store.
    bool useAsChargeLimit = false;

    bool isMacAlert() const { return !deviceIdentifier.has_value(); }
    // False for every Mac alert.
    bool matchesDeviceIdentifiers(const QSet<QString>& aliasIDs) const;
    bool matchesDeviceIdentifiers(const DeviceBatteryReading& device) const
    {
        return matchesDeviceIdentifiers(device.aliasIDs);
    }

    QByteArray toJson() const;
    static platform::Result<BatteryAlert, DecodingError> fromJson(const QJsonObject& object);

    bool operator==(const BatteryAlert&) const = default;
};

size_t qHash(const BatteryAlert& alert, size_t seed = 0) noexcept;

// The alert order: Mac alerts before device alerts, low-battery before charged,
// low-battery thresholds descending, charged thresholds ascending. Device
// identifiers are not compared, so device alerts interleave by type and percentage.
bool alertOrderPrecedes(const BatteryAlert& a, const BatteryAlert& b);
// Stable: ties keep their relative order, and sorting twice changes nothing.
void sortInAlertOrder(std::vector<BatteryAlert>& alerts);
// A stable sort of alerts by `precedes` that moves each alert once, straight to its place. std::stable_sort moves an
// alert into a temporary and back, where GCC 12 takes the temporary's empty optional for uninitialised
// (-Wmaybe-uninitialized at -O1, a false positive).
void stableSortAlerts(std::vector<BatteryAlert>& alerts,
                      const std::function<bool(const BatteryAlert&, const BatteryAlert&)>& precedes);

// A stored alert list, decoded element by element so that one bad element does not
// lose the others.
struct DecodedAlertList {
    std::vector<BatteryAlert> alerts;
    // One entry per element that did not decode, keyed by its index.
    std::vector<DecodingError> rejected;
};
// Fails only when the data is not a JSON array at all.
platform::Result<DecodedAlertList, DecodingError> decodeAlertList(const QByteArray& data);
QByteArray encodeAlertList(const std::vector<BatteryAlert>& alerts);

// The plug-in and unplug announcements. All four keys are required in JSON.
struct PowerSourceAlert {
    bool pluggedInEnabled = true;
    bool unpluggedEnabled = true;
    QString pluggedInSoundFilename;
    QString unpluggedSoundFilename;

    QByteArray toJson() const;
    static platform::Result<PowerSourceAlert, DecodingError> fromJson(const QByteArray& data);

    // Only so that the store announces real changes.
    bool operator==(const PowerSourceAlert&) const = default;
};

} // namespace battery
