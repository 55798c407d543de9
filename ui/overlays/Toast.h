#pragma once

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/overlays/BatteryGradientBorder.h"
#include "ui/overlays/ToastContent.h"
#include "ui/overlays/ToastManager.h"

#include <QtCore/QByteArray>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class CalculatingIndicator;
struct OverlayContext;
class HoverTracker;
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
// and fades in between are drawn on Qt's animation clock. Main thread only; the context and the manager must outlive
// the view.
class Toast : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal slideOffset READ slideOffset WRITE setSlideOffset)
    Q_PROPERTY(qreal animationScale READ animationScale WRITE setAnimationScale)
    Q_PROPERTY(qreal animationOpacity READ animationOpacity WRITE setAnimationOpacity)
    Q_PROPERTY(qreal chargingIconOpacity READ chargingIconOpacity WRITE setChargingIconOpacity)
    Q_PROPERTY(qreal criticalPulse READ criticalPulse WRITE setCriticalPulse)
    Q_PROPERTY(qreal criticalGlowOpacity READ criticalGlowOpacity WRITE setCriticalGlowOpacity)
    Q_PROPERTY(qreal hoverAmount READ hoverAmount WRITE setHoverAmount)
    Q_PROPERTY(qreal closeButtonOpacity READ closeButtonOpacity WRITE setCloseButtonOpacity)
    Q_PROPERTY(qreal closeButtonScale READ closeButtonScale WRITE setCloseButtonScale)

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

    // The value an animated property was last sent to and how; nothing when it never was.
    struct MotionStep {
        QVariant to;
        AnimationCurve curve;
    };
    std::optional<MotionStep> lastMotion(const QByteArray& property) const;

    // Animation state, as named in the view's choreography.
    qreal slideOffset() const { return slideOffset_; }
    void setSlideOffset(qreal value);
    qreal animationScale() const { return animationScale_; }
    void setAnimationScale(qreal value);
    qreal animationOpacity() const { return animationOpacity_; }
    void setAnimationOpacity(qreal value);
    qreal chargingIconOpacity() const { return chargingIconOpacity_; }
    void setChargingIconOpacity(qreal value);
    qreal criticalPulse() const { return criticalPulse_; }
    void setCriticalPulse(qreal value);
    qreal criticalGlowOpacity() const { return criticalGlowOpacity_; }
    void setCriticalGlowOpacity(qreal value);
    // 0 … 1 between the resting and the hovered look of the capsule (base 50 % → 40 %, wash 0 % → 5 %).
    qreal hoverAmount() const { return hoverAmount_; }
    void setHoverAmount(qreal value);
    qreal closeButtonOpacity() const { return closeButtonOpacity_; }
    void setCloseButtonOpacity(qreal value);
    qreal closeButtonScale() const { return closeButtonScale_; }
    void setCloseButtonScale(qreal value);

    BatteryBorderAnimation& borderAnimation() { return border_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Layout;

    void animate(const QByteArray& property, const QVariant& to, const AnimationCurve& curve);
    void after(platform::Duration delay, std::function<void()> step);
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

    qreal slideOffset_ = -150;
    qreal animationScale_ = 0.85;
    qreal animationOpacity_ = 0;
    qreal chargingIconOpacity_ = 0.3;
    qreal criticalPulse_ = 1.0;
    qreal criticalGlowOpacity_ = 0.7;
    qreal hoverAmount_ = 0;
    qreal closeButtonOpacity_ = 0;
    qreal closeButtonScale_ = 0.8;
    bool isHovering_ = false;
    bool isExiting_ = false;
    bool hasAppeared_ = false;
    bool hasDismissed_ = false;

    BatteryBorderAnimation border_;
    std::map<QByteArray, MotionStep> motions_;
    std::vector<platform::TimerHandle> steps_;
    ToastCloseButton* closeButton_ = nullptr;
    CalculatingIndicator* indicator_ = nullptr;
    HoverTracker* hover_ = nullptr;
};
