#pragma once

#include "ui/kit/ColorScheme.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

class QPainter;

namespace energyui {

// Draws an app's icon into a square box, from where energyModels' appIconSource points. This platform has no
// workspace file icons: an app bundle's icon is drawn as a tile in the app's accent colour with the first letter of
// its display name (of the bundle's file name without one); system processes get "gearshape.2"; any other app the same
// tile with the initial of its display name (of its identifier's last part without one). Main thread.
void paintAppIcon(QPainter& painter, const QRectF& box, const QString& bundleId, const std::optional<QString>& appPath,
                  kit::ColorScheme scheme, const QString& displayName = {});

} // namespace energyui
