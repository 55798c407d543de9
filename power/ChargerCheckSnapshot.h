#pragma once

#include "power/ChargerWeakLink.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace power {

// One reading of what the charger offers, what the cable carries and what the Mac takes. A plain value; only the
// history entries made from it are stored.
struct ChargerCheckSnapshot {
    // Raw values "magSafe", "usbC", "unknown" (stored by the history). unknown: no port partner could be tied to
    // the charger.
    enum class Connector { magSafe, usbC, unknown };

    // One fixed supply the charger offers.
    struct PDOption {
        double volts = 0;
        double amps = 0;

        bool operator==(const PDOption&) const = default;
    };

    struct Charger {
        // W: the largest volts × amps over options; 0 without offers.
        double menuMaxWatts = 0;
        // W: the adapter's power as the system reports it; 0 when not reported.
        double negotiatedWatts = 0;
        // Nothing but plain 5 V USB power on offer.
        bool only5V = false;
        // W printed in the adapter's name ("96W").
        std::optional<double> nameplateWatts;
        std::optional<QString> name;
        std::optional<int> vendorID;
        std::optional<int> productID;
        std::vector<PDOption> options;
        // As the system reports it; not checked against options, so users check that it lies within them.
        std::optional<int> activeOptionIndex;

        bool operator==(const Charger&) const = default;
    };

    // What is known of the cable. The four marking values mean something only for marked.
    struct CableKind {
        enum class Case { marked, fiveAmp, threeAmp, notLimiting, magSafe, unknown };

        Case value = Case::unknown;
        double maxAmps = 0;  // 3 or 5
        double maxVolts = 0; // 20, 30, 40 or 50
        bool active = false;
        int usbSpeed = 0; // the e-marker's 3-bit highest-USB-speed code

        static CableKind marked(double maxAmps, double maxVolts, bool active, int usbSpeed)
        {
            return CableKind{Case::marked, maxAmps, maxVolts, active, usbSpeed};
        }
        // Any case but marked.
        static CableKind of(Case value) { return CableKind{value}; }
        bool is(Case c) const { return value == c; }

        // The cases match and, for marked, all four values.
        friend bool operator==(const CableKind& a, const CableKind& b)
        {
            if (a.value != b.value) return false;
            if (a.value != Case::marked) return true;
            return a.maxAmps == b.maxAmps && a.maxVolts == b.maxVolts && a.active == b.active &&
                   a.usbSpeed == b.usbSpeed;
        }
    };

    struct Cable {
        CableKind kind;
        // From the e-marker; present only when kind is marked.
        std::optional<int> vendorID;
        std::optional<int> productID;

        bool operator==(const Cable&) const = default;
    };

    Connector connector = Connector::unknown;
    Charger charger;
    Cable cable;
    // Only for a USB-C connection with exactly one identified port partner.
    std::optional<int> portNumber;
    // W this Mac model accepts at most; absent for a model the reader does not know.
    std::optional<double> macMaxWatts;

    bool operator==(const ChargerCheckSnapshot&) const = default;

    // --- derived values (ChargerCheckSnapshot.cpp) ---------------------------------------------------------------
    // W the charger is rated for as far as the snapshot shows: the largest of 0, the offers, the negotiated power
    // and the nameplate.
    double ratedWatts() const;
    // A threeAmp cable and no nameplate: the real rating hides behind the cable and ratedWatts is a lower bound.
    bool ratingHidden() const;
    // W the cable carries at most, when that can be told (marked, fiveAmp, threeAmp).
    std::optional<double> cableWatts() const;
    // W this charger, cable and Mac reach together.
    double capableWatts() const;
    // The log line's text after "Charger Check: ".
    QString summary() const;
    // "<connector>|<vid>:<pid>:<rated>|<cable>", the id of the pair's history entry.
    QString pairKey() const;

    // --- words (ChargerVerdict.cpp) -------------------------------------------------------------------------------
    // Which link holds charging back and why; none when no link is to blame (never allGood).
    std::optional<ChargerVerdict> verdict(const ChargerVerdictInputs& inputs) const;
    QString chargerTitle() const;
    QString cableTitle() const;
};

QString connectorRawValue(ChargerCheckSnapshot::Connector connector);
std::optional<ChargerCheckSnapshot::Connector> connectorFromRawValue(const QString& raw);

// Watts as whole numbers on screen and in keys: rounded to the nearest, halves away from zero. A value that is not
// finite, or lies beyond the 64-bit range, gives 0, so no whole-number conversion ever sees one.
long long roundedWholeWatts(double watts);
// Cut toward zero, with the same guard (the summary's numbers).
long long truncatedWholeWatts(double watts);

} // namespace power
