#pragma once

#include "ui/insights/InsightsHeader.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Card.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class FoldingBox;
class QVBoxLayout;

// The pieces the Battery page's cards share: the card itself, its title label, the info button that opens the
// explainer, the tinted explainer panel, the hourglass placeholders and the capsule chips of the pickers. They hold
// no state beyond what they show; the cards own the flags. Main thread.

// The kit's system colour of an insight tint.
SystemColor insightSystemColor(InsightTint tint);

// The page's card: secondary at 8 % in a 12-point continuous rounded rectangle outlined in secondary at 12 %,
// inset 16 points, its children 12 points apart.
class InsightCard : public Card {
    Q_OBJECT
public:
    explicit InsightCard(QWidget* parent = nullptr);
};

// The symbol (12 pt semibold, in the tint) and the title (14 pt semibold, default text colour), 6 points apart.
QWidget* insightCardTitle(SymbolName symbol, SystemColor tint, const QString& title, QWidget* parent = nullptr);

// The explainer toggle: "info.circle.fill" in the tint while open, "info.circle" in the secondary colour at 65 %
// while closed; 14 pt semibold; its tooltip "What does this mean?". A click flips the state and emits toggled().
class InsightInfoButton final : public SymbolButton {
    Q_OBJECT
public:
    InsightInfoButton(SystemColor tint, QWidget* parent = nullptr);
    void setTint(SystemColor tint);
    // Sets the state without emitting.
    void setOpen(bool open);
    bool isOpen() const { return isChecked(); }

private:
    void showState();
    SystemColor tint_;
};

// The explainer's frame: its content stretched to the width, padded 14 points, on the tint at 7 % in a 12-point
// continuous rounded rectangle outlined in the tint at 18 %. Its layout stacks the explainer's children 12 apart.
class InsightExplainerPanel final : public Card {
    Q_OBJECT
public:
    explicit InsightExplainerPanel(SystemColor tint, QWidget* parent = nullptr);
};

// A card's explainer below its title row: a folding box whose panel is built each time it opens (so the highlight
// follows the values of that moment) and that opens and closes along the card's 0.2 s ease-out.
class InsightExplainerSlot final : public QWidget {
    Q_OBJECT
public:
    explicit InsightExplainerSlot(QWidget* parent = nullptr);
    static AnimationCurve curve() { return AnimationCurve::easeOut(0.2); }

    // Shows `panel` (taking it over) and opens; null closes and drops what it held once closed.
    void open(QWidget* panel);
    void close();
    bool isOpen() const;
    QWidget* panel() const;
    FoldingBox* box() const { return box_; }

private:
    FoldingBox* box_ = nullptr;
};

// The hourglass (18 pt, secondary) above the message (12 pt, secondary), centred in a frame 110 points high.
QWidget* insightPlaceholder(const QString& message, QWidget* parent = nullptr);
// The placeholder with "Charts fill in after a couple of days of use".
QWidget* notEnoughHistoryView(QWidget* parent = nullptr);

// One chip of a segmented picker: the label at 12 pt, semibold and white on the tint while selected, medium in the
// secondary colour on secondary at 12 % otherwise, padded 12 by 6, in a capsule.
class InsightChip final : public QAbstractButton {
    Q_OBJECT
public:
    InsightChip(const QString& label, SystemColor tint, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    SystemColor tint_;
    bool selected_ = false;
};
