/*
 * Quits the application through the scheduler, and hands absolute URLs to an opener that the
 * constructor makes sure is set.
 */
#include "platform/linux/DesktopServicesWorkspace.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>

namespace platform {

DesktopServicesWorkspace::DesktopServicesWorkspace(Scheduler& scheduler, UrlOpener opener)
    : scheduler_(scheduler), opener_(std::move(opener))
{
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void DesktopServicesWorkspace::terminateSelf()
{
    scheduler_.post([] { QCoreApplication::quit(); });
}

bool DesktopServicesWorkspace::openURL(const QUrl& url)
{
    // A bare path such as "notes/a.txt" parses as valid but has no scheme, so isRelative() catches
    // it.
    if (!url.isValid() || url.isRelative()) return false;
    return opener_(url);
}

} // namespace platform
