/*
 * Provides the building blocks of the insight cards in the insights namespace: card and explainer
 * frames, title rows, empty states, the info toggle, the folding slot and a chip picker. Control
 * in the picker runs from a chip's click to the row, which moves the selection and then tells its
 * callback; a chip changes nothing by itself. Toggle and slot are likewise joined only by their
 * owner, which answers toggled() by opening or closing the slot. Setters called from code stay
 * silent, so an owner can push its state into the widgets without hearing it back.
 */
#include "ui/insights/InsightCardPieces.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace foundation;
using namespace kit;

namespace insights {

namespace {

// Used by both InsightCard and InsightExplainerPanel, so a change here moves the children of both.
// The explainer's padding of 14 does not follow kCardInset.
constexpr int kCardSpacing = 12;
constexpr int kCardInset = 16;
constexpr int kTitleGap = 6;

Card::Style explainerStyle(SystemColor tint)
{
    Card::Style style;
    style.cornerRadius = 12;
    style.material = std::nullopt;
    style.fill = dynamicColor(tint).opacity(0.07);
    style.stroke = dynamicColor(tint).opacity(0.18);
    style.strokeWidth = 1;
    style.padding = QMargins(14, 14, 14, 14);
    return style;
}

} // namespace

SystemColor systemColorOf(InsightTint tint)
{
    switch (tint) {
    case InsightTint::secondary:
        return SystemColor::secondaryLabel;
    case InsightTint::green:
        return SystemColor::green;
    case InsightTint::yellow:
        return SystemColor::yellow;
    case InsightTint::orange:
        return SystemColor::orange;
    case InsightTint::red:
        return SystemColor::red;
    case InsightTint::blue:
        return SystemColor::blue;
    }
    return SystemColor::secondaryLabel;
}

Card::Style insightCardStyle()
{
    Card::Style style;
    style.cornerRadius = 12;
    style.material = std::nullopt;
    style.fill = dynamicColor(SystemColor::secondaryLabel).opacity(0.08);
    style.stroke = dynamicColor(SystemColor::secondaryLabel).opacity(0.12);
    style.strokeWidth = 1;
    style.padding = QMargins(kCardInset, kCardInset, kCardInset, kCardInset);
    return style;
}

QWidget* cardTitle(const SymbolName& symbol, SystemColor tint, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("insightCardTitle"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTitleGap);
    layout->addWidget(new SymbolGlyph(symbol, {12, FontWeight::semibold}, tint, SymbolGlyph::Fill::plain, row), 0,
                      Qt::AlignVCenter);
    QLabel* label = systemColorLabel(title, systemFont(14, FontWeight::semibold), SystemColor::label, row);
    label->setObjectName(QStringLiteral("insightCardTitleText"));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return row;
}

QWidget* emptyStateView(const QString& message, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("insightPlaceholder"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolGlyph("hourglass"_sym, {18, FontWeight::regular}, SystemColor::secondaryLabel,
                                      SymbolGlyph::Fill::plain, column),
                      0, Qt::AlignHCenter);
    QLabel* text = systemColorLabel(message, systemFont(12), SystemColor::secondaryLabel, column);
    text->setObjectName(QStringLiteral("insightPlaceholderText"));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    // The full width, so a long message wraps at the card's width rather than at the label's own guess.
    layout->addWidget(text);
    return column;
}

// The name "insightPlaceholder" stays on the inner column, so a lookup by that name finds the
// column and not this fixed-height frame. The equal stretches keep the column in the middle.
QWidget* framedEmptyStateView(const QString& message, QWidget* parent, int height)
{
    auto* frame = new QWidget(parent);
    frame->setFixedHeight(height);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(emptyStateView(message, frame));
    layout->addStretch(1);
    return frame;
}

QString notEnoughHistoryText()
{
    return localized(QStringLiteral("Charts fill in after a couple of days of use"), "Not enough history state");
}

QWidget* notEnoughHistoryView(QWidget* parent)
{
    return framedEmptyStateView(notEnoughHistoryText(), parent);
}

QString infoButtonTooltip()
{
    return localized(QStringLiteral("What does this mean?"), "Info button tooltip");
}

InsightCard::InsightCard(QWidget* parent) : Card(insights::insightCardStyle(), parent)
{
    contentLayout()->setSpacing(insights::kCardSpacing);
    // When the card is taller than its children need, they stay at the top instead of spreading
    // over the spare height.
    contentLayout()->setAlignment(Qt::AlignTop);
}

InsightInfoButton::InsightInfoButton(SystemColor tint, QWidget* parent)
    : SymbolButton("info.circle"_sym, 14, FontWeight::semibold, dynamicColor(SystemColor::secondaryLabel).opacity(0.65),
                   parent, 0),
      tint_(tint)
{
    setObjectName(QStringLiteral("insightInfoButton"));
    setCheckable(true);
    setToolTip(insights::infoButtonTooltip());
    connect(this, &QAbstractButton::toggled, this, [this] { showState(); });
}

// The closed look does not use the tint, so on a closed button this only stores it for the next
// opening; on an open one the new colour shows at once.
void InsightInfoButton::setTint(SystemColor tint)
{
    tint_ = tint;
    showState();
}

void InsightInfoButton::setOpen(bool open)
{
    // Without the blocker an owner that calls setOpen() from its toggled() handling or a refresh
    // would be notified of its own change. showState() normally runs from that same signal, so it
    // is called by hand.
    const QSignalBlocker quiet(this);
    setChecked(open);
    showState();
}

void InsightInfoButton::showState()
{
    if (isChecked())
        setSymbol("info.circle.fill"_sym, dynamicColor(tint_));
    else
        setSymbol("info.circle"_sym, dynamicColor(SystemColor::secondaryLabel).opacity(0.65));
}

InsightExplainerPanel::InsightExplainerPanel(SystemColor tint, QWidget* parent)
    : Card(insights::explainerStyle(tint), parent)
{
    setObjectName(QStringLiteral("insightExplainerPanel"));
    contentLayout()->setSpacing(insights::kCardSpacing);
}

InsightExplainerSlot::InsightExplainerSlot(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new FoldingBox(1.0, this);
    layout->addWidget(box_);
    box_->setOpenAtOnce(false);
}

void InsightExplainerSlot::open(QWidget* panel)
{
    if (!panel) return close();
    box_->setContent(panel);
    box_->setOpen(true, curve());
}

void InsightExplainerSlot::close()
{
    if (!box_->isOpen()) return;
    QPointer<FoldingBox> box = box_;
    // Clearing the content waits for the end of the fold, so the panel does not vanish while the
    // box is still shrinking. The callback can outlive the box, and it can also arrive after
    // open() has put in a new panel; both tests are needed, the second to keep that new panel.
    box_->setOpen(false, curve(), [box] {
        if (box && !box->isOpen()) box->setContent(nullptr);
    });
}

bool InsightExplainerSlot::isOpen() const
{
    return box_->isOpen();
}

// During the closing fold the box can still hold the old panel, so the open state decides and not
// the content.
QWidget* InsightExplainerSlot::panel() const
{
    return box_->isOpen() ? box_->content() : nullptr;
}

InsightChip::InsightChip(const QString& label, SystemColor tint, QWidget* parent) : QAbstractButton(parent), tint_(tint)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // A click does not move the keyboard focus to the chip, and the Tab key passes over it.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(labelFont());
}

