/*
 * Draws the charger chain as a row of chips and connectors, and runs the one popover that can hang
 * from a chip. New inputs enter through setInputs, which first sets the weak fades and then lets
 * refresh push texts, connector states, Mac visibility and popover content outwards. Clicks and
 * hover travel the other way: a chip emits a signal, the view updates open_ or hovered_, and it
 * then tells its own listeners. The chips hold display state alone, so which link is open or
 * highlighted is decided in the view. The popover is held through a QPointer, which turns null by
 * itself if the window is destroyed elsewhere.
 */
#include "ui/power/ChargerChainView.h"

#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/power/ChargerLinkDetail.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace powerui {

namespace {

constexpr qreal kChipRadius = 8;
constexpr qreal kChipVerticalInset = 5;
constexpr qreal kChipHorizontalInset = 4;
constexpr qreal kChipLineSpacing = 1;
constexpr int kConnectorWidth = 10;
constexpr int kConnectorHeight = 3; // the 1 pt line plus room for the dashed outline's stroke

// Measuring and painting both take the font from here, so the extra 0.4 of letter spacing is
// counted in the size hint as well as in the drawn title.
QFont chipTitleFont()
{
    QFont font = systemFont(8, FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

QFont chipValueFont()
{
    return systemFont(11, FontWeight::semibold, FontDesign::rounded);
}

// Blends channel by channel, alpha included: a channel going from 0.2 to 0.6 at amount 0.25 gives
// 0.3. The clamp keeps an amount outside 0 to 1 from producing a colour beyond the two ends.
QColor mixed(const QColor& from, const QColor& to, qreal amount)
{
    const float t = static_cast<float>(std::clamp<qreal>(amount, 0, 1));
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace

// One link of the chain: its upper-cased title over its value, in a rounded rectangle that lights up under the
// pointer and turns orange for the weak link. Both changes fade (weak 0.3 s ease-in-out, hover 0.12 s ease-out).
class ChargerChainView::Chip final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal weakAmount READ weakAmount WRITE setWeakAmount)
    Q_PROPERTY(qreal hoverAmount READ hoverAmount WRITE setHoverAmount)
public:
    Chip(Link link, QWidget* parent) : QWidget(parent), link_(link), hover_(new HoverTracker(this))
    {
        setObjectName(QStringLiteral("chip-") + chargerChainLinkRawValue(link));
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::ArrowCursor);
        // The chip passes hover on without lighting itself. The view answers through
        // setHighlighted, which lets it settle overlapping enter and leave events between
        // neighbours.
        connect(hover_, &HoverTracker::hoveredChanged, this, [this](bool hovered) { Q_EMIT hoveredChanged(hovered); });
    }

    Link link() const { return link_; }

    void setTexts(const QString& title, const QString& value)
    {
        if (title_ == title && value_ == value) return;
        title_ = title;
        value_ = value;
        // The size hint is computed from both texts, so the layout has to ask for it again; the
        // early return above spares that work when nothing changed.
        updateGeometry();
        update();
    }

    // weak_ is the target state and weakAmount_ the drawn one, which trails behind during a fade.
    // Repeating the same state with animation leaves a running fade alone, while repeating it
    // without animation writes the end value directly.
    void setWeak(bool weak, bool animated)
    {
        if (weak == weak_ && !animated) {
            setWeakAmount(weak ? 1 : 0);
            return;
        }
        if (weak == weak_) return;
        weak_ = weak;
        if (animated) {
            animateProperty(this, "weakAmount", qreal(weak ? 1 : 0), AnimationCurve::easeInOut(0.3));
        } else {
            setWeakAmount(weak ? 1 : 0);
        }
    }

    void setHighlighted(bool highlighted)
    {
        if (highlighted == highlighted_) return;
        highlighted_ = highlighted;
        // A hidden chip has no fade to show, so it takes the end value at once and is already
        // right when it next appears.
        if (isVisible()) {
            animateProperty(this, "hoverAmount", qreal(highlighted ? 1 : 0), AnimationCurve::easeOut(0.12));
        } else {
            setHoverAmount(highlighted ? 1 : 0);
        }
    }

    qreal weakAmount() const { return weakAmount_; }
    void setWeakAmount(qreal amount)
    {
        weakAmount_ = amount;
        update();
    }
    qreal hoverAmount() const { return hoverAmount_; }
    void setHoverAmount(qreal amount)
    {
        hoverAmount_ = amount;
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF title(chipTitleFont());
        const QFontMetricsF value(chipValueFont());
        // The title is measured in upper case and the value with fixed-width digits, because that
        // is how paintEvent draws them. Measuring the raw strings would give a width that does not
        // match the text on screen.
        const qreal width =
            std::max(title.horizontalAdvance(title_.toUpper()), monospacedDigitsWidth(chipValueFont(), value_));
        const qreal height = 2 * kChipVerticalInset + title.height() + kChipLineSpacing + value.height();
        return QSize(static_cast<int>(std::ceil(width + 2 * kChipHorizontalInset)),
                     static_cast<int>(std::ceil(height)));
    }
    // Lets the layout squeeze a chip below its text width, down to 24, where paintEvent elides the
    // texts. The height is not negotiable, since both lines must fit.
    QSize minimumSizeHint() const override { return QSize(24, sizeHint().height()); }

Q_SIGNALS:
    void hoveredChanged(bool hovered);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            pressed_ = true;
            // Accepting the left press keeps it from going on to the parent and makes this chip
            // the receiver of the matching release.
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click needs a left press and a left release that both land on the chip; pressing,
        // dragging off and letting go does nothing. pressed_ is cleared before the signal goes
        // out, so a slot that reacts to the click finds the chip at rest.
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click) {
            event->accept();
            Q_EMIT clicked();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor primary = systemColor(SystemColor::label, scheme);
        const QColor orange = systemColor(SystemColor::orange, scheme);
        const qreal weak = weakAmount_;

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the outline in by half a point on each side, the room a 1 pt stroke centred on it
        // needs to stay inside the widget.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path = continuousRoundedRect(shape, kChipRadius);
        // The neutral and the orange look cross-fade by weights that add up to 1. With a hovered
        // chip at weak 0.5, the hover fill has opacity 0.03 and the orange fill 0.05, while the
        // outlines have 0.045 and 0.25. At weak 1 the hover fill is gone, so a weak chip shows no
        // hover change.
        painter.fillPath(path, withOpacity(primary, 0.06 * hoverAmount_ * (1 - weak)));
        painter.fillPath(path, withOpacity(orange, 0.1 * weak));
        if (weak < 1) strokeRoundedRect(painter, shape, kChipRadius, withOpacity(primary, 0.09 * (1 - weak)), 0.5);
        if (weak > 0) strokeRoundedRect(painter, shape, kChipRadius, withOpacity(orange, 0.5 * weak), 1);

        const QFont titleFont = chipTitleFont();
        const QFont valueFont = chipValueFont();
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF valueMetrics(valueFont);
        const qreal available = width() - 2 * kChipHorizontalInset;
        const qreal contentHeight = titleMetrics.height() + kChipLineSpacing + valueMetrics.height();
        // Centres the two lines as one block, so a chip taller than its hint gets equal space
        // above and below the text.
        const qreal top = (height() - contentHeight) / 2;

        const QString title = titleMetrics.elidedText(title_.toUpper(), Qt::ElideRight, available);
        painter.setFont(titleFont);
        painter.setPen(mixed(systemColor(SystemColor::secondaryLabel, scheme), orange, weak));
        painter.drawText(QPointF((width() - titleMetrics.horizontalAdvance(title)) / 2, top + titleMetrics.ascent()),
                         title);

        const QString value = valueMetrics.elidedText(value_, Qt::ElideRight, available);
        const qreal valueWidth = monospacedDigitsWidth(valueFont, value);
        painter.setPen(mixed(withOpacity(primary, 0.72), orange, weak));
        drawMonospacedDigits(
            painter,
            QPointF((width() - valueWidth) / 2, top + titleMetrics.height() + kChipLineSpacing + valueMetrics.ascent()),
            valueFont, value);
    }

private:
    Link link_;
    HoverTracker* hover_;
    QString title_;
    QString value_;
    bool weak_ = false;
    bool highlighted_ = false;
    bool pressed_ = false;
    qreal weakAmount_ = 0;
    qreal hoverAmount_ = 0;
};

