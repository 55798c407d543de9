#pragma once

#include "ui/kit/Animation.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace kit {

class Card;
class SectionDisclosureChevron;
class SectionDragFlag;

// The collapsible cards of the dropdown (battery details, energy list, devices): 12 points of space above a
// dropdown Card, whose first row is the header and whose body below it shows only while expanded.
//
// The header is a button in the plain style: a leading icon, the title (12 points, medium, primary), flexible
// space and the SectionDisclosureChevron, inset 16 × 12, the whole row taking clicks. A click while a section is
// being dragged (the SectionDragFlag its holder hands it) is swallowed; any other emits headerActivated(). The card
// never changes its own state: its owner decides and calls setExpanded(), so shortcuts and stored settings take the
// same path.
//
// Opening along a curve grows the body from nothing to its height (and turns the chevron along the same curve);
// opening or closing without one is immediate. Main thread only.
class CollapsibleSectionCard : public QWidget {
    Q_OBJECT

public:
    // Paints the header's leading icon into its box in the card's current scheme.
    using IconPainter = std::function<void(QPainter& painter, const QRectF& box, ColorScheme scheme)>;

    // Space above the card, inside the section's frame: the dropdown stacks its sections without gaps of its own.
    static constexpr int kTopSpacing = 12;
    static constexpr int kHorizontalInset = 16;
    static constexpr int kHeaderVerticalInset = 12;
    static constexpr double kTitlePointSize = 12;

    explicit CollapsibleSectionCard(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setIcon(QSizeF box, IconPainter painter);
    // Puts `accessory` in the header after the flexible space, before the chevron (a badge beside the title's far
    // end). The header takes it over; it lets clicks through to the header unless it accepts them itself.
    void addHeaderAccessory(QWidget* accessory);
    // Redraws the header's icon (after the state its painter reads changed).
    void updateIcon();

    QAbstractButton* header() const { return header_; }
    // Where the owner puts the body's rows; shown only while expanded.
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    QWidget* body() const { return body_; }
    Card* card() const { return card_; }

    // The flag of the view that lets the user drag this card's section; none (the default) never swallows a click.
    // The flag must outlive the card or be replaced first.
    void setSectionDragFlag(const SectionDragFlag* flag) { dragFlag_ = flag; }

    bool isExpanded() const { return expanded_; }
    // Opens or closes the body; with a curve it grows along it, without one it shows or hides at once. Setting the
    // state it already has changes nothing, and an unfinished opening is cut short by a later change.
    void setExpanded(bool expanded, std::optional<AnimationCurve> curve = std::nullopt);
    // The curve of the last change of the expansion; none when it happened at once.
    const std::optional<AnimationCurve>& lastTransition() const { return lastTransition_; }

Q_SIGNALS:
    // A header click outside a section drag.
    void headerActivated();

protected:
    void changeEvent(QEvent* event) override;

private:
    class HeaderButton;
    class IconView;

    void applyTitleColor();
    void finishOpening();

    Card* card_ = nullptr;
    QAbstractButton* header_ = nullptr;
    IconView* icon_ = nullptr;
    QLabel* title_ = nullptr;
    SectionDisclosureChevron* chevron_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    const SectionDragFlag* dragFlag_ = nullptr;
    bool expanded_ = false;
    std::optional<AnimationCurve> lastTransition_;
    QPointer<QVariantAnimation> opening_;
};

// A hairline divider in the separator colour, inset on its leading and trailing sides.
class SectionDivider : public QWidget {
public:
    explicit SectionDivider(int leadingInset = 0, int trailingInset = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int leading_;
    int trailing_;
};

} // namespace kit
