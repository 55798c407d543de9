#pragma once

#include <QtCore/QString>

namespace power {

// The link of the chain from charger to Mac that limits charging; allGood stands for none.
enum class ChargerWeakLink { allGood, charger, cable };

// The verdict's answer: the link to blame and one sentence for the user, already localized and filled in.
struct ChargerVerdict {
    ChargerWeakLink link = ChargerWeakLink::allGood;
    QString sentence;

    bool operator==(const ChargerVerdict&) const = default;
};

// The live values the verdict weighs besides the snapshot (the power-flow model works them out).
struct ChargerVerdictInputs {
    // The charger is connected, yet the battery is draining.
    bool isDraining = false;
    // The charging service's forced discharge runs.
    bool isDischargingByUs = false;
    // Power flows into the battery at more than 0.5 W.
    bool batteryCharging = false;
    int percent = 0;
    // W the battery supplies; 0 when it supplies none.
    double batteryOutflowWatts = 0;
};

} // namespace power