// The short line between two chips; dashed orange in front of a weak cable.
class ChargerChainView::Connector final : public QWidget {
public:
    explicit Connector(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(kConnectorWidth, kConnectorHeight);
    }

    bool isWeak() const { return weak_; }
    void setWeak(bool weak)
    {
        if (weak == weak_) return;
        weak_ = weak;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = colorSchemeOf(this);
        QPainter painter(this);
        // With the fixed height of 3 the line covers y 1 to 2. The dashed outline reaches half a
        // point further each way, from 0.5 to 2.5, and so is not cut off at the top or bottom.
        const QRectF line(0, (height() - 1) / 2.0, kConnectorWidth, 1);
        if (!weak_) {
            painter.fillRect(line, withOpacity(systemColor(SystemColor::label, scheme), 0.12));
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(withOpacity(systemColor(SystemColor::orange, scheme), 0.7), 1);
        // Dash lengths count in pen widths, so with the 1 pt pen this gives 2 pt dashes and 2 pt
        // gaps.
        pen.setDashPattern({2, 2});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(line);
    }

private:
    bool weak_ = false;
};

ChargerChainView::ChargerChainView(QWidget* parent) : ChargerChainView(ChargerChainInputs{}, parent) {}

ChargerChainView::ChargerChainView(const ChargerChainInputs& inputs, QWidget* parent) : QWidget(parent), inputs_(inputs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This order must match the enum's values, because chip() and openPopover() index chips_ by
    // the cast link and refresh uses fixed positions.
    const std::array<Link, 3> links{Link::charger, Link::cable, Link::mac};
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (i > 0) {
            // Connector i - 1 stands in front of chip i: index 0 leads to the cable and index 1 to
            // the Mac.
            connectors_[i - 1] = new Connector(this);
            row->addWidget(connectors_[i - 1], 0, Qt::AlignVCenter);
        }
        Chip* chip = new Chip(links[i], this);
        chips_[i] = chip;
        row->addWidget(chip, 1, Qt::AlignVCenter);
        // A copy for this pass, captured by value, so each connection keeps its own link after the
        // loop and the array are gone.
        const Link link = links[i];
        connect(chip, &Chip::clicked, this, [this, link] { toggle(link); });
        connect(chip, &Chip::hoveredChanged, this, [this, link](bool hovered) { chipHovered(link, hovered); });
    }
    // Sets the weak look without a fade, so a view created with a weak link starts out orange
    // instead of turning orange when it first appears.
    for (Chip* chip : chips_)
        chip->setWeak(ChargerChainRules::isWeak(inputs_, chip->link()), false);
    refresh();
}

