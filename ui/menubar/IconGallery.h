#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace menubar {

// Writes the menu-bar icon in every style, size and state into `dir` (created when missing), for review
// by eye: the battery and minimal styles at both sizes; levels 5, 15, 50 and 100; on battery, charging,
// and plugged in but not charging (discharged by the charging service); the percentage, the time, and
// time with percentage; without and with status colours; on a light and a dark menu bar; at 1× and 2×.
// The logo style follows in its three colours. Each PNG shows the icon as the status item would: without
// status colours as a template image tinted by the bar wherever it may be one, baked where it shows a
// colour (critical levels); trimmed and centred in a 24-point menu-bar slot. "contact-sheet.png" lays
// them all out with labels. Returns the files written (the contact sheet last), or the reason nothing
// could be written. Needs a QGuiApplication.
platform::Result<QStringList, QString> renderIconGallery(const QString& dir);

} // namespace menubar
