#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace devicespage {
class DevicesSettingsView;
}

namespace shots {

// The Devices page's alert editor as its popover shows it, for "device-alert-editor-light.png" and "-dark.png": the
// editor of the page's first device (the mock mouse when it lists none) 520 pt wide, a new low-battery alert open
// as a draft with its editor panel and preview. The draft is never saved, so the page's alerts stay as they were.
// Needs a QApplication; `page` supplies the alert store and the sound catalogue.
platform::Result<QStringList, QString> renderDeviceAlertEditorShots(const QString& dir,
                                                                    const devicespage::DevicesSettingsView& page);
} // namespace shots
