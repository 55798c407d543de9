#pragma once

#include "platform/Scheduler.h"
#include "ui/iconhelp/MenuBarIconHelpCard.h"
#include "ui/iconhelp/MenuBarIconRemovalActions.h"
#include "ui/iconhelp/PopoverCardShape.h"
#include "ui/kit/Animation.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace foundation {
class LogManager;
} // namespace foundation
namespace menubar {
class MenuBarIconVisibility;
} // namespace menubar

namespace iconhelp {

// The content of the floating help card: why the menu-bar icon is gone, in one of four variants, with the
// fixes as buttons; a once-a-second heartbeat that turns it into a short celebration once the icon is back.
// Started celebrating, it greets the user after a relaunch that restored the icon. Always dark; 372 points
// wide, its height from its content (heightForWidth). Main thread only; the references must outlive it.
//
// Its timers (the heartbeat and the dismissal 3 s after a celebration) belong to it: destroying the view,
// as closing its card does, cancels them.
//
// The change between the help card and the celebration runs on a spring (response 0.35 s, damping 0.75): the view
// draws pictures of the leaving and the entering content as HelpCardContentTransition places them, and the new
// content's widgets come out once the spring has settled.
class MenuBarIconHelpView : public QWidget {
    Q_OBJECT
public:
    struct Configuration {
        bool underNotch = false;
        std::int64_t minTicksBeforeCelebrate = 1;
        bool showsTestControls = false;
        std::optional<MenuBarIconRemovalActions> removal;
        bool startsCelebrated = false;
        std::function<void()> onOpenSettings;
        std::function<void()> onDismiss;
        std::function<void()> onSuppress;
    };

    struct Services {
        menubar::MenuBarIconVisibility& visibility;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
    };

    static constexpr platform::Duration kHeartbeatInterval{1000};
    static constexpr platform::Duration kCelebrationDismissDelay{3000};
    // The card stands this far inside the top and bottom of its panel.
    static constexpr int kOuterMargin = 3;

    static QColor ambrelGreen();
    static PopoverCardShape cardShape() { return {16, 24, 10, 103}; }

    MenuBarIconHelpView(Services services, Configuration configuration, QWidget* parent = nullptr);
    ~MenuBarIconHelpView() override;

    const MenuBarIconHelpCardState& state() const { return state_; }
    // The variant the content shows now (the help card's, also while celebrating).
    MenuBarIconHelpVariant variant() const;
    // One heartbeat, as the timer runs it.
    void heartbeatTick();
    // Cancels the heartbeat and a pending dismissal: the card is closing.
    void stopTimers();
    static kit::AnimationCurve contentChangeCurve() { return kit::AnimationCurve::spring(0.35, 0.75); }
    // True while the contents change; then the view draws them as this gives.
    bool isChangingContent() const { return changeProgress_.isMoving(); }
    HelpCardContentTransition contentTransition() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Border;

    void rebuild();
    void changeContent(QPixmap leaving);
    void endContentChange();
    QWidget* buildHelpCard();
    QWidget* buildCelebration();
    void setFound(bool found);
    void run(MenuBarIconHelpButton::Action action);
    QRectF cardRect() const;

    Services services_;
    Configuration configuration_;
    MenuBarIconHelpCardState state_;
    platform::TimerHandle heartbeat_;
    platform::TimerHandle celebrationDismissal_;
    QWidget* content_ = nullptr;
    Border* border_ = nullptr;
    // The height the card had as a help card, which a celebration that follows keeps.
    int helpCardHeight_ = 0;
    // The change of contents under way: pictures of both and how far it has come.
    QPixmap leavingPicture_;
    QPixmap enteringPicture_;
    bool toCelebration_ = false;
    kit::AnimatedValue changeProgress_{this, 1};
};

} // namespace iconhelp
