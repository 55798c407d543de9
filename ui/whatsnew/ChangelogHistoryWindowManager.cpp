/*
 * Owns at most one current history window and replaces it on each show(). The view's close button
 * reaches dismiss() through a callback, and both that path and a close by the window itself end in
 * the window's closing signal, whose handler schedules the deletion.
 */
#include "ui/whatsnew/ChangelogHistoryWindowManager.h"

#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "ui/whatsnew/ChangelogHistoryView.h"
#include "ui/whatsnew/FloatingPanelWindow.h"
#include "ui/whatsnew/WhatsNewManager.h"

using namespace foundation;

namespace whatsnew {

ChangelogHistoryWindowManager::ChangelogHistoryWindowManager(WhatsNewManager& whatsNew,
                                                             LocalizationManager& localization, QObject* parent)
    : QObject(parent), whatsNew_(whatsNew), localization_(localization)
{
}

// The window has no parent, so nothing else would delete it. If it has already gone, the pointer
// is null and the delete does nothing.
ChangelogHistoryWindowManager::~ChangelogHistoryWindowManager()
{
    delete window_.data();
}

void ChangelogHistoryWindowManager::show()
{
    dismiss();
    auto* view = new ChangelogHistoryView([this] { dismiss(); }, whatsNew_.historyVersions(), localization_.locale());
    auto* window =
        new FloatingPanelWindow(view, localized(QStringLiteral("Changelog"), "Changelog history window title"));
    window->setObjectName(QStringLiteral("ChangelogHistoryWindow"));
    // Closed by its title bar, it goes too, so nothing keeps a closed window.
    connect(window, &FloatingPanelWindow::closing, this, [this, window] {
        if (window_ == window) window_.clear();
        // Deferred because closing is emitted from inside the window's closeEvent, possibly during
        // a click on a button within it; deleting at once would destroy objects still in use.
        window->deleteLater();
    });
    window_ = window;
    window->present();
}

void ChangelogHistoryWindowManager::dismiss()
{
    if (!window_) return;
    FloatingPanelWindow* window = window_;
    // Cleared before close(), which emits closing synchronously: a nested dismiss() then finds
    // nothing to close.
    window_.clear();
    window->close();
}

FloatingPanelWindow* ChangelogHistoryWindowManager::window() const
{
    return window_;
}

ChangelogHistoryView* ChangelogHistoryWindowManager::view() const
{
    return window_ ? static_cast<ChangelogHistoryView*>(window_->content()) : nullptr;
}

} // namespace whatsnew
