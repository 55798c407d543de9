#pragma once

#include "power/ChargerCheckSnapshot.h"

#include <optional>

// Hand-built snapshots of a USB-C charger, for the tests of the derived values and the words.
namespace charger_snapshots {

inline power::ChargerCheckSnapshot usbC(double menuMax, double negotiated, std::optional<double> nameplate,
                                        power::ChargerCheckSnapshot::CableKind kind,
                                        std::optional<double> macMax = std::nullopt)
{
    power::ChargerCheckSnapshot s;
    s.connector = power::ChargerCheckSnapshot::Connector::usbC;
    s.charger.menuMaxWatts = menuMax;
    s.charger.negotiatedWatts = negotiated;
    s.charger.nameplateWatts = nameplate;
    s.cable.kind = kind;
    s.macMaxWatts = macMax;
    return s;
}

inline power::ChargerCheckSnapshot::CableKind kindOf(power::ChargerCheckSnapshot::CableKind::Case c)
{
    return power::ChargerCheckSnapshot::CableKind::of(c);
}

} // namespace charger_snapshots
