/*
 * Draws a group of helper processes as a header line that can unfold into one row per member. The
 * block owns the header and a folding box, and creates the member rows only on the first
 * expansion. A click on the header does not unfold anything itself: it emits expandRequested, and
 * the state changes only when setExpanded() is called. Header and rows paint their own text from
 * values prepared at construction, so each sizeHint() has to use the same fonts and gaps as the
 * paintEvent() beside it.
 */
#include "ui/energy/HelperGroupBlock.h"

#include "ui/kit/Animation.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace energyui {

using namespace helperprocesses;
using namespace kit;

namespace {

// Together with the 12 px side inset of the paint methods these two give the left edge of the
// text: 12 + 16 + 10 = 38. buildMembers() passes the same 38 to its dividers, so a change here has
// to be carried over there.
constexpr int kLeadingColumn = 16; // the symbol's (or dot's) column
constexpr int kSpacing = 10;
constexpr double kExpandDuration = 0.22;

// Resolved against the widget's scheme at the moment of painting, so no colour is stored and a
// change of scheme needs only a repaint.
QColor colorOf(SystemColor color, const QWidget* widget, double opacity = 1.0)
{
    return withOpacity(systemColor(color, colorSchemeOf(widget)), opacity);
}

// Draws text with even-width digits so its right edge sits at `right`; returns the width used.
qreal drawDigitsRight(QPainter& painter, const QFont& font, const QString& text, qreal right, qreal baseline,
                      const QColor& color)
{
    // Measured with the even-width digits it is drawn with; plain font metrics could give another
    // width and shift the right edge. With right at 228 and a width of 40 the text starts at 188.
    const qreal width = monospacedDigitsWidth(font, text);
    painter.setPen(color);
    drawMonospacedDigits(painter, QPointF(right - width, baseline), font, text);
    return width;
}

// The name is heavier when a second line stands under it. Measuring and painting both take the
// font from here, as with the font helpers below.
QFont headerPrimaryFont(bool hasSecondary)
{
    return systemFont(12, hasSecondary ? FontWeight::medium : FontWeight::regular);
}
QFont smallFont()
{
    return systemFont(9, FontWeight::medium, FontDesign::rounded);
}
QFont figureFont()
{
    return systemFont(12, FontWeight::semibold, FontDesign::rounded);
}
QFont badgeFont()
{
    return systemFont(11, FontWeight::semibold, FontDesign::rounded);
}
QFont pidFont(double size)
{
    return systemFont(size, FontWeight::regular, FontDesign::monospaced);
}

} // namespace

