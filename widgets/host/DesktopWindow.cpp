#include "widgets/host/DesktopWindow.h"

#include "ui/kit/Canvas.h"
#include "widgets/host/WidgetHostRender.h"
#include "widgets/shared/WidgetGallery.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace widgethost {

namespace {

constexpr double kMargin = 40, kGap = 24;

std::vector<QRectF> arrange(const std::vector<WidgetHost::Shown>& widgets)
{
    std::vector<QRectF> out;
    double x = kMargin;
    for (const auto& w : widgets) {
        const QSizeF size = widgetFamilySize(w.placed.family);
        out.emplace_back(QPointF(x, kMargin), size);
        x += size.width() + kGap;
    }
    return out;
}

void paintWallpaper(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (scheme == ColorScheme::dark) {
        gradient.setColorAt(0, QColor(0x1C, 0x2A, 0x48));
        gradient.setColorAt(1, QColor(0x3A, 0x24, 0x48));
    } else {
        gradient.setColorAt(0, QColor(0x9C, 0xC2, 0xEE));
        gradient.setColorAt(1, QColor(0xD6, 0xB4, 0xE0));
    }
    painter.fillRect(rect, gradient);
}

void paintDesktop(QPainter& painter, const QRectF& bounds, const std::vector<WidgetHost::Shown>& widgets,
                  const HostEnvironment& env)
{
    paintWallpaper(painter, bounds, env.scheme);
    const std::vector<QRectF> rects = arrange(widgets);
    for (std::size_t i = 0; i < widgets.size(); ++i)
        paintEntry(painter, rects[i].topLeft(), widgets[i].drawing, widgets[i].placed.family, env);
}

} // namespace

DesktopWindow::DesktopWindow(WidgetHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setWindowTitle(QStringLiteral("Desktop"));
    connect(&host_, &WidgetHost::widgetsChanged, this, qOverload<>(&QWidget::update));
    const QSizeF size = desktopSize(host_.shownWidgets());
    resize(std::max(640, static_cast<int>(size.width())), std::max(300, static_cast<int>(size.height())));
}

QSizeF DesktopWindow::desktopSize(const std::vector<WidgetHost::Shown>& widgets)
{
    double width = kMargin, height = 0;
    for (const auto& w : widgets) {
        const QSizeF s = widgetFamilySize(w.placed.family);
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
    return renderCanvas(desktopSize(widgets), ratio,
                        [&](QPainter& painter, const QRectF& bounds) { paintDesktop(painter, bounds, widgets, env); });
}

void DesktopWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintDesktop(painter, rect(), host_.shownWidgets(), host_.environment());
}

void DesktopWindow::mouseReleaseEvent(QMouseEvent* event)
{
    for (const Slot& slot : widgetSlots())
        if (slot.rect.contains(event->position())) {
            host_.click(slot.id, event->position() - slot.rect.topLeft());
            return;
        }
}

} // namespace widgethost
