#pragma once

#include "charging/LowPowerModeController.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <optional>

namespace charging {
class ChargingService;
} // namespace charging

namespace chargingui {

class LowPowerHelperNudgeView;

// The window's frame for its view's fitted size around a centre: 420 points wide, the fitted height rounded up and
// at least 160, the origin rounded to whole points (halves away from zero).
QRect lowPowerHelperOfferFrame(QSizeF fitted, QPointF centre);

// The offer's window: a titled window whose title bar is hidden and transparent, so the view fills it up to the
// window's rounded corners and only the window controls show over it (close enabled; minimise and zoom disabled,
// as the window is neither miniaturisable nor resizable). Floating above other windows, movable by its
// background, dark, 420 points wide and as high as its view needs (at least 160). When what the view shows
// changes, it fits the window again around its current centre. Main thread.
class LowPowerHelperOfferWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 160;
    static constexpr qreal kCornerRadius = 10;

    // Both must outlive the window.
    LowPowerHelperOfferWindow(charging::LowPowerModeController& controller, charging::ChargingService& charging);

    LowPowerHelperNudgeView& view() { return *view_; }
    // Sizes the window to its view around its current centre, or around centre when given.
    void layOut(std::optional<QPointF> centre = std::nullopt);
    // Closes without telling the controller (the controller asked).
    void closeQuietly();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    charging::LowPowerModeController& controller_;
    LowPowerHelperNudgeView* view_ = nullptr;
    QWidget* edge_ = nullptr;
    bool closingQuietly_ = false;
    std::optional<QPoint> dragOffset_;
};

// The controller's offer window in this process: each show() builds a new window centred on the screen under the
// mouse pointer and brings it to the front; close() closes it. Main thread.
class LowPowerHelperOfferPresenter final : public charging::LowPowerModeController::OfferWindow {
public:
    // Both must outlive the presenter.
    LowPowerHelperOfferPresenter(charging::LowPowerModeController& controller, charging::ChargingService& charging)
        : controller_(controller), charging_(charging)
    {
    }
    ~LowPowerHelperOfferPresenter() override;

    // The open window, or null.
    LowPowerHelperOfferWindow* window() const { return window_; }

    // Interface: LowPowerModeController::OfferWindow
    void show() override;
    void close() override;

private:
    charging::LowPowerModeController& controller_;
    charging::ChargingService& charging_;
    QPointer<LowPowerHelperOfferWindow> window_;
};

} // namespace chargingui
