#pragma once

#include "ui/energy/EnergyInsight.h"
#include "ui/kit/ColorScheme.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace energyui {

class QuitConfirmation;

namespace energyinsightcard {
class ActionButton;
class IconView;
} // namespace energyinsightcard

// One finding as a card: the coloured symbol, the title (with the app's icon), the explanation wrapping over as many
// lines as it needs, and up to two capsule buttons. The primary card is tinted with the finding's colour, the others
// stay neutral. A destructive action never runs on its press: the card first shows its confirmation ("Quit this
// app?", naming the applications that would quit when they are not the app shown), and runs the action only on its
// Quit button; Cancel drops it. The confirmation is the card's own state, so it survives setInsight() with the same
// finding. Main thread.
class EnergyInsightCard final : public QWidget {
    Q_OBJECT

public:
    // The card's colours in a scheme; which button gets which depends on its place, not on isDestructive.
    struct Colors {
        QColor fill;
        QColor outline;
        QColor primaryButtonFill;
        QColor primaryButtonOutline;
        QColor primaryButtonText;
        QColor secondaryButtonFill;
        QColor secondaryButtonOutline;
        QColor secondaryButtonText;
        bool operator==(const Colors&) const = default;
    };
    static Colors colors(const EnergyInsight& insight, bool isPrimary, kit::ColorScheme scheme);

    static constexpr int kPadding = 14;
    static constexpr qreal kCornerRadius = 10;

    EnergyInsightCard(EnergyInsight insight, bool isPrimary, QWidget* parent = nullptr);
    ~EnergyInsightCard() override;

    // Shows a rebuilt finding of the same id (or a new place in the list); an open confirmation stays open.
    void setInsight(EnergyInsight insight, bool isPrimary);
    const EnergyInsight& insight() const { return insight_; }
    bool isPrimary() const { return isPrimary_; }

    // The confirmation of a destructive action is showing.
    bool isConfirmingQuit() const { return confirmingQuit_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void press(const EnergyInsightAction& action);
    void confirm();
    void cancel();

    EnergyInsight insight_;
    bool isPrimary_ = false;
    bool confirmingQuit_ = false;
    // The destructive action waiting for the user's answer.
    std::function<void()> pendingQuit_;
    QStringList pendingOtherApps_;

    energyinsightcard::IconView* icon_ = nullptr;
    energyinsightcard::IconView* appIcon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    energyinsightcard::ActionButton* primaryButton_ = nullptr;
    energyinsightcard::ActionButton* secondaryButton_ = nullptr;
    QuitConfirmation* confirmation_ = nullptr;
};

} // namespace energyui
