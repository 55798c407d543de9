/*
 * Breaks an app down into its processes and lets the user filter them by category. A background
 * lookup ends in setHelpers, which stores the list and redraws chips, explanation card, list
 * header and process groups from it. Two optional members hold the view's state: explainCategory_
 * is the filter and expandedGroupId_ the open group. Click handlers change that state first and
 * then call the methods that read it, so a new handler must keep that order.
 */
#include "ui/energy/HelperProcessesSection.h"

#include "foundation/Localized.h"
#include "platform/BackgroundWork.h"
#include "platform/ProcessList.h"
#include "ui/energy/HelperGroupBlock.h"
#include "ui/kit/Animation.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace foundation;
using namespace energy;

namespace energyui {

using namespace helperprocesses;
using namespace kit;

namespace {

// Shared by the opening and closing fold of the explanation card, so both take equally long.
constexpr double kDuration = 0.22;

AnimationCurve sectionCurve()
{
    return AnimationCurve::easeInOut(kDuration);
}

// Resolves the colour against the widget's scheme at the time of the call. The paint methods ask
// again on each repaint instead of keeping a QColor, so a change of scheme shows with the next
// repaint.
QColor colorOf(SystemColor color, const QWidget* widget, double opacity = 1.0)
{
    return withOpacity(systemColor(color, colorSchemeOf(widget)), opacity);
}

QLabel* wrappingLabel(const QString& text, const QFont& font, QWidget* parent, const char* name)
{
    QLabel* label = systemColorLabel(text, font, SystemColor::secondaryLabel, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// A rounded card filled and outlined in one colour, for the explanation and the list.
class TintedPanel final : public QWidget {
public:
    // Fill and outline are opacities of the same colour; the list passes 0.06 and 0.12 for an edge
    // twice as strong as its fill.
    TintedPanel(SystemColor color, double fill, double outline, QWidget* parent)
        : QWidget(parent), color_(color), fill_(fill), outline_(outline)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintOutlinedPanel(painter, rect(), 10, colorOf(color_, this, fill_), colorOf(color_, this, outline_));
    }

private:
    SystemColor color_;
    double fill_;
    double outline_;
};

// "Open in Activity Monitor" with its arrow, both 11 pt secondary.
class ActivityMonitorLink final : public QAbstractButton {
public:
    explicit ActivityMonitorLink(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("activityMonitorLink"));
        setCursor(Qt::PointingHandCursor);
        setFont(systemFont(11));
        setText(localized(QStringLiteral("Open in Activity Monitor"), "Helpers section button"));
        setToolTip(localized(QStringLiteral("Activity Monitor shows per-process energy impact, useful for digging in "
                                            "further"),
                             "Helpers section help tooltip"));
    }
    // Must add up the parts that paintEvent lays out: text, a gap of 4 and the square symbol box.
    // A fractional width cut down to whole pixels would clip the arrow, so 131.2 becomes 132.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 4 + SymbolProvider::boxHeight(11))),
                     static_cast<int>(std::ceil(std::max(metrics.height(), SymbolProvider::boxHeight(11)))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = colorOf(SystemColor::secondaryLabel, this, isDown() ? 0.6 : 1.0);
        const QFontMetricsF metrics(font());
        painter.setFont(font());
        painter.setPen(color);
        const qreal textWidth = metrics.horizontalAdvance(text());
        // drawText takes the baseline, not the top edge, so the ascent is added to the top of the
        // centred line. With a height of 20, a line height of 14 and an ascent of 11 the baseline
        // lies at 3 + 11 = 14.
        painter.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()), text());
        const double side = SymbolProvider::boxHeight(11);
        SymbolProvider::shared().paint(painter, QRectF(textWidth + 4, (height() - side) / 2, side, side),
                                       "arrow.up.right.square"_sym, {11, FontWeight::regular, color});
    }
};

