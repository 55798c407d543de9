#pragma once

#include "platform/Scheduler.h"
#include "platform/Setting.h"
#include "ui/iconhelp/MenuBarIconHelpView.h"
#include "ui/iconhelp/MenuBarIconRemovalActions.h"
#include "ui/menubar/MenuBarIconHelpTrigger.h"

#include <QtCore/QObject>
#include <QtCore/QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation
namespace menubar {
class MenuBarIconVisibility;
} // namespace menubar
namespace platform {
class StatusBar;
class UserDefaults;
} // namespace platform

namespace iconhelp {

class MenuBarIconHelpPanel;

// The single floating help card for a menu-bar icon that cannot be seen: decides when it is due, builds and
// places its panel at the top right of the main screen, celebrates a relaunch that brought the icon back, and
// shows the rescue card after the user dragged the icon off the bar. At most one card exists; showing one
// replaces the previous one.
//
// Every card carries a generation: its own closing actions and delayed dismissals close that card only, never
// one that replaced it (the rescue card is the user's only way back to a removed icon), and closing a card
// cancels its timers. One per process, owned by the process services. Main thread only; the references must
// outlive it.
class MenuBarIconHelpManager final : public QObject {
    Q_OBJECT
public:
    // "Don't show again"; read as the Mac reads a Boolean.
    static constexpr platform::SettingKey<bool> kSuppressed{"menuBarIconHelpSuppressed", false,
                                                            platform::settingread::macBool};
    static constexpr platform::Duration kRecheckDelay{600};
    static constexpr platform::Duration kCelebrationCloseDelay{3500};

    // The main screen's visible frame (less the menu bar) in Qt's global coordinates, or none without a screen.
    using VisibleFrame = std::function<std::optional<QRect>()>;

    struct Services {
        menubar::MenuBarIconVisibility& visibility;
        platform::StatusBar& statusBar;
        platform::UserDefaults& defaults;
        foundation::LogManager& log;
        platform::Scheduler& scheduler;
        VisibleFrame mainScreenVisibleFrame = primaryScreenVisibleFrame;
    };

    // What a card shows; its dismiss and suppress callbacks are the manager's own and are set when it is presented.
    using Card = MenuBarIconHelpView::Configuration;

    // The primary screen's available geometry, less the menu-bar strip when nothing else reserves the top.
    static std::optional<QRect> primaryScreenVisibleFrame();

    explicit MenuBarIconHelpManager(Services services, QObject* parent = nullptr);
    ~MenuBarIconHelpManager() override;

    // Shows the card 0.6 s later when it is due: not suppressed, the icon hidden, the menu bar not auto-hiding,
    // and no normal card already shown (that one comes to the front instead).
    void showIfNeeded(menubar::MenuBarIconHelpTrigger trigger, std::function<void()> onOpenSettings);
    // The celebrating card, closed 3.5 s later unless it was closed or replaced first.
    void celebrateIconRestored();
    // Replaces any shown card by a new one.
    void presentCard(Card card);
    // Closes the shown card, whichever it is.
    void dismissCard();
    // Records "don't show again" and closes the shown card.
    void suppressCard();

    MenuBarIconHelpPanel* panel() const { return panel_; }
    MenuBarIconHelpView* view() const;
    bool isShowingRemovalRescue() const { return isShowingRemovalRescue_; }

private:
    void presentIfStillHidden(menubar::MenuBarIconHelpTrigger trigger, const std::function<void()>& onOpenSettings);
    // Closes the card of `generation` if it is still the one shown.
    void dismissCard(std::uint64_t generation);
    void suppressCard(std::uint64_t generation);
    void forgetPanel();
    bool isIconVisible() const;

    Services services_;
    MenuBarIconHelpPanel* panel_ = nullptr;
    bool isShowingRemovalRescue_ = false;
    std::uint64_t generation_ = 0;
    // The shown card's own timers; closing it cancels them.
    std::vector<platform::TimerHandle> cardTimers_;
    // The delayed re-checks of showIfNeeded, which belong to no card.
    std::vector<platform::TimerHandle> rechecks_;
};

} // namespace iconhelp
