#pragma once

#include "ui/insights/InsightsHeader.h"
#include "ui/kit/Card.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QBoxLayout;
class QVBoxLayout;

// The small pieces the Battery page's cards are built from: the card chrome, the title row, the hourglass
// placeholders, the capsule chips of its pickers, the info button and the explainer panel. They hold no state of
// their own; colours are resolved for the scheme they are drawn in at every paint, so they follow the window into
// dark mode. Main thread.

namespace insights {

// The kit's colour of a tint of the page's rules.
SystemColor systemColorOf(InsightTint tint);

// The chrome the level, health, cycles, temperature and chargers cards share: the secondary colour at 8 % in a
// continuous rounded rectangle of radius 12, stroked with it at 12 % (1 point), content inset 16 on every side.
Card::Style insightCardStyle();
// A card in that chrome whose content column (contentLayout()) puts 12 points between its children.
Card* makeInsightCard(QWidget* parent = nullptr);

// A card's title row: the symbol at 12 points semibold in `tint`, 6 points before the title at 14 points semibold
// in the label colour, centred vertically. The title label is named "insightCardTitle".
QWidget* makeInsightCardHeader(const SymbolName& symbol, const QString& title, SystemColor tint,
                               QWidget* parent = nullptr);

// A centred column, 6 points apart, of "hourglass" at 18 points above `message` at 12 points, both in the secondary
// colour; the message wraps. Named "insightPlaceholder"; the caller frames it.
QWidget* makeInsightPlaceholder(const QString& message, QWidget* parent = nullptr);
// The placeholder with `message`, centred in a frame `height` points high (110 for the cards).
inline constexpr int kPlaceholderHeight = 110;
QWidget* makeFramedPlaceholder(const QString& message, QWidget* parent = nullptr, int height = kPlaceholderHeight);
// The trend cards' state while too few days are recorded: "Charts fill in after a couple of days of use".
QString notEnoughHistoryText();
QWidget* makeNotEnoughHistoryView(QWidget* parent = nullptr);

// The chrome of an explainer inside a card: the tint at 7 % in a continuous rounded rectangle of radius 12,
// stroked with it at 18 %, inset 14, its column 12 points apart. Showing and hiding it is the card's.
Card::Style explainerPanelStyle(SystemColor tint);
Card* makeExplainerPanel(SystemColor tint, QWidget* parent = nullptr);

// The tooltip of the cards' info buttons: "What does this mean?".
QString infoButtonTooltip();

} // namespace insights

// One capsule of a card's segmented picker (the level card's ranges, the temperature card's scales): the label at
// 12 points, inset 12 points left and right and 6 top and bottom. Selected it is semibold white on the tint;
// otherwise medium in the secondary colour on the secondary colour at 12 %. A click emits clicked(); the owner
// decides the selection (a chip does not select itself).
class InsightChip final : public QAbstractButton {
    Q_OBJECT

public:
    InsightChip(const QString& label, SystemColor tint, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    SystemColor tint() const { return tint_; }

    // The fill and text colours of the current state in `scheme`.
    QColor fillColor(ColorScheme scheme) const;
    QColor textColor(ColorScheme scheme) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    SystemColor tint_;
    bool selected_ = false;
};

// A row of chips, one per option, 6 points apart, exactly one of them selected. Choosing a chip selects it and
// calls `chosen` with its index; choosing the selected one again calls nothing.
class InsightChipRow final : public QWidget {
    Q_OBJECT

public:
    InsightChipRow(const QStringList& labels, int selected, SystemColor tint, std::function<void(int)> chosen,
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

// The info button of a card's title row: "info.circle.fill" at 14 points semibold in the tint while its flag is on,
// "info.circle" in the secondary colour at 65 % while off; its tooltip is insights::infoButtonTooltip(). A click
// flips the flag and emits toggled(bool) with the new value; it animates nothing itself.
class InsightInfoButton final : public SymbolButton {
    Q_OBJECT

public:
    explicit InsightInfoButton(SystemColor tint, QWidget* parent = nullptr);

    // Sets the flag without emitting.
    void setOn(bool on);
    bool isOn() const { return on_; }

Q_SIGNALS:
    void flagToggled(bool on);

private:
    SystemColor tint_;
    bool on_ = false;
};
