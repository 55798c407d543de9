#pragma once

#include "platform/Result.h"
#include "sim/MachineConfig.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sim {

class Machine;

// The charger and cable fields as JSON: the converters behind the "charger.*" and "cable.*" settings and the
// "charger.set" / "cable.set" requests, so both check a value the same way. Each converter leaves out untouched and
// answers the problem when the value does not fit.
namespace powerdelivery {

using Error = std::optional<QString>;

inline constexpr double kMaxChargerWatts = 240; // the extended power range of USB Power Delivery
inline constexpr double kMaxOfferVolts = 48;
inline constexpr double kMaxOfferAmps = 5;
inline constexpr int kMaxOffers = 10;
inline constexpr int kMaxActiveIndex = 15;
inline constexpr int kMaxVdos = 16;
inline constexpr double kOnly5VWatts = 15; // 5 V at 3 A

const std::map<QString, ChargerKind>& chargerKinds(); // "none", "usbC", "magSafe", "only5V"
const std::map<QString, CableKind>& cableKinds();     // "plain", "marked", "vdos"

// [{"volts", "amps"}, …] (an empty list: no menu), or null for the kind's standard menu.
Error toOffers(const QJsonValue& v, std::optional<std::vector<ChargerOffer>>& out);
QJsonValue fromOffers(const std::optional<std::vector<ChargerOffer>>& offers);
// A whole number within [min, max], or null for none.
Error toOptionalInt(const QJsonValue& v, int min, int max, std::optional<int>& out);
// One of the listed whole numbers.
Error toIntChoice(const QJsonValue& v, const std::vector<int>& allowed, int& out);
// 32-bit words, as JSON numbers or decimal or "0x" hex text.
Error toWords(const QJsonValue& v, std::vector<std::uint32_t>& out);
// The words as "0x%08x" text.
QJsonValue fromWords(const std::vector<std::uint32_t>& words);
// One word written on a command line or in JSON text: decimal or 0x hex, 0 to 0xFFFFFFFF.
std::optional<std::uint32_t> parseWord(const QString& text);

// A whole charger as "charger.set" carries it: {"kind", "watts", "offers"?, "activeIndex"?, "name"? (text, or null
// for none; absent: usbC named after its watts, the others without a name), "vendorId"? and "productId"? (both or
// neither), "port"?, "partners"?, "magSafePartner"?}. Watts are needed for usbC and magSafe (1 to 240), optional for
// only5V (15) and ignored for none.
struct ChargerChange {
    ChargerConfig charger;
    double watts = 0;
    std::optional<QString> name;
};
platform::Result<ChargerChange, QString> chargerFromJson(const QJsonObject& arguments, double currentWatts);
// A whole cable as "cable.set" carries it: {"kind", "amps"? and "volts"? (needed for marked), "active"?, "speed"?,
// "vendorId"?, "productId"?, "port"?, "vdos"? (needed for vdos: 1 to 16 words)}.
platform::Result<CableConfig, QString> cableFromJson(const QJsonObject& arguments);

// What the machine's charger and cable are, for "status" and the requests' replies.
QJsonObject chargerJson(const Machine& machine);
QJsonObject cableJson(const Machine& machine);

} // namespace powerdelivery

} // namespace sim
