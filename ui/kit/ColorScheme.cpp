/*
 * Decides whether a widget draws light or dark, and builds the palette for either. A pin lives as
 * a dynamic property on the window, where pinnedColorScheme() looks it up for the widgets inside;
 * without one, colorSchemeOf() falls back to the application's palette. setWindowColorScheme()
 * writes the property before the palette, because setting the palette sends PaletteChange, and
 * handlers that then ask colorSchemeOf() must already get the new scheme.
 */
#include "ui/kit/ColorScheme.h"

#include "ui/kit/SystemColor.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

namespace kit {

namespace {

// Window property holding the pinned scheme as an int (0 light, 1 dark); absent when the window follows
// the application.
constexpr const char* kPinnedSchemeProperty = "ambrelColorScheme";

} // namespace

ColorScheme applicationColorScheme()
{
    if (qGuiApp == nullptr) {
        return ColorScheme::light;
    }
    // Lightness runs from 0 to 255 and is split in the middle: a window colour at 40 gives dark,
    // one at 236 light, and 128 itself counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark
                                                                                : ColorScheme::light;
}

std::optional<ColorScheme> pinnedColorScheme(const QWidget* widget)
{
    if (widget == nullptr) {
        return std::nullopt;
    }
    const QVariant pinned = widget->window()->property(kPinnedSchemeProperty);
    if (!pinned.isValid()) {
        return std::nullopt;
    }
    return pinned.toInt() == 1 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme colorSchemeOf(const QWidget* widget)
{
    return pinnedColorScheme(widget).value_or(applicationColorScheme());
}

// Pass a top-level window. The lookup reads the property from widget->window(), so a pin on a
// child widget would change its palette but not the scheme reported for it.
void setWindowColorScheme(QWidget* window, std::optional<ColorScheme> scheme)
{
    if (window == nullptr) {
        return;
    }
    if (scheme) {
        window->setProperty(kPinnedSchemeProperty, *scheme == ColorScheme::dark ? 1 : 0);
        window->setPalette(paletteFor(*scheme));
    } else {
        // Setting an invalid QVariant removes a dynamic property, which is how pinnedColorScheme()
        // recognises a window without a pin.
        window->setProperty(kPinnedSchemeProperty, QVariant());
        // An empty palette resolves nothing, so the window inherits the application's again.
        window->setPalette(QPalette());
    }
}

QPalette paletteFor(ColorScheme scheme)
{
    const auto c = [scheme](SystemColor color) { return systemColor(color, scheme); };
    // Qt blends translucent palette colours unevenly across styles, so the label colours are flattened onto
    // the window background first.
    const auto solid = [&](SystemColor color, SystemColor onto) {
        // Blends each channel by the top colour's alpha and returns an opaque colour: black at 85
        // % over white gives 0 × 0.85 + 1 × 0.15 = 0.15, a dark grey. The alpha of the base is
        // ignored, so `onto` should be an opaque colour.
        const QColor top = c(color);
        const QColor base = c(onto);
        const double a = top.alphaF();
        return QColor::fromRgbF(static_cast<float>(top.redF() * a + base.redF() * (1 - a)),
                                static_cast<float>(top.greenF() * a + base.greenF() * (1 - a)),
                                static_cast<float>(top.blueF() * a + base.blueF() * (1 - a)));
    };

    QPalette palette;
    palette.setColor(QPalette::Window, c(SystemColor::windowBackground));
    // Each text role is flattened onto the background it is drawn over, so a role moved to another
    // background needs its `onto` changed too.
    palette.setColor(QPalette::WindowText, solid(SystemColor::label, SystemColor::windowBackground));
    palette.setColor(QPalette::Base, c(SystemColor::textBackground));
    palette.setColor(QPalette::AlternateBase, c(SystemColor::controlBackground));
    palette.setColor(QPalette::Text, solid(SystemColor::label, SystemColor::textBackground));
    palette.setColor(QPalette::PlaceholderText, solid(SystemColor::tertiaryLabel, SystemColor::textBackground));
    palette.setColor(QPalette::Button, c(SystemColor::controlBackground));
    palette.setColor(QPalette::ButtonText, solid(SystemColor::label, SystemColor::controlBackground));
    palette.setColor(QPalette::BrightText, c(SystemColor::white));
    palette.setColor(QPalette::Highlight, c(SystemColor::controlAccent));
    palette.setColor(QPalette::HighlightedText, c(SystemColor::white));
    palette.setColor(QPalette::Link, c(SystemColor::link));
    palette.setColor(QPalette::ToolTipBase, c(SystemColor::controlBackground));
    palette.setColor(QPalette::ToolTipText, solid(SystemColor::label, SystemColor::controlBackground));
    // The bevel shades are derived by percentage: lighter(115) takes an HSV value of 200 to 230,
    // and darker(130) takes it to about 154.
    palette.setColor(QPalette::Light, c(SystemColor::controlBackground).lighter(115));
    palette.setColor(QPalette::Midlight, c(SystemColor::controlBackground).lighter(105));
    palette.setColor(QPalette::Mid, solid(SystemColor::separator, SystemColor::windowBackground).darker(110));
    palette.setColor(QPalette::Dark, solid(SystemColor::separator, SystemColor::windowBackground).darker(130));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, scheme == ColorScheme::dark ? 160 : 90));
    // This has to come after the calls above: setColor() without a group writes the role for all
    // groups, so it would overwrite the disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, solid(SystemColor::tertiaryLabel, SystemColor::windowBackground));
    }
    return palette;
}

} // namespace kit
