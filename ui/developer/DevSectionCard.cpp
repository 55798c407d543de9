/*
 * Paints and lays out the developer cards and the small parts they are built from. Tints and text
 * colours are kept as system colours and resolved against the widget's own appearance: the painted
 * parts do so on each paint, while the label writes the result into its palette because QLabel
 * draws from there. A palette change is therefore the signal for every part to recolour itself, by
 * a repaint or by rewriting that palette. A section card creates its header, optional subtitle and
 * empty content layout in its constructor, so a subclass or factory can add rows as soon as it
 * returns.
 */
#include "ui/developer/DevSectionCard.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace kit;

namespace developer {

namespace {
// Shared by the section header and the action button, so header titles and button titles start
// after a symbol column of the same width, whatever the symbol.
constexpr double kSymbolColumn = 14;
constexpr double kButtonTitleSize = 10;
constexpr double kButtonVerticalPadding = 3;
constexpr double kButtonHorizontalPadding = 7;
constexpr double kButtonSpacing = 5;
} // namespace

void paintDevCardStyle(QPainter& painter, const QRectF& bounds, const QColor& tint)
{
    // The caller may go on drawing with this painter, so the antialiasing hint must not leak out.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the shape's edge; inset half its width so it stays inside the widget.
    const QPainterPath shape = continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 8);
    painter.fillPath(shape, withOpacity(tint, 0.05));
    strokePath(painter, shape, withOpacity(tint, 0.18), 1);
    painter.restore();
}

DevCardFrame::DevCardFrame(SystemColor tint, QWidget* parent) : QWidget(parent), tint_(tint)
{
    // Takes the width it is offered but keeps the height its layout asks for, so spare room in a
    // column does not stretch the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DevCardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintDevCardStyle(painter, rect(), systemColor(tint_, colorSchemeOf(this)));
}

void DevCardFrame::changeEvent(QEvent* event)
{
    // No resolved colour is cached, so a repaint is enough to pick up the new appearance.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

DevSymbolView::DevSymbolView(SymbolName name, double pointSize, FontWeight weight, SystemColor color, QSize frame,
                             QWidget* parent, bool gradient)
    : QWidget(parent), name_(std::move(name)), pointSize_(pointSize), weight_(weight), color_(color),
      gradient_(gradient)
{
    // The frame is fixed because the widget has no layout or size hint to derive a size from.
    // Mouse events pass through to whatever lies beneath the symbol.
    setFixedSize(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize DevSymbolView::naturalFrame(const SymbolName& name, double pointSize, FontWeight weight)
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(name, {pointSize, weight});
    // Rounded up so that fractions are not cut off: a natural size of 12.2 by 9 gives a frame of
    // 13 by 9.
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

void DevSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SymbolStyle style{pointSize_, weight_, systemColor(color_, colorSchemeOf(this))};
    if (gradient_) {
        SymbolProvider::shared().paintGradient(painter, rect(), name_, style);
    } else {
        SymbolProvider::shared().paint(painter, rect(), name_, style);
    }
}

void DevSymbolView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

DevLabel::DevLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent)
    : QLabel(text, parent), color_(color)
{
    setFont(font);
    apply();
}

void DevLabel::setColor(SystemColor color)
{
    color_ = color;
    apply();
}

void DevLabel::changeEvent(QEvent* event)
{
    // The setPalette call in apply() raises PaletteChange on this same label; without the flag,
    // apply() would be entered again from inside itself.
    if (event->type() == QEvent::PaletteChange && !applying_) apply();
    QLabel::changeEvent(event);
}

void DevLabel::apply()
{
    applying_ = true;
    // Starts from the current palette so that only the text role changes and the other roles keep
    // their values.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, systemColor(color_, colorSchemeOf(this)));
    setPalette(p);
    applying_ = false;
}

DevSectionCard::DevSectionCard(const SymbolName& icon, const QString& title, SystemColor tint,
                               const std::optional<QString>& subtitle, QWidget* parent)
    : DevCardFrame(tint, parent), icon_(icon), title_(title)
{
    setObjectName(QStringLiteral("devSectionCard"));
    header_ = new QHBoxLayout;
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setSpacing(5);
    // The width is the shared column, but the height is the symbol's own at 10 points, so a tall
    // symbol is not squeezed.
    const QSize column(static_cast<int>(kSymbolColumn),
                       DevSymbolView::naturalFrame(icon, 10, FontWeight::semibold).height());
    header_->addWidget(new DevSymbolView(icon, 10, FontWeight::semibold, tint, column, this, true));
    auto* titleLabel = new DevLabel(title, systemFont(10, FontWeight::semibold), SystemColor::label, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    header_->addWidget(titleLabel);
    // The stretch is last so that a widget appended by setTrailing lands at the trailing edge. The
    // 4 points keep a gap after the title once the stretch has shrunk to nothing.
    header_->addSpacing(4);
    header_->addStretch(1);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(8);
    stack->addLayout(header_);
    if (subtitle) {
        auto* line = new DevLabel(*subtitle, systemFont(9), SystemColor::secondaryLabel, this);
        line->setObjectName(QStringLiteral("subtitle"));
        line->setWordWrap(true);
        stack->addWidget(line);
    }
    // Added last and left empty. Without a subtitle it follows the header directly, as no empty
    // label is put in between.
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(6);
    stack->addLayout(content_);
}

void DevSectionCard::setTrailing(QWidget* trailing)
{
    // The old view leaves the layout at once but is deleted from the event loop, so it may be
    // replaced from one of its own signal handlers. Passing null just removes it.
    if (trailing_) {
        header_->removeWidget(trailing_);
        trailing_->deleteLater();
    }
    trailing_ = trailing;
    if (trailing_) {
        // Moving a widget to a new parent hides it, hence the explicit show(). A caller that wants
        // the view hidden must do so after this call, as DevWidgetsCard does with its badge.
        trailing_->setParent(this);
        header_->addWidget(trailing_);
        trailing_->show();
    }
}

DevActionButton::DevActionButton(const SymbolName& icon, const QString& title, SystemColor tint, bool prominent,
                                 std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), tint_(tint), prominent_(prominent), action_(std::move(action))
{
    setText(title);
    setObjectName(QStringLiteral("devActionButton"));
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(systemFont(kButtonTitleSize));
    // An empty action is allowed: the Intel switch in makeChargingCard passes none and connects
    // its own handler to clicked.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

QSize DevActionButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Text metrics are fractional: a line height of 12.3 becomes 13, plus 2 * 3 padding gives 19.
    // For the width, a title of 80.4 gives 14 + 14 + 5 + 80.4 = 113.4, returned as 114.
    const double height = std::ceil(metrics.height()) + 2 * kButtonVerticalPadding;
    const double width =
        2 * kButtonHorizontalPadding + kSymbolColumn + kButtonSpacing + metrics.horizontalAdvance(text());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height)};
}

