#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QStringList>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class UserDefaults;
}

// The update card's rules: the four status lines read from the update framework's keys, and the reset of its stored
// state.
namespace developer {

// "HasLaunchedBefore: YES|NO", "AutoCheckEnabled: NOT SET|YES|NO", "AutoDownload: NOT SET|YES|NO" and
// "LastCheck: <time>|never". An absent flag reads NO; an automatic setting reads NOT SET while absent, YES only for
// the Boolean true and NO for anything else; a last-check value that is not a date reads never.
QStringList updateStateLines(const platform::UserDefaults& defaults, const QLocale& locale);
// A time of day in the locale, with seconds and the locale's AM/PM marker where it uses one; no date.
QString formatLastCheckTime(const QDateTime& time, const QLocale& locale);
// Removes the framework's five keys in their order (has launched before, automatic checks, automatic download, last
// check, send system profile) and logs it; the running updater is not told.
void resetUpdateFrameworkState(platform::UserDefaults& defaults, foundation::LogManager& log);

} // namespace developer