// figure_ is worked out from group_, not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so group_ must stay declared before
// figure_.
HelperGroupHeader::HelperGroupHeader(HelperGroup group, std::uint64_t helperTotal, QWidget* parent)
    : QAbstractButton(parent), group_(std::move(group)), figure_(groupFigure(group_, helperTotal))
{
    setObjectName(QStringLiteral("groupHeader"));
    // Only a group that can unfold shows the hand; the block ignores clicks on the others.
    if (group_.canExpand()) setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only turns the chevron. HelperGroupBlock::setExpanded() calls this and moves the folding box
// itself.
void HelperGroupHeader::setExpanded(bool expanded)
{
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    update();
}

QSize HelperGroupHeader::sizeHint() const
{
    const QFontMetricsF primary(headerPrimaryFont(group_.secondary.has_value()));
    double textHeight = primary.height();
    if (group_.secondary) textHeight += 1 + QFontMetricsF(systemFont(9)).height();
    double figureHeight = 0;
    switch (figure_.kind) {
    case GroupFigure::Kind::energy:
        figureHeight = QFontMetricsF(figureFont()).height() + 1 + QFontMetricsF(smallFont()).height();
        break;
    case GroupFigure::Kind::countBadge:
        figureHeight = QFontMetricsF(badgeFont()).height() + 4;
        break;
    case GroupFigure::Kind::pid:
        figureHeight = QFontMetricsF(pidFont(10)).height();
        break;
    }
    const double height = std::max({textHeight, figureHeight, SymbolProvider::boxHeight(11)}) + 14;
    return QSize(240, static_cast<int>(std::ceil(height)));
}

QSize HelperGroupHeader::minimumSizeHint() const
{
    return QSize(160, sizeHint().height());
}

// Lays the line out from both ends: symbol on the left, then chevron and figure from the right,
// and the name gets what remains. A 300 px wide expandable header has content from 12 to 288; the
// chevron moves right to 268, and a figure 40 wide leaves 268 - 40 - 10 - 38 = 180 for the text.
void HelperGroupHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = QRectF(rect()).adjusted(12, 7, -12, -7);
    const qreal midY = content.center().y();
    const QColor tint = colorOf(categoryColor(group_.category), this);
    const QColor primaryText = colorOf(SystemColor::label, this);
    const QColor secondaryText = colorOf(SystemColor::secondaryLabel, this);

    const double symbolSide = SymbolProvider::boxHeight(11);
    SymbolProvider::shared().paint(
        painter,
        QRectF(content.left() + (kLeadingColumn - symbolSide) / 2, midY - symbolSide / 2, symbolSide, symbolSide),
        categorySymbol(group_.category), {11, FontWeight::regular, tint});

    qreal right = content.right();
    if (group_.canExpand()) {
        const double side = SymbolProvider::boxHeight(9);
        // The chevron is centred in a column 10 px wide, whatever its box measures, so the
        // figure's right edge does not depend on the symbol's size.
        const QRectF box(right - 10 + (10 - side) / 2, midY - side / 2, side, side);
        painter.save();
        // Moving the origin to the middle of the box and back makes the half turn happen in place;
        // rotating alone would swing the chevron around the widget's corner. The restore() below
        // keeps the turn away from the rest of the drawing.
        painter.translate(box.center());
        painter.rotate(expanded_ ? 180 : 0);
        painter.translate(-box.center());
        SymbolProvider::shared().paint(painter, box, "chevron.down"_sym,
                                       {9, FontWeight::semibold, withOpacity(secondaryText, 0.6)});
        painter.restore();
        right -= 10 + kSpacing;
    }

    // The figure, right-aligned.
    qreal figureWidth = 0;
    switch (figure_.kind) {
    case GroupFigure::Kind::energy: {
        const QFont top = figureFont();
        const QFont small = smallFont();
        const QFontMetricsF topMetrics(top);
        const QFontMetricsF smallMetrics(small);
        // The same sum as in sizeHint(): two lines with 1 px between them, centred as one block.
        const qreal blockHeight = topMetrics.height() + 1 + smallMetrics.height();
        const qreal y = midY - blockHeight / 2;
        figureWidth = drawDigitsRight(painter, top, figure_.text, right, y + topMetrics.ascent(), primaryText);
        const qreal baseline = y + topMetrics.height() + 1 + smallMetrics.ascent();
        // The lower line is set from right to left: energy, dot, count. With widths of 30, 3 and
        // 20 and a 4 px gap on both sides of the dot, x ends 30 + 4 + 3 + 4 + 20 = 61 to the left
        // of right.
        qreal x = right;
        x -= drawDigitsRight(painter, small, figure_.energy, x, baseline, secondaryText);
        if (figure_.count) {
            x -= 4;
            const QFont dotFont = systemFont(9);
            const QString dot = QStringLiteral("·");
            const qreal dotWidth = QFontMetricsF(dotFont).horizontalAdvance(dot);
            painter.setFont(dotFont);
            painter.setPen(withOpacity(secondaryText, 0.5));
            painter.drawText(QPointF(x - dotWidth, baseline), dot);
            x -= dotWidth + 4;
            x -= drawDigitsRight(painter, small, *figure_.count, x, baseline, secondaryText);
        }
        // Either line can be the wider one, and the name must stay clear of both: an upper line of
        // 40 and a lower one of 61 reserve 61.
        figureWidth = std::max(figureWidth, right - x);
        break;
    }
    case GroupFigure::Kind::countBadge: {
        const QFont font = badgeFont();
        const QFontMetricsF metrics(font);
        const qreal textWidth = monospacedDigitsWidth(font, figure_.text);
        // The capsule adds 7 px on each side of the number and 2 px above and below. The 4 px of
        // extra height are also counted in sizeHint().
        const QRectF capsule(right - textWidth - 14, midY - (metrics.height() + 4) / 2, textWidth + 14,
                             metrics.height() + 4);
        painter.fillPath(capsulePath(capsule), withOpacity(tint, 0.15));
        drawDigitsRight(painter, font, figure_.text, capsule.right() - 7, capsule.top() + 2 + metrics.ascent(),
                        secondaryText);
        figureWidth = capsule.width();
        break;
    }
    case GroupFigure::Kind::pid: {
        const QFont font = pidFont(10);
        const QFontMetricsF metrics(font);
        figureWidth = metrics.horizontalAdvance(figure_.text);
        painter.setFont(font);
        painter.setPen(secondaryText);
        painter.drawText(QPointF(right - figureWidth, midY - metrics.height() / 2 + metrics.ascent()), figure_.text);
        break;
    }
    }

    // The name and its second line, elided to what is left.
    const qreal left = content.left() + kLeadingColumn + kSpacing;
    // Never negative: on a very narrow header the figure can take more than the whole width, and
    // the text then gets no room.
    const qreal available = std::max<qreal>(0, right - figureWidth - kSpacing - left);
    const QFont primaryFont = headerPrimaryFont(group_.secondary.has_value());
    const QFontMetricsF primaryMetrics(primaryFont);
    const QFont secondFont = systemFont(9);
    const QFontMetricsF secondMetrics(secondFont);
    const qreal blockHeight = primaryMetrics.height() + (group_.secondary ? 1 + secondMetrics.height() : 0);
    const qreal top = midY - blockHeight / 2;
    painter.setFont(primaryFont);
    painter.setPen(primaryText);
    painter.drawText(QPointF(left, top + primaryMetrics.ascent()),
                     primaryMetrics.elidedText(displayPrimary(group_), Qt::ElideRight, available));
    if (group_.secondary) {
        painter.setFont(secondFont);
        painter.setPen(withOpacity(secondaryText, 0.7));
        // maskSecrets gets the whole string and the result is shortened afterwards; the other way
        // round it would see text already cut by the ellipsis.
        painter.drawText(QPointF(left, top + primaryMetrics.height() + 1 + secondMetrics.ascent()),
                         secondMetrics.elidedText(maskSecrets(*group_.secondary), Qt::ElideRight, available));
    }
}

