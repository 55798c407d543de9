#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// The yearly report's nine cards of the developer tools' sample report, one window-sized shot each, in light and
// dark ("wrapped-1-intro-light.png" … "wrapped-9-share-dark.png"), written into `dir` (created when missing). The
// apps' icons come from an in-process simulated Mac on which Xcode is installed with an icon, so its rows show the
// workspace's icon and the others their tiles. Returns the files written, or the reason one could not be. Needs a
// QApplication.
platform::Result<QStringList, QString> renderWrappedShots(const QString& dir);

} // namespace shots