// "Show all" with its cross, on a faint capsule.
class ShowAllButton final : public QAbstractButton {
public:
    explicit ShowAllButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("showAll"));
        setCursor(Qt::PointingHandCursor);
        setFont(systemFont(9, FontWeight::semibold));
        setText(localized(QStringLiteral("Show all"), "Clear category filter button"));
    }
    // Sums the parts in painting order: inset 6, cross, gap 3, text, inset 6. The extra 4 in
    // height leaves 2 above and below the taller of text and cross. An offset changed here has to
    // change in paintEvent too.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const double symbol = SymbolProvider::boxHeight(8);
        return QSize(static_cast<int>(std::ceil(6 + symbol + 3 + metrics.horizontalAdvance(text()) + 6)),
                     static_cast<int>(std::ceil(std::max(metrics.height(), symbol) + 4)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = colorOf(SystemColor::secondaryLabel, this);
        painter.fillPath(capsulePath(QRectF(rect())), withOpacity(secondary, isDown() ? 0.2 : 0.12));
        const double side = SymbolProvider::boxHeight(8);
        SymbolProvider::shared().paint(painter, QRectF(6, (height() - side) / 2, side, side), "xmark"_sym,
                                       {8, FontWeight::semibold, secondary});
        const QFontMetricsF metrics(font());
        painter.setFont(font());
        painter.setPen(secondary);
        painter.drawText(QPointF(6 + side + 3, (height() - metrics.height()) / 2 + metrics.ascent()), text());
    }
};

} // namespace

