#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// The widget host's desktop with one widget of each kind as ./run places them, "widgets-desktop-light.png" and
// "-dark.png" in `dir` (made when missing); then the Edit Widget panel of the device widget, "widgets-editor-light.png"
// and "-dark.png", and of the batteries widget with custom devices, "widgets-editor-batteries-…". An in-process host
// over the modern bundle and the sample desk draws them, so they show the same Mac and devices at every run. Returns
// the files written, or why they could not be. Needs a QApplication and its running event loop (the host answers
// through it).
platform::Result<QStringList, QString> renderWidgetDesktopShots(const QString& dir);

} // namespace shots