// The connection is cut before the delete, so a closed signal sent while the popover goes down
// cannot call popoverClosed on a view that is being destroyed.
ChargerChainView::~ChargerChainView()
{
    if (popover_) {
        disconnect(popover_, nullptr, this, nullptr);
        delete popover_.data();
    }
}

void ChargerChainView::setInputs(const ChargerChainInputs& inputs)
{
    // Equal inputs stop here, so a caller may hand over each evaluation without causing repaints
    // or moving the popover.
    if (inputs == inputs_) return;
    inputs_ = inputs;
    for (Chip* chip : chips_)
        chip->setWeak(ChargerChainRules::isWeak(inputs_, chip->link()), isVisible());
    refresh();
}

// Brings the parts in line with inputs_, apart from the chips' weak state, which the callers set
// first because they know whether it should fade.
void ChargerChainView::refresh()
{
    using namespace ChargerChainRules;
    chips_[0]->setTexts(chipTitle(Link::charger), chargerValue(inputs_));
    chips_[1]->setTexts(chipTitle(Link::cable), cableValue(inputs_));
    chips_[2]->setTexts(chipTitle(Link::mac), macValue(inputs_));
    connectors_[0]->setWeak(isConnectorWeak(inputs_, Link::cable));
    connectors_[1]->setWeak(isConnectorWeak(inputs_, Link::mac));
    const bool mac = showsMacChip(inputs_);
    // The Mac chip and its connector are hidden together; the layout then gives their room to the
    // other two chips and no line is left dangling.
    connectors_[1]->setVisible(mac);
    chips_[2]->setVisible(mac);
    if (popover_ && open_) {
        // A popover must not stay anchored to a chip that has just been hidden, so it is closed
        // and listeners hear of it. Otherwise it is touched only when its content differs, and
        // placed again because new text can change its size.
        if (open_ == Link::mac && !mac) {
            closePopover();
        } else if (ChargerLinkDetail* shown = popoverDetail(); shown->content() != detail(inputs_, *open_)) {
            shown->setContent(detail(inputs_, *open_));
            popover_->place();
        }
    }
}

