#pragma once

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/overlays/BatteryGradientBorder.h"
#include "ui/overlays/ToastContent.h"
#include "ui/overlays/ToastManager.h"
#include "ui/overlays/ToastMotion.h"

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace kit {
class HoverTracker;
} // namespace kit

namespace overlays {

class CalculatingIndicator;
struct OverlayContext;
class ToastCloseButton;

// The on-screen battery toast: a dark 340 × 90 capsule with the battery or bolt symbol, the title, the time left (or
// a warning, or a custom text), the level border or two hollow rings, and a close button that shows on hover. It
// springs in when shown (growing in the middle of the screen, sliding down at the top), bounces once and keeps
// pulsing when critically low, and leaves when its manager's shouldExit turns true: 0.5 s after the exit starts it
// calls onDismiss, once.
//
// The widget includes the room its motion and shadow need around the capsule (kPadding: 160 points above, 60 on the
// other edges), so a presenter hosts it as it is, without margins of its own; the capsule sits at capsuleRect(). The
// user's size setting is applied inside, as a scale about the capsule's centre; the widget's size never changes.
//
// Timing (the settle steps, the critical bump, the dismissal) runs on the given OverlayContext's scheduler; the springs
// and fades in between run on the kit's animation clock. While hidden it moves nothing: its motions end where they were
// going, its pulses rest until it is shown again, and a step that falls due then jumps to its value. Main thread only;
// the context and the manager must outlive the view.
class Toast : public QWidget {
    Q_OBJECT

public:
    static constexpr QSizeF kSize{340, 90};
    static constexpr QMargins kPadding{60, 160, 60, 60};
    static constexpr platform::Duration kDismissDelay{500};

    Toast(const OverlayContext& context, const ToastContent& content, ToastManager& manager,
          std::function<void()> onDismiss, QWidget* parent = nullptr);
    ~Toast() override;

    const ToastContent& content() const { return content_; }
    ToastManager& manager() const { return manager_; }
    bool isCritical() const;
    bool isExiting() const { return isExiting_; }
    bool isHovering() const { return isHovering_; }
    // The factor of the stored "notificationScale", followed while the toast exists.
    double sizeFactor() const { return sizeFactor_; }

    // The capsule's frame before any motion or scale, in widget coordinates.
    QRectF capsuleRect() const;
    // Where the capsule's content is drawn: scaled by animationScale × sizeFactor about its centre and moved down by
    // slideOffset.
    QTransform contentTransform() const;

    // The close button's action: asks the manager for the exit unless this toast is already leaving or someone
    // asked first. The view then leaves through its reaction to shouldExit, like after an auto-dismiss.
    void requestDismiss();
    // The pointer entered (true) or left the toast; ignored while exiting.
    void setHovering(bool hovering);

    // The animation state, as named in the view's choreography: each value moves along the curve of the step that
    // set it and repaints the view.
    kit::AnimatedValue slideOffset{this, -150};
    // Scale of the whole toast before the size setting.
    kit::AnimatedValue animationScale{this, 0.85};
    kit::AnimatedValue animationOpacity{this, 0};
    kit::AnimatedValue chargingIconOpacity{this, 0.3};
    // Scale of the blurred background while critical.
    kit::AnimatedValue criticalPulse{this, 1.0};
    // The red ring's opacity while critical; the red symbol is drawn at 1.2 times it.
    kit::AnimatedValue criticalGlowOpacity{this, 0.7};
    // 0 … 1 between the resting and the hovered look of the capsule (base 50 % → 40 %, wash 0 % → 5 %).
    kit::AnimatedValue hoverAmount{this, 0};
    // Shown while the pointer is over the toast, until the exit.
    ToastCloseMotion closeControl{this};

    BatteryBorderAnimation& borderAnimation() { return border_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Layout;

    void after(platform::Duration delay, std::function<void()> step);
    void animate(kit::AnimatedValue& value, double to, const kit::AnimationCurve& curve);
    void startCriticalPulses();
    void animateEntrance();
    void animateCriticalBump();
    void animateExit();
    void onShouldExitChanged(bool value);
    void layoutChildren();
    Layout computeLayout() const;

    const OverlayContext& context_;
    ToastContent content_;
    ToastManager& manager_;
    std::function<void()> onDismiss_;
    double sizeFactor_ = 1.0;
    platform::ObserverToken scaleObserver_;

    bool isHovering_ = false;
    bool isExiting_ = false;
    bool hasAppeared_ = false;
    bool hasDismissed_ = false;

    BatteryBorderAnimation border_{this};
    std::vector<platform::TimerHandle> steps_;
    ToastCloseButton* closeButton_ = nullptr;
    CalculatingIndicator* indicator_ = nullptr;
    kit::HoverTracker* hover_ = nullptr;
};

} // namespace overlays
