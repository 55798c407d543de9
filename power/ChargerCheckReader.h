#pragma once

#include "platform/Value.h"
#include "power/ChargerCheckSnapshot.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Registry;
class SystemInfo;
} // namespace platform

namespace power {

// Turns the registry's adapter details, USB Power Delivery port partners and cable e-markers into one snapshot, and
// knows what each Mac model accepts. Stateless: every read asks the registry afresh, on the calling thread.
//
// A registry number that is not finite counts as missing and takes its default.
namespace ChargerCheckReader {

// The partner seen on a Power Delivery port: the charger.
struct PortPartner {
    int portType = 0; // 2 USB-C, 17 MagSafe
    int portNumber = 0;
    std::optional<int> vendorID;
    std::optional<int> productID;

    bool operator==(const PortPartner&) const = default;
};

// The cable's electronic marker.
struct EMarker {
    int portType = 0;
    int portNumber = 0;
    std::optional<int> vendorID;
    std::optional<int> productID;
    std::vector<std::uint32_t> vdos;

    bool operator==(const EMarker&) const = default;
};

inline constexpr int kUSBCPortType = 2;
inline constexpr int kMagSafePortType = 17;

// The property dictionaries of the services of className, in registry order, at most limit of them.
std::vector<platform::Value::Dictionary> matchingProperties(platform::Registry& registry, const QString& className,
                                                            int limit);
// "AdapterDetails" of the first "AppleSmartBattery", else of the first "IOPMPowerSource".
std::optional<platform::Value::Dictionary> adapterDetails(platform::Registry& registry);
std::vector<PortPartner> portPartners(platform::Registry& registry);
std::vector<EMarker> eMarkers(platform::Registry& registry);
// Some "IOPort" has "PortType" 17 and "ConnectionActive" true.
bool magSafeConnected(platform::Registry& registry);

// One entry's fields, or none when a required one is missing (what portPartners and eMarkers apply to each).
std::optional<PortPartner> portPartnerFrom(const platform::Value::Dictionary& properties);
std::optional<EMarker> eMarkerFrom(const platform::Value::Dictionary& properties);

// A marked kind from an e-marker's discover-identity words, or none.
std::optional<ChargerCheckSnapshot::CableKind> cableKindFromVDOs(const std::vector<std::uint32_t>& vdos);
// A kind guessed from the charger's offers.
ChargerCheckSnapshot::CableKind inferredCableKind(double menuMaxWatts,
                                                  const std::vector<ChargerCheckSnapshot::PDOption>& options);
// The rating printed in an adapter's name ("96W", "140 W"), or none.
std::optional<double> nameplateWatts(const QString& name);
// The first four bytes, least significant first; missing bytes are 0.
std::uint32_t vdoWord(const QByteArray& data);

// W the model ("hw.model") accepts at most, or none for a model not in the table.
std::optional<double> macModelWatts(const QString& model);
// macModelWatts of this Mac's "hw.model".
std::optional<double> macMaxWatts(const platform::SystemInfo& systemInfo);

// The two halves of read(), over dictionaries already read (so they can be checked without a registry).
// The charger from the adapter details, or none when they report no power.
std::optional<ChargerCheckSnapshot::Charger> chargerFrom(const platform::Value::Dictionary& details);
// The connection chosen for that charger; magSafeConnected is asked only when no partner is on a MagSafe port.
ChargerCheckSnapshot snapshotFrom(ChargerCheckSnapshot::Charger charger, const std::vector<PortPartner>& partners,
                                  const std::vector<EMarker>& eMarkers, const std::function<bool()>& magSafeConnected,
                                  std::optional<double> macMaxWatts);

// What the registry shows now, or none when the adapter details are missing or report no power.
std::optional<ChargerCheckSnapshot> read(platform::Registry& registry, std::optional<double> macMaxWatts);

// The maker's brand for a USB vendor ID, or none (ChargerVerdict.cpp).
std::optional<QString> brandName(int vendorID);

} // namespace ChargerCheckReader

} // namespace power
