#pragma once

#include "platform/NotificationCenter.h"
#include "ui/settings/SettingsPage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QScrollArea;

namespace platform {
class UserDefaults;
}

// Posted with userInfo ["page": raw value] to switch an open settings window to that page.
inline constexpr const char* kSettingsNavigateToPageNotification = "ambrelSettingsNavigateToPage";

// One-shot flags: the settings window opens on that page once, then clears the flag.
inline constexpr const char* kOpenSettingsToAboutOnceKey = "ambrel_openSettingsToAboutOnce";
inline constexpr const char* kOpenSettingsToWidgetsOnceKey = "ambrel_openSettingsToWidgetsOnce";
inline constexpr const char* kOpenSettingsToDevicesOnceKey = "ambrel_openSettingsToDevicesOnce";

// The settings window's content: the sidebar of pages and the selected page under its title, scrolling. A page's
// widget comes from the page factory, created afresh each time the page is selected and destroyed when another is;
// pages it gives no widget for (and every page without a factory) are still empty. Main thread only; the centre and
// the defaults must outlive the view.
class SettingsWindowView final : public QWidget {
    Q_OBJECT
public:
    // The widget of `page`, parented to `parent`, or null for a page that has none yet.
    using PageFactory = std::function<QWidget*(SettingsPage page, QWidget* parent)>;

    SettingsWindowView(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                       QWidget* parent = nullptr, PageFactory pages = {});

    // Asks an open settings window to show page; with none open nothing happens.
    static void navigate(platform::NotificationCenter& notifications, SettingsPage page);

    SettingsPage selectedPage() const { return selected_; }
    // The selected page's widget, or null.
    QWidget* pageWidget() const { return page_.data(); }
    void select(SettingsPage page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void consumeOneShotFlags();

    platform::UserDefaults& defaults_;
    platform::ObserverToken navigateObserver_;
    QListWidget* sidebar_ = nullptr;
    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageFactory pages_;
    QPointer<QWidget> page_;
    std::optional<SettingsPage> shown_;
    SettingsPage selected_ = SettingsPage::general;
};
