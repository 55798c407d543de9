/*
 * Holds the dropdown's sizing and section rules as functions of their arguments alone, with no
 * widget or stored state involved.
 */
#include "ui/dropdown/DropdownLayout.h"

#include <algorithm>
#include <cmath>

namespace dropdown {

double targetHeight(double measuredContentHeight, std::optional<double> mainVisibleFrameHeight)
{
    // Both bounds are at least 360, so the result is too. Content 900 on an 800-high screen gives
    // min(780, 900) = 780; content 200 gives 360.
    const double floor = std::max(kMinimumHeight, measuredContentHeight);
    const double cap =
        mainVisibleFrameHeight ? std::max(kMinimumHeight, *mainVisibleFrameHeight - kScreenMargin) : kNoScreenHeightCap;
    return std::min(cap, floor);
}

double contentWidth(platform::ScrollerStyle style)
{
    return style == platform::ScrollerStyle::legacy ? kPanelWidth - kLegacyScrollerWidth : kPanelWidth;
}

std::optional<QRectF> pinnedFrame(const QRectF& frame, double height)
{
    // The bound is inclusive: 600 against 600.5 keeps the frame.
    if (std::abs(frame.height() - height) <= kPinTolerance) return std::nullopt;
    return QRectF(frame.left(), frame.top(), frame.width(), height);
}

QString appVersionText(const std::optional<QString>& shortVersion)
{
    return shortVersion ? *shortVersion : QStringLiteral("1.0");
}

std::set<MenuBarSection> visibleSections(bool hasBattery, bool energyAvailable, bool devicesEnabled, bool devicesEmpty)
{
    std::set<MenuBarSection> visible;
    if (hasBattery) visible.insert(MenuBarSection::batteryInfo);
    if (energyAvailable) visible.insert(MenuBarSection::energyApps);
    // Turning monitoring off leaves the section until the list is empty.
    if (devicesEnabled || !devicesEmpty) visible.insert(MenuBarSection::connectedDevices);
    return visible;
}

bool devicesFirst(bool hasBattery)
{
    return !hasBattery;
}

} // namespace dropdown
