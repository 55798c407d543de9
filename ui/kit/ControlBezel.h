#pragma once

#include "ui/kit/ColorScheme.h"

#include <QtCore/QRectF>
#include <QtCore/Qt>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

namespace kit {

// What the kit's push buttons and pop-up buttons share: the Mac's control sizes, the bordered bezel and the
// keyboard focus ring. Sizes are in points.

// The Mac's control sizes: regular is 22 pt high with 13 pt text, small 19 pt with 11 pt.
enum class ControlSize { small, regular };

struct ControlMetrics {
    qreal bezelHeight;
    qreal fontSize;
    qreal cornerRadius;
    // Between the bezel's edge and its title (or symbol).
    qreal horizontalPadding;
    // Between a symbol and the title beside it.
    qreal symbolSpacing;
};
ControlMetrics controlMetrics(ControlSize size);

// The system font at the size's text size.
QFont controlFont(ControlSize size);

// Room around every control's bezel for its focus ring and shadow, inside the widget: controls of one size line up
// whether or not they can take focus.
inline constexpr qreal kControlMargin = 3;

// The bezel's visual state.
struct BezelState {
    bool pressed = false;
    bool enabled = true;
};

// The bordered bezel of push and pop-up buttons: light is white with a hairline border and a soft shadow below, dark
// the translucent grey control fill with a faint top highlight. Pressed darkens (light) or brightens (dark) the fill.
void paintBorderedBezel(QPainter& painter, const QRectF& bezel, qreal radius, ColorScheme scheme, BezelState state);

// Whether a control keeps showing its focus ring after a focus change for `reason`, `before` being whether it showed
// one: focus from the keyboard (Tab, Backtab, a shortcut) shows it; a switch of the active window or a pop-up coming
// and going keeps it as it was, as the Mac brings a window's ring back with the window; anything else (a click,
// losing focus) hides it.
bool keyboardFocusAfter(Qt::FocusReason reason, bool gainingFocus, bool before);

// The keyboard focus ring: the accent colour, half transparent, 3 pt wide just outside the bezel's outline.
void paintFocusRing(QPainter& painter, const QRectF& bezel, qreal radius, ColorScheme scheme);

} // namespace kit
