#pragma once

#include <QtCore/QString>

namespace menubar {

// Why the help card for a hidden menu-bar icon is being considered.
enum class MenuBarIconHelpTrigger { userReopened, onboardingCompleted, iconRestored, manualLaunch };

// The trigger as every log line names it ("user reopened app", "manual launch with hidden icon", …).
QString logText(MenuBarIconHelpTrigger trigger);

} // namespace menubar
