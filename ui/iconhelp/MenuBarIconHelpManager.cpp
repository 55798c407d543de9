/*
 * Runs the life of the help card from trigger to closing. A trigger passes a row of checks, waits
 * for a delayed second look, and only then builds a card; the celebration goes straight to
 * presenting. Presenting first tears down the shown card, then takes a new generation number that
 * the card's callbacks carry. Closing paths that carry a number compare it with the current one,
 * and they end in the same teardown, which clears the panel pointer, the card's timers and the
 * rescue flag together.
 */
#include "ui/iconhelp/MenuBarIconHelpManager.h"

#include "foundation/LogManager.h"
#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "ui/iconhelp/MenuBarIconHelpCard.h"
#include "ui/iconhelp/MenuBarIconHelpPanel.h"
#include "ui/iconhelp/MenuBarIconHelpView.h"
#include "ui/menubar/MenuBarIconVisibility.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>

using namespace kit;
using namespace menubar;

namespace iconhelp {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

std::optional<QRect> MenuBarIconHelpManager::primaryScreenVisibleFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    // With a screen top of 0, an available top of 0 is moved down by the strip, while an available
    // top of 30 is kept. Moving the top leaves the bottom edge in place, so the frame gets
    // shorter.
    QRect frame = screen->availableGeometry();
    // The simulated menu bar is a window of ours, which reserves nothing: leave its strip free, as the Mac's
    // visible frame does. A desktop panel that already reserves the top is taken as the menu bar.
    if (frame.top() == screen->geometry().top()) frame.setTop(frame.top() + static_cast<int>(platform::kMenuBarHeight));
    return frame;
}

