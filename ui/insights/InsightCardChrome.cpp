/*
 * Builds the shared look of the insight cards: frames, title rows, the explainer toggle with its
 * folding slot, placeholders and picker chips. The card and the explainer panel take their look
 * from a Card::Style passed to their base, while titles and placeholders are plain widgets put
 * together by functions and returned to the caller. The toggle and the slot do not know each
 * other, so their owner has to turn toggled() into open() or close() on the slot. Chips paint
 * themselves and leave the selection to their owner.
 */
#include "ui/insights/InsightCardChrome.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

// There is no default case, so a compiler that checks switches can point out a tint added to the
// enum but not here. The return after the switch gives the secondary colour for a value outside
// the named ones.
SystemColor insightSystemColor(InsightTint tint)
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

namespace {

Card::Style insightCardStyle()
{
    Card::Style style;
    style.material.reset();
    style.cornerRadius = 12;
    style.fill = dynamicColor(SystemColor::secondaryLabel).opacity(0.08);
    style.stroke = dynamicColor(SystemColor::secondaryLabel).opacity(0.12);
    style.strokeWidth = 1;
    style.padding = QMargins(16, 16, 16, 16);
    return style;
}

Card::Style explainerStyle(SystemColor tint)
{
    Card::Style style;
    style.material.reset();
    style.cornerRadius = 12;
    style.fill = dynamicColor(tint).opacity(0.07);
    style.stroke = dynamicColor(tint).opacity(0.18);
    style.strokeWidth = 1;
    style.padding = QMargins(14, 14, 14, 14);
    return style;
}

} // namespace

InsightCard::InsightCard(QWidget* parent) : Card(insightCardStyle(), parent)
{
    contentLayout()->setSpacing(12);
}

// The glyph and the label are created without a parent; adding them to the layout installed on
// `row` makes them its children, so they are deleted with it.
QWidget* insightCardTitle(SymbolName symbol, SystemColor tint, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("insightCardTitle"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolGlyph(std::move(symbol), {12, FontWeight::semibold}, tint, SymbolGlyph::Fill::plain), 0,
                      Qt::AlignVCenter);
    auto* label = systemColorLabel(title, systemFont(14, FontWeight::semibold), SystemColor::label);
    label->setObjectName(QStringLiteral("insightCardTitleText"));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return row;
}

InsightInfoButton::InsightInfoButton(SystemColor tint, QWidget* parent)
    : SymbolButton("info.circle"_sym, 14, FontWeight::semibold, dynamicColor(SystemColor::secondaryLabel).opacity(0.65),
                   parent, 0),
      tint_(tint)
{
    setObjectName(QStringLiteral("insightInfoButton"));
    setCheckable(true);
    setToolTip(localized(QStringLiteral("What does this mean?"), "Info button tooltip"));
    // A click flips the checked state, which emits toggled() and so swaps the symbol. The base
    // constructor is given the closed look directly, so that look has to match the unchecked
    // branch of showState().
    connect(this, &QAbstractButton::toggled, this, [this] { showState(); });
}

void InsightInfoButton::setTint(SystemColor tint)
{
    tint_ = tint;
    showState();
}

// Signals are blocked so that listeners of toggled() do not take a change made in code for a
// click. The block also silences the button's own connection to showState(), hence the direct
// call.
void InsightInfoButton::setOpen(bool open)
{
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

InsightExplainerPanel::InsightExplainerPanel(SystemColor tint, QWidget* parent) : Card(explainerStyle(tint), parent)
{
    setObjectName(QStringLiteral("insightExplainerPanel"));
    contentLayout()->setSpacing(12);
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
    // The panel has to stay in the box while it folds, so it is dropped in the completion
    // callback. By then the box may be gone, which the QPointer reveals, or open() may have run
    // again, and then the new panel must be kept.
    QPointer<FoldingBox> box = box_;
    box_->setOpen(false, curve(), [box] {
        if (box && !box->isOpen()) box->setContent(nullptr);
    });
}

bool InsightExplainerSlot::isOpen() const
{
    return box_->isOpen();
}

QWidget* InsightExplainerSlot::panel() const
{
    return box_->isOpen() ? box_->content() : nullptr;
}

QWidget* insightPlaceholder(const QString& message, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("insightPlaceholder"));
    frame->setFixedHeight(110);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Equal stretches above and below centre the glyph and the text in the fixed height.
    layout->addStretch(1);
    layout->addWidget(new SymbolGlyph("hourglass"_sym, {18, FontWeight::regular}, SystemColor::secondaryLabel), 0,
                      Qt::AlignHCenter);
    auto* label = systemColorLabel(message, systemFont(12), SystemColor::secondaryLabel);
    label->setObjectName(QStringLiteral("insightPlaceholderText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // The full width, so a long message wraps at the card's width rather than the label's own guess.
    layout->addWidget(label);
    layout->addStretch(1);
    return frame;
}

QWidget* notEnoughHistoryView(QWidget* parent)
{
    return insightPlaceholder(
        localized(QStringLiteral("Charts fill in after a couple of days of use"), "Not enough history state"), parent);
}

InsightChip::InsightChip(const QString& label, SystemColor tint, QWidget* parent) : QAbstractButton(parent), tint_(tint)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InsightChip::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    // The font weight follows the selection and sizeHint() measures with it, so the layout has to
    // ask for the size again.
    updateGeometry();
    update();
}

// Hides QWidget::font(), which is not virtual: inside this class font() gives the face for the
// current state, while a call through a QWidget pointer returns the widget's own font.
QFont InsightChip::font() const
{
    return systemFont(12, selected_ ? FontWeight::semibold : FontWeight::medium);
}

// Adds 12 left and right and 6 top and bottom, then rounds up so that the padding is not shaved: a
// text 40.3 wide gives 64.3 and so a width of 65.
QSize InsightChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 24)),
            static_cast<int>(std::ceil(metrics.height() + 12))};
}

void InsightChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, selected_ ? systemColor(tint_, scheme)
                                        : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.12));
    painter.setFont(font());
    painter.setPen(selected_ ? systemColor(SystemColor::white, scheme)
                             : systemColor(SystemColor::secondaryLabel, scheme));
    painter.drawText(bounds, Qt::AlignCenter, text());
}
