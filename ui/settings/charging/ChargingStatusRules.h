#pragma once

#include "charging/ChargingTypes.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

namespace charging {
class ChargingService;
} // namespace charging

namespace chargingpage {

// What the charging page's sliders, status rows, status card and helper banner show, as plain functions of plain
// values. Texts come back finished: looked up and filled in.

// One of the page's three sliders.
struct SliderSetup {
    double lower = 0;
    double upper = 100;
    double step = 1;
    kit::SystemColor color = kit::SystemColor::green;
    QString label;           // localized
    QString badgeFormat;     // the localization key of the value badge ("%lld%%", "%lld°C")
    QStringList scaleLabels; // left to right, finished
    QString hint;            // localized; empty when the slider has none
};

// The charge limit: 80…100 in steps of 5 in the macOS-limit mode (`nativeLimit`), else 50…100 in steps of 1.
SliderSetup limitSliderSetup(bool nativeLimit);
SliderSetup sailingThresholdSliderSetup();
SliderSetup heatThresholdSliderSetup();

// The badge of `setup` over the stored setting: 80 → "80%", 38 → "38°C".
QString valueBadgeText(const SliderSetup& setup, std::int64_t value);
// The battery temperature beside the heat threshold: "Now: —" for exactly 0 (no reading yet), else whole degrees.
QString temperatureText(double celsius);

// The Automatic Discharge status rows: each part shows on its own condition, the notice first.
struct AutoDischargeParts {
    bool safetyNotice = false;
    bool dischargingRow = false;
    bool operator==(const AutoDischargeParts&) const = default;
};
AutoDischargeParts autoDischargeParts(bool dischargeSafetyLatched, bool isDischargingByUs);
// Why the latch switched Automatic Discharge off; the restart text when no reason is recorded.
QString dischargeSafetyText(std::optional<charging::DischargeSafetyReason> reason);

// What the status card and the helper banner read of the charging service.
struct StatusInputs {
    charging::ChargingHelperStatus helperStatus = charging::ChargingHelperStatus::running();
    bool isHeatPausedByUs = false;
    bool isDischargingByUs = false;
    bool isChargingPausedByUs = false;
    bool helperNeedsRestart = false;
    std::int64_t limitPercent = 80;
    bool chargeLimitOverrideActive = false;
    std::int64_t heatThresholdCelsius = 38;
};
StatusInputs statusInputs(const charging::ChargingService& service);

// 100 during the one-time charge to 100 %, else the limit.
std::int64_t shownLimit(const StatusInputs& inputs);

// The charging state, the first that holds in this order. helperNeedsRestart plays no part.
enum class ChargingState {
    helperNotInstalled,
    approvalNeeded,
    error,
    heatPaused,
    discharging,
    heldAtLimit,
    chargingNormally,
};
ChargingState chargingState(const StatusInputs& inputs);

kit::SymbolName statusIcon(const StatusInputs& inputs);
kit::SystemColor statusColor(const StatusInputs& inputs);
QString statusTitle(const StatusInputs& inputs);
// An error's own message verbatim; the others localized and filled in.
QString statusSubtitle(const StatusInputs& inputs);

// The helper banner's action, the first that holds: a helper that needs restarting, approval, an error, else
// setting the helper up.
enum class BannerAction {
    reinstallHelper,
    openLoginItemsSettings,
    tryAgain,    // registers the helper
    setUpHelper, // registers the helper
};
BannerAction bannerAction(const StatusInputs& inputs);
QString bannerActionTitle(const StatusInputs& inputs);

} // namespace chargingpage
