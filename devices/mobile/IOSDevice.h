#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace devices {

// The battery's lifetime record; a field whose key the record lacks holds 0.
struct IOSBatteryLifetime {
    double averageTemperatureC = 0;
    double minTemperatureC = 0;
    double maxTemperatureC = 0;
    std::int64_t maxChargeCurrentMA = 0;
    std::int64_t maxDischargeCurrentMA = 0;
    double minPackVoltage = 0;
    double maxPackVoltage = 0;
    std::int64_t totalOperatingHours = 0;

    bool operator==(const IOSBatteryLifetime&) const = default;
};

// One reading of an iPhone's or iPad's battery from its registry entry. Capacities in mAh. Plain value.
struct IOSBattery {
    std::int64_t designCapacity = 0;
    std::int64_t fullChargeCapacity = 0;
    std::int64_t nominalChargeCapacity = 0;
    std::int64_t currentCapacity = 0;
    // 0...100 from the percentage-style capacity keys; none when they describe no percentage.
    std::optional<double> uiChargePercent;
    // The registry values the reading came from, for diagnostics.
    std::optional<QString> rawDump;
    // 1...100.
    std::optional<std::int64_t> appleHealthMetric;
    std::int64_t cycleCount = 0;
    // None when not reported or outside 1...80 °C.
    std::optional<double> temperatureC;
    double voltage = 0;
    std::int64_t amperageMA = 0;
    bool isCharging = false;
    bool externalConnected = false;
    std::optional<QString> serial;
    std::optional<std::int64_t> adapterWatts;
    std::optional<QString> adapterDescription;
    std::optional<QDateTime> dateOfFirstUse;
    // Present only with dateOfFirstUse.
    std::optional<std::int64_t> ageDays;
    std::optional<QString> manufacturerCode;
    std::optional<QString> manufacturer;
    // Present exactly when manufacturer is.
    std::optional<QString> manufacturerPrefix;
    std::optional<IOSBatteryLifetime> lifetime;

    bool operator==(const IOSBattery&) const = default;
};

// How far pairing with a device got.
class IOSPairingState {
public:
    enum class Kind { failed, ready, awaitingTrust, awaitingPasscode, denied, notPaired, unreachable };

    constexpr IOSPairingState(Kind kind = Kind::ready, std::int32_t code = 0) : kind_(kind), code_(code) {}
    static constexpr IOSPairingState failed(std::int32_t code) { return {Kind::failed, code}; }
    // The lockdown code of a read: 0 ready, 1 unreachable, -17 passcode, -18 denied, -19 Trust, -20/-21/-29/-31 not
    // paired, any other code failed with it.
    static IOSPairingState fromLockdownCode(std::int32_t code);

    Kind kind() const { return kind_; }
    // The code of failed; 0 for the other cases.
    std::int32_t code() const { return kind_ == Kind::failed ? code_ : 0; }
    // "ready", "awaiting Trust tap", …, "lockdown error -17".
    QString text() const;

    bool operator==(const IOSPairingState& other) const { return kind_ == other.kind_ && code() == other.code(); }

private:
    Kind kind_;
    std::int32_t code_;
};

// One iPhone or iPad the iOS device service found. Plain value; identified by udid.
struct IOSDevice {
    enum class Connection { usb, wifi };

    QString udid;
    QString name;
    QString productType;
    QString marketingName;
    QString osName;
    QString osVersion;
    std::optional<std::int64_t> storageBytes;
    std::optional<QString> serialNumber;
    Connection connection = Connection::usb;
    IOSPairingState pairing;
    std::optional<QString> batteryReadDetail;
    std::optional<IOSBattery> battery;

    // "USB", "Wi-Fi".
    static QString rawValue(Connection connection);
    // Exactly one of the two raw values; nothing for any other text.
    static std::optional<Connection> connectionFromRawValue(const QString& raw);

    bool operator==(const IOSDevice&) const = default;
};

// The human name of a product type ("iPhone17,1" → "iPhone 16 Pro"); an unknown identifier comes back unchanged.
QString marketingNameForProductType(const QString& productType);

} // namespace devices
