#pragma once

#include "platform/Value.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// The fixed facts and switches of one simulated Mac. The defaults are an Apple-silicon
// laptop on battery; scenarios and the "set" request change single fields.

struct BatteryConfig {
    bool present = true;              // false: a desktop Mac
    int designCapacity = 6075;        // mAh
    int maxCapacity = 5780;           // mAh, the raw full-charge capacity the physics fills
    int nominalChargeCapacity = 5894; // mAh
    int designCycleCount = 1000;
    int cells = 3;               // in series
    int maxChargeCurrent = 4000; // mA, before tapering near full
    QString serial = QStringLiteral("F8Y33520AX2Q1PHAR");
    QDate manufactureDate = QDate(2023, 3, 14);
    QString health = QStringLiteral("Good"); // "BatteryHealth"
    QString healthCondition;                 // "BatteryHealthCondition"; empty: the key is absent
    bool optimizedHold = false;              // the system's optimized charging holds the level
    int optimizedHoldPercent = 80;
    bool optimizedHoldFlag = true; // the hold reports "Optimized Battery Charging Engaged"
    double estimatingSeconds = 60; // time estimates read -1 this long after a change of power source
};

struct AdapterConfig {
    bool connected = false;
    double watts = 96;
    QString name;             // empty: named after its watts
    int voltage = 20000;      // mV, the negotiated output
    double efficiency = 0.92; // share of the input that reaches the Mac's rails

    QString effectiveName() const;
};

// What powers the Mac when the adapter is connected. Its watts and name are the adapter's (AdapterConfig); these
// are the USB Power Delivery facts the registry shows beside them.
enum class ChargerKind { none, usbC, magSafe, only5V }; // none: nothing is plugged in

// One fixed supply of the charger's menu.
struct ChargerOffer {
    double volts = 0;
    double amps = 0;
    bool operator==(const ChargerOffer&) const = default;
};

struct ChargerConfig {
    ChargerKind kind = ChargerKind::usbC;
    // nullopt: the kind's standard menu (see standardOffers in PowerDeliveryLayout.h); empty: no menu at all.
    std::optional<std::vector<ChargerOffer>> offers;
    std::optional<int> activeIndex; // "UsbHvcHvcIndex"; nullopt: the last offer. Not checked against the menu.
    bool named = true;              // false: the details carry no "Name"
    std::optional<int> vendorId;    // of the port partner
    std::optional<int> productId;
    int port = 1;                // the USB-C port of the first partner; the others follow on the next ports
    int partners = 1;            // USB-C port partners seen
    bool magSafePartner = false; // a MagSafe charger that shows a port partner
};

// The USB-C cable between charger and Mac: plain (no e-marker), marked (an e-marker built from the fields) or raw
// e-marker words.
enum class CableKind { plain, marked, vdos };

struct CableConfig {
    CableKind kind = CableKind::plain;
    int amps = 3;   // 3 or 5
    int volts = 20; // 20, 30, 40 or 50
    bool active = false;
    int speed = 0; // the cable descriptor's 3-bit USB speed code
    std::optional<int> vendorId;
    std::optional<int> productId;
    std::optional<int> port;          // nullopt: the charger's port
    std::vector<std::uint32_t> words; // kind vdos: the e-marker's words as given
};

// The unit in which an SMC current or voltage key reports.
enum class SmcUnit { base, milli, tenThousandth }; // A or V; mA or mV; 1e-4 A

struct SmcConfig {
    bool present = true; // the "AppleSMC" service exists
    bool openFails = false;
    SmcUnit batteryCurrent = SmcUnit::base;           // B0AC
    SmcUnit batteryVoltage = SmcUnit::milli;          // B0AV
    SmcUnit adapterVoltage = SmcUnit::base;           // VD0R
    SmcUnit adapterCurrent = SmcUnit::base;           // ID0R
    QString temperatureType = QStringLiteral("flt "); // TB0T: "flt " or "sp78"
    QString fanType = QStringLiteral("flt ");         // F0Ac: "flt ", "fpe2" or empty for no fan
    QString powerType = QStringLiteral("flt ");       // PDTR: "flt " or "fp88"
    QStringList chargeKeys = {QStringLiteral("CHTE"), QStringLiteral("CHIE"), QStringLiteral("ACLC")};
    QStringList gatedKeys;     // listed with size 0
    QStringList failingWrites; // keys whose writes the firmware refuses
    QStringList missingKeys;   // modelled keys this Mac lacks
    // Keys whose next write the firmware refuses; each leaves the list once it did.
    QStringList failNextWrites;
    // macOS overrides the charge inhibit: CHTE (or CH0B/CH0C) reads back as written, yet the battery charges.
    bool inhibitOverridden = false;
    struct ExtraKey {
        QString name;
        QString type;
        QByteArray bytes;
        bool writable = false;
    };
    std::vector<ExtraKey> extraKeys;
};

// Which generation of smart-battery keys the gauge entry carries.
enum class GaugeKeys { appleSilicon, intel };

struct PackConfig {
    int designCapacity = 0; // mAh in its "BatteryData"
    bool batteryData = true;
};

struct RegistryConfig {
    QString gaugeClass = QStringLiteral("AppleSmartBattery"); // empty: no gauge entry
    GaugeKeys gaugeKeys = GaugeKeys::appleSilicon;
    bool batteryData = true; // the gauge carries a "BatteryData" dictionary
    std::vector<PackConfig> packs;
    bool platformExpert = true;
    std::optional<QString> platformSerial = QStringLiteral("H4W7Q2LX9K");
    QStringList omitKeys;                       // top-level gauge keys this Mac lacks
    platform::Value::Dictionary gaugeOverrides; // forced top-level gauge values; a null value removes the key
};

struct PowerSourceConfig {
    bool snapshotMissing = false;          // the system gives no snapshot at all
    bool ups = false;                      // a UPS is attached
    QStringList omitKeys;                  // keys missing from the internal battery's description
    platform::Value::Dictionary overrides; // forced description values; a null value removes the key
};

struct SystemConfig {
    int major = 15;
    int minor = 2;
    int patch = 0;
    QString build = QStringLiteral("24C101");
    QString model = QStringLiteral("Mac15,6");
    QString cpuBrand = QStringLiteral("Apple M3 Pro");
    bool appleSilicon = true;
    std::int64_t memory = 18LL * 1024 * 1024 * 1024;
    bool lowPowerMode = false;
    // What the Mac's pmset does when asked to switch Low Power Mode: exit 0 and switch, or fail with this
    // status and error text and switch nothing.
    int pmsetExitStatus = 0;
    QString pmsetError;
    double bootTime = 0; // kern.boottime, seconds since 1970 (the fraction is its microseconds); set at start
    // NSScroller.preferredScrollerStyle: "overlay" (the default with a trackpad) or "legacy".
    QString scrollerStyle = QStringLiteral("overlay");
    // The computer's name as the user sees it (NSHost's localizedName).
    QString hostName = QStringLiteral("Ambrel's MacBook Pro");
    // The widget host's list of placed widgets answers with an error (WidgetCenter.getCurrentConfigurations).
    bool failWidgetConfigurations = false;
};

// Forces values into a dictionary; a null value removes its key.
inline void applyOverrides(platform::Value::Dictionary& dictionary, const platform::Value::Dictionary& overrides)
{
    for (const auto& [key, value] : overrides) {
        if (value.isNull())
            dictionary.erase(key);
        else
            dictionary[key] = value;
    }
}

} // namespace sim
