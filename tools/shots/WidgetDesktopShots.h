#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The widget host's desktop with one widget of each kind as ./run places them, drawn by the widget extension loaded
// from beside the program, over the running app's snapshot (the sample when it has written none):
// "widgets-desktop-light.png" and "-dark.png" in `dir` (made when missing). Returns the files written, or why they
// could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderWidgetDesktopShots(const QString& dir);
