#pragma once

#include "platform/NotificationCenter.h"
#include "ui/settings/SettingsPage.h"

#include <QtWidgets/QWidget>

class QLabel;
class QListWidget;

namespace platform {
class UserDefaults;
}

// Posted with userInfo ["page": raw value] to switch an open settings window to that page.
inline constexpr const char* kSettingsNavigateToPageNotification = "ambrelSettingsNavigateToPage";

// One-shot flags: the settings window opens on that page once, then clears the flag.
inline constexpr const char* kOpenSettingsToAboutOnceKey = "ambrel_openSettingsToAboutOnce";
inline constexpr const char* kOpenSettingsToWidgetsOnceKey = "ambrel_openSettingsToWidgetsOnce";
inline constexpr const char* kOpenSettingsToDevicesOnceKey = "ambrel_openSettingsToDevicesOnce";

// The settings window's content: the sidebar of pages and the selected page. The pages themselves are
// still empty. Main thread only; the centre and the defaults must outlive the view.
class SettingsWindowView final : public QWidget {
    Q_OBJECT
public:
    SettingsWindowView(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                       QWidget* parent = nullptr);

    // Asks an open settings window to show page; with none open nothing happens.
    static void navigate(platform::NotificationCenter& notifications, SettingsPage page);

    SettingsPage selectedPage() const { return selected_; }
    void select(SettingsPage page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void consumeOneShotFlags();

    platform::UserDefaults& defaults_;
    platform::ObserverToken navigateObserver_;
    QListWidget* sidebar_ = nullptr;
    QLabel* title_ = nullptr;
    SettingsPage selected_ = SettingsPage::general;
};
