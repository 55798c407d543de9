#pragma once

#include "ui/settings/charging/ChargingFeatureCard.h"
#include "ui/settings/charging/ChargingFeatureRules.h"

#include <functional>

namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace kit {
class ModernSettingsRow;
} // namespace kit

namespace chargingpage {

// The charging page's feature cards over the real charging service: each switch shows the stored setting and a
// write follows features::switchWrite. The controls under each header are built by the page (sliders,
// status rows and cards) and handed in; the Charge Limit card's content is arranged here from the page's blocks.
namespace features {

// The card's constants (title, symbol, colour, badge, subtitle, popover), localized now. Not for the cable light.
ChargingFeatureCard::Fields cardFields(FeatureSwitch which);
// The cable status light's popover texts, localized now.
InfoPopoverContent cableLightInfo();

// The stored setting behind a switch.
bool readSwitch(const charging::ChargingService& service, FeatureSwitch which);
// The user turned a switch: store and tell the service as the rules say.
void writeSwitch(charging::ChargingService& service, FeatureSwitch which, bool value);

// One feature card bound to `service`; takes ownership of `expanded` (may be null).
ChargingFeatureCard* makeFeatureCard(charging::ChargingService& service, FeatureSwitch which,
                                     QWidget* expanded = nullptr, QWidget* parent = nullptr);

// The cable status light row: "cable.connector" in green, its info button and its switch.
kit::ModernSettingsRow* makeCableLightRow(charging::ChargingService& service, QWidget* parent = nullptr);

// The blocks of the Charge Limit card that other views build; an empty factory leaves its place empty. The card
// pads each block as the page lays it out.
struct ChargeLimitParts {
    std::function<QWidget*()> unsupportedCard;
    std::function<QWidget*(LimitRange)> limitSection;
    std::function<QWidget*()> intelNote;
    std::function<QWidget*()> macOSOverrideHint;
    std::function<QWidget*()> nativeLimitFooter;
    std::function<QWidget*()> chargingStatusCard;
    std::function<QWidget*()> helperBanner;
};

// The override hint's facts from the service and the battery model (null: no battery model, no system hold).
OverrideHintFacts overrideHintFacts(const charging::ChargingService& service, const battery::BatteryService* battery);
ChargeLimitFacts chargeLimitFacts(const charging::ChargingService& service, const battery::BatteryService* battery);

// The Charge Limit card's expanded content as of now, or null while management is off. Rebuild it on a change.
QWidget* makeChargeLimitContent(charging::ChargingService& service, const battery::BatteryService* battery,
                                const ChargeLimitParts& parts, QWidget* parent = nullptr);

} // namespace features

} // namespace chargingpage
