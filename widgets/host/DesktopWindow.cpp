#include "widgets/host/DesktopWindow.h"

#include "ui/kit/Canvas.h"
#include "widgets/host/WidgetHostRender.h"
#include "widgets/views/WidgetGallery.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace kit;

namespace widgethost {

namespace {

constexpr double kMargin = 40, kGap = 24;
// How far a widget's shadow reaches past its frame (3 points aside, 6 below), well inside the gap.
constexpr double kShadowReach = 8;

QRectF withShadow(const QRectF& frame)
{
    return frame.adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach);
}

std::vector<QRectF> arrange(const std::vector<WidgetHost::Shown>& widgets)
{
    std::vector<QRectF> out;
    double x = kMargin;
    for (const auto& w : widgets) {
        const QSizeF size = widgetviews::widgetFamilySize(w.placed.family);
        out.emplace_back(QPointF(x, kMargin), size);
        x += size.width() + kGap;
    }
    return out;
}

// `dirty`: the part to paint; widgets outside it are skipped.
void paintDesktop(QPainter& painter, const QRectF& bounds, const std::vector<WidgetHost::Shown>& widgets,
                  const HostEnvironment& env, const QRectF& dirty)
{
    widgetviews::paintWidgetWallpaper(painter, bounds, env.scheme);
    const std::vector<QRectF> rects = arrange(widgets);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (!dirty.intersects(withShadow(rects[i]))) continue;
        // A widget without its background has no container to cast a shadow or show an edge.
        if (env.showsBackground) widgetviews::paintWidgetShadow(painter, rects[i]);
        paintEntry(painter, rects[i].topLeft(), widgets[i].drawing, widgets[i].placed.family, env);
        if (env.showsBackground) widgetviews::paintWidgetEdge(painter, rects[i], env.scheme);
    }
}

} // namespace

DesktopWindow::DesktopWindow(WidgetHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setWindowTitle(QStringLiteral("Desktop"));
    connect(&host_, &WidgetHost::widgetRedrawn, this, [this](const QString& id) { redrawn_ << id; });
    connect(&host_, &WidgetHost::widgetsChanged, this, &DesktopWindow::hostChanged);
    const QSizeF size = desktopSize(host_.shownWidgets());
    resize(std::max(640, static_cast<int>(size.width())), std::max(300, static_cast<int>(size.height())));
}

QSizeF DesktopWindow::desktopSize(const std::vector<WidgetHost::Shown>& widgets)
{
    double width = kMargin, height = 0;
    for (const auto& w : widgets) {
        const QSizeF s = widgetviews::widgetFamilySize(w.placed.family);
        width += s.width() + kGap;
        height = std::max(height, s.height());
    }
    return {std::max(width - kGap + kMargin, 2 * kMargin), height + 2 * kMargin};
}

std::vector<DesktopWindow::Slot> DesktopWindow::widgetSlots() const
{
    const auto widgets = host_.shownWidgets();
    const auto rects = arrange(widgets);
    std::vector<Slot> out;
    for (std::size_t i = 0; i < widgets.size(); ++i)
        out.push_back({widgets[i].placed.id, rects[i]});
    return out;
}

QImage DesktopWindow::renderDesktop(const std::vector<WidgetHost::Shown>& widgets, const HostEnvironment& env,
                                    qreal ratio)
{
    return renderCanvas(desktopSize(widgets), ratio, [&](QPainter& painter, const QRectF& bounds) {
        paintDesktop(painter, bounds, widgets, env, bounds);
    });
}

void DesktopWindow::hostChanged()
{
    // Pictures alone changed: repaint their slots (with their shadows), not the whole wallpaper. One rectangle
    // around them all, so that the painted layer can be copied in place (a region of several is blended).
    if (redrawn_.isEmpty()) return update();
    QRect changed;
    for (const Slot& slot : widgetSlots())
        if (redrawn_.contains(slot.id)) changed |= withShadow(slot.rect).toAlignedRect();
    redrawn_.clear();
    if (!changed.isEmpty()) update(changed);
}

void DesktopWindow::paintEvent(QPaintEvent* event)
{
    // Drawn on a layer off this thread (see paintOnPooledThread), then put in place in one copy. The wallpaper
    // covers the layer, so it is opaque: in the window's own format it is copied as it is, with no blending that
    // Qt would split across threads again.
    const QRect dirty = event->rect();
    const auto widgets = host_.shownWidgets();
    const HostEnvironment env = host_.environment();
    QImage layer(dirty.size() * devicePixelRatio(), QImage::Format_RGB32);
    if (layer.isNull()) return;
    layer.setDevicePixelRatio(devicePixelRatio());
    // The window's own font metrics, as a painter on it would use.
    layer.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    layer.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    paintOnPooledThread([&] {
        QPainter painter(&layer);
        painter.translate(-dirty.topLeft());
        painter.setClipRect(dirty);
        paintDesktop(painter, rect(), widgets, env, dirty);
    });
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dirty.topLeft(), layer);
}

EditWidgetPanel* DesktopWindow::editWidget(const QString& id)
{
    delete editor_.data();
    editor_ = new EditWidgetPanel(host_, id, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->show();
    return editor_;
}

void DesktopWindow::mouseReleaseEvent(QMouseEvent* event)
{
    for (const Slot& slot : widgetSlots())
        if (slot.rect.contains(event->position())) {
            if (event->button() == Qt::RightButton)
                editWidget(slot.id);
            else
                host_.click(slot.id, event->position() - slot.rect.topLeft());
            return;
        }
}

} // namespace widgethost
