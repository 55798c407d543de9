#pragma once

#include "platform/NotificationCenter.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsPage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>

class QScrollArea;
class QSplitter;

namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation

namespace platform {
class ApplicationActivation;
class UserDefaults;
} // namespace platform

namespace settings {

class SettingsActivation;
class SettingsSidebarItem;

// The whole content of a settings window: the sidebar of page rows and, beside it in a splitter, the selected page
// under its header, scrolling with overlay scroll bars.
//
// Only the selected page exists: its widget comes from the page factory when the page is selected and is destroyed
// when another is (a null widget leaves the pane empty). When the view comes on screen it makes the application
// regular (a Dock icon) and activates it, then applies the open-once flags; when the last settings view leaves the
// screen the application goes back to accessory. While on screen it obeys the navigation notification. A change of
// the application's language rebuilds everything below it, the page included, keeping the selection.
//
// Main thread only; everything the environment names must outlive the view.
class SettingsWindowView final : public QWidget {
    Q_OBJECT
public:
    // The widget of `page`, parented to `parent`, or null for a page that has none.
    using PageFactory = std::function<QWidget*(SettingsPage page, QWidget* parent)>;

    struct Environment {
        platform::NotificationCenter& notifications;
        platform::UserDefaults& defaults;
        // Keeps the application regular while the owner's views are on screen; none leaves the policy alone.
        // Shared: a view may outlive the scene that made it (the start-up fallback window keeps its own).
        std::shared_ptr<SettingsActivation> activation = nullptr;
        foundation::LogManager* log = nullptr;
        // Its language change rebuilds the content and its effective language decides the translation nudge; none
        // shows no nudge.
        foundation::LocalizationManager* localization = nullptr;
        // The translation nudge's action (the feedback window); empty does nothing.
        std::function<void()> showTranslationFeedback = {};
        // The Mac's processor; with the "debugForceIntelIOSView" setting it dims the iPhone & iPad row.
        bool appleSilicon = true;
        // Pins the window to the stored "appAppearance" (auto follows the system).
        bool bindsAppearance = false;
        SettingsPage initialPage = SettingsPage::general;
    };

    SettingsWindowView(Environment environment, PageFactory pages, QWidget* parent = nullptr);
    // A bare view: no activation, log, language or nudge, on General.
    SettingsWindowView(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                       QWidget* parent = nullptr, PageFactory pages = {});
    ~SettingsWindowView() override;

    // Asks an open settings window to show page, synchronously; with none open nothing happens.
    static void navigate(platform::NotificationCenter& notifications, SettingsPage page);
    // Whether a settings view is on screen now, and so obeys navigate: each observes it only while on screen.
    static bool isAnyOnScreen(const platform::NotificationCenter& notifications);

    SettingsPage selectedPage() const { return selected_; }
    // A plain assignment of the selected page, as a row's click does.
    void select(SettingsPage page);
    // The selected page's widget, or null.
    QWidget* pageWidget() const { return page_.data(); }

    // The parts, for the shell and tests.
    QSplitter* splitter() const { return splitter_; }
    QWidget* sidebar() const { return sidebar_; }
    SettingsSidebarItem* sidebarItem(SettingsPage page) const;
    // The translation nudge, or null while it is not shown.
    QWidget* translationFeedbackNudge() const { return nudge_.data(); }
    QWidget* pageHeader() const { return header_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* buildSidebar();
    QWidget* buildDetail();
    void showPage(SettingsPage page);
    void rebuild();
    void handleAppear();
    void handleDisappear();
    void applyThinDivider();
    void applyAppearance();
    void updateDimming();

    Environment env_;
    PageFactory pages_;
    SettingsPage selected_;
    platform::ObserverToken navigateObserver_;
    platform::ObserverToken appearanceObserver_;
    platform::ObserverToken intelObserver_;
    bool onScreen_ = false;

    QWidget* content_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> nudge_;
    std::map<SettingsPage, SettingsSidebarItem*> items_;
    QPointer<QWidget> page_;
    std::optional<SettingsPage> shown_;
};

} // namespace settings