// Everything shown is turned into text here and no reference to member is kept, so the row does
// not depend on the group's lifetime. It also does not follow later changes; new figures need a
// new row.
HelperMemberRow::HelperMemberRow(const HelperInfo& member, Category category, std::uint64_t helperTotal,
                                 QWidget* parent)
    : QWidget(parent), category_(category), label_(memberLabel(member)), pid_(pidText(member.pid)),
      share_(memberShareText(member, helperTotal)), energy_(memberEnergyText(member))
{
    setObjectName(QStringLiteral("memberRow"));
    // Mouse events pass through to the widget beneath, as a row has nothing to click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height comes from the label and the pid line with 1 px between them, plus the 6 px above and
// below in paintEvent().
QSize HelperMemberRow::sizeHint() const
{
    const double left =
        QFontMetricsF(systemFont(11, FontWeight::medium)).height() + 1 + QFontMetricsF(pidFont(9)).height();
    return QSize(240, static_cast<int>(std::ceil(left + 12)));
}

QSize HelperMemberRow::minimumSizeHint() const
{
    return QSize(160, sizeHint().height());
}

void HelperMemberRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = QRectF(rect()).adjusted(12, 6, -12, -6);
    const QColor tint = colorOf(categoryColor(category_), this);
    const QColor primaryText = colorOf(SystemColor::label, this, 0.85);
    const QColor secondaryText = colorOf(SystemColor::secondaryLabel, this);

    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(tint, 0.6));
    // The 4 px dot sits in the middle of the column in which the header draws its symbol: 12 + (16
    // - 4) / 2 puts its left edge at 18.
    painter.drawEllipse(QRectF(content.left() + (kLeadingColumn - 4) / 2.0, content.top() + 5, 4, 4));

    const QFont shareFont = systemFont(11, FontWeight::semibold, FontDesign::rounded);
    const QFontMetricsF shareMetrics(shareFont);
    const qreal shareWidth = drawDigitsRight(painter, shareFont, share_, content.right(),
                                             content.top() + shareMetrics.ascent(), primaryText);
    // The share is always there, the energy line only when the member has a text for it; the wider
    // of the two limits the label.
    qreal figureWidth = shareWidth;
    if (energy_) {
        const QFont small = smallFont();
        figureWidth = std::max(
            figureWidth,
            drawDigitsRight(painter, small, *energy_, content.right(),
                            content.top() + shareMetrics.height() + 1 + QFontMetricsF(small).ascent(), secondaryText));
    }

    const qreal left = content.left() + kLeadingColumn + kSpacing;
    const qreal available = std::max<qreal>(0, content.right() - figureWidth - kSpacing - left);
    const QFont labelFont = systemFont(11, FontWeight::medium);
    const QFontMetricsF labelMetrics(labelFont);
    painter.setFont(labelFont);
    painter.setPen(primaryText);
    // Cut in the middle, so that both the start and the end of a long label stay readable. The pid
    // line below is drawn in full.
    painter.drawText(QPointF(left, content.top() + labelMetrics.ascent()),
                     labelMetrics.elidedText(label_, Qt::ElideMiddle, available));
    const QFont pid = pidFont(9);
    painter.setFont(pid);
    painter.setPen(secondaryText);
    painter.drawText(QPointF(left, content.top() + labelMetrics.height() + 1 + QFontMetricsF(pid).ascent()), pid_);
}

