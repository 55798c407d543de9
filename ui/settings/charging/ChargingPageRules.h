#pragma once

#include "charging/ChargingTypes.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging

namespace chargingpage {

// What the charging page reads of the charging service and the battery model at one redraw. Plain values, so the
// page's rules are functions of it; the defaults are those of a fresh install (management off, limit 80 %).
struct ChargingPageSnapshot {
    // The charging service.
    bool manageEnabled = false;
    charging::ChargingCapabilityMode mode =
        charging::ChargingCapabilityMode::unknown; // the effective mode, emulations applied
    bool helperRunning = false;
    std::int64_t limitPercent = 80;
    bool chargeLimitOverrideActive = false;
    bool cableLEDSupported = true;
    bool macOSChargingInterference = false;
    bool isHeatPausedByUs = false;
    bool isDischargingByUs = false;
    std::optional<QString> nativeLimitError;
    charging::NativeLimitHoldState holdState = charging::NativeLimitHoldState::none;
    bool emulateMacOSLimitHold = false;
    bool emulateBetaOS = false;
    QString osBuildString = QStringLiteral("?");
    bool isBetaOS = false;
    // The battery model; a page without one reads the battery as on battery power at 0 %.
    bool isSystemHoldingCharge = false;
    std::int64_t effectivePercent = 0;

    friend bool operator==(const ChargingPageSnapshot&, const ChargingPageSnapshot&) = default;
};

// Reads the snapshot; `battery` may be null. Asks the service for its native hold state once.
ChargingPageSnapshot chargingPageSnapshot(const charging::ChargingService& service,
                                          const battery::BatteryService* battery);

// The blocks of the page's card stack, in the order they can appear.
enum class ChargingPageBlock {
    chargeLimitCard,
    sailingModeCard,
    heatProtectionCard,
    sleepPreventionCard,
    autoDischargeCard,
    firmwareManagedNote,
    nativeLimitNote,
};

// The parts of the Charge Limit card below its header row, in the order they can appear.
enum class ChargeLimitBlock {
    unsupportedFirmwareCard,
    limitControls,
    intelNote,
    cableLightRow,
    macOSOverrideHint,
    chargingStatusCard,
    nativeLimitFooter,
    helperBanner,
};

struct ChargingPageLayout {
    std::vector<ChargingPageBlock> cards;
    // The Sailing Mode, Heat Protection, Sleep Prevention and Automatic Discharge cards take clicks (else they are
    // dimmed to 40 % and take none).
    bool featureGroupEnabled = false;
    // Empty while management is off: the card shows its header row only.
    std::vector<ChargeLimitBlock> chargeLimitContent;

    friend bool operator==(const ChargingPageLayout&, const ChargingPageLayout&) = default;
};

// The native mode needs no helper; every other mode needs it running.
bool chargeControlReady(const ChargingPageSnapshot& s);
// The Charge Limit card's hint that macOS's own controls are in the way.
bool showsMacOSOverrideHint(const ChargingPageSnapshot& s);
bool showsBetaDisclaimer(const ChargingPageSnapshot& s);
ChargingPageLayout chargingPageLayout(const ChargingPageSnapshot& s);
// The opacity the feature group is drawn at.
inline double featureGroupOpacity(bool enabled)
{
    return enabled ? 1.0 : 0.4;
}

// The strip that closes the Charge Limit card in the native mode: the first row whose condition holds.
struct NativeLimitFooterRow {
    enum class Kind { writeFailed, chargingToFull, draining, stuckAboveLimit, holding, limitSet };
    Kind kind = Kind::limitSet;
    kit::SymbolName symbol;
    kit::SystemColor color = kit::SystemColor::green;
    QString title; // localized and formatted
    QString subtitle;

    friend bool operator==(const NativeLimitFooterRow&, const NativeLimitFooterRow&) = default;
};
NativeLimitFooterRow nativeLimitFooterRow(const ChargingPageSnapshot& s);

// The macOS-override hint's text: the interference text while macOS overrides the hold, else the holding text.
QString macOSOverrideHintText(bool interference);
// The beta disclaimer's text with the build string.
QString betaDisclaimerText(const QString& osBuildString);

} // namespace chargingpage
