#pragma once

#include "ui/insights/model/InsightsHeader.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Card.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

namespace kit {
class FoldingBox;
} // namespace kit

namespace insights {

// The pieces the Battery page's cards are built from: the card itself, its title label, the info button that opens
// a card's explainer, the tinted explainer panel and the slot it folds in and out of, the hourglass placeholders and
// the capsule chips of the pickers. They hold no state beyond what they show (the page owns the flags); colours are
// resolved for the scheme they are drawn in at every paint, so they follow the window into dark mode. Main thread.

// The kit's colour of a tint of the page's rules.
kit::SystemColor systemColorOf(InsightTint tint);

// The chrome the level, health, cycles, temperature and chargers cards share: the secondary colour at 8 % in a
// continuous rounded rectangle of radius 12, stroked with it at 12 % (1 point), content inset 16 on every side.
kit::Card::Style insightCardStyle();

// A card's title label: the symbol at 12 points semibold in `tint`, 6 points before the title at 14 points semibold
// in the label colour, centred vertically. Named "insightCardTitle", its text "insightCardTitleText"; the caller
// places it in its title row.
QWidget* cardTitle(const kit::SymbolName& symbol, kit::SystemColor tint, const QString& title,
                   QWidget* parent = nullptr);

// A centred column, 6 points apart, of "hourglass" at 18 points above `message` at 12 points, both in the secondary
// colour; the message wraps. Named "insightPlaceholder", its text "insightPlaceholderText"; the caller frames it.
QWidget* emptyStateView(const QString& message, QWidget* parent = nullptr);
// The empty state with `message`, centred in a frame `height` points high (110 for the cards).
inline constexpr int kPlaceholderHeight = 110;
QWidget* framedEmptyStateView(const QString& message, QWidget* parent = nullptr, int height = kPlaceholderHeight);
// The trend cards' state while too few days are recorded: "Charts fill in after a couple of days of use", framed.
QString notEnoughHistoryText();
QWidget* notEnoughHistoryView(QWidget* parent = nullptr);

// The tooltip of the cards' info buttons: "What does this mean?".
QString infoButtonTooltip();

// The page's card in the chrome of insights::insightCardStyle(), its children 12 points apart.
class InsightCard : public kit::Card {
    Q_OBJECT
public:
    explicit InsightCard(QWidget* parent = nullptr);
};

// The explainer toggle of a card's title row: "info.circle.fill" at 14 points semibold in the tint while open,
// "info.circle" in the secondary colour at 65 % while closed; its tooltip is insights::infoButtonTooltip(). A click
// flips the state and emits toggled(bool) with the new one; it animates nothing itself.
class InsightInfoButton final : public kit::SymbolButton {
    Q_OBJECT
public:
    explicit InsightInfoButton(kit::SystemColor tint, QWidget* parent = nullptr);
    // The tint of the open state (the health card's follows the health band).
    void setTint(kit::SystemColor tint);
    // Sets the state without emitting.
    void setOpen(bool open);
    bool isOpen() const { return isChecked(); }

private:
    void showState();
    kit::SystemColor tint_;
};

// The explainer's frame: its content stretched to the width, padded 14 points, on the tint at 7 % in a 12-point
// continuous rounded rectangle outlined in the tint at 18 %. Its layout is the explainer's body, stacking the
// children 12 points apart. Named "insightExplainerPanel".
class InsightExplainerPanel final : public kit::Card {
    Q_OBJECT
public:
    explicit InsightExplainerPanel(kit::SystemColor tint, QWidget* parent = nullptr);
};

// A card's explainer below its title row: a folding box whose panel is built each time it opens (so the highlight
// follows the values of that moment) and that opens and closes along the card's 0.2 s ease-out.
class InsightExplainerSlot final : public QWidget {
    Q_OBJECT
public:
    explicit InsightExplainerSlot(QWidget* parent = nullptr);
    static kit::AnimationCurve curve() { return kit::AnimationCurve::easeOut(0.2); }

    // Shows `panel` (taking it over) and opens; null closes and drops what it held once closed.
    void open(QWidget* panel);
    void close();
    bool isOpen() const;
    // The panel while open, else null.
    QWidget* panel() const;
    kit::FoldingBox* box() const { return box_; }

private:
    kit::FoldingBox* box_ = nullptr;
};

// One capsule of a card's segmented picker (the level card's ranges, the temperature card's scales): the label at
// 12 points, inset 12 points left and right and 6 top and bottom. Selected it is semibold white on the tint;
// otherwise medium in the secondary colour on the secondary colour at 12 %. A click emits clicked(); the owner
// decides the selection (a chip does not select itself).
class InsightChip final : public QAbstractButton {
    Q_OBJECT

public:
    InsightChip(const QString& label, kit::SystemColor tint, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    kit::SystemColor tint() const { return tint_; }

    // The fill and text colours of the current state in `scheme`.
    QColor fillColor(kit::ColorScheme scheme) const;
    QColor textColor(kit::ColorScheme scheme) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    kit::SystemColor tint_;
    bool selected_ = false;
};

// A row of chips, one per option, 6 points apart, exactly one of them selected. Choosing a chip selects it and
// calls `chosen` with its index; choosing the selected one again calls nothing.
class InsightChipRow final : public QWidget {
    Q_OBJECT

public:
    InsightChipRow(const QStringList& labels, int selected, kit::SystemColor tint, std::function<void(int)> chosen,
                   QWidget* parent = nullptr);

    int selectedIndex() const { return selected_; }
    // Moves the selection without calling `chosen`.
    void setSelectedIndex(int index);
    InsightChip* chip(int index) const;
    int count() const;

private:
    std::function<void(int)> chosen_;
    int selected_ = 0;
};

} // namespace insights
