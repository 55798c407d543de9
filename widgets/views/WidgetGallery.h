#pragma once

#include "platform/Result.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/WidgetTheme.h"

#include <QtCore/QJsonObject>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtGui/QImage>

class QPainter;

#include <optional>
#include <vector>

namespace widgetviews {

// The three widgets as a host shows them (family size, 16-point margins, rounded container with its background),
// and the gallery of their states that `ambrel --render-widgets DIR` writes: a PNG and a render-tree dump per
// state, family, mode and appearance, and the contact sheets widgets-light.png and widgets-dark.png.

enum class WidgetKind { batteries, mac, device };

// The size a host gives a widget of `family`, in points: 170×170, 364×170, 364×376, 748×376.
QSizeF widgetFamilySize(widgetmodel::WidgetFamily family);
inline constexpr double kWidgetContentMargin = 16;
inline constexpr double kWidgetCornerRadius = 22;

// A desktop's look around a widget whose container is at `frame`, shared by the gallery and the widget host's desktop:
// the wallpaper behind the widgets (so the translucent container reads as it does on a Mac), a soft shadow under the
// container, painted before it, and a hairline edge over it, painted after.
void paintWidgetWallpaper(QPainter& painter, const QRectF& rect, kit::ColorScheme scheme);
void paintWidgetShadow(QPainter& painter, const QRectF& frame);
void paintWidgetEdge(QPainter& painter, const QRectF& frame, kit::ColorScheme scheme);

// One state to draw: a snapshot (none: no snapshot could be read), the three configurations (each kind reads its
// own) and the moment drawn for.
struct WidgetGalleryState {
    QString name;
    WidgetKind kind = WidgetKind::batteries;
    std::vector<widgetmodel::WidgetFamily> families;
    std::optional<widgetmodel::WidgetSnapshot> snapshot;
    widgetmodel::WidgetBatteriesConfig batteries;
    widgetmodel::WidgetMacConfig mac;
    widgetmodel::WidgetDeviceConfig device;
    QDateTime now;
    // Shown in every mode on the contact sheets, not only in full colour.
    bool showModes = false;
};

// The states of the gallery, drawn for `now`.
std::vector<WidgetGalleryState> widgetGalleryStates(const QDateTime& now);

// Every snapshot document in `folder` ("*.json") that decodes, as states of the three widgets (one minute after
// the document was generated, so it reads fresh); documents that do not decode are skipped.
std::vector<WidgetGalleryState> widgetFixtureStates(const QString& folder);

// The content view of `kind` for a state (the host's entry view, without the container).
Node widgetContent(const WidgetGalleryState& state, const WidgetEnvironment& env);

// The environment a host builds for a state: the family, mode and appearance given, the state's now, and the
// translator of the snapshot's language (else English).
WidgetEnvironment galleryEnvironment(const WidgetGalleryState& state, widgetmodel::WidgetFamily family,
                                     WidgetRenderContext::Mode mode, kit::ColorScheme scheme);

struct RenderedWidget {
    QImage image;     // the whole widget with its container, on a desktop backdrop
    QJsonObject dump; // the content's render tree, in content coordinates
};
RenderedWidget renderWidget(const WidgetGalleryState& state, widgetmodel::WidgetFamily family,
                            WidgetRenderContext::Mode mode, kit::ColorScheme scheme, qreal ratio = 2);

// Writes the gallery into `dir` (made when missing), with the states of the snapshot documents in
// `fixtureFolders`; the written paths, or why it failed.
platform::Result<QStringList, QString> renderWidgetGallery(const QString& dir, const QStringList& fixtureFolders = {});

} // namespace widgetviews
