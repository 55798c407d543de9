#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the settings window on its iPhone & iPad page for review by eye into `dir` (created when missing), over
// two sample phones so the device picker shows: the live page as "ios-page-light.png" and "ios-page-dark.png", the
// Intel variant's notice as "ios-page-intel-light.png" and "ios-page-intel-dark.png". The window is as tall as the
// page. Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderIOSDevicePageShots(const QString& dir);

} // namespace shots
