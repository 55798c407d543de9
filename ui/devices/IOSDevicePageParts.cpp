/*
 * Builds the widgets of the iPhone and iPad page from plain figure structs: a panel is the base of
 * each card, cards are filled from top to bottom, and rows of label and value go inside section
 * cards. Widgets are made with a Qt parent, so that parent frees them and a returned pointer is
 * only a handle. No page state is kept here: sectionCard() reports a press of its info button and
 * hands out its copy buttons through the callbacks in SectionActions, and the caller decides what
 * is shown and which button reads as copied. Object names and key properties let a part be found
 * in the widget tree.
 */
#include "ui/devices/IOSDevicePageParts.h"

#include "foundation/Localized.h"
#include "ui/kit/Card.h"
#include "ui/kit/DynamicColorLabel.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/TintedSymbolView.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;

namespace devicesui {

namespace detail {

namespace {

QWidget* statCard(const IOSStatFigure& figure, QWidget* parent)
{
    Card* card = roundedPanel(parent, 13);
    card->setObjectName(QStringLiteral("statCard"));
    card->setProperty("statKey", figure.key);
    card->setMinimumHeight(92);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(6);
    // One height for the row whether or not it holds an info button, so the values line up across the row.
    auto* topRow = new QWidget(card);
    // Rounding up keeps the whole-number height from falling short of a fractional symbol box: a
    // box of 12.2 points would give 13 + 4 = 17.
    topRow->setFixedHeight(static_cast<int>(std::ceil(SymbolProvider::boxHeight(10))) + 4);
    auto* top = new QHBoxLayout(topRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(5);
    const DynamicColor accent = dynamicColor(figure.accent);
    top->addWidget(new TintedSymbolView(figure.icon, {10, FontWeight::semibold}, accent, topRow));
    top->addWidget(new DynamicColorLabel(figure.label, trackedFont(9, FontWeight::semibold, 0.5), secondary(), topRow));
    top->addStretch(1);
    if (!figure.help.isEmpty()) {
        auto* info = new SymbolButton("info.circle"_sym, 10, FontWeight::regular, secondary().opacity(0.8), topRow, 2);
        info->setObjectName(QStringLiteral("infoButton"));
        info->setToolTip(figure.help);
        top->addWidget(info);
    }
    layout->addWidget(topRow);
    auto* value = new DynamicColorLabel(figure.value, systemFont(23, FontWeight::semibold), accent, card);
    value->setObjectName(QStringLiteral("statValue"));
    layout->addWidget(value);
    auto* caption = new DynamicColorLabel(figure.caption, systemFont(10, FontWeight::medium), secondary(), card);
    caption->setObjectName(QStringLiteral("statCaption"));
    layout->addWidget(caption);
    // Takes up the spare height, so the lines stay at the top when a neighbour makes the row
    // taller.
    layout->addStretch(1);
    return card;
}

// The button is only made and laid out here; `copyButtonMade`, which may be empty, is where its
// owner connects the click.
QWidget* copyableRow(const QString& label, const QString& value, bool copyable, QWidget* parent,
                     const std::function<void(CopyButton*)>& copyButtonMade)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("copyableRow"));
    // Rows with and without a copy button are equally tall.
    row->setMinimumHeight(CopyButton::width());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new DynamicColorLabel(label, systemFont(12), secondary(), row));
    layout->addStretch(1);
    auto* shown = new DynamicColorLabel(value, systemFont(12, FontWeight::medium), primary(), row);
    shown->setObjectName(QStringLiteral("rowValue"));
    // A value can be selected and copied by hand as well, also in a row without a button.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown);
    if (copyable) {
        auto* button = new CopyButton(value, row);
        layout->addWidget(button);
        if (copyButtonMade) copyButtonMade(button);
    }
    return row;
}

} // namespace

DynamicColor primary()
{
    return dynamicColor(SystemColor::label);
}

DynamicColor secondary()
{
    return dynamicColor(SystemColor::secondaryLabel);
}

