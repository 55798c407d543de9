#pragma once

#include "widgets/model/WidgetRawValue.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace widgetmodel {

// The one document the app writes and the widget extension reads ("widget-snapshot.json" in the app group's
// container). Plain values, copied whole; immutable once built, so they cross threads by copy. The byte form and
// its rules are WidgetSnapshotCodec's; widgets/model/README.md maps these types to it.

// The key that names this Mac in every configuration, device list and device choice.
inline constexpr char kWidgetThisMacKey[] = "mac:this";

struct WidgetBatterySlot {
    enum class Slot { single, left, right, caseCompartment };

    Slot slot = Slot::single;
    std::optional<std::int64_t> percent;
    bool isCharging = false;
    bool isApproximate = false;

    friend bool operator==(const WidgetBatterySlot&, const WidgetBatterySlot&) = default;
};

QString rawValue(WidgetBatterySlot::Slot slot);
template <> std::span<const WidgetBatterySlot::Slot> allCases<WidgetBatterySlot::Slot>();

enum class WidgetBluetoothStatus { authorized, notDetermined, denied, monitoringOff, poweredOff };

QString rawValue(WidgetBluetoothStatus status);
template <> std::span<const WidgetBluetoothStatus> allCases<WidgetBluetoothStatus>();

struct WidgetDevice {
    QString key;
    QStringList aliasIDs;
    QString name;
    QString kindRaw;
    QString symbolName;
    std::optional<std::int64_t> percent;
    bool isCharging = false;
    bool isPluggedIn = false;
    bool isApproximate = false;
    bool isConnected = false;
    QDateTime lastSeen;
    std::vector<WidgetBatterySlot> batteries;
    bool isThisMac = false;

    // More than one compartment other than `single`.
    bool hasCompartments() const;

    friend bool operator==(const WidgetDevice&, const WidgetDevice&) = default;
};

// A present device of the sample data sets as their tables write it; makeDevice gives it its key as its only alias
// and the sample's time as its last sighting.
struct WidgetSampleDeviceRow {
    const char* key;
    const char* name;
    const char* kindRaw;
    const char* symbolName;
    std::int64_t percent;
    bool isCharging;

    WidgetDevice makeDevice(const QDateTime& now) const;
};

struct WidgetMacBattery {
    QString name;
    QString symbolName;
    bool hasBattery = false;
    std::int64_t percent = 0;
    bool isPluggedIn = false;
    bool isChargingBattery = false;
    bool isLowPowerMode = false;
    std::optional<QString> timeRemainingText;
    bool isHeldBySystem = false;
    std::optional<std::int64_t> chargeLimitPercent;
    bool isHeldByAmbrel = false;
    bool isDischargingByAmbrel = false;
    std::optional<std::int64_t> healthPercent;

    // The Mac as a device of the lists ("mac:this"), never ageing. It counts as charging while plugged in, also
    // while held at its limit (intended: the lists show a Mac on its adapter as charging), but never while Ambrel
    // drains it: a bolt on a battery being discharged would be plainly wrong.
    WidgetDevice asDevice() const;

    friend bool operator==(const WidgetMacBattery&, const WidgetMacBattery&) = default;
};

struct WidgetKnownDevice {
    QString key;
    QStringList aliasIDs;
    QString name;
    QString kindRaw;
    QString symbolName;
    QDateTime lastSeen;
    std::optional<std::int64_t> lastKnownPercent;

    // The remembered device as a device of the lists: its last known level, not charging, not connected.
    WidgetDevice asDevice() const;

    friend bool operator==(const WidgetKnownDevice&, const WidgetKnownDevice&) = default;
};

struct WidgetSnapshot {
    std::int64_t schemaVersion = 1;
    QDateTime generatedAt;
    bool appIsRunning = false;
    QString appVersion;
    QString buildFlavor;
    std::optional<QString> languageCode;
    std::optional<WidgetMacBattery> mac;
    std::vector<WidgetDevice> devices;
    QStringList pinnedKeys;
    std::vector<WidgetKnownDevice> knownDevices;
    std::optional<WidgetBluetoothStatus> bluetoothStatus;

    // The fixed placeholder snapshot of previews and the gallery, every date equal to now.
    static WidgetSnapshot sample(const QDateTime& now);

    friend bool operator==(const WidgetSnapshot&, const WidgetSnapshot&) = default;
};

// A fixed time later than any a snapshot can hold (the first of the year 10000, UTC): the Mac's last sighting,
// so it never ages. Never written to the file.
QDateTime widgetDistantFuture();

// The name without an owner prefix such as "Robin's ", for small places: the first of the separators "'s ",
// "’s ", "' ", "’ " whose owner part holds no space and whose rest is at least three characters wins.
QString shortDeviceName(const QString& name);

} // namespace widgetmodel