MenuBarIconHelpManager::MenuBarIconHelpManager(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

MenuBarIconHelpManager::~MenuBarIconHelpManager()
{
    // The celebration's closing timer captures this without a guard, so it must not outlive the
    // manager.
    cardTimers_.clear();
    rechecks_.clear();
    delete panel_;
}

// Null when no card is shown, and also when the panel's content is some other kind of widget, so
// callers must check it.
MenuBarIconHelpView* MenuBarIconHelpManager::view() const
{
    return panel_ ? qobject_cast<MenuBarIconHelpView*>(panel_->content()) : nullptr;
}

// A missing status window also answers false. Callers therefore test for the window separately, so
// that having no icon at all is not taken for a hidden one.
bool MenuBarIconHelpManager::isIconVisible() const
{
    const platform::StatusBarWindow* window = services_.visibility.statusWindow();
    return window && MenuBarIconVisibility::isWindowVisible(*window);
}

void MenuBarIconHelpManager::showIfNeeded(MenuBarIconHelpTrigger trigger, std::function<void()> onOpenSettings)
{
    const QString t = logText(trigger);
    if (kSuppressed.readFrom(services_.defaults)) {
        services_.log.log(QStringLiteral("Menu bar help card: suppressed by user preference (trigger: ") + t + u')');
        return;
    }
    if (!services_.visibility.statusWindow() || isIconVisible()) return;
    const std::optional<platform::Value> autoHide = services_.statusBar.menuBarAutoHidePreference();
    // Only a preference that reads as true stops the card; one that is absent or has no boolean
    // reading counts as not hiding.
    if (autoHide && autoHide->asBool().value_or(false)) {
        services_.log.log(QStringLiteral("Menu bar help card: skipped, menu bar is set to auto-hide (trigger: ") + t +
                          u')');
        return;
    }
    // The card already up keeps its own settings callback, and the one passed with this trigger is
    // dropped. A rescue card does not count as already shown, either here or at the recheck.
    if (panel_ && !isShowingRemovalRescue_) {
        panel_->raise();
        return;
    }
    // The card names a running menu-bar manager: a fresh look at the running applications is in by the recheck.
    services_.visibility.refreshRunningMenuBarManager();
    // Removes handles whose recheck is over, so that repeated triggers do not make the list grow
    // without end.
    std::erase_if(rechecks_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    // Each trigger gets its own recheck. Two triggers 200 ms apart look again at 600 and 800 ms;
    // if the first presents a card, the second finds it and returns.
    rechecks_.push_back(services_.scheduler.schedule(
        kRecheckDelay, [self = QPointer<MenuBarIconHelpManager>(this), trigger, onOpenSettings] {
            if (self) self->presentIfStillHidden(trigger, onOpenSettings);
        }));
}

void MenuBarIconHelpManager::presentIfStillHidden(MenuBarIconHelpTrigger trigger,
                                                  const std::function<void()>& onOpenSettings)
{
    const QString t = logText(trigger);
    if (panel_ && !isShowingRemovalRescue_) return;
    // The same test as before the delay, since an icon may be covered only for a moment. The
    // suppress and auto-hide settings are not read again.
    if (!services_.visibility.statusWindow() || isIconVisible()) {
        services_.log.log(QStringLiteral("Menu bar help card: skipped, occlusion was transient (trigger: ") + t + u')');
        return;
    }
    services_.log.log(QStringLiteral("Menu bar help card: showing (trigger: ") + t + QStringLiteral("; under notch: ") +
                      yesNo(services_.visibility.isUnderNotch()) + u')');
    Card card;
    card.underNotch = services_.visibility.isUnderNotch();
    card.onOpenSettings = onOpenSettings;
    presentCard(std::move(card));
}

void MenuBarIconHelpManager::celebrateIconRestored()
{
    services_.log.log(QStringLiteral("Menu bar help card: celebrating (icon fixed via relaunch)"));
    Card card;
    card.minTicksBeforeCelebrate = MenuBarIconHelpCardState::kNeverCelebrate;
    card.startsCelebrated = true;
    // A function that does nothing, since calling an empty std::function would throw.
    card.onOpenSettings = [] {};
    // Must come before the timer is stored: presenting clears the card timers and raises the
    // generation, so a timer added earlier would be dropped at once and would carry the old
    // number.
    presentCard(std::move(card));
    // Tied to the celebrating card: a card that replaced it in the meantime stays.
    cardTimers_.push_back(services_.scheduler.schedule(kCelebrationCloseDelay,
                                                       [this, generation = generation_] { dismissCard(generation); }));
}

// Dismiss and suppress callbacks already in the card are overwritten with ones bound to this
// generation.
void MenuBarIconHelpManager::presentCard(Card card)
{
    forgetPanel();
    // If card 1 is replaced by card 2, a late dismissal from card 1 arrives with 1, finds 2 and
    // does nothing.
    const std::uint64_t generation = ++generation_;
    // Has to follow the teardown, which resets the flag, and precede the move below, which empties
    // the card.
    isShowingRemovalRescue_ = card.removal.has_value();

    MenuBarIconHelpView::Configuration configuration = std::move(card);
    const QPointer<MenuBarIconHelpManager> self(this);
    configuration.onDismiss = [self, generation] {
        if (self) self->dismissCard(generation);
    };
    configuration.onSuppress = [self, generation] {
        if (self) self->suppressCard(generation);
    };
    auto* view =
        new MenuBarIconHelpView({services_.visibility, services_.scheduler, services_.log}, std::move(configuration));

    panel_ = new MenuBarIconHelpPanel(view);
    // Covers a panel that closes by itself. When the manager closes it, this connection is cut
    // first.
    connect(panel_, &MenuBarIconHelpPanel::closing, this, [this, generation] {
        if (generation == generation_ && panel_) forgetPanel();
    });
    const int width = static_cast<int>(MenuBarIconHelpGeometry::kCardWidth);
    // The width is fixed before the height is asked for, because wrapped text gets taller as it
    // gets narrower. A result of 512 is used as it is, 100 becomes 430 and 900 becomes 700.
    const int fitting =
        std::min(view->heightForWidth(width), static_cast<int>(MenuBarIconHelpGeometry::kMeasureHeight));
    const int height = static_cast<int>(MenuBarIconHelpGeometry::cardHeight(fitting));
    panel_->resize(width, height);

    // Without a frame, whether the function is empty or answers none, the card is centred on the
    // primary screen; with no screen either, it is not moved.
    if (const std::optional<QRect> frame =
            services_.mainScreenVisibleFrame ? services_.mainScreenVisibleFrame() : std::nullopt) {
        panel_->move(MenuBarIconHelpGeometry::cardOrigin(QRectF(*frame)).toPoint());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        panel_->move(screen->geometry().center() - QPoint(width / 2, height / 2));
    }
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void MenuBarIconHelpManager::dismissCard()
{
    forgetPanel();
}

void MenuBarIconHelpManager::dismissCard(std::uint64_t generation)
{
    // The generation does not change when a card closes, so a matching number alone does not prove
    // that a card is still up.
    if (generation != generation_ || !panel_) return;
    forgetPanel();
}

void MenuBarIconHelpManager::suppressCard()
{
    suppressCard(generation_);
}

void MenuBarIconHelpManager::suppressCard(std::uint64_t generation)
{
    // The choice is stored even if the card has since been replaced; only the closing depends on
    // the generation.
    kSuppressed.writeTo(services_.defaults, true);
    services_.log.log(QStringLiteral("Menu bar help card: user chose don't show again"));
    dismissCard(generation);
}

void MenuBarIconHelpManager::forgetPanel()
{
    cardTimers_.clear();
    isShowingRemovalRescue_ = false;
    // Read before the exchange below, because view() goes through panel_ and would answer null
    // afterwards.
    MenuBarIconHelpView* closing = view();
    // Cleared before the panel closes, so code that runs during the close already sees no card.
    // With no card shown, the function ends after resetting timers and flag.
    MenuBarIconHelpPanel* panel = std::exchange(panel_, nullptr);
    if (!panel) return;
    if (closing) closing->stopTimers();
    // Without this, close() could send the closing signal back to the manager in the middle of the
    // teardown.
    panel->disconnect(this);
    panel->close();
    // A button of the card may be what called; the panel goes once that click has returned.
    panel->deleteLater();
}

} // namespace iconhelp
