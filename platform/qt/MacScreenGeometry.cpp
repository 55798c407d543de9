/*
 * Converts Qt screen geometry to Mac coordinates; describe and connectedScreens both go through
 * toMac, which measures from the primary screen's bottom edge.
 */
#include "platform/qt/MacScreenGeometry.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace platform {

QRectF MacScreenGeometry::toMac(const QRectF& rect, double primaryScreenHeight)
{
    // Only y changes, to the distance between the primary screen's bottom and the rect's bottom
    // edge: at screen height 1080, a rect at y 0 and 24 high gets y 1056.
    return QRectF(rect.x(), primaryScreenHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

double MacScreenGeometry::primaryScreenHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0.0;
}

StatusBarScreen MacScreenGeometry::describe(const QScreen& screen)
{
    StatusBarScreen described;
    described.name = screen.name();
    described.frame = toMac(QRectF(screen.geometry()), primaryScreenHeight());
    described.backingScaleFactor = screen.devicePixelRatio();
    return described;
}

std::vector<StatusBarScreen> MacScreenGeometry::connectedScreens()
{
    std::vector<StatusBarScreen> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.push_back(describe(*primary));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) screens.push_back(describe(*screen));
    return screens;
}

} // namespace platform
