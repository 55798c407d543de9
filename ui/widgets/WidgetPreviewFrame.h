#pragma once

#include "ui/kit/ColorScheme.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/views/WidgetDrawing.h"
#include "widgets/views/WidgetTheme.h"

#include <QtCore/QDateTime>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

namespace widgetpages {

// What every preview of a page stands for: the host's rendering mode and the moment drawn. The page that shows
// previews owns these values and hands them to each frame (the settings page a ticking current time, the
// playground its 5 s tick and chosen mode).
struct WidgetPreviewSettings {
    widgetviews::WidgetRenderContext::Mode mode = widgetviews::WidgetRenderContext::Mode::fullColor;
    QDateTime now;

    bool operator==(const WidgetPreviewSettings&) const = default;
};

// How a frame approximates the host's treatment of the content in a mode: fully desaturated for accented and
// vibrant, and at 0.9 opacity for vibrant as well.
struct WidgetPreviewTreatment {
    double saturation = 1;
    double opacity = 1;

    bool operator==(const WidgetPreviewTreatment&) const = default;
};
WidgetPreviewTreatment previewTreatment(widgetviews::WidgetRenderContext::Mode mode);

// The chrome around the content. From macOS 26 the system's glass in the widget's shape with a shadow of black at
// 0.3 (dark) or 0.1 (light); before, the solid widget background, a 0.5 pt outline of the primary colour at 0.12
// (dark) or 0.08 (light) and a shadow at 0.35 or 0.12. The shadow always has radius 10 and drops 4 pt.
struct WidgetPreviewChrome {
    bool glass = false;
    double shadowOpacity = 0;
    // 0: no outline.
    double outlineOpacity = 0;

    bool operator==(const WidgetPreviewChrome&) const = default;
};
WidgetPreviewChrome previewChrome(int operatingSystemMajor, kit::ColorScheme scheme);

// One widget as the desktop shows it, for the application's own windows: the content drawn at the real size of
// its family with the widget's 16 pt margins, in a continuous rounded rectangle of radius 22 with the chrome above,
// and the mode treatment. It never reads widgetBackgroundStyle: the previews keep their own card. The widget is
// the preview size plus kShadowMargin on every side, so the shadow is not cut. Main thread only.
class WidgetPreviewFrame final : public QWidget {
    Q_OBJECT

public:
    // Builds the content for a render context, in the appearance it is drawn in.
    using Content =
        std::function<widgetviews::Node(const widgetviews::WidgetRenderContext& context, kit::ColorScheme scheme)>;

    static constexpr int kShadowMargin = 16;

    // operatingSystemMajor: the Mac's major version (the simulated Mac's), which picks the chrome.
    WidgetPreviewFrame(widgetmodel::WidgetFamily family, Content content, int operatingSystemMajor,
                       QWidget* parent = nullptr);

    // The family's size in points: 170×170, 364×170, 364×376, 748×376.
    static QSizeF previewSize(widgetmodel::WidgetFamily family);

    widgetmodel::WidgetFamily family() const { return family_; }
    void setContent(Content content);
    const WidgetPreviewSettings& settings() const { return settings_; }
    void setSettings(const WidgetPreviewSettings& settings);

    // The context the content gets: the family, the settings' mode and time, shows-background, no placeholder.
    widgetviews::WidgetRenderContext renderContext() const;
    // Where the widget's shape lies in this widget.
    QRectF widgetRect() const;
    // The whole frame, shadow margin included, drawn in `scheme` on a transparent image.
    QImage renderImage(kit::ColorScheme scheme, qreal ratio = 2) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFrame(QPainter& painter, const QRectF& widget, kit::ColorScheme scheme, qreal ratio) const;

    widgetmodel::WidgetFamily family_;
    Content content_;
    int operatingSystemMajor_;
    WidgetPreviewSettings settings_;
};

} // namespace widgetpages
