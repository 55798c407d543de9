/*
 * Completes a chosen file name with a default extension.
 */
#include "platform/SavePanel.h"

namespace platform {

QString SavePanel::withAllowedExtension(const QString& path, const QStringList& allowedExtensions)
{
    if (path.isEmpty() || allowedExtensions.isEmpty()) return path;
    for (const QString& extension : allowedExtensions) {
        // With {"json"}, "a.JSON" stays as it is and "a.txt" becomes "a.txt.json".
        if (path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) return path;
    }
    return path + QLatin1Char('.') + allowedExtensions.front();
}

} // namespace platform
