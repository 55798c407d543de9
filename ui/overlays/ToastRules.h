#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <optional>

namespace overlays {

// What the battery toast shows for its content: symbol, texts and colours, as plain functions so they are tested
// without pixels. Texts are localized in the application's language. Colours are the dark appearance's standard
// colours, since the toast is always dark.

// The time-text sentinels the battery model and the presenter pass.
inline constexpr const char* kToastCalculatingText = "Calculating…";
inline constexpr const char* kToastInfinityText = "∞";

// Critically low: 4 % or less and not charging.
bool isCriticalToast(std::int64_t level, bool isCharging);

// The alert's colour as a standard colour (red, orange, yellow, green); none without an alert.
std::optional<QColor> toastAlertColor(const ToastContent& content);

// How the symbol's opacity is animated: not at all, the charging bolt's fade-in, or the critical glow's pulse
// (at 1.2 × the glow's opacity).
enum class ToastSymbolOpacity { full, chargingFadeIn, criticalGlow };

struct ToastSymbol {
    kit::SymbolName name;
    QColor color;
    ToastSymbolOpacity opacity = ToastSymbolOpacity::full;

    friend bool operator==(const ToastSymbol&, const ToastSymbol&) = default;
};
// The custom symbol, else the bolt while charging, else the battery step of the level.
ToastSymbol toastSymbol(const ToastContent& content);
// "battery.0" for 0…5, "battery.25" for 6…30, "battery.50" for 31…60, "battery.75" for 61…85, "battery.100" above.
kit::SymbolName batterySymbolForLevel(std::int64_t level);

QString toastTitleText(const ToastContent& content);
QColor toastTitleColor(const ToastContent& content);
// A custom title is set semibold, a computed one bold.
bool toastTitleIsCustom(const ToastContent& content);

// The time left: the source's text in the localized "until full/empty" format, "Fully charged" for "∞" while
// charging, the calculating sentinel while it is estimated, or the battery model's own fallback estimate from the
// level when no text came.
QString toastTimeText(const ToastContent& content);

struct ToastSubtitle {
    QString text;
    // The subtitle is the calculating indicator instead of the text.
    bool showsCalculatingIndicator = false;
    QColor color;

    friend bool operator==(const ToastSubtitle&, const ToastSubtitle&) = default;
};
// The custom subtitle, else "Connect charger immediately" when critical, else the time text.
ToastSubtitle toastSubtitle(const ToastContent& content);

} // namespace overlays
