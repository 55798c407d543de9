#pragma once

#include "widgets/extension/WidgetExtension.h"
#include "widgets/host/WidgetHostState.h"
#include "widgets/views/WidgetDrawing.h"

#include <QtCore/QJsonObject>
#include <QtGui/QImage>

#include <functional>

class QPainter;

// How the host draws one entry: the family's size (170×170, 364×170, 364×376, 748×376), the container background
// over the whole widget when the host shows backgrounds, the content inside 16-point margins, tinted for the host's
// mode (accented: accentable nodes in the accent colour, the rest desaturated; vibrant: desaturated at 0.9).
namespace widgethost {

struct RenderedEntry {
    QImage image;
    // {family, size, mode, tapURL, refreshButton, buttonRect (widget points, when shown), language, content}
    QJsonObject tree;
};

RenderedEntry renderEntry(const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family,
                          const HostEnvironment& env, qreal ratio = 2);

// renderEntry in two steps, so a host can tell from the layout alone whether the picture would differ from the one
// it last wrote. `drawing` must outlive the layout (its nodes are referenced, not copied).
struct LaidOutEntry {
    widgetviews::Placed background;
    widgetviews::Placed content;
    // As RenderedEntry's tree.
    QJsonObject tree;
    // Everything the picture depends on: the tree, the background's dump and the environment the painter reads
    // (accent, background shown, scheme). Equal fingerprints paint the same picture.
    QJsonObject fingerprint;
};
LaidOutEntry layOutEntry(const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family,
                         const HostEnvironment& env);
QImage paintLaidOutEntry(const LaidOutEntry& laidOut, const widgetext::WidgetEntryDrawing& drawing,
                         widgetmodel::WidgetFamily family, const HostEnvironment& env, qreal ratio = 2);
// Paints the widget with its rounded container at `origin` (the desktop window and the contact sheets).
void paintEntry(QPainter& painter, QPointF origin, const widgetext::WidgetEntryDrawing& drawing,
                widgetmodel::WidgetFamily family, const HostEnvironment& env);

// Runs `paint` on one of Qt's pooled threads and waits for it. Qt's raster engine splits every tall fill and every
// large conversion made on any other thread across that pool and waits for each part, so one widget painted here
// costs some fifty hand-overs between threads; painted there, none. Call it from one thread (the main thread).
void paintOnPooledThread(const std::function<void()>& paint);

// The picture as a PNG file: straight alpha, its dots per metre kept, each row unfiltered and compressed at
// libdeflate's fastest level. Smaller than Qt's writer makes it, and eight times as fast (that writer tries every
// filter on every row). Empty for a null picture or when memory runs out.
QByteArray encodePng(const QImage& picture);

// What a click at `point` (widget points) does: the refresh intent's link over the button, else the link of the
// innermost node holding the point, else the widget's tap link.
QString clickTarget(const widgetext::WidgetEntryDrawing& drawing, widgetmodel::WidgetFamily family, QPointF point);

// The environment the extension's entry views read for a host environment and family.
widgetext::WidgetHostEnvironment hostEnvironmentFor(const HostEnvironment& env, widgetmodel::WidgetFamily family);

} // namespace widgethost