HelperCategoryChip::HelperCategoryChip(Category category, int count, QWidget* parent)
    : QAbstractButton(parent), category_(category), count_(count)
{
    setObjectName(QStringLiteral("categoryChip"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setText(categoryLabel(category));
    setToolTip(chipTooltip(category));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height repeats the vertical steps of paintEvent: inset 10, symbol, gap 4, count, gap 4,
// label, inset 10. Fonts and gaps must match there, or the label is cut off or sits off balance.
QSize HelperCategoryChip::sizeHint() const
{
    const double height = 10 + SymbolProvider::boxHeight(14) + 4 +
                          QFontMetricsF(systemFont(18, FontWeight::semibold, FontDesign::rounded)).height() + 4 +
                          QFontMetricsF(systemFont(9, FontWeight::medium)).height() + 10;
    return QSize(64, static_cast<int>(std::ceil(height)));
}

// Lets a full row shrink below the hint: five chips with four gaps of 8 need 232 instead of 352.
// The height does not give way, since the drawing steps down by fixed amounts.
QSize HelperCategoryChip::minimumSizeHint() const
{
    return QSize(40, sizeHint().height());
}

void HelperCategoryChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor tint = colorOf(categoryColor(category_), this);
    paintOutlinedPanel(painter, rect(), 10, withOpacity(tint, selected ? 0.14 : 0.08),
                       withOpacity(tint, selected ? 0.35 : 0.15));

    // The info mark sits 6 from the top and right edges, outside the centred column, so it does
    // not move y.
    const double infoSide = SymbolProvider::boxHeight(10);
    SymbolProvider::shared().paint(painter, QRectF(width() - 6 - infoSide, 6, infoSide, infoSide), "info.circle"_sym,
                                   {10, FontWeight::medium, withOpacity(tint, selected ? 0.9 : 0.55)});

    // y walks down the tile: a part is drawn at y, which then moves on by its height and a gap of
    // 4. A new part has to be added to sizeHint as well.
    qreal y = 10;
    const double symbolSide = SymbolProvider::boxHeight(14);
    SymbolProvider::shared().paint(painter, QRectF((width() - symbolSide) / 2, y, symbolSide, symbolSide),
                                   categorySymbol(category_), {14, FontWeight::medium, tint});
    y += symbolSide + 4;

    const QFont countFont = systemFont(18, FontWeight::semibold, FontDesign::rounded);
    const QFontMetricsF countMetrics(countFont);
    const QString count = formatLocalized(localized(QStringLiteral("%lld"), "Number of processes in a category"),
                                          {static_cast<long long>(count_)});
    painter.setPen(colorOf(SystemColor::label, this));
    // The width for centring comes from monospacedDigitsWidth to match the way the digits are
    // drawn; plain font metrics could put the number off centre.
    drawMonospacedDigits(painter,
                         QPointF((width() - monospacedDigitsWidth(countFont, count)) / 2, y + countMetrics.ascent()),
                         countFont, count);
    y += countMetrics.height() + 4;

    const QFont labelFont = systemFont(9, FontWeight::medium);
    const QFontMetricsF labelMetrics(labelFont);
    // Leaves 4 free on each side, so a tile 64 wide gives the label 56. Centring below measures
    // the shortened text, not the full one.
    const QString label = labelMetrics.elidedText(text(), Qt::ElideRight, width() - 8);
    painter.setFont(labelFont);
    painter.setPen(colorOf(SystemColor::secondaryLabel, this));
    painter.drawText(QPointF((width() - labelMetrics.horizontalAdvance(label)) / 2, y + labelMetrics.ascent()), label);
}

QUrl HelperProcessesSection::activityMonitorURL()
{
    return QUrl::fromLocalFile(QStringLiteral("/System/Applications/Utilities/Activity Monitor.app"));
}

// Copies name and path out of app, so the aggregate need not outlive the call, while the
// references inside Dependencies are kept. The order in which parts join the column is their order
// on the page.
HelperProcessesSection::HelperProcessesSection(const EnergyAppAggregate& app, Dependencies dependencies,
                                               QWidget* parent)
    : QWidget(parent), displayName_(app.displayName), appPath_(app.appPath), deps_(std::move(dependencies))
{
    setObjectName(QStringLiteral("HelperProcessesSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 28);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title_ = systemColorLabel(
        formatLocalized(localized(QStringLiteral("What %@ is made of"), "Helpers section title"), {displayName_}),
        systemFont(13, FontWeight::semibold), SystemColor::label, this);
    title_->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title_, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    activityMonitor_ = new ActivityMonitorLink(this);
    titleRow->addWidget(activityMonitor_, 0, Qt::AlignBottom);
    column->addLayout(titleRow);
    // openURL may be empty, and calling an empty std::function throws, so the click tests it
    // first.
    connect(activityMonitor_, &QAbstractButton::clicked, this, [this] {
        // What the system answers changes nothing here.
        if (deps_.openURL) deps_.openURL(activityMonitorURL());
    });

    summary_ = wrappingLabel(QString(), systemFont(11), this, "summary");
    column->addWidget(summary_);

    // Chips and explanation get a layout of their own so that the gap between them is 8 rather
    // than the column's 10.
    auto* chipBlock = new QVBoxLayout;
    chipBlock->setSpacing(8);
    chipRow_ = new QHBoxLayout;
    chipRow_->setSpacing(8);
    chipBlock->addLayout(chipRow_);
    explanation_ = new FoldingBox(1.0, this);
    explanation_->setObjectName(QStringLiteral("explanation"));
    chipBlock->addWidget(explanation_);
    column->addLayout(chipBlock);

    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 4, 0, 0);
    headerRow->setSpacing(6);
    QFont headerFont = systemFont(10, FontWeight::semibold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    listHeader_ = systemColorLabel(listHeaderTitle(std::nullopt), headerFont, SystemColor::secondaryLabel, this);
    listHeader_->setObjectName(QStringLiteral("listHeader"));
    headerRow->addWidget(listHeader_, 0, Qt::AlignVCenter);
    showAll_ = new ShowAllButton(this);
    // An explicit hide survives the section being shown, so the button stays away until
    // updateListHeader finds a filter.
    showAll_->hide();
    headerRow->addWidget(showAll_, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    column->addLayout(headerRow);
    connect(showAll_, &QAbstractButton::clicked, this, &HelperProcessesSection::showAll);

    list_ = new TintedPanel(SystemColor::secondaryLabel, 0.06, 0.12, this);
    list_->setObjectName(QStringLiteral("groupList"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    column->addWidget(list_);

    caption_ = wrappingLabel(localized(QStringLiteral("Percentages show each process's share of all energy this app "
                                                      "has used since it started. The small mJ / J values are the "
                                                      "raw kernel-billed energy for the same period."),
                                       "Helpers section caption"),
                             systemFont(10), this, "caption");
    caption_->setContentsMargins(0, 4, 0, 0);
    column->addWidget(caption_);

    // Hidden explicitly, so showing the page does not reveal the section before setHelpers has
    // counted two processes.
    setVisible(false);
}

HelperProcessesSection::~HelperProcessesSection() = default;

void HelperProcessesSection::loadHelpersIfNeeded()
{
    if (loadStarted_) return;
    // Set before the work is queued and not reset afterwards, so a second call starts nothing,
    // whether the lookup is still running or has come back empty.
    loadStarted_ = true;
    // Walking the process table waits on the system, so it runs on the queue; a section gone by the time the
    // answer arrives takes nothing.
    platform::runThenDeliver(
        deps_.queue, deps_.scheduler, this,
        [&processes = deps_.processes, path = appPath_, name = displayName_] {
            // Runs away from the GUI thread, so it works on captured copies of path and name and
            // does not touch the section's members.
            return ProcessHelpers::helpers(processes, path, name);
        },
        [this](std::vector<HelperInfo> found) { setHelpers(std::move(found)); });
}

void HelperProcessesSection::setHelpers(std::vector<HelperInfo> helpers)
{
    helpers_ = std::move(helpers);
    // Drops a filter that no process in the new list matches, before the calls below read it. The
    // open group's id is kept, and rebuildList opens that group again if it still exists.
    if (explainCategory_ && std::none_of(helpers_.begin(), helpers_.end(),
                                         [this](const HelperInfo& h) { return h.category == *explainCategory_; }))
        explainCategory_.reset();
    summary_->setText(helperSummary(displayName_, helpers_));
    rebuildChips();
    // Set at once, so the card is in its final state before the section is made visible below.
    showExplanation(false);
    updateListHeader();
    rebuildList();
    // A section without a parent would become a window of its own when shown.
    const bool shown = helpers_.size() >= 2;
    if (parentWidget() || !shown) setVisible(shown);
    // Emitted last, so a listener finds the new list, chips and visibility in place.
    Q_EMIT helpersChanged();
}

void HelperProcessesSection::rebuildChips()
{
    // deleteLater waits for the event loop, so an old chip is taken out of the layout and hidden
    // now; otherwise it could still be drawn beside the new ones.
    for (HelperCategoryChip* chip : chips_) {
        chipRow_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    for (const auto& [category, count] : ProcessHelpers::groupByCategory(helpers_)) {
        auto* chip = new HelperCategoryChip(category, count, this);
        // Comparing an empty optional with a value gives false, so without a filter no chip is
        // checked.
        chip->setChecked(explainCategory_ == category);
        // Connected to clicked, not toggled: setChecked emits toggled but not clicked, so the
        // loops that sync the chips do not call toggleCategory again. The category is captured by
        // value, as the loop variable is gone when the click comes.
        connect(chip, &QAbstractButton::clicked, this, [this, category = category] { toggleCategory(category); });
        chipRow_->addWidget(chip, 1);
        chips_.push_back(chip);
    }
}

void HelperProcessesSection::toggleCategory(Category category)
{
    // A second click on the selected chip clears the filter; a click on another chip switches to
    // it directly.
    if (explainCategory_ == category)
        explainCategory_.reset();
    else
        explainCategory_ = category;
    expandedGroupId_.reset();
    // A checkable button flips itself on a click, but the chip selected before is not told, so the
    // state is written to all of them. Going from A to B unchecks A and leaves B checked.
    for (HelperCategoryChip* chip : chips_)
        chip->setChecked(explainCategory_ == chip->category());
    showExplanation(true);
    updateListHeader();
    rebuildList();
}

void HelperProcessesSection::closeExplanation()
{
    // Closing the card clears the filter, but an open group stays open.
    explainCategory_.reset();
    for (HelperCategoryChip* chip : chips_)
        chip->setChecked(false);
    showExplanation(true);
    updateListHeader();
    rebuildList();
}

void HelperProcessesSection::showAll()
{
    // Cleared first, since closeExplanation rebuilds the list and would open the group again from
    // this id.
    expandedGroupId_.reset();
    closeExplanation();
}

void HelperProcessesSection::setExpandedGroup(const std::optional<QString>& groupId)
{
    // An empty id counts as no group and closes whatever is open. One id is held at a time, so
    // opening a group folds the others.
    expandedGroupId_ = groupId && !groupId->isEmpty() ? groupId : std::nullopt;
    for (HelperGroupBlock* block : blocks_)
        block->setExpanded(expandedGroupId_ == block->group().id(), true);
}

// Brings the folding box in line with explainCategory_, so the caller sets that member first. A
// set filter gets a newly built card, also when changing from one category to another.
void HelperProcessesSection::showExplanation(bool animated)
{
    if (!explainCategory_) {
        // The box folds with its old card still inside; clearing the pointer marks that no
        // explanation is current.
        explanationText_ = nullptr;
        if (animated)
            explanation_->setOpen(false, sectionCurve());
        else
            explanation_->setOpenAtOnce(false);
        return;
    }
    const Category category = *explainCategory_;
    auto* card = new TintedPanel(categoryColor(category), 0.06, 0.15, nullptr);
    card->setObjectName(QStringLiteral("explanationCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* symbol = new SymbolGlyph(categorySymbol(category), {14, FontWeight::medium, {}}, categoryColor(category),
                                   SymbolGlyph::Fill::plain, card);
    symbol->setContentsMargins(0, 2, 0, 0);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        systemColorLabel(categoryLabel(category), systemFont(12, FontWeight::semibold), SystemColor::label, card));
    explanationText_ = wrappingLabel(categoryExplanation(category), systemFont(11), card, "explanationText");
    texts->addWidget(explanationText_);
    // The stretch gives the texts the width left by symbol and close button, and the explanation
    // wraps within it.
    row->addLayout(texts, 1);
    auto* close = new SymbolButton("xmark.circle.fill"_sym, 12, FontWeight::regular,
                                   dynamicColor(SystemColor::secondaryLabel).opacity(0.6), card);
    close->setObjectName(QStringLiteral("closeExplanation"));
    row->addWidget(close, 0, Qt::AlignTop);
    // The button sits in the card. closeExplanation folds the box without giving it a new card, so
    // the sender is not replaced during its own click.
    connect(close, &QAbstractButton::clicked, this, &HelperProcessesSection::closeExplanation);

    explanation_->setContent(card);
    if (animated)
        explanation_->setOpen(true, sectionCurve());
    else
        explanation_->setOpenAtOnce(true);
}

void HelperProcessesSection::updateListHeader()
{
    listHeader_->setText(listHeaderTitle(explainCategory_));
    showAll_->setVisible(explainCategory_.has_value());
}

void HelperProcessesSection::rebuildList()
{
    // takeAt hands the item to the caller, and deleting a layout item leaves its widget alone, so
    // both need clearing up. The loop takes the dividers and the empty text too.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These point at widgets now due for deletion, so they are reset before the early return
    // below.
    blocks_.clear();
    emptyList_ = nullptr;

    const std::vector<HelperGroup> groups = helperGroups(helpers_, explainCategory_);
    if (groups.empty()) {
        emptyList_ =
            systemColorLabel(localized(QStringLiteral("Nothing matched this filter."), "Helpers list empty state"),
                             systemFont(11), SystemColor::secondaryLabel, list_);
        emptyList_->setObjectName(QStringLiteral("emptyList"));
        emptyList_->setContentsMargins(12, 12, 12, 12);
        listColumn_->addWidget(emptyList_);
        return;
    }
    // Summed over the unfiltered list, so a filter does not change a process's share: 30 of 120
    // stays 25 % even if its category sums to 60.
    const std::uint64_t total = helperEnergyTotal(helpers_);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        auto* block = new HelperGroupBlock(groups[i], total, list_);
        // Starts in its final state without animation; an id that matches no group opens nothing.
        block->setExpanded(expandedGroupId_ == block->group().id(), false);
        connect(block, &HelperGroupBlock::expandRequested, this, [this](const QString& id) { setExpandedGroup(id); });
        listColumn_->addWidget(block);
        blocks_.push_back(block);
        // Dividers go between blocks: three groups get two, a single group none.
        if (i + 1 < groups.size()) listColumn_->addWidget(new SectionDivider(38, 0, list_));
    }
}

} // namespace energyui
