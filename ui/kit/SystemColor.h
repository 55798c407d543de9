#pragma once

#include "ui/kit/ColorScheme.h"

#include <QtCore/QPointF>
#include <QtCore/QStringView>
#include <QtGui/QColor>
#include <QtGui/QLinearGradient>

class QFont;
class QLabel;
class QString;
class QWidget;

namespace kit {

// Colour text such as "04BB66" or "#80FF0000" to an sRGB colour. Leading and trailing characters that are
// neither letters, marks nor digits are ignored; an optional 0x prefix is allowed; 3 characters repeat
// each digit (F → FF), 6 are RRGGBB and 8 are AARRGGBB (alpha first). The length counts every character
// left after trimming, whether it parsed or not, and parsing stops at the first non-hex character.
// Never fails: any other length gives opaque black.
QColor colorFromHex(QStringView text);

// `color` with its alpha multiplied by `opacity` (clamped to 0…1), as a view's .opacity() layers it.
QColor withOpacity(const QColor& color, double opacity);

// A colour with a member for each appearance, such as the system's named colours.
struct DynamicColor {
    QColor light;
    QColor dark;

    QColor resolve(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
    DynamicColor opacity(double value) const { return {withOpacity(light, value), withOpacity(dark, value)}; }
    // The same colour in both appearances.
    static DynamicColor fixed(const QColor& color) { return {color, color}; }

    bool operator==(const DynamicColor&) const = default;
};

// The system's named colours. `label` is the primary text colour and `secondaryLabel` the secondary.
enum class SystemColor {
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray,
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    placeholderText,
    link,
    separator,
    controlBackground,
    windowBackground,
    underPageBackground,
    textBackground,
    controlAccent,
    black,
    white,
    clear,
};

DynamicColor dynamicColor(SystemColor color);
QColor systemColor(SystemColor color, ColorScheme scheme);

// Colours the widget's text (its palette's WindowText) with `color` of the scheme it is drawn in, and again whenever
// it is shown, moves to another parent or its window's palette changes, so a label made before it reached its window,
// or kept across a change of appearance, reads in light and dark alike.
void setTextSystemColor(QWidget* widget, SystemColor color, double opacity = 1.0);
// A plain-text label (its text never read as markup) in `font`, its text coloured as setTextSystemColor does.
QLabel* systemColorLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent = nullptr);

// The soft top-to-bottom "standard gradient" of a colour: a lighter tint at `start`, the colour at `end`.
QLinearGradient standardGradient(const QColor& color, QPointF start, QPointF end);

} // namespace kit
