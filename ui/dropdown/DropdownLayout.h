#pragma once

#include "platform/InterfacePreferences.h"
#include "ui/dropdown/MenuBarSection.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>
#include <set>

namespace dropdown {

// The dropdown's geometry and the derivations its content follows. Points throughout; plain functions.
inline constexpr double kPanelWidth = 320;
inline constexpr double kMinimumHeight = 360;
// The cap without a main screen.
inline constexpr double kNoScreenHeightCap = 780;
// Room kept free below the panel on the main screen.
inline constexpr double kScreenMargin = 20;
// Content measured before the first layout.
inline constexpr double kInitialContentHeight = 600;
// A window within this of its target keeps its frame, so a measurement's rounding never nudges it.
inline constexpr double kPinTolerance = 0.5;
inline constexpr int kContentPadding = 12;
// Legacy scroll bars take this much of the panel's width beside the content.
inline constexpr double kLegacyScrollerWidth = 16;

// The window's height for a measured content height: at least 360, and at most the main screen's visible height
// less 20 (never below 360), or 780 without a screen. Taller content scrolls.
double targetHeight(double measuredContentHeight, std::optional<double> mainVisibleFrameHeight);

// The scroll content's width: the whole panel under overlay scroll bars, less the bar's width under legacy ones.
double contentWidth(platform::ScrollerStyle style);

// The window's frame at `height` with its top edge kept (Qt's y grows downwards, so the window grows or shrinks at
// the bottom); none when the height is within 0.5 of the frame's.
std::optional<QRectF> pinnedFrame(const QRectF& frame, double height);

// The footer's version text: the bundle's short version, "1.0" without one.
QString appVersionText(const std::optional<QString>& shortVersion);

// The sections the dropdown shows: the battery's when the Mac has one (and the desktop simulation is off), the
// energy list while the sampler is available, the devices while monitoring is on or devices are still listed.
std::set<MenuBarSection> visibleSections(bool hasBattery, bool energyAvailable, bool devicesEnabled, bool devicesEmpty);

// A desktop Mac (or the desktop simulation) puts the devices first and expands them on its own.
bool devicesFirst(bool hasBattery);

} // namespace dropdown
