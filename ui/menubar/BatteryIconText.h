#pragma once

#include "ui/kit/SystemFont.h"
#include "ui/menubar/BatteryIconSettings.h"

#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

namespace menubar {

// The text inside the battery glyph: what it says, its type and where it sits, in points. A function of
// the settings and the glyph's height (SH), which the layout passes in; the layout in turn sizes the body
// from the text's shape (see isHoursAndOneDigitMinutes) and, for time and percentage, from its width.
struct BatteryIconText {
    QString text;
    // A time rather than the percentage; "instead" counts even without a time to show.
    bool isTimeShown = false;
    double fontSize = 0;
    kit::FontWeight weight = kit::FontWeight::regular;
    // From the centre of the body.
    double offsetX = 0;
    double offsetY = 0;
    // The minimal style while charging follows the text with a bold bolt of this point size; 0 without.
    double inlineBoltPointSize = 0;

    // The font at `scale` device pixels per point.
    QFont font(double scale = 1) const;

    static BatteryIconText of(const BatteryIconSettings& settings, double iconHeight);

    static bool isTimeTextShown(const BatteryIconSettings& settings);
    static QString displayText(const BatteryIconSettings& settings);
    // "2:05 · 85%".
    static QString timeAndPercentageText(const QString& clockTime, int batteryLevel);
    // "2h 5m" → "2:05"; nullopt when a part is not hours or minutes.
    static std::optional<QString> clockTimeText(const QString& timeRemaining);
    // "1h 07m" → "1h 7m"; anything not of that shape unchanged.
    static QString compactTimeText(const QString& timeRemaining);
    // Two space-separated parts whose second holds fewer than ten minutes: "3h 7m", "3h 07m".
    static bool isHoursAndOneDigitMinutes(const QString& timeRemaining);
};

} // namespace menubar
