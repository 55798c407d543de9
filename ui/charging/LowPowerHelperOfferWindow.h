#pragma once

#include "charging/LowPowerModeController.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class Card;
class ChargingService;
class LowPowerHelperOfferView;

// The offer's window: borderless-looking with a close control of its own, floating above other windows, movable by
// its background, 420 points wide and as high as its view needs (at least 160). It keeps its centre when a phase
// change re-fits it. Main thread.
class LowPowerHelperOfferWindow : public QWidget {
    Q_OBJECT

public:
    // Both must outlive the window.
    LowPowerHelperOfferWindow(LowPowerModeController& controller, ChargingService& charging);

    LowPowerHelperOfferView& view() { return *view_; }
    // Sizes the window to its view around its current centre, or around centre when given.
    void layOut(std::optional<QPointF> centre = std::nullopt);
    // Closes without telling the controller (the controller asked).
    void closeQuietly();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    LowPowerModeController& controller_;
    Card* card_ = nullptr;
    LowPowerHelperOfferView* view_ = nullptr;
    bool closingQuietly_ = false;
    std::optional<QPoint> dragOffset_;
};

// The controller's offer window in this process: each show() builds a new window centred on the screen under the
// mouse pointer and brings it to the front; close() closes it. Main thread.
class LowPowerHelperOfferPresenter final : public LowPowerModeController::OfferWindow {
public:
    // Both must outlive the presenter.
    LowPowerHelperOfferPresenter(LowPowerModeController& controller, ChargingService& charging)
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
    LowPowerModeController& controller_;
    ChargingService& charging_;
    QPointer<LowPowerHelperOfferWindow> window_;
};
