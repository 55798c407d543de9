/*
 * Draws two small controls by hand and turns clicks into selections: a checkbox resting on Qt's
 * button state, and a one-of-several choice shown as radio rows or as segments. Both ask for their
 * colour scheme while painting and share paintBox for the round or square indicator. In the
 * choice, itemRect supplies the geometry for painting and for hit testing alike, so a click lands
 * on the item drawn there. The click goes through activate, which moves the selection and then
 * emits the signal, while setCurrentIndex moves it silently.
 */
#include "ui/widgets/PlaygroundControls.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using namespace kit;

namespace widgetpages {

namespace {

constexpr double kBox = 14;
constexpr double kGap = 6;
constexpr double kRadioRow = 20;
constexpr double kSegmentHeight = 22;

QFont controlFont()
{
    return systemFont(12);
}

// Leaves its own pen and brush on the painter, so a caller has to set the pen again before it
// draws text.
void paintBox(QPainter& painter, const QRectF& box, bool on, bool round, ColorScheme scheme)
{
    const QColor accent = systemColor(SystemColor::controlAccent, scheme);
    painter.setPen(on ? QPen(accent.darker(110), 0.5) : QPen(systemColor(SystemColor::tertiaryLabel, scheme), 0.75));
    painter.setBrush(on ? accent : systemColor(SystemColor::controlBackground, scheme));
    if (round)
        painter.drawEllipse(box);
    else
        painter.drawRoundedRect(box, 3.5, 3.5);
    if (!on) return;
    if (round) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(box.center(), 2.6, 2.6);
        return;
    }
    // For a 14 pt box at the origin the stroke runs from (3.2, 7.3) down to (5.9, 10.6) and up to
    // (11, 3.4).
    QPainterPath check;
    check.moveTo(box.left() + 3.2, box.center().y() + 0.3);
    check.lineTo(box.left() + 5.9, box.bottom() - 3.4);
    check.lineTo(box.right() - 3, box.top() + 3.4);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
}

} // namespace

PlaygroundCheckbox::PlaygroundCheckbox(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    // Without this a click would not toggle the button, and isChecked() would stay false in
    // paintEvent.
    setCheckable(true);
    setFont(controlFont());
    setCursor(Qt::PointingHandCursor);
}

QSize PlaygroundCheckbox::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that a fractional text width is not cut: a 60.3 pt title needs 14 + 6 + 60.3 +
    // 2 = 82.3, which becomes 83.
    return QSize(static_cast<int>(std::ceil(kBox + kGap + metrics.horizontalAdvance(text()) + 2)),
                 static_cast<int>(std::ceil(std::max(kBox, metrics.height()) + 2)));
}

void PlaygroundCheckbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF box(1, (height() - kBox) / 2, kBox, kBox);
    paintBox(painter, box, isChecked(), false, scheme);
    painter.setPen(systemColor(SystemColor::label, scheme));
    painter.setFont(font());
    painter.drawText(QRectF(box.right() + kGap, 0, width() - box.right() - kGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

PlaygroundChoice::PlaygroundChoice(Style style, QStringList titles, QWidget* parent)
    : QWidget(parent), style_(style), titles_(std::move(titles))
{
    setFont(controlFont());
    setCursor(Qt::PointingHandCursor);
    // The height is fixed in both styles. Segments may be squeezed below their size hint, while
    // the radio column may not, so its titles keep their full width.
    setSizePolicy(style_ == Style::segmented ? QSizePolicy::Preferred : QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void PlaygroundChoice::setCurrentIndex(int index)
{
    // Any index outside the list means no choice: with three titles, 3 and -7 are both stored as
    // -1.
    const int next = index >= 0 && index < titles_.size() ? index : -1;
    if (next == current_) return;
    current_ = next;
    update();
}

void PlaygroundChoice::activate(int index)
{
    // Here an index out of range is dropped and the selection stays, whereas setCurrentIndex would
    // clear it.
    if (index < 0 || index >= titles_.size()) return;
    setCurrentIndex(index);
    // Emitted after the selection has moved, so a slot that reads currentIndex() sees the new
    // value. It is also emitted when the index was current already.
    Q_EMIT activated(index);
}

QSize PlaygroundChoice::sizeHint() const
{
    const QFontMetricsF metrics(font());
    if (style_ == Style::radio) {
        double width = 0;
        for (const QString& title : titles_)
            width = std::max(width, metrics.horizontalAdvance(title));
        return QSize(static_cast<int>(std::ceil(kBox + kGap + width + 2)),
                     static_cast<int>(kRadioRow * static_cast<double>(titles_.size())));
    }
    double width = 0;
    // Segments share one width, that of the widest title plus 20, because itemRect divides the
    // control evenly: titles of 30 and 50 pt give 2 × 70 = 140.
    for (const QString& title : titles_)
        width = std::max(width, metrics.horizontalAdvance(title) + 20);
    return QSize(static_cast<int>(std::ceil(width * static_cast<double>(titles_.size()))),
                 static_cast<int>(kSegmentHeight));
}

QSize PlaygroundChoice::minimumSizeHint() const
{
    return style_ == Style::radio ? sizeHint() : QSize(40 * static_cast<int>(titles_.size()), kSegmentHeight);
}

QRectF PlaygroundChoice::itemRect(int index) const
{
    if (style_ == Style::radio) return QRectF(0, index * kRadioRow, width(), kRadioRow);
    // The lower bound of 1 keeps an empty title list from dividing by zero. At a width of 300 with
    // three titles, index 2 spans 200 to 300.
    const double segment = static_cast<double>(width()) / static_cast<double>(std::max<qsizetype>(1, titles_.size()));
    return QRectF(index * segment, 0, segment, kSegmentHeight);
}

void PlaygroundChoice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor label = systemColor(SystemColor::label, scheme);
    if (style_ == Style::radio) {
        for (int i = 0; i < titles_.size(); ++i) {
            const QRectF row = itemRect(i);
            const QRectF box(1, row.center().y() - kBox / 2, kBox, kBox);
            paintBox(painter, box, i == current_, true, scheme);
            // paintBox has left the indicator's pen set, so the title's colour is chosen again for
            // each row.
            painter.setPen(label);
            painter.drawText(QRectF(box.right() + kGap, row.top(), row.width() - box.right() - kGap, row.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, titles_[i]);
        }
        return;
    }
    // The track, the chosen segment raised on it, hairlines between the others.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool dark = scheme == ColorScheme::dark;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(label, dark ? 0.1 : 0.06));
    painter.drawRoundedRect(track, 6, 6);
    for (int i = 0; i < titles_.size(); ++i) {
        const QRectF item = itemRect(i);
        if (i == current_) {
            painter.setPen(QPen(withOpacity(label, 0.12), 0.5));
            painter.setBrush(dark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white));
            painter.drawRoundedRect(item.adjusted(2, 2, -2, -2), 5, 5);
        } else if (i > 0 && i - 1 != current_) {
            // A hairline sits on the left edge of its segment, and none touches the chosen one.
            // With four segments and index 1 chosen, the only line is the one before index 3.
            painter.setPen(QPen(withOpacity(label, 0.15), 1));
            painter.drawLine(QPointF(item.left(), item.top() + 5), QPointF(item.left(), item.bottom() - 5));
        }
        painter.setPen(label);
        painter.drawText(item, Qt::AlignCenter, titles_[i]);
    }
}

void PlaygroundChoice::mousePressEvent(QMouseEvent* event)
{
    // The whole item is the target, title included. A point on an edge shared by two items lies in
    // both rectangles, and returning at the first match gives it to the lower index.
    for (int i = 0; i < titles_.size(); ++i)
        if (itemRect(i).contains(event->position())) return activate(i);
}

} // namespace widgetpages
