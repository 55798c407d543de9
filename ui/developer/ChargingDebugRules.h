#pragma once

#include "charging/ChargingTypes.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace developer {

// What the charging debug panel of the developer section shows in each state, apart from its widgets: the emulation
// switches and which layout disables which, the helper's status word and colour, the LED lab's key list, value
// read-out and written integer, the six notification-preview tiles and the pause-simulation button. Plain values,
// so the rules are tested without pixels.
namespace chargingdebug {

// The five emulation switches of the safety-states card, in their order (the Intel switch is the card's own).
enum class EmulationSwitch { unsupportedUI, nativeLimitUI, macOSLimitHold, firmwareManagedUI, betaOS };

struct EmulationSwitchInfo {
    EmulationSwitch which;
    const char* label; // shown as written
    bool charging::ChargingDebugEmulation::*flag;
    kit::SystemColor tint;
    QString tooltip; // localized
};

// The switches in their order, with their tooltips looked up in the language in effect.
std::array<EmulationSwitchInfo, 5> emulationSwitches();
// Greyed out, its position kept, while a layout above it in the precedence is on: unsupported under Intel; native
// and firmware-managed under Intel or unsupported; the hold and beta switches never.
bool isDisabled(EmulationSwitch which, const charging::ChargingDebugEmulation& emulation);

// The Intel layout switch of the charging card.
QString intelSwitchTitle(bool on); // "Emulate Intel UI: ON" / "… OFF"
kit::SystemColor intelSwitchTint(bool on);

struct HelperStatusLook {
    QString word;
    kit::SystemColor color;
    friend bool operator==(const HelperStatusLook&, const HelperStatusLook&) = default;
};
// "running" green, "needs approval" orange, "not registered" secondary, "error" red (its message is not shown).
HelperStatusLook helperStatusLook(const charging::ChargingHelperStatus& status);

// The candidate keys of the MagSafe light, in the probe's order; the key picker offers exactly these.
QStringList ledCandidateKeys();
inline constexpr const char* kDefaultLEDKey = "ACLC";
inline constexpr int kLEDValueMaximum = 8;
// The slider's value as written: truncated toward zero and kept inside 0…8.
std::int64_t ledWriteInteger(double sliderValue);
// "value 3".
QString ledValueReadout(double sliderValue);

// The notification previews' level: 50…100, whole percent, 80 at first.
inline constexpr int kPreviewLimitMinimum = 50;
inline constexpr int kPreviewLimitMaximum = 100;
inline constexpr int kPreviewLimitInitial = 80;
// "Preview at: 80%".
QString previewLimitText(double previewLimit);

struct PreviewTile {
    kit::SymbolName symbol;
    kit::SystemColor tint;
    QString title;    // shown as written
    QString subtitle; // shown as written
    // The charging toast it previews; none for the generic (legacy) battery toast.
    std::optional<charging::NotificationKind> kind;
};
// The six tiles in reading order (three rows of two); the level changes only the first and the last subtitle.
std::array<PreviewTile, 6> previewTiles(double previewLimit);

struct PauseButtonLook {
    kit::SymbolName symbol;
    QString title; // localized
    kit::SystemColor tint;
};
// While paused: "play.fill", "Simulate: Resume", blue; otherwise "pause.fill", "Simulate: Pause", orange.
PauseButtonLook pauseButtonLook(bool pausedByUs);

} // namespace chargingdebug

} // namespace developer
