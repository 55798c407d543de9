/*
 * Builds and paints the ranked-app cards and their placeholder; the rows draw their own text, icon
 * and bar instead of holding child labels. A card's setState cuts the page's data with cardRows
 * and compares the result with shown_, the data its rows were last built from. If the two differ,
 * refill drops the old row widgets and makes new ones, handing them the first row's share as the
 * scale for their bars. Both row types paint their left part through paintRankedAppCells and
 * right-align their figures in the space beside it. A click on a drainer row leaves through the
 * callback given to its card.
 */
#include "ui/energy/EnergyDashboardCards.h"

#include "foundation/Localized.h"
#include "ui/energy/EnergyDashboardRules.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace {

// The horizontal plan of a row: with cells starting at 0, the rank takes 0 to 14, the icon 24 to
// 46, and the name and bar begin at 56. The two value widths are taken off the row's right side,
// together with one more spacing of 10, before the cells are laid out.
constexpr int kRankWidth = 14;
constexpr int kIconSize = 22;
constexpr int kCellSpacing = 10;
constexpr int kRightNowShareWidth = 44;
constexpr int kDrainerValueWidth = 72;

QColor accentOf(const QString& bundleId)
{
    // fromRgbF reads the components as fractions of 1, so 0.5 means half intensity, not a value
    // out of 255.
    const EnergyAccentColor accent = appAccentColor(bundleId);
    return QColor::fromRgbF(float(accent.red), float(accent.green), float(accent.blue));
}

// Right-aligned at `right` on `baseline`, digits of one width.
void drawDigitsRight(QPainter& painter, double right, double baseline, const QFont& font, const QString& text)
{
    // The start is found by measuring the text: 30 points of digits ending at 240 begin at 210.
    // Measuring and drawing must use the same font, or the right edges of the rows would no longer
    // line up.
    drawMonospacedDigits(painter, QPointF(right - monospacedDigitsWidth(font, text), baseline), font, text);
}

// Shared by the live card's waiting text and the placeholder's body, so both stand 14 points clear
// above and below.
QLabel* collectingLabel(const QString& text, QWidget* parent)
{
    auto* label = systemColorLabel(text, systemFont(12), SystemColor::secondaryLabel, parent);
    label->setContentsMargins(0, 14, 0, 14);
    return label;
}

// Replaces a box's rows by `make` for each element.
template <typename Row, typename Make> void refill(QWidget* box, const std::vector<Row>& rows, Make make)
{
    // The cast holds because the boxes passed here come from rowsColumn, which installs a
    // QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the row may be the one whose click led here.
        if (QWidget* row = item->widget()) {
            // Detaching the row at once matters: deleteLater leaves it alive until control returns
            // to the event loop, and rowsIn, which goes through the box's children, would count it
            // among the new rows until then.
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting the item does not delete the widget
        // it held, which is why the row is dealt with separately above.
        delete item;
    }
    // The first row sets the scale for all bars, so the list is expected with its largest share in
    // front. An empty list has no front to read; the 0 is then never used, as the loop makes no
    // rows. Ranks count from 1.
    const double maxShare = rows.empty() ? 0 : rows.front().share;
    for (std::size_t i = 0; i < rows.size(); ++i)
        layout->addWidget(make(int(i) + 1, rows[i], maxShare, box));
}

QWidget* rowsColumn(QWidget* parent)
{
    // The layout installed here is what refill later casts to and fills. With no margins of its
    // own, the box lines its rows up with the card's header.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return box;
}

template <typename Row> std::vector<Row*> rowsIn(const QWidget* box)
{
    // Children are kept in the order they were added, and refill creates rows by rising rank, so
    // the result is in rank order. The box's layout is a child as well, and the cast filters it
    // out.
    std::vector<Row*> rows;
    for (QObject* child : box->children())
        if (auto* row = qobject_cast<Row*>(child)) rows.push_back(row);
    return rows;
}

} // namespace

EnergyCardFrame::EnergyCardFrame(Look look, QWidget* parent) : QWidget(parent), look_(look)
{
    // Passing this to the layout installs it on the frame, so widgets added through column()
    // become the frame's children and are deleted with it.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(14, 14, 14, 14);
    column_->setSpacing(10);
    column_->setAlignment(Qt::AlignTop);
}

void EnergyCardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The tint is looked up on each paint, not stored as a finished colour, so a repaint picks up
    // the colour scheme the widget has at that moment.
    const QColor tint = systemColor(look_.tint, colorSchemeOf(this));
    paintOutlinedPanel(painter, rect(), 12, withOpacity(tint, look_.fillOpacity),
                       withOpacity(tint, look_.strokeOpacity));
}

void paintRankedAppCells(QPainter& painter, const QRectF& cells, const RankedAppCells& app, ColorScheme scheme)
{
    // Everything is placed around the vertical centre, so a drainer row that is taller because of
    // its two-line value keeps its icon, name and bar in the middle.
    const double centre = cells.center().y();
    const QFont rankFont = systemFont(10, FontWeight::semibold, FontDesign::rounded);
    painter.setFont(rankFont);
    painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
    painter.drawText(QRectF(cells.left(), cells.top(), kRankWidth, cells.height()), Qt::AlignCenter,
                     formatLocalized(localized(QStringLiteral("%lld"), "A number alone"), {app.rank}));

    const double iconLeft = cells.left() + kRankWidth + kCellSpacing;
    paintAppIcon(painter, QRectF(iconLeft, centre - kIconSize / 2.0, kIconSize, kIconSize), app.bundleId, app.appPath,
                 scheme, app.displayName);

    // For a 240-point live row the cells are 186 wide, leaving 130 for the name and bar; a drainer
    // row's cells are 158 wide and leave 102. The width is held at 0 or more because a very narrow
    // row would otherwise give a negative track.
    const double columnLeft = iconLeft + kIconSize + kCellSpacing;
    const double columnWidth = std::max(0.0, cells.right() - columnLeft);
    const QFont nameFont = systemFont(12, app.rank == 1 ? FontWeight::semibold : FontWeight::medium);
    const QFontMetricsF name(nameFont);
    // The name, a 3-point gap and the 3-point bar are centred as one block: a name 15 points high
    // makes a block of 21, which starts 10.5 above the centre.
    const double top = centre - (name.height() + 3 + 3) / 2;
    painter.setFont(nameFont);
    painter.setPen(systemColor(SystemColor::label, scheme));
    painter.drawText(QPointF(columnLeft, top + name.ascent()),
                     name.elidedText(app.displayName, Qt::ElideRight, columnWidth));
    const QRectF track(columnLeft, top + name.height() + 3, columnWidth, 3);
    painter.fillPath(continuousRoundedRect(track, 2),
                     withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.12));
    // At zero the track stays empty. For a small fraction the corner radius shrinks with the fill:
    // 0.02 of a 130-point track is 2.6 wide and gets a radius of 1.3 instead of 2, so the two ends
    // never need more than the width there is.
    if (app.fraction > 0) {
        QRectF fill = track;
        fill.setWidth(track.width() * app.fraction);
        painter.fillPath(continuousRoundedRect(fill, std::min(2.0, fill.width() / 2)), accentOf(app.bundleId));
    }
}

// RIGHT NOW rows