QSize DevActionButton::minimumSizeHint() const
{
    // The title gives way first: it elides, the row keeps its height.
    return {static_cast<int>(2 * kButtonHorizontalPadding + kSymbolColumn), sizeHint().height()};
}

void DevActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor tint = systemColor(tint_, scheme);
    // Inset by half the outline's width, as in paintDevCardStyle, so the 1-point stroke is not
    // clipped at the widget's edge.
    const QPainterPath bezel = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
    QColor content;
    if (prominent_) {
        painter.fillPath(bezel, isDown() ? tint.darker(120) : tint);
        content = QColor(Qt::white);
    } else {
        // The bordered style under a tint: a faint fill of the tint behind a title in it.
        painter.fillPath(bezel, isDown() ? withOpacity(tint, 0.25) : withOpacity(tint, 0.12));
        strokePath(painter, bezel, withOpacity(systemColor(SystemColor::label, scheme), 0.12), 1);
        content = tint;
    }
    // Applied after either style has chosen its content colour, so a disabled button fades its
    // symbol and title while the bezel keeps its fill.
    if (!isEnabled()) content = withOpacity(content, 0.4);

    // In a button 200 points wide the inner rectangle runs from 7 to 193; the symbol takes 7 to 21
    // and the title starts at 26, which leaves it 167 points before it elides.
    const QRectF inner = QRectF(rect()).adjusted(kButtonHorizontalPadding, kButtonVerticalPadding,
                                                 -kButtonHorizontalPadding, -kButtonVerticalPadding);
    const QRectF symbolRect(inner.left(), inner.top(), kSymbolColumn, inner.height());
    SymbolProvider::shared().paint(painter, symbolRect, icon_, {kButtonTitleSize, FontWeight::regular, content});
    const QRectF titleRect = inner.adjusted(kSymbolColumn + kButtonSpacing, 0, 0, 0);
    painter.setFont(font());
    painter.setPen(content);
    const QString elided =
        QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, titleRect.width(), Qt::TextSingleLine);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}

void DevActionButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) update();
    QAbstractButton::changeEvent(event);
}

} // namespace developer
