/*
 * Turns a help-card trigger into the fixed, untranslated phrase used for it in the log.
 */
#include "ui/menubar/MenuBarIconHelpTrigger.h"

namespace menubar {

QString logText(MenuBarIconHelpTrigger trigger)
{
    switch (trigger) {
    case MenuBarIconHelpTrigger::userReopened:
        return QStringLiteral("user reopened app");
    case MenuBarIconHelpTrigger::onboardingCompleted:
        return QStringLiteral("onboarding completed");
    case MenuBarIconHelpTrigger::iconRestored:
        return QStringLiteral("icon restored");
    case MenuBarIconHelpTrigger::manualLaunch:
        return QStringLiteral("manual launch with hidden icon");
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return QStringLiteral("unknown");
}

} // namespace menubar
