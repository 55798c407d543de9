#pragma once

#include "battery/BatteryAlert.h"
#include "foundation/AppLanguage.h"
#include "platform/LoginItem.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace battery {
class SoundRegistry;
} // namespace battery

namespace platform {
class UserDefaults;
}

// The onboarding window's decisions, without widgets: the alerts it prepares and saves, how its pager moves, when
// the start-at-login nudge comes, which prepared alert would fire next, and what a login-item answer stores.
namespace onboarding {

inline constexpr int kTotalPages = 3;
// A drag must go further than this, either way, to turn the page; exactly this far turns none.
inline constexpr double kSwipeThreshold = 50;

// The three low-battery alerts the setup page starts with, sorted by threshold: 3 % red centred with glow and the
// registry's sound for 3, 5 % red centred with the sound for 5, 15 % yellow at the top without sound. Each has a
// new identifier, watches the Mac's own battery, is enabled and is no charge limit.
std::vector<battery::BatteryAlert> defaultAlerts(const battery::SoundRegistry& sounds);
// The charged alert Finish appends: 80 % green at the top, no glow, the "Ambrel Success" sound (none when the
// registry lacks it).
battery::BatteryAlert finishChargedAlert(const battery::SoundRegistry& sounds);
// The list Finish hands the alert manager: the prepared alerts, the charged alert, then every device alert already
// stored, in its order. The Mac's own alerts stored before are replaced; another device's alerts never are.
std::vector<battery::BatteryAlert> finishedAlertList(const std::vector<battery::BatteryAlert>& prepared,
                                                     const battery::BatteryAlert& charged,
                                                     const std::vector<battery::BatteryAlert>& stored);

// The page after Back or Next (Next on the last page finishes instead and keeps the page).
int pageBefore(int page);
int pageAfter(int page);
bool isLastPage(int page);
// The page a drag ending `translation` points to the right of where it began shows next.
int pageAfterSwipe(int page, double translation);

// What Finish on the last page does: finish, or show the start-at-login nudge once instead.
enum class FinishStep { complete, showNudge };
FinishStep finishStep(bool openAtLogin, bool hasShownNudge);

// The alert of `alerts` the battery would raise next at `level`: on external power the nearest enabled charged
// threshold above the level, else the nearest enabled low-battery threshold below it; on battery the other way
// round. A threshold equal to the level never counts; of equal thresholds the earlier alert wins.
std::optional<battery::BatteryAlert> nextLikelyAlert(std::int64_t level, bool onExternalPower,
                                                     const std::vector<battery::BatteryAlert>& alerts);

// What "openAtLogin" keeps after a registration: true only when it succeeded and the item is then enabled or waits
// for the user's approval.
bool storedOpenAtLogin(bool registrationSucceeded, platform::LoginItemStatus after);

// The completion page's first look at "menuBarIconType": the logo style is stored only when the key answers no value
// at all (neither stored nor registered). True when it wrote.
bool storeLogoStyleIfAbsent(platform::UserDefaults& defaults);

// The language menu's items, one per language in the enumeration's order: "Match System" (as `matchSystemTitle`
// gives it) for the system choice, each other language by its native name; the current one checked.
struct LanguageMenuItem {
    foundation::AppLanguage language;
    QString title;
    bool checked = false;
    bool operator==(const LanguageMenuItem&) const = default;
};
std::vector<LanguageMenuItem> languageMenuItems(foundation::AppLanguage current, const QString& matchSystemTitle);
// The menu's label: the current language's native name, the system choice's effective language for it.
QString languageMenuLabel(foundation::AppLanguage current, const QString& effectiveCode);

} // namespace onboarding