QFont trackedFont(double pointSize, FontWeight weight, qreal tracking)
{
    QFont font = systemFont(pointSize, weight);
    // AbsoluteSpacing widens the gap between letters by `tracking` pixels; Qt's percentage mode
    // would read 0.5 as half a percent of the normal spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

Card* roundedPanel(QWidget* parent, int padding, DynamicColor fill, DynamicColor stroke, qreal radius)
{
    Card::Style style;
    style.cornerRadius = radius;
    style.material = std::nullopt;
    style.fill = fill;
    style.stroke = stroke;
    // The default clear stroke becomes width 0, so a panel has an outline only when a caller
    // passes another colour.
    style.strokeWidth = stroke == dynamicColor(SystemColor::clear) ? 0 : 1;
    style.padding = QMargins(padding, padding, padding, padding);
    return new Card(style, parent);
}

QWidget* vstack(QWidget* parent, int spacing)
{
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return stack;
}

QWidget* statRow(const std::vector<IOSStatFigure>& figures, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("statRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The same stretch for each card, together with the cards' expanding width policy, divides the
    // row evenly.
    for (const IOSStatFigure& figure : figures)
        layout->addWidget(statCard(figure, row), 1);
    return row;
}

// Starts with the symbol and colour that showCopied(false) restores, so the two places must stay
// in step.
CopyButton::CopyButton(QString value, QWidget* parent)
    : SymbolButton("doc.on.doc"_sym, 9, FontWeight::semibold, secondary(), parent), value_(std::move(value))
{
    setObjectName(QStringLiteral("copyButton"));
    setToolTip(localized(QStringLiteral("Copy"), "IOSDeviceView copyable row help"));
}

// Serves callers that have no button at hand: copyableRow() takes it as the least row height,
// sectionCard() as the width to keep free. The 9 must stay the symbol size the constructor passes.
int CopyButton::width()
{
    return static_cast<int>(std::ceil(SymbolProvider::boxHeight(9) + 6));
}

// Changes the look only and sets no timer, so the owner has to call it again with false.
void CopyButton::showCopied(bool copied)
{
    if (copied)
        setSymbol("checkmark"_sym, dynamicColor(SystemColor::green));
    else
        setSymbol("doc.on.doc"_sym, secondary());
}

QWidget* sectionCard(const IOSSectionFigure& section, QWidget* parent, const SectionActions& actions)
{
    Card* card = roundedPanel(parent, 16);
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setProperty("sectionKey", section.key);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);
    // Has no owner until addLayout() below hands it to the card's layout.
    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new TintedSymbolView(section.icon, {12, FontWeight::semibold}, dynamicColor(section.tint), card));
    header->addWidget(new DynamicColorLabel(section.title, systemFont(13, FontWeight::semibold), primary(), card));
    header->addStretch(1);
    QWidget* explanation = nullptr;
    if (!section.explanation.isEmpty()) {
        auto* label = new DynamicColorLabel(section.explanation, systemFont(11), secondary(), card);
        label->setObjectName(QStringLiteral("explanation"));
        label->setWordWrap(true);
        // An explicit hide stays in force when the card itself is shown later.
        label->setVisible(actions.expanded);
        explanation = label;
        auto* info = new SymbolButton("info.circle"_sym, 11, FontWeight::regular, secondary().opacity(0.8), card);
        info->setObjectName(QStringLiteral("infoButton"));
        info->setToolTip(localized(QStringLiteral("What these figures mean"), "IOSDeviceView section info help"));
        // The callback is copied, since `actions` may be a temporary that is gone by the first
        // click. With the card as context the connection ends with it, and the explanation is the
        // card's child, so the captured pointer stays valid that long.
        QObject::connect(info, &QAbstractButton::clicked, card, [toggle = actions.toggleInfo, explanation] {
            if (toggle) toggle(explanation);
        });
        header->addWidget(info);
    }
    layout->addLayout(header);
    if (explanation) layout->addWidget(explanation);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(7);
    // Values line up whether or not their row has a copy button.
    const bool anyCopyable =
        std::any_of(section.rows.begin(), section.rows.end(), [](const IOSRowFigure& row) { return row.copyable; });
    for (const IOSRowFigure& row : section.rows) {
        QWidget* line = copyableRow(row.label, row.value, row.copyable, card, actions.copyButtonMade);
        // Qt's box layout puts no spacing of its own beside a spacer, so the 6 points
        // copyableRow() sets between items are added to the button's width. The cast relies on
        // copyableRow() giving its row a QHBoxLayout.
        if (anyCopyable && !row.copyable)
            static_cast<QHBoxLayout*>(line->layout())->addSpacing(CopyButton::width() + 6);
        rows->addWidget(line);
    }
    layout->addLayout(rows);
    return card;
}

} // namespace detail

} // namespace devicesui
