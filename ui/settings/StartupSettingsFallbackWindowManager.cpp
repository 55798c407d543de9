/*
 * Keeps at most one current settings window, built on demand and dropped when it closes. Showing
 * either brings the visible window forward or builds a new one, with content from the factory or a
 * plain fallback view. Closing runs a callback that clears the manager's pointer first and leaves
 * the deletion to the event loop.
 */
#include "ui/settings/StartupSettingsFallbackWindowManager.h"

#include "foundation/Localized.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/WindowPlacement.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QVBoxLayout>

using namespace foundation;

namespace settings {

namespace {

// Tells its owner when it is about to close (the delegate's windowWillClose).
class FallbackWindow final : public QWidget {
public:
    // With CustomizeWindowHint the window gets just the title and close button listed here, with
    // no minimize or maximize button.
    explicit FallbackWindow(std::function<void()> willClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
          willClose_(std::move(willClose))
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        // The base class decides first, so an ignored close keeps the callback for the next
        // attempt. The exchange empties the member before the call, so the callback runs at most
        // once.
        if (event->isAccepted() && willClose_) std::exchange(willClose_, {})();
    }

private:
    std::function<void()> willClose_;
};

} // namespace

StartupSettingsFallbackWindowManager::StartupSettingsFallbackWindowManager(platform::NotificationCenter& notifications,
                                                                           platform::UserDefaults& defaults)
    : notifications_(notifications), defaults_(defaults)
{
}

StartupSettingsFallbackWindowManager::~StartupSettingsFallbackWindowManager()
{
    // Takes the content down with it. Deleting sends no close event to FallbackWindow, so the
    // callback does not run on a manager being destroyed.
    delete window_.data();
}

QString StartupSettingsFallbackWindowManager::windowTitle()
{
    return localized(QStringLiteral("Ambrel Settings"), "StartupPresentation fallback settings window title");
}

void StartupSettingsFallbackWindowManager::show()
{
    if (window_ && window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    // Does nothing when the pointer is null, as on the first show or after a close.
    delete window_.data();
    auto* window = new FallbackWindow([this] {
        // Dropped at once, released once the close has run its course.
        if (QWidget* closing = window_.data()) closing->deleteLater();
        window_ = nullptr;
    });
    window->setObjectName(QStringLiteral("settingsFallbackWindow"));
    window->setWindowTitle(windowTitle());
    window->setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    SettingsWindowView* view = nullptr;
    if (factory_) view = factory_(window);
    // Covers both a missing factory and one that returned null.
    if (!view) {
        SettingsWindowView::Environment environment{notifications_, defaults_};
        environment.initialPage = SettingsPage::about;
        view = new SettingsWindowView(std::move(environment), {}, window);
    }
    layout->addWidget(view);
    centerOnPrimaryScreen(*window);
    // Set before show(), so window() already answers while the content handles its show event.
    window_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace settings
