/*
 * Parses the pane's address strictly and hands it on only when valid and an opener exists.
 */
#include "ui/overlays/AccessibilitySettingsLink.h"

namespace overlays {

void openAccessibilitySettings(const std::function<void(const QUrl&)>& openUrl)
{
    const QUrl url(QString::fromLatin1(kAccessibilitySettingsUrl), QUrl::StrictMode);
    if (!url.isValid() || !openUrl) return;
    openUrl(url);
}

} // namespace overlays
