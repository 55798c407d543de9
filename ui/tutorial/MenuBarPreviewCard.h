#pragma once

#include "platform/NotificationCenter.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/SymbolName.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconPreviewView.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"
#include "ui/tutorial/TutorialEnvironment.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <vector>

namespace menubar {
class MenuBarIconPicker;
}
class QAbstractButton;
namespace kit {
class WallpaperHelper;
} // namespace kit

namespace platform {
class UserDefaults;
}

namespace tutorial {

// The menu-bar settings the card's sample is drawn from, as stored in the standard defaults. A missing value, or
// one of the wrong kind, reads as the default given here (equal to the registered one).
struct MenuBarPreviewSettings {
    menubar::StaticLogoColor staticLogoColor = menubar::StaticLogoColor::automatic;
    menubar::BatteryIconAppearance batteryIconAppearance = menubar::BatteryIconAppearance::automatic;
    bool minimalStatusColors = true;
    menubar::BatteryIconAppearance batteryIndicatorAppearance = menubar::BatteryIconAppearance::automatic;
    bool batteryIndicatorStatusColors = true;
    bool hideMenuBarText = false;
    menubar::MenuBarIconSize menuBarIconSize = menubar::MenuBarIconSize::standard;

    static MenuBarPreviewSettings read(const platform::UserDefaults& defaults);
    // The seven keys the fields are read from, in field order.
    static const std::array<const char*, 7>& keys();

    bool operator==(const MenuBarPreviewSettings&) const = default;
};

// The sample for `iconType`: the battery style reads the indicator's appearance and status colours, the other
// styles the minimal style's; the size gives the style's scale and vertical factor.
menubar::MenuBarIconPreviewView::Inputs menuBarPreviewInputs(menubar::MenuBarIconType iconType,
                                                             const MenuBarPreviewSettings& settings);

// Where the card's style comes from and goes to: the stored "menuBarIconType" on the settings page, the onboarding's
// own choice there.
struct MenuBarIconTypeBinding {
    std::function<menubar::MenuBarIconType()> get;
    std::function<void(menubar::MenuBarIconType)> set;

    // Reads and writes "menuBarIconType" in `defaults`, which must outlive the binding.
    static MenuBarIconTypeBinding stored(platform::UserDefaults& defaults);
};

// A small picture of a Mac desktop: a dimmed wallpaper with a mock menu bar showing the menu-bar icon exactly as the
// current settings draw it, two numbered instructions with question-mark buttons that open the help popover and the
// removal tutorial, and, when asked to, the style picker. It follows every change of the settings at once while it
// exists and writes nothing itself; only its picker writes the style, through the binding.
//
// The wallpaper is the WallpaperHelper's picture when one is given and set, else the "MacWallpaper" image asset
// when the bundle has one, else a painted gradient of our own. Main thread only; `defaults`, `env` and the helper
// must outlive the card.
class MenuBarPreviewCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 12;
    static constexpr const char* kWallpaperAsset = "MacWallpaper";
    // The mock menu bar is moved this far up.
    static constexpr int kMenuBarLift = 12;

    MenuBarPreviewCard(MenuBarIconTypeBinding menuBarIconType, bool showAppearanceSelector,
                       platform::UserDefaults& defaults, const TutorialEnvironment& env,
                       kit::WallpaperHelper* wallpaper = nullptr, QWidget* parent = nullptr);
    ~MenuBarPreviewCard() override;

    menubar::MenuBarIconPreviewView* preview() const { return preview_; }
    // Null unless the card shows the picker.
    menubar::MenuBarIconPicker* picker() const { return picker_; }
    QAbstractButton* helpButton() const { return helpButton_; }
    QAbstractButton* tutorialButton() const { return tutorialButton_; }
    bool showingHelpPopover() const { return helpPopover_ != nullptr; }
    bool showingVideoTutorial() const { return tutorialPopover_ != nullptr; }
    kit::AnchoredPopover* helpPopover() const { return helpPopover_; }
    kit::AnchoredPopover* tutorialPopover() const { return tutorialPopover_; }

    // Reads the style and the settings again and redraws the sample.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutMenuBar();
    QWidget* makeStep(const kit::SymbolName& symbol, const QString& title, const QString& hint, qreal hintInset,
                      QAbstractButton** button);
    void showHelpPopover();
    void showVideoTutorial();

    MenuBarIconTypeBinding binding_;
    platform::UserDefaults& defaults_;
    TutorialEnvironment env_;
    QPointer<kit::WallpaperHelper> wallpaper_;
    QWidget* menuBar_ = nullptr;
    menubar::MenuBarIconPreviewView* preview_ = nullptr;
    QWidget* previewHost_ = nullptr;
    menubar::MenuBarIconPicker* picker_ = nullptr;
    QAbstractButton* helpButton_ = nullptr;
    QAbstractButton* tutorialButton_ = nullptr;
    QPointer<kit::AnchoredPopover> helpPopover_;
    QPointer<kit::AnchoredPopover> tutorialPopover_;
    std::vector<platform::ObserverToken> observers_;
};

} // namespace tutorial
