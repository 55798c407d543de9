#pragma once

#include <QtCore/QPointF>
#include <QtCore/QStringView>
#include <QtGui/QFont>

class QPainter;

// Type for every view. Sizes are in points, and one point is one logical pixel on screen and in kit
// canvases (see makeCanvas), as on the Mac. Inter stands in for the system font, Quicksand for its
// rounded design and DejaVu Sans Mono for its monospaced design; Noto Color Emoji follows each family for
// emoji. The rasteriser sets glyphs at whole device pixels, so at 1× a fractional size such as 10.5 draws
// at the nearest whole pixel size; at 2× it is exact.

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// `standard` is the system font's default design. `monospacedDigits` keeps the default design; its digits
// get one width when drawn and measured through drawMonospacedDigits / monospacedDigitsWidth (Inter's
// tabular figures are an OpenType feature that Qt 6.4 cannot switch on).
enum class FontDesign { standard, rounded, monospaced, monospacedDigits };

// The system's text styles, with the Mac's sizes in points (body 13, headline 13 bold, …).
enum class TextStyle {
    largeTitle,
    title1,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption1,
    caption2,
};

inline constexpr const char* kSystemFontFamily = "Inter";
inline constexpr const char* kRoundedFontFamily = "Quicksand";
inline constexpr const char* kMonospacedFontFamily = "DejaVu Sans Mono";
inline constexpr const char* kEmojiFontFamily = "Noto Color Emoji";

QFont systemFont(double pointSize, FontWeight weight = FontWeight::regular, FontDesign design = FontDesign::standard);
QFont textStyleFont(TextStyle style, FontDesign design = FontDesign::standard);
double textStylePointSize(TextStyle style);
FontWeight textStyleWeight(TextStyle style);

// Text whose digits each take the width of the widest digit, so counters and percentages do not wobble as
// they change. `baseline` is the left end of the baseline.
qreal monospacedDigitsWidth(const QFont& font, QStringView text);
void drawMonospacedDigits(QPainter& painter, QPointF baseline, const QFont& font, QStringView text);

// Makes the system font (13 points, regular) the application's default, so plain Qt widgets match the
// kit's type. Needs a QGuiApplication; the application calls it once at start-up.
void applyApplicationFont();

// The numeric weight (100 … 900) of a weight, shared with the symbol renderer.
int numericWeight(FontWeight weight);

// Dots per inch at which a QFont point equals one of our points: the primary screen's logical DPI, or 72
// without a screen. Kit canvases carry this DPI so that text measures alike on screen and in images.
double referenceDpi();
