#pragma once

#include "devices/MenuBarDevicePinsManager.h"
#include "platform/StatusBar.h"
#include "ui/kit/TemplateImage.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/BatteryIconView.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
namespace foundation {
class LogManager;
} // namespace foundation

namespace app {

class MenuBarPreferences;

// The settings the status-item image is drawn from.
struct StatusItemImageSettings {
    menubar::StaticLogoColor staticLogoColor = menubar::StaticLogoColor::automatic;
    menubar::BatteryIconAppearance batteryIndicatorAppearance = menubar::BatteryIconAppearance::automatic;
    // The minimal style's appearance.
    menubar::BatteryIconAppearance batteryIconAppearance = menubar::BatteryIconAppearance::automatic;
    bool batteryIndicatorStatusColors = true;
    bool minimalStatusColors = true;
    bool showTimeInMenuBar = false;
    bool showTimeAndPercentInMenuBar = false;
    bool hideMenuBarText = false;
    menubar::MenuBarIconSize menuBarIconSize = menubar::MenuBarIconSize::standard;
    bool showAmbrelIconInMenuBar = true;
    bool menuBarDevicePinBars = false;

    static StatusItemImageSettings from(const MenuBarPreferences& preferences);
};

// Everything one status-item image is made of, read at the moment of drawing.
struct StatusItemImageInput {
    StatusItemImageSettings settings;
    // The battery service's effective values (the fake battery's while it is on).
    std::int64_t level = 100;
    bool isCharging = false;
    bool isLowPowerMode = false;
    // The menu bar's own darkness when its window is known; the system's appearance otherwise.
    std::optional<bool> menuBarIsDark;
    bool systemIsDark = false;
    std::vector<devices::MenuBarDeviceSegment> segments;
    std::vector<devices::MenuBarDevicePin> pins;
    std::int64_t ambrelIconIndex = devices::MenuBarDevicePinsManager::kDefaultAmbrelIconIndex;
    bool isDischarging = false;
    std::optional<QString> timeText;
    // The effective style: the logo when the Mac has no battery.
    menubar::MenuBarIconType style = menubar::MenuBarIconType::batteryIndicator;

    bool menuBarDark() const { return menuBarIsDark.value_or(systemIsDark); }
};

// The width of the battery icon's layout (44 points, 76 with time and percentage) scaled for the size
// and rounded up, and its height: 19 points, 16 for the minimal and logo styles at the standard size.
QSizeF iconRenderSize(menubar::MenuBarIconType type, menubar::MenuBarIconSize size, bool showTimeAndPercentInMenuBar);

// An appearance as set, or for automatic the ink that reads on the bar: light on a dark bar.
menubar::BatteryIconAppearance resolvedIconAppearance(menubar::BatteryIconAppearance setting, bool barIsDark);

// The battery glyph the status item shows for a battery style, before any template decision.
menubar::BatteryIconView statusItemIconView(const StatusItemImageInput& input,
                                            menubar::BatteryIconAppearance resolvedAppearance);

// How an image with pinned devices is laid out: which colours, whether it may be a template, the
// icon's frame, the canvas and where the segments split around the icon.
struct StatusItemComposition {
    bool iconShown = false;
    bool barsShown = false;
    bool stripTinted = false;
    bool isTemplate = true;
    QColor stripColor = Qt::black;
    std::optional<menubar::BatteryIconView> batteryIcon;
    std::optional<menubar::StaticLogoColor> logoColor;
    double frameWidth = 0;
    double frameHeight = 0;
    QSizeF canvas;
    // The segments before the icon; the rest follow it.
    std::size_t leadingCount = 0;
};
StatusItemComposition composeStatusItemLayout(const StatusItemImageInput& input, menubar::StaticLogoColor logoColor,
                                              menubar::BatteryIconAppearance minimalAppearance, bool bakedOnly);

// Draws a view offscreen: a transparent image of `size` points at `devicePixelRatio`, or none for a size
// without area (reported on standard output and in the log, naming viewType).
std::optional<QImage> renderAsImage(const std::function<void(QPainter&, const QRectF&)>& paint, QSizeF size,
                                    qreal devicePixelRatio, const QString& viewType, foundation::LogManager* log);

// Makes the menu-bar extra's label image. Main thread only (fonts); the log must outlive it.
class StatusItemImageRenderer final {
public:
    explicit StatusItemImageRenderer(foundation::LogManager& log) : log_(log) {}

    // The image for the status item, or none when drawing failed. bakedOnly forbids a template image.
    std::optional<kit::TemplateImage> renderStatusItemImage(const StatusItemImageInput& input, bool bakedOnly,
                                                            qreal devicePixelRatio) const;
    // With pinned devices: the icon between the device strips.
    std::optional<kit::TemplateImage> composeStatusItemImage(const StatusItemImageInput& input,
                                                             menubar::StaticLogoColor logoColor,
                                                             menubar::BatteryIconAppearance minimalAppearance,
                                                             bool bakedOnly, qreal devicePixelRatio) const;
    // Logs, once per renderer, that a template image came out empty and the baked one is used.
    void templateStatusItemImage(const kit::TemplateImage& image,
                                 const std::vector<platform::StatusBarScreen>& screens);

private:
    foundation::LogManager& log_;
    bool loggedEmptyTemplate_ = false;
};

} // namespace app
