#pragma once

#include "power/ChargerCheckSnapshot.h"
#include "power/ChargerWeakLink.h"

#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

namespace powerui {

// The three chips of the charger chain, in row order. Raw values "charger", "cable", "mac".
enum class ChargerChainLink { charger, cable, mac };

QString chargerChainLinkRawValue(ChargerChainLink link);
std::optional<ChargerChainLink> chargerChainLinkFromRawValue(const QString& raw);

// Everything the chain shows: one charger reading, the link the verdict blames and the live values. The card
// hands a fresh copy on every evaluation.
struct ChargerChainInputs {
    power::ChargerCheckSnapshot snapshot;
    power::ChargerWeakLink weakLink = power::ChargerWeakLink::allGood;
    // W the charger delivers right now.
    double deliveringWatts = 0;
    // The battery drains although the charger is connected.
    bool isDraining = false;
    // W the battery adds while it drains.
    double batteryOutflowWatts = 0;
    // The charger check is still settling after a plug-in.
    bool isSettling = false;

    bool operator==(const ChargerChainInputs&) const = default;
};

// The text of one link's popover.
struct ChargerLinkContent {
    QString icon; // a system symbol name
    QString title;
    std::vector<std::pair<QString, QString>> facts; // (label, value), in display order
    QString why;
    bool weak = false;

    bool operator==(const ChargerLinkContent&) const = default;
};

namespace ChargerChainRules {

// "%lld W" looked up, filled with the watts rounded halves away from zero; "—" for a value that is not finite.
QString wattsText(double watts);
// The e-marker's data-speed code as text; "—" for a code it does not define.
QString dataSpeedText(int code);

QString chipTitle(ChargerChainLink link);
QString chargerValue(const ChargerChainInputs& inputs);
QString cableValue(const ChargerChainInputs& inputs);
// The Mac chip's value; the chip exists only while the snapshot knows macMaxWatts.
QString macValue(const ChargerChainInputs& inputs);
bool showsMacChip(const ChargerChainInputs& inputs);
// Whether the chip of `link` is drawn as the weak link.
bool isWeak(const ChargerChainInputs& inputs, ChargerChainLink link);
// The connector in front of the cable chip is dashed while the cable is weak; the one before the Mac never is.
bool isConnectorWeak(const ChargerChainInputs& inputs, ChargerChainLink before);

ChargerLinkContent chargerDetail(const ChargerChainInputs& inputs);
ChargerLinkContent cableDetail(const ChargerChainInputs& inputs);
ChargerLinkContent macDetail(const ChargerChainInputs& inputs);
ChargerLinkContent detail(const ChargerChainInputs& inputs, ChargerChainLink link);

} // namespace ChargerChainRules

} // namespace powerui
