#pragma once

#include <QtGui/QPalette>

#include <optional>

class QWidget;

namespace kit {

// The light or dark rendering of views, as the system's appearance or a window's pinned appearance gives it.
enum class ColorScheme { light, dark };

// The application's effective appearance: dark when its palette's window colour is dark. Read afresh on
// every call; light when no QGuiApplication exists.
ColorScheme applicationColorScheme();

// The scheme a widget draws in: the appearance pinned on its window (setWindowColorScheme), else the
// application's. A null widget gives the application's.
ColorScheme colorSchemeOf(const QWidget* widget);

// Pins `window`'s appearance to `scheme` (its palette and the scheme colorSchemeOf answers for it and its
// children); nullopt lets it follow the application again.
void setWindowColorScheme(QWidget* window, std::optional<ColorScheme> scheme);
// The appearance pinned on the window holding `widget`, if any.
std::optional<ColorScheme> pinnedColorScheme(const QWidget* widget);

// A complete widget palette in the system colours of `scheme`.
QPalette paletteFor(ColorScheme scheme);

} // namespace kit