void InsightChip::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    setFont(labelFont());
    updateGeometry();
    update();
}

QFont InsightChip::labelFont() const
{
    return systemFont(12, selected_ ? FontWeight::semibold : FontWeight::medium);
}

QColor InsightChip::fillColor(ColorScheme scheme) const
{
    if (selected_) return systemColor(tint_, scheme);
    return withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.12);
}

QColor InsightChip::textColor(ColorScheme scheme) const
{
    return selected_ ? systemColor(SystemColor::white, scheme) : systemColor(SystemColor::secondaryLabel, scheme);
}

QSize InsightChip::sizeHint() const
{
    // Measured in the semibold face whatever the state, so the row does not shift when the selection moves.
    const QFontMetricsF metrics(systemFont(12, FontWeight::semibold));
    // The 24 is 12 on each side and the 12 is 6 above and below. Rounding up keeps the padding
    // whole: a height of 14.5 gives 26.5 and so 27.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 24)),
            static_cast<int>(std::ceil(metrics.height() + 12))};
}

void InsightChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    // Set before both drawing calls, so a pressed chip dims its capsule and its label together.
    if (isDown()) painter.setOpacity(0.7);
    painter.fillPath(capsulePath(QRectF(rect())), fillColor(scheme));
    painter.setPen(textColor(scheme));
    painter.setFont(labelFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

InsightChipRow::InsightChipRow(const QStringList& labels, int selected, SystemColor tint,
                               std::function<void(int)> chosen, QWidget* parent)
    : QWidget(parent), chosen_(std::move(chosen))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new InsightChip(labels[i], tint, this);
        // The index in the name is how chip() finds this chip again, so the names have to run from
        // 0 without a gap.
        chip->setObjectName(QStringLiteral("insightChip%1").arg(i));
        // With three chips and 1 selected, a click on chip 2 passes the test, moves the selection
        // to 2 and then calls chosen_(2); a second click on it returns at once. The selection
        // moves first, so the callback already sees the new selectedIndex(). An empty callback is
        // allowed.
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            if (i == selected_) return;
            setSelectedIndex(i);
            if (chosen_) chosen_(i);
        });
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    }
    // Has to follow the loop, because it reaches the chips as children of the row and would find
    // none to select before they exist.
    setSelectedIndex(selected);
}

// Walks over the whole row, so the old chip is cleared and the new one lit in one pass;
// setSelected() returns early on chips that do not change. An index that no chip has is stored as
// well and leaves none of them selected.
void InsightChipRow::setSelectedIndex(int index)
{
    selected_ = index;
    for (int i = 0; i < count(); ++i)
        chip(i)->setSelected(i == index);
}

// Returns null when no direct child carries the name for `index`.
InsightChip* InsightChipRow::chip(int index) const
{
    return findChild<InsightChip*>(QStringLiteral("insightChip%1").arg(index), Qt::FindDirectChildrenOnly);
}

int InsightChipRow::count() const
{
    // Counts the direct InsightChip children, so a chip parented to the row without an indexed
    // name would make setSelectedIndex() ask chip() for one that does not exist.
    return static_cast<int>(findChildren<InsightChip*>(Qt::FindDirectChildrenOnly).size());
}

} // namespace insights
