#include "ui/menubar/MenuBarDeviceSegments.h"

#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>

#include <algorithm>

std::optional<QColor> MenuBarDeviceSegmentsView::lowBatteryTint(const std::vector<MenuBarDeviceSegment>& segments)
{
    for (const MenuBarDeviceSegment& segment : segments) {
        if (segment.isMissing || !segment.percent) continue;
        if (*segment.percent < 20) return *segment.percent <= 9 ? QColor(Qt::red) : QColor(255, 149, 0);
    }
    return std::nullopt;
}

QSizeF MenuBarDeviceSegmentsView::size(double height) const
{
    if (segments.empty()) return {0, height};
    const auto count = static_cast<double>(segments.size());
    return {count * kSegmentWidth + (count - 1) * kSegmentSpacing, height};
}

void MenuBarDeviceSegmentsView::paint(QPainter& painter, const QRectF& frame) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(systemFont(11, FontWeight::medium, FontDesign::monospacedDigits));
    double x = frame.left();
    for (const MenuBarDeviceSegment& segment : segments) {
        const QRectF slot(x, frame.top(), kSegmentWidth, frame.height());
        const QString text = segment.percent ? QString::number(*segment.percent) + u'%' : QStringLiteral("–");
        QColor ink = color;
        if (segment.isMissing) ink.setAlphaF(0.45f);
        painter.setPen(ink);
        const QRectF textRect = showBars ? slot.adjusted(0, 0, 0, -4) : slot;
        painter.drawText(textRect, Qt::AlignCenter, text);
        if (showBars && segment.percent) {
            const double level = std::clamp(static_cast<double>(*segment.percent), 0.0, 100.0) / 100.0;
            const QRectF track(slot.left() + 4, slot.bottom() - 4, slot.width() - 8, 2);
            QColor trackInk = ink;
            trackInk.setAlphaF(0.3f);
            painter.fillRect(track, trackInk);
            painter.fillRect(QRectF(track.left(), track.top(), track.width() * level, track.height()), ink);
        }
        x += kSegmentWidth + kSegmentSpacing;
    }
    painter.restore();
}
