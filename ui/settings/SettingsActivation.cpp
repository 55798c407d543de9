/*
 * Counts the settings views on screen and switches the activation policy only when that count
 * leaves zero or returns to it.
 */
#include "ui/settings/SettingsActivation.h"

#include "foundation/LogManager.h"
#include "platform/ApplicationActivation.h"

namespace settings {

void SettingsActivation::viewAppeared()
{
    if (onScreen_++ == 0) {
        activation_.setActivationPolicy(platform::ActivationPolicy::regular);
        if (log_) log_->log(QStringLiteral("⚙️ Settings window appeared: activation policy regular"));
    }
    // A further view changes no policy but still brings the application forward.
    activation_.activateIgnoringOtherApps();
}

void SettingsActivation::viewDisappeared()
{
    // An unmatched call must not take the count to -1, or the next appearance would skip the
    // switch to regular.
    if (onScreen_ == 0) return;
    if (--onScreen_ == 0) {
        activation_.setActivationPolicy(platform::ActivationPolicy::accessory);
        if (log_) log_->log(QStringLiteral("⚙️ Settings window closed: activation policy accessory"));
    }
}

} // namespace settings
