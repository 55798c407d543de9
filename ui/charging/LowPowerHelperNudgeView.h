#pragma once

#include "charging/LowPowerModeController.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/VisualEffectView.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace charging {
class ChargingService;
} // namespace charging

namespace chargingui {

// One button of the offer. A symbol makes it an icon label: the symbol at 11 points, 5 points before the title.
struct LowPowerHelperNudgeButton {
    enum class Action { closeOfferWindow, installHelper, openLoginItems };
    enum class Style { bordered, borderedProminent };
    // Escape presses the cancel button, Return the default one.
    enum class Shortcut { cancelAction, defaultAction };

    QString title;
    std::optional<kit::SymbolName> symbol;
    Style style = Style::bordered;
    Shortcut shortcut = Shortcut::cancelAction;
    Action action = Action::closeOfferWindow;

    friend bool operator==(const LowPowerHelperNudgeButton&, const LowPowerHelperNudgeButton&) = default;
};

// A line of text of the offer, and the points left free below it.
struct LowPowerHelperNudgeText {
    enum class Style { title, body, finePrint, statusLine };

    Style style = Style::body;
    QString text;
    // Extra points between wrapped lines.
    qreal lineSpacing = 0;
    qreal bottomPadding = 0;
    // A small indeterminate spinner 10 points before the text.
    bool spinner = false;

    friend bool operator==(const LowPowerHelperNudgeText&, const LowPowerHelperNudgeText&) = default;
};

// What the offer shows for one phase: the badge over the app icon, the texts top to bottom, then the button row
// (a leading button at the left edge, a trailing one at the right; neither means no row). Texts are localized,
// except a failure's message, which is shown as it arrives.
struct LowPowerHelperNudgeContent {
    enum class Kind { offer, installing, approval, done, failed };

    Kind kind = Kind::offer;
    kit::SymbolName badgeSymbol = kit::SymbolName::fromString(QStringLiteral("leaf.circle.fill"));
    kit::SystemColor badgeColor = kit::SystemColor::yellow;
    std::vector<LowPowerHelperNudgeText> texts;
    std::optional<LowPowerHelperNudgeButton> leadingButton;
    std::optional<LowPowerHelperNudgeButton> trailingButton;

    friend bool operator==(const LowPowerHelperNudgeContent&, const LowPowerHelperNudgeContent&) = default;
};

// The offer's rules: the controller's phase, and whether macOS waits for the user to allow the helper under Login
// Items (which only the installing phase shows).
LowPowerHelperNudgeContent lowPowerHelperNudgeContent(const charging::NudgePhase& phase, bool awaitingApproval);

// The button a key presses: Escape the cancel button, Return (or Enter) the default one; nullopt when the content
// has no such button or for any other key.
enum class LowPowerHelperNudgeKey { escape, returnKey };
std::optional<LowPowerHelperNudgeButton::Action> lowPowerHelperNudgeKeyAction(const LowPowerHelperNudgeContent& content,
                                                                              LowPowerHelperNudgeKey key);

// The translucent dark glass behind the offer: the HUD window's material blended with what lies behind the
// window, always active and always dark, whatever the window's appearance.
class LowPowerGlassBackground : public kit::VisualEffectView {
    Q_OBJECT
public:
    explicit LowPowerGlassBackground(QWidget* parent = nullptr);

    // The glass has no corners of its own; it follows those of the window it fills.
    void setWindowCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal windowCornerRadius_ = 0;
};

// One content of the offer laid out in the offer's column, over nothing: the app icon with the badge, then the
// texts and the button row, padded 24 at the sides, 34 at the top and 32 at the bottom. Stateless: it shows what
// it is given and reports button presses. Centred vertically when given more height than it needs.
class LowPowerHelperNudgeContentView : public QWidget {
    Q_OBJECT

public:
    explicit LowPowerHelperNudgeContentView(QWidget* parent = nullptr);

    const LowPowerHelperNudgeContent& content() const { return content_; }
    // Swaps the content at once, without animation.
    void setContent(const LowPowerHelperNudgeContent& content);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void buttonPressed(LowPowerHelperNudgeButton::Action action);

private:
    void build();

    LowPowerHelperNudgeContent content_;
    QWidget* header_ = nullptr;
    QWidget* phaseContent_ = nullptr;
};

// The whole content of the offer window: the glass, a black veil and a white sheen fading down to the middle,
// under the content of the controller's phase and the helper's status (it keeps no state of its own and renders
// again whenever either changes). Dark, whatever the application's appearance. Escape and Return press the
// content's cancel and default buttons. Main thread.
class LowPowerHelperNudgeView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 420;

    // Both must outlive the view.
    LowPowerHelperNudgeView(charging::LowPowerModeController& controller, charging::ChargingService& charging,
                            QWidget* parent = nullptr);

    const LowPowerHelperNudgeContent& content() const { return contentView_->content(); }
    // The view's ideal height at kWidth: every text wrapped to as many lines as it needs.
    int fittedHeight() const;
    // The window gives the corners: the background layers follow its corner radius.
    void setCornerRadius(qreal radius);

Q_SIGNALS:
    // The shown content changed (and with it, perhaps, the height).
    void contentChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void perform(LowPowerHelperNudgeButton::Action action);

    charging::LowPowerModeController& controller_;
    charging::ChargingService& charging_;
    LowPowerGlassBackground* glass_ = nullptr;
    QWidget* shade_ = nullptr;
    LowPowerHelperNudgeContentView* contentView_ = nullptr;
};

} // namespace chargingui
