#pragma once

#include "platform/Result.h"
#include "platform/StatusBar.h"
#include "platform/qt/MenuBarStripStatusBar.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

class UserDefaults;

// Which StatusBar a process uses, as given to --status-bar.
enum class StatusBarBackend { strip, tray };

// "strip" or "tray"; an empty name is the default, the strip.
std::optional<StatusBarBackend> statusBarBackendFromName(const QString& name);

// The status bar of that backend. The strip always works (given a QApplication); the tray fails with
// a reason when the desktop has none. applicationDefaults and globalDefaults as for
// MenuBarStripStatusBar; the tray uses neither.
Result<std::unique_ptr<StatusBar>, QString> createStatusBar(StatusBarBackend backend, UserDefaults& applicationDefaults,
                                                            MenuBarStripOptions stripOptions = {},
                                                            UserDefaults* globalDefaults = nullptr);

} // namespace platform
