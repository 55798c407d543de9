#pragma once

#include "platform/StatusBar.h"

#include <QtCore/QRectF>

#include <vector>

class QScreen;

namespace platform {

// Qt's global coordinates (logical pixels, origin at the top-left of the primary screen, y down)
// turned into the Mac's (points, origin at the bottom-left of the primary screen, y up). A logical
// pixel is one point. Main thread only (reads QGuiApplication's screens).
struct MacScreenGeometry {
    // rect, given in Qt's global coordinates, in Mac coordinates over a primary screen of that height.
    static QRectF toMac(const QRectF& rect, double primaryScreenHeight);
    // The height of the primary screen, or 0 when there is none.
    static double primaryScreenHeight();
    // screen as the Mac describes it, without a camera housing.
    static StatusBarScreen describe(const QScreen& screen);
    // Every connected screen, the primary one first.
    static std::vector<StatusBarScreen> connectedScreens();
};

} // namespace platform
