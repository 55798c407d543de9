#pragma once

#include "widgets/views/WidgetLayout.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointF>
#include <QtCore/QString>

namespace widgetviews {

// What a laid-out tree tells its readers without pixels: the JSON dump the tests and the host's fingerprints read,
// and the link under a point.

// The JSON dump of a laid-out tree: {type, name, rect [x, y, w, h], text, font, symbol, color (#AARRGGBB),
// opacity (as painted, the ancestors' included), accentable (itself or an ancestor), label, url, ops, children}.
QJsonObject dump(const Placed& tree);

// The hit regions of a laid-out tree, innermost first: the link of the innermost node holding `point`.
QString linkAt(const Placed& tree, QPointF point);

QString colorText(const QColor& color);

} // namespace widgetviews
