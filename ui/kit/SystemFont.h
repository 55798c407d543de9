#pragma once

#include <QtCore/QPointF>
#include <QtCore/QStringView>
#include <QtGui/QFont>

class QPainter;

namespace kit {

// Type for every view. Sizes are in points, and one point is one logical pixel on screen and in kit
// canvases (see makeCanvas), as on the Mac. Inter stands in for the system font, Quicksand for its
// rounded design and JetBrains Mono (whose x-height and weights match Inter's) for its monospaced design; Noto
// Color Emoji follows each family for emoji. The rasteriser sets glyphs at whole device pixels, so at 1× a fractional
// size such as 10.5 draws at the nearest whole pixel size; at 2× it is exact.

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// `standard` is the system font's default design. `monospacedDigits` keeps the default design; its digits
// get one width when drawn and measured through drawMonospacedDigits / monospacedDigitsWidth (Qt 6.4's text
// API cannot switch on a face's tabular figures, so those two shape the text themselves).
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
inline constexpr const char* kMonospacedFontFamily = "JetBrains Mono";
inline constexpr const char* kEmojiFontFamily = "Noto Color Emoji";
// Japanese, Korean and Simplified Chinese, which the Latin faces lack; last, so it lends only what they have not.
inline constexpr const char* kCjkFontFamily = "WenQuanYi Micro Hei";

QFont systemFont(double pointSize, FontWeight weight = FontWeight::regular, FontDesign design = FontDesign::standard);
QFont textStyleFont(TextStyle style, FontDesign design = FontDesign::standard);
double textStylePointSize(TextStyle style);
FontWeight textStyleWeight(TextStyle style);

// Text whose digits share one advance, so counters and percentages do not wobble as they change. A face with
// tabular figures (OpenType `tnum`, as Inter has) draws its own; for a face without them (Quicksand) each digit
// takes the advance of the face's zero, centred. Points, commas, signs, spaces and units keep their own widths
// and kerning. Characters the font's first face lacks fall back as in plain text. `baseline` is the left end of
// the baseline; the width is in the font's pixels, as QFontMetricsF measures.
qreal monospacedDigitsWidth(const QFont& font, QStringView text);
void drawMonospacedDigits(QPainter& painter, QPointF baseline, const QFont& font, QStringView text);

// `font` with its families reordered so that the first one whose face has every character of `text` leads, so a
// short label such as a key cap ("⌃⌥A") is set in one face and weight rather than mixing in fallback glyphs.
// `font` itself when its first face covers the text, or when no face does.
QFont fontCoveringText(const QFont& font, QStringView text);

// Makes the system font (13 points, regular) the application's default, so plain Qt widgets match the
// kit's type. Needs a QGuiApplication; the application calls it once at start-up.
void applyApplicationFont();

// The numeric weight (100 … 900) of a weight, shared with the symbol renderer.
int numericWeight(FontWeight weight);

// Dots per inch at which a QFont point equals one of our points: the primary screen's logical DPI, or 72
// without a screen. Kit canvases carry this DPI so that text measures alike on screen and in images.
double referenceDpi();

} // namespace kit
