/*
 * Keeps at most one release-notes window and pairs it with one dismiss action. Both ways of
 * closing meet in handleWindowClose(), reached through the window's closing signal; cutting that
 * connection first is how a window goes away without its action.
 */
#include "ui/whatsnew/WhatsNewWindowManager.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/whatsnew/FloatingPanelWindow.h"
#include "ui/whatsnew/WhatsNewView.h"

#include <algorithm>

using namespace kit;
using namespace foundation;

namespace whatsnew {

WhatsNewWindowManager::WhatsNewWindowManager(QObject* parent) : QObject(parent) {}

WhatsNewWindowManager::~WhatsNewWindowManager()
{
    // The process is ending: the window goes without its action.
    if (window_) {
        window_->disconnect(this);
        delete window_.data();
    }
}

int WhatsNewWindowManager::windowHeight(int visibleItemCount)
{
    // 4 visible items give 400 + 280 = 680; 2 give 540, raised to 610; 6 give 820, lowered to 760.
    return std::clamp(400 + 70 * visibleItemCount, kMinimumHeight, kMaximumHeight);
}

void WhatsNewWindowManager::show(const WhatsNewVersion& version, std::function<void()> onDismiss)
{
    if (window_) {
        // Told nothing of its closing, the replaced window never runs its action.
        FloatingPanelWindow* old = window_;
        old->disconnect(this);
        old->close();
        old->deleteLater();
        window_.clear();
    }
    onDismiss_ = std::move(onDismiss);

    const int height = windowHeight(version.totalVisibleItemCount());
    // The guarded pointer turns the callback into a no-op once the manager is gone.
    auto* view = new WhatsNewView(version, height, [manager = QPointer<WhatsNewWindowManager>(this)] {
        if (manager && manager->window_) manager->window_->close();
    });
    auto* window = new FloatingPanelWindow(view, localized(QStringLiteral("What's New"), "What's New window title"));
    window->setObjectName(QStringLiteral("WhatsNewWindow"));
    setWindowColorScheme(window, ColorScheme::dark);
    connect(window, &FloatingPanelWindow::closing, this, [this, window] { handleWindowClose(window); });
    window_ = window;
    window->present();
}

FloatingPanelWindow* WhatsNewWindowManager::window() const
{
    return window_;
}

WhatsNewView* WhatsNewWindowManager::view() const
{
    return window_ ? static_cast<WhatsNewView*>(window_->content()) : nullptr;
}

void WhatsNewWindowManager::handleWindowClose(FloatingPanelWindow* window)
{
    if (window != window_) return;
    window_.clear();
    window->disconnect(this);
    // Deletion is deferred because this runs inside the window's own signal.
    window->deleteLater();
    // Moved out before the call, since an action that calls show() assigns onDismiss_ anew while
    // it is still running.
    std::function<void()> action = std::exchange(onDismiss_, nullptr);
    if (action) action();
}

} // namespace whatsnew
