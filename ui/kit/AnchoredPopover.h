#pragma once

#include "ui/kit/Animation.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QPointer>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <optional>

namespace kit {

// A popover attached to the bounds of a control: a transient window in the popover material with an arrow at the
// control. With ArrowEdge::topOrBottom it stands below the control when the screen has room and above it otherwise
// (the platform's choice of arrow edge); ArrowEdge::top keeps it below, ArrowEdge::leading puts it on the control's
// trailing side with the arrow on its own leading edge. It owns its content, closes when the user clicks elsewhere
// or presses Escape, and is deleted once closed, so its content goes with it. Room for the shadow (kShadowMargin)
// lies around the body, inside the window. Like the system's popovers it fades in when presented; when it closes
// (not when it is deleted) a picture of it shrinks a little towards its arrow as it fades out, in a window that takes
// no input, so the click that closed it still reaches what lies beneath. Main thread only.
class AnchoredPopover final : public QWidget {
    Q_OBJECT
public:
    enum class ArrowEdge { topOrBottom, top, leading };

    static constexpr int kArrowHeight = 9;
    static constexpr int kArrowWidth = 18;
    static constexpr qreal kCornerRadius = 10;
    static constexpr int kShadowMargin = 12;
    // The share of its size the picture of a closed popover keeps as it vanishes.
    static constexpr double kClosedScale = 0.95;
    static AnimationCurve presentCurve() { return AnimationCurve::easeOut(0.2); }
    static AnimationCurve closeCurve() { return AnimationCurve::easeIn(0.15); }

    // Takes ownership of `content`; call present() to show it. It draws in `scheme`, by default the anchor's.
    AnchoredPopover(QWidget* content, QWidget* anchor, ArrowEdge edge = ArrowEdge::topOrBottom,
                    std::optional<ColorScheme> scheme = std::nullopt);
    ~AnchoredPopover() override;

    QWidget* content() const { return content_; }
    QWidget* anchor() const { return anchor_; }
    ColorScheme colorScheme() const { return scheme_; }
    // The edge the arrow stands on as placed: top, bottom (for topOrBottom without room below) or leading.
    bool arrowOnTop() const { return arrowOnTop_; }
    // When set, a press on the anchor that closes the popover stops there instead of reaching the anchor, so a
    // control that toggles the popover does not open it again with the same click.
    void setSwallowsAnchorPress(bool swallows) { swallowsAnchorPress_ = swallows; }
    // Places the popover at the anchor and shows it.
    void present();
    // Places it again, after the content changed its size or the anchor moved.
    void place();

Q_SIGNALS:
    // Once, when the popover closes for whatever reason.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QMargins margins() const;
    QPainterPath shape() const;
    // The arrow's tip, in the popover's coordinates.
    QPointF arrowTip() const;
    // Leaves the picture of the closing popover to fade out.
    void leaveAfterimage();
    void sendClosed();

    QWidget* content_ = nullptr;
    QPointer<QWidget> anchor_;
    ArrowEdge edge_;
    ColorScheme scheme_;
    bool arrowOnTop_ = true;
    // The arrow's position along its edge: x for the top or bottom, y for the leading edge.
    qreal arrowAt_ = 0;
    bool swallowsAnchorPress_ = false;
    bool closedSent_ = false;
};

} // namespace kit
