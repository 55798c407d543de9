#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace settings {

// Moves a top-level window, at its current size, to the centre of the primary screen's
// available area (what the menu bar and the Dock leave), where a new window opens. Without
// a screen (early start-up, some offscreen runs) the window stays where it is. Main thread only.
inline void centerOnPrimaryScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), window.size());
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace settings