QWidget* ChargerChainView::chip(Link link) const
{
    return chips_[static_cast<std::size_t>(link)];
}

QWidget* ChargerChainView::popover() const
{
    return popover_.data();
}

ChargerLinkDetail* ChargerChainView::popoverDetail() const
{
    // The cast holds because openPopover, where popover_ is assigned, always gives the popover a
    // ChargerLinkDetail as content.
    return popover_ ? static_cast<ChargerLinkDetail*>(popover_->content()) : nullptr;
}

void ChargerChainView::toggle(Link link)
{
    if (open_ == link) {
        closePopover();
    } else {
        openPopover(link);
    }
}

// Switching from the cable to the charger sends a single openLinkChanged with the charger, because
// dismissPopover closes the old window silently and open_ is overwritten without being empty in
// between. A request for the Mac while its chip is hidden changes nothing, and an already open
// popover stays.
void ChargerChainView::openPopover(Link link)
{
    if (open_ == link && popover_) return;
    if (link == Link::mac && !ChargerChainRules::showsMacChip(inputs_)) return;
    dismissPopover();
    open_ = link;
    Chip* anchor = chips_[static_cast<std::size_t>(link)];
    // Under the chip in the chip's appearance. A click on its own chip closes it without reaching the chip again,
    // so that click does not open it anew; a click on another chip goes on to that chip.
    popover_ = new AnchoredPopover(new ChargerLinkDetail(ChargerChainRules::detail(inputs_, link)), anchor,
                                   AnchoredPopover::ArrowEdge::top);
    popover_->setObjectName(QStringLiteral("ChargerLinkPopover"));
    popover_->setSwallowsAnchorPress(true);
    connect(popover_, &AnchoredPopover::closed, this, [this, link] { popoverClosed(link); });
    popover_->present();
    Q_EMIT openLinkChanged(open_);
}

void ChargerChainView::dismissPopover()
{
    // Without telling the view, which already knows.
    if (popover_) {
        // Must come before close(), or the closing window could report back through popoverClosed
        // and send a signal of its own.
        disconnect(popover_, nullptr, this, nullptr);
        popover_->close();
    }
    // Clearing a QPointer forgets the window without deleting it.
    popover_.clear();
}

void ChargerChainView::closePopover()
{
    dismissPopover();
    // Makes the call harmless when nothing is open: no signal is sent unless a link was really
    // given up.
    if (open_) {
        open_.reset();
        Q_EMIT openLinkChanged(open_);
    }
}

void ChargerChainView::popoverClosed(Link link)
{
    // Dismissed by the user (a click elsewhere, Escape): clears the open link only while it still names this one.
    if (open_ != link) return;
    popover_.clear();
    open_.reset();
    Q_EMIT openLinkChanged(open_);
}

// When the pointer moves from charger to cable, the enter and leave events may come in either
// order. If the cable's enter comes first, the charger's later leave no longer matches hovered_
// and is dropped. If the leave comes first, listeners see an empty value and then the cable.
void ChargerChainView::chipHovered(Link link, bool hovered)
{
    std::optional<Link> next = hovered_;
    if (hovered) {
        next = link;
    } else if (hovered_ == link) {
        // Leaving after the pointer already entered the next chip keeps that chip highlighted.
        next.reset();
    }
    if (next == hovered_) return;
    hovered_ = next;
    // One pass over the chips dims the old one and lights the new one, after hovered_ is already
    // final.
    for (Chip* chip : chips_)
        chip->setHighlighted(hovered_ == chip->link());
    Q_EMIT hoveredLinkChanged(hovered_);
}

} // namespace powerui

#include "ChargerChainView.moc"