// The open member list's faint backing.
class HelperMemberList final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colorOf(SystemColor::secondaryLabel, this, 0.04));
    }
};

// Keeps its own copy of the group and the total, because the member rows are built from them
// later, at the first expansion.
HelperGroupBlock::HelperGroupBlock(HelperGroup group, std::uint64_t helperTotal, QWidget* parent)
    : QWidget(parent), group_(std::move(group)), helperTotal_(helperTotal)
{
    setObjectName(QStringLiteral("HelperGroupBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new HelperGroupHeader(group_, helperTotal_, this);
    column->addWidget(header_);
    fold_ = new FoldingBox(1.0, this);
    // Starts folded, matching an expanded_ of false, and without an animation.
    fold_->setOpenAtOnce(false);
    column->addWidget(fold_);
    // The block only asks; its own expanded_ is left as it is. The receiver answers by calling
    // setExpanded(), which lets it decide about this block together with others.
    connect(header_, &QAbstractButton::clicked, this, [this] {
        if (!group_.canExpand()) return;
        Q_EMIT expandRequested(expanded_ ? QString() : group_.id());
    });
}

// Empty until the first expansion. Folding does not remove the rows, so afterwards they are
// returned for a closed block too. The dividers are left out by their type.
std::vector<HelperMemberRow*> HelperGroupBlock::memberRows() const
{
    if (!members_) return {};
    const QList<HelperMemberRow*> rows = members_->findChildren<HelperMemberRow*>(Qt::FindDirectChildrenOnly);
    return {rows.begin(), rows.end()};
}

// Runs its body once; later expansions reuse the same widgets, so unfolding again costs no
// rebuilding.
void HelperGroupBlock::buildMembers()
{
    if (members_) return;
    members_ = new HelperMemberList;
    auto* column = new QVBoxLayout(members_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionDivider(38, 0, members_));
    for (std::size_t i = 0; i < group_.members.size(); ++i) {
        column->addWidget(new HelperMemberRow(group_.members[i], group_.category, helperTotal_, members_));
        // A divider goes above the first row and between rows, but not below the last: three
        // members give three dividers and three rows.
        if (i + 1 < group_.members.size()) column->addWidget(new SectionDivider(38, 0, members_));
    }
    // Handed over only when complete, so the folding box receives a list that already has all its
    // rows.
    fold_->setContent(members_);
}

void HelperGroupBlock::setExpanded(bool expanded, bool animated)
{
    // A request to open a group that cannot expand becomes a request to close, so on a folded
    // block it ends at the comparison below and no members are built.
    expanded = expanded && group_.canExpand();
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    header_->setExpanded(expanded);
    // Must come before the box is opened, since on the first expansion it has no content until
    // then. A block that is never opened never pays for its rows.
    if (expanded) buildMembers();
    if (animated)
        fold_->setOpen(expanded, AnimationCurve::easeInOut(kExpandDuration));
    else
        fold_->setOpenAtOnce(expanded);
}

} // namespace energyui
