#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "ui/dropdown/MenuBarSection.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <set>

class QScrollArea;
class QVBoxLayout;
namespace kit {
class Card;
class VisualEffectView;
class WhileShown;
} // namespace kit

namespace dropdown {

struct DropdownEnvironment;
class DropdownKeyMonitor;
class ReorderableMenuBarSections;

// The content of the menu-bar extra: over the menu material, a scrolling column of the battery header (or the
// desktop header on a Mac without a battery), the sections in the user's order, the card of menu rows and, in
// developer mode, the developer section. Its width is fixed; the height it asks of its window follows the measured
// content within limits (targetHeight). While shown (dropdownDidAppear … dropdownDidDisappear) it tells the device
// service that the dropdown is visible and listens for its single-key shortcuts. Main thread; `env` outlives it.
class MenuBarDropdownView : public QWidget {
    Q_OBJECT
public:
    // The developer section's switch (declared below the views that read it).
    static constexpr const platform::SettingKey<bool>& kDeveloperModeVisible =
        kit::developersettings::kDeveloperModeVisible;
    static constexpr int kWidth = 320;
    // Above the menu rows card.
    static constexpr int kRowsCardSpacing = 12;
    // The window's corners (a menu-bar extra window's radius).
    static constexpr qreal kCornerRadius = 10;

    explicit MenuBarDropdownView(DropdownEnvironment& env, QWidget* parent = nullptr);
    ~MenuBarDropdownView() override;

    // The window height to pin, in points.
    double targetHeight() const { return targetHeight_; }
    // The scroll content's last measured height; 600 before the first layout.
    double measuredContentHeight() const { return measuredContentHeight_; }
    // What the last derivation found.
    const std::set<MenuBarSection>& visibleSections() const { return visible_; }
    bool devicesFirst() const { return devicesFirst_; }
    bool showsBatteryHeader() const { return hasBattery_; }
    // The footer's version text.
    QString appVersion() const;

    QWidget* header() const { return header_; }
    ReorderableMenuBarSections* sections() const { return sections_; }
    kit::Card* menuRowsCard() const { return rowsCard_; }
    // Null while developer mode is off.
    QWidget* developerSection() const;
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* scrollContent() const { return content_; }
    bool isKeyMonitorInstalled() const;

    // The panel opened: the device service scans actively and the shortcuts listen. Opening twice without closing
    // installs one key monitor.
    void dropdownDidAppear();
    // The panel closed: both undone.
    void dropdownDidDisappear();

    QSize sizeHint() const override;

Q_SIGNALS:
    void targetHeightChanged(double height);

private:
    class ScrollContent;
    class OverlayScroller;

    void rederive();
    void rebuildHeader();
    void updateDeveloperSection();
    void applyContentWidth();
    void measure();
    void updateTargetHeight();
    QWidget* makeSection(MenuBarSection section, QWidget* parent);

    DropdownEnvironment& env_;
    kit::VisualEffectView* material_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    OverlayScroller* overlayScroller_ = nullptr;
    QWidget* header_ = nullptr;
    ReorderableMenuBarSections* sections_ = nullptr;
    kit::Card* rowsCard_ = nullptr;
    QPointer<QWidget> developer_;
    DropdownKeyMonitor* keyMonitor_ = nullptr;
    kit::WhileShown* whileShown_ = nullptr;

    std::optional<bool> headerHasBattery_;
    bool hasBattery_ = true;
    std::set<MenuBarSection> visible_;
    bool devicesFirst_ = false;
    int contentWidth_ = kWidth;
    double measuredContentHeight_ = 600;
    double targetHeight_ = 600;
};

} // namespace dropdown
