#pragma once

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/kit/SymbolName.h"
#include "ui/overlays/ToastContent.h"
#include "ui/overlays/ToastMotion.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace overlays {

class ToastManager;
struct OverlayContext;

// The device toast's rules, free of pixels.

// "%lld%% Remaining" for a low-battery alert, "%lld%% Charged" for a charged one, filled with `percent`.
QString deviceToastPercentText(battery::AlertType type, std::int64_t percent);
// The symbols the device's kind offers, best first.
std::vector<kit::SymbolName> deviceSymbolCandidates(const devices::BluetoothDevice& device);
// The first candidate the symbol set can draw, else "battery.100".
kit::SymbolName resolveDeviceSymbol(const std::vector<kit::SymbolName>& candidates);

// The name line: the 20-point bold font shrunk as far as 0.75 of its size to fit `width`, and the text cut at
// the tail when even that is too wide.
struct DeviceToastNameLine {
    QFont font;
    QString text;
};
DeviceToastNameLine fitDeviceName(const QString& name, qreal width);

// Where the parts of the toast lie in its own 340 × 90 frame, before its scale and offset.
struct DeviceToastGeometry {
    QRectF capsule;     // the whole toast
    QRectF border;      // the level border, inset 8
    QRectF icon;        // 48 × 48
    QRectF textColumn;  // the room the name and percent lines may take
    QRectF closeButton; // the 42-point circle, 24 from the padded row's trailing edge
};
DeviceToastGeometry deviceToastGeometry();

// The toast for the battery of another device: a dark blurred 340 × 90 capsule with the device's symbol in the
// alert's colour, its name, the percent line and the level border. It plays its own entry when it comes on
// screen, shows a close control while the pointer is over it, and plays its exit when its ToastManager asks
// (shouldExit); onDismiss runs once, 0.28 s after the exit began. The view never times out by itself.
//
// Its size hint is the toast's 340 × 90 frame, so a panel sizes itself around the toast alone; inside a panel it
// spreads over the panel's whole area to give its motion and shadow room, and keeps the toast where the panel's
// layout placed it. Scaled by the "notificationScale" setting, which it follows while shown. Timing of the
// delayed steps (the centred settle, the dismissal) comes from the given OverlayContext's scheduler; the motion
// itself runs on the kit's animation clock; while hidden it moves nothing, as the battery toast. Dark appearance
// always. Main thread only; the context outlives the view.
class DeviceToast : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kToastSize{340, 90};
    static constexpr int kDismissDelayMs = 280;
    static constexpr int kCentredSettleDelayMs = 300;

    DeviceToast(const OverlayContext& context, const DeviceToastContent& content, ToastManager& manager,
                std::function<void()> onDismiss, QWidget* parent = nullptr);
    ~DeviceToast() override;

    const DeviceToastContent& content() const { return content_; }
    kit::SymbolName symbolName() const { return symbol_; }
    QString percentText() const;
    // The factor of "notificationScale" now in effect.
    double scaleFactor() const { return scaleFactor_; }

    // View state. The animated values move along the curve of the step that set them and repaint the view.
    kit::AnimatedValue slideOffset{this, -150};
    kit::AnimatedValue animationScale{this, 0.85};
    kit::AnimatedValue animationOpacity{this, 0};
    // 0 → 1 over the hover ease, for the capsule fills.
    kit::AnimatedValue hoverAmount{this, 0};
    // Shown while the pointer is over the toast, until the exit.
    ToastCloseMotion closeControl{this};
    bool isHovering() const { return isHovering_; }
    bool isExiting() const { return isExiting_; }
    // Where the toast's frame lies in this widget now that the panel's layout placed it.
    QRectF toastFrame() const;

    // Entry, run once when the view first comes on screen.
    void animateIn();
    // The pointer entered (true) or left the toast.
    void setHovering(bool hovering);
    // The close control: asks the manager for the exit, once per toast.
    void requestClose();
    // The exit: once, then onDismiss 0.28 s later.
    void animateOut();

    QSize sizeHint() const override { return kToastSize; }
    QSize minimumSizeHint() const override { return kToastSize; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void animate(kit::AnimatedValue& value, double to, const kit::AnimationCurve& curve);
    void spreadOverParent();
    // Maps a point of this widget into the toast's own 340 × 90 frame, undoing its scale and offset.
    QPointF toToast(const QPointF& point) const;

    const OverlayContext& context_;
    DeviceToastContent content_;
    QPointer<ToastManager> manager_;
    std::function<void()> onDismiss_;
    kit::SymbolName symbol_;
    double scaleFactor_ = 1.0;
    platform::ObserverToken scaleObserver_;
    platform::TimerHandle settleTask_;
    platform::TimerHandle dismissTask_;
    QRectF layoutFrame_; // the 340 × 90 place the panel's layout gave, in the parent's coordinates
    bool appeared_ = false;
    bool dismissed_ = false;
    bool isHovering_ = false;
    bool isExiting_ = false;
};

} // namespace overlays
