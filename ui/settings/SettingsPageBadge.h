#pragma once

#include "ui/settings/SettingsPage.h"

#include <QtCore/QRectF>

class QPainter;

namespace settings {

inline constexpr double kSettingsPageBadgeSide = 28;

// The page's badge, as the sidebar rows and the page header draw it: a 28 pt continuous rounded square (radius 8)
// filled with the standard gradient of the page's colour, and the page's symbol in white at 14 pt semibold centred on
// it; Devices shows the application's own devices mark, fitted to 15 × 15 pt. Drawn centred in rect.
void paintSettingsPageBadge(QPainter& painter, const QRectF& rect, SettingsPage page);

} // namespace settings