RightNowRow::RightNowRow(int rank, LiveEnergyRow row, double maxShare, QWidget* parent)
    : QWidget(parent), rank_(rank), row_(std::move(row)), maxShare_(maxShare)
{
    // The height is fixed to that of the icon, so the card's spare height goes to its closing
    // stretch and not into the rows.
    setObjectName(QStringLiteral("rightNowRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kIconSize);
}

double RightNowRow::barFraction() const
{
    return energydashboard::shareBarFraction(row_.share, maxShare_);
}

QSize RightNowRow::sizeHint() const
{
    return QSize(240, kIconSize);
}

void RightNowRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    // The value column and one spacing are held back here, so a long name is shortened before it
    // can reach the percentage.
    const QRectF cells(0, 0, width() - kCellSpacing - kRightNowShareWidth, height());
    paintRankedAppCells(painter, cells, {rank_, row_.bundleId, row_.displayName, row_.appPath, barFraction()}, scheme);
    const QFont shareFont = systemFont(12, rank_ == 1 ? FontWeight::bold : FontWeight::semibold, FontDesign::rounded);
    const QFontMetricsF share(shareFont);
    painter.setPen(systemColor(SystemColor::label, scheme));
    // Text is drawn from its baseline, so the centred top of the line has the ascent added to it.
    drawDigitsRight(painter, width(), (height() - share.height()) / 2 + share.ascent(), shareFont,
                    formatSharePercent(row_.share));
}

// TOP DRAINERS rows

TopDrainerRow::TopDrainerRow(int rank, EnergyAppAggregate agg, double maxShare, QWidget* parent)
    : QAbstractButton(parent), rank_(rank), agg_(std::move(agg)), maxShare_(maxShare)
{
    setObjectName(QStringLiteral("topDrainerRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The name is painted by hand and never set as the button's text, so it has to be given to
    // assistive tools separately.
    setAccessibleName(agg_.displayName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Relies on agg_ having been set in the initialiser list, since sizeHint reads its battery
    // cost. The row has no setter for its data, so the height chosen here stays right; new figures
    // come with a new row.
    setFixedHeight(sizeHint().height());
}

double TopDrainerRow::barFraction() const
{
    return energydashboard::shareBarFraction(agg_.share, maxShare_);
}

QSize TopDrainerRow::sizeHint() const
{
    // Without a cost to show there is one line of text and the icon decides the height. With one,
    // the two lines are added up: 16 + 1 + 11 gives 28, which beats 22. The cost is measured in
    // bold whatever the rank, so the result does not depend on the rank.
    if (!energydashboard::showsBatteryCost(agg_.batteryMinutesCost)) return QSize(240, kIconSize);
    const QFontMetricsF cost(systemFont(13, FontWeight::bold, FontDesign::rounded));
    const QFontMetricsF share(systemFont(9, FontWeight::medium, FontDesign::rounded));
    return QSize(240, std::max(kIconSize, int(std::ceil(cost.height() + 1 + share.height()))));
}

void TopDrainerRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the cells and the figures fade together while the row is
    // pressed.
    if (isDown()) painter.setOpacity(0.7);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF cells(0, 0, width() - kCellSpacing - kDrainerValueWidth, height());
    paintRankedAppCells(painter, cells, {rank_, agg_.bundleId, agg_.displayName, agg_.appPath, barFraction()}, scheme);

    const FontWeight strong = rank_ == 1 ? FontWeight::bold : FontWeight::semibold;
    const QColor strongColor = systemColor(rank_ == 1 ? SystemColor::orange : SystemColor::label, scheme);
    const QString share = formatSharePercent(agg_.share);
    // The same test as in sizeHint; the two must agree, or two lines would be drawn in a row that
    // was sized for one.
    if (!energydashboard::showsBatteryCost(agg_.batteryMinutesCost)) {
        const QFont font = systemFont(12, strong, FontDesign::rounded);
        const QFontMetricsF metrics(font);
        painter.setPen(strongColor);
        drawDigitsRight(painter, width(), (height() - metrics.height()) / 2 + metrics.ascent(), font, share);
        return;
    }
    // The cost is drawn whole even when it is wider than its column: it is never shortened.
    const QFont costFont = systemFont(13, strong, FontDesign::rounded);
    const QFont shareFont = systemFont(9, FontWeight::medium, FontDesign::rounded);
    const QFontMetricsF cost(costFont);
    const QFontMetricsF small(shareFont);
    // Cost, a 1-point gap and share are centred as one block, with the same sum that sizeHint uses
    // for the height.
    const double top = (height() - (cost.height() + 1 + small.height())) / 2;
    painter.setPen(strongColor);
    // Reading the cost here relies on showsBatteryCost having turned away an absent one above.
    drawDigitsRight(painter, width(), top + cost.ascent(), costFont, formatBatteryMinutes(*agg_.batteryMinutesCost));
    painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
    drawDigitsRight(painter, width(), top + cost.height() + 1 + small.ascent(), shareFont, share);
}

// RIGHT NOW

RightNowCard::RightNowCard(QWidget* parent) : EnergyCardFrame(Look{SystemColor::secondaryLabel, 0.06, 0.14}, parent)
{
    setObjectName(QStringLiteral("rightNowCard"));
    header_ = new DashboardSectionHeader("bolt.brakesignal"_sym,
                                         localized(QStringLiteral("RIGHT NOW"), "Right now card header"), {}, {}, this);
    collecting_ =
        collectingLabel(localized(QStringLiteral("Collecting samples…"), "Right now card collecting state"), this);
    collecting_->setObjectName(QStringLiteral("collecting"));
    rowsBox_ = rowsColumn(this);
    column()->addWidget(header_);
    column()->addWidget(collecting_);
    column()->addWidget(rowsBox_);
    // Takes up the spare height when the card is stretched, so the header and rows stay together
    // at the top.
    column()->addStretch(1);
}

void RightNowCard::setState(const std::vector<LiveEnergyRow>& liveTop, const std::optional<QDateTime>& lastSampleAt,
                            const QDateTime& now)
{
    header_->setTrailingText(lastSampleAt ? energydashboard::relativeTime(*lastSampleAt, now) : QString());
    // Visibility is settled before the comparison. shown_ starts out empty, so a first call
    // without rows compares equal and returns early, and must already have chosen the collecting
    // text over the empty box.
    std::vector<LiveEnergyRow> shown = energydashboard::cardRows(liveTop);
    collecting_->setVisible(shown.empty());
    rowsBox_->setVisible(!shown.empty());
    if (shown == shown_) return;
    shown_ = std::move(shown);
    refill(rowsBox_, shown_, [](int rank, const LiveEnergyRow& row, double maxShare, QWidget* box) {
        return new RightNowRow(rank, row, maxShare, box);
    });
}

std::vector<RightNowRow*> RightNowCard::rows() const
{
    return rowsIn<RightNowRow>(rowsBox_);
}

// The placeholder

PlaceholderCard::PlaceholderCard(SymbolName symbol, const QString& title, SystemColor tint, QWidget* parent)
    : EnergyCardFrame(Look{SystemColor::secondaryLabel, 0.05, 0.12}, parent)
{
    setObjectName(QStringLiteral("placeholderCard"));
    // The content is fixed once built; a card that needs its placeholder only shows or hides it.
    column()->addWidget(new DashboardSectionHeader(std::move(symbol), title, {tint, 0.9}, {tint, 0.9}, this));
    auto* body = collectingLabel(localized(QStringLiteral("Not enough data yet"), "Placeholder card body"), this);
    body->setObjectName(QStringLiteral("placeholderBody"));
    column()->addWidget(body);
    column()->addStretch(1);
}

// TOP DRAINERS

TopDrainersCard::TopDrainersCard(std::function<void(const QString&)> selectApp, QWidget* parent)
    : QWidget(parent), selectApp_(std::move(selectApp))
{
    setObjectName(QStringLiteral("topDrainersCard"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    card_ = new EnergyCardFrame(EnergyCardFrame::Look{SystemColor::orange, 0.06, 0.16}, this);
    // The title is left empty because it depends on the time window, which first arrives with
    // setState.
    header_ = new DashboardSectionHeader("flame.fill"_sym, QString(), {SystemColor::orange, 0.9},
                                         {SystemColor::orange, 0.9}, card_);
    rowsBox_ = rowsColumn(card_);
    card_->column()->addWidget(header_);
    card_->column()->addWidget(rowsBox_);
    card_->column()->addStretch(1);
    placeholder_ =
        new PlaceholderCard("flame.fill"_sym, localized(QStringLiteral("TOP DRAINERS"), "Top drainers card title"),
                            SystemColor::orange, this);
    stack->addWidget(card_);
    stack->addWidget(placeholder_);
    // Until setState brings rows, the placeholder stands in. The card and the placeholder share
    // one layout, and just one of them is shown at a time.
    card_->hide();
}

void TopDrainersCard::setState(const std::vector<EnergyAppAggregate>& rows, EnergyTimeWindow window)
{
    // Set before the early return below, since the window can change while the rows stay the same.
    header_->setTitle(energydashboard::topDrainersTitle(window));
    card_->setVisible(!rows.empty());
    placeholder_->setVisible(rows.empty());
    std::vector<EnergyAppAggregate> shown = energydashboard::cardRows(rows);
    if (shown == shown_) return;
    shown_ = std::move(shown);
    refill(rowsBox_, shown_, [this](int rank, const EnergyAppAggregate& agg, double maxShare, QWidget* box) {
        auto* row = new TopDrainerRow(rank, agg, maxShare, box);
        // The id is copied because agg refers to an element of shown_, which the next setState
        // replaces. An empty callback is skipped, as calling an empty std::function throws.
        connect(row, &QAbstractButton::clicked, this, [this, id = agg.bundleId] {
            if (selectApp_) selectApp_(id);
        });
        return row;
    });
}

std::vector<TopDrainerRow*> TopDrainersCard::rows() const
{
    return rowsIn<TopDrainerRow>(rowsBox_);
}

bool TopDrainersCard::showsPlaceholder() const
{
    // Asks for the placeholder's own hidden flag. isVisible would also be false whenever the page
    // around the card is not on screen.
    return !placeholder_->isHidden();
}

} // namespace energyui
