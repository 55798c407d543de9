#pragma once

#include "charging/LowPowerModeController.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

class ChargingService;
class QLabel;
class QPushButton;

// What the helper offer shows in one phase. Texts are localized; a failure's error text is shown as it is.
struct LowPowerHelperOfferContent {
    enum class Action { none, install, openLoginItems, close };

    SymbolName symbol = "key.fill"_sym;
    SystemColor tint = SystemColor::orange;
    QString title;
    QString body;
    Action primary = Action::none;
    QString primaryTitle;
    Action secondary = Action::none;
    QString secondaryTitle;

    friend bool operator==(const LowPowerHelperOfferContent&, const LowPowerHelperOfferContent&) = default;
};

// The offer's rules: the phase, and whether the helper waits for the user's approval in Login Items (which only
// the installing phase tells).
LowPowerHelperOfferContent lowPowerHelperOfferContent(const NudgePhase& phase, bool needsApproval);

// The window's frame for the view's fitted size around a centre: 420 points wide, the fitted height rounded up
// and at least 160, the origin rounded half away from zero.
QRect lowPowerHelperOfferFrame(QSizeF fitted, QPointF centre);

// The offer to install the privileged helper after a password switch of Low Power Mode: a symbol, a title, a
// line of text and up to two buttons, following the controller's phase and the helper's status. Main thread.
class LowPowerHelperOfferView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 420;
    static constexpr int kMeasuringHeight = 1200;
    static constexpr int kMinimumHeight = 160;

    // Both must outlive the view.
    LowPowerHelperOfferView(LowPowerModeController& controller, ChargingService& charging, QWidget* parent = nullptr);

    const LowPowerHelperOfferContent& content() const { return content_; }
    // The height the view needs at kWidth.
    int fittedHeight() const;

Q_SIGNALS:
    // The content changed (and with it, perhaps, the height).
    void contentChanged();

private:
    void render();
    void trigger(LowPowerHelperOfferContent::Action action);

    LowPowerModeController& controller_;
    ChargingService& charging_;
    LowPowerHelperOfferContent content_;
    QWidget* symbol_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    QPushButton* primary_ = nullptr;
    QPushButton* secondary_ = nullptr;
};
