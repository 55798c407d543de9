/*
 * Decides what the onboarding pages prepare, show and save, as free functions that keep no state
 * between calls. defaultAlerts and finishChargedAlert build alerts through macAlert, and
 * finishedAlertList joins them with the stored ones. nextLikelyAlert searches such a list through
 * firstCandidate with two opposite orderings. The page functions map one page index to the next
 * and keep a valid index in range. storeLogoStyleIfAbsent is the function here that writes to the
 * defaults; the others return their answer and leave acting on it to the caller.
 */
#include "ui/onboarding/OnboardingRules.h"

#include "battery/SoundRegistry.h"
#include "platform/UserDefaults.h"
#include "ui/menubar/MenuBarIconType.h"

#include <algorithm>

using namespace foundation;

using namespace battery;
using namespace menubar;

namespace onboarding {

namespace {

// The fields that differ between the onboarding alerts are parameters; the rest are fixed here.
// Two calls with equal arguments still give different alerts, since each gets a fresh id.
BatteryAlert macAlert(AlertType type, std::int64_t percentage, AlertColor color, AlertPosition position, bool showGlow,
                      QString soundFilename)
{
    BatteryAlert alert;
    alert.id = QUuid::createUuid();
    alert.isEnabled = true;
    alert.type = type;
    alert.percentage = percentage;
    alert.color = color;
    alert.position = position;
    alert.showGlow = showGlow;
    alert.keepUntilDismissed = false;
    alert.soundFilename = std::move(soundFilename);
    alert.deviceIdentifier = std::nullopt;
    alert.useAsChargeLimit = false;
    return alert;
}

// The first candidate of `alerts` by `better`, stable: of equal keys the earlier alert wins.
template <typename Accepts, typename Better>
std::optional<BatteryAlert> firstCandidate(const std::vector<BatteryAlert>& alerts, Accepts accepts, Better better)
{
    // Points into `alerts` during the search; the result is copied on return, so it does not
    // depend on the list's lifetime.
    const BatteryAlert* best = nullptr;
    for (const BatteryAlert& alert : alerts) {
        if (!alert.isEnabled || !accepts(alert)) continue;
        // `better` must be a strict comparison: with < or > an equal key does not replace the
        // earlier alert, whereas <= would let the later one win.
        if (!best || better(alert, *best)) best = &alert;
    }
    if (!best) return std::nullopt;
    return *best;
}

} // namespace

std::vector<BatteryAlert> defaultAlerts(const SoundRegistry& sounds)
{
    std::vector<BatteryAlert> alerts{
        macAlert(AlertType::lowBattery, 15, AlertColor::yellow, AlertPosition::top, false, QString()),
        macAlert(AlertType::lowBattery, 5, AlertColor::red, AlertPosition::center, false,
                 sounds.defaultLowBatterySound(5).filename),
        macAlert(AlertType::lowBattery, 3, AlertColor::red, AlertPosition::center, true,
                 sounds.defaultLowBatterySound(3).filename),
    };
    // The literal above runs 15, 5, 3; sorting by rising percentage returns 3, 5, 15.
    stableSortAlerts(alerts, [](const BatteryAlert& a, const BatteryAlert& b) { return a.percentage < b.percentage; });
    return alerts;
}

BatteryAlert finishChargedAlert(const SoundRegistry& sounds)
{
    QString filename;
    // The first sound of that name wins. Without a match the filename stays a null string and the
    // alert is still returned.
    for (const AlertSound& sound : sounds.availableSounds()) {
        if (sound.name != QStringLiteral("Ambrel Success")) continue;
        filename = sound.filename;
        break;
    }
    return macAlert(AlertType::charged, 80, AlertColor::green, AlertPosition::top, false, filename);
}

// The result is not sorted again. Prepared 3, 5, 15 with charged 80 and stored Mac 20 and device
// 30 gives 3, 5, 15, 80, device 30.
std::vector<BatteryAlert> finishedAlertList(const std::vector<BatteryAlert>& prepared, const BatteryAlert& charged,
                                            const std::vector<BatteryAlert>& stored)
{
    std::vector<BatteryAlert> list = prepared;
    list.push_back(charged);
    for (const BatteryAlert& alert : stored)
        if (!alert.isMacAlert()) list.push_back(alert);
    return list;
}

int pageBefore(int page)
{
    // Page 0 gives -1, clamped back to 0, so going back from the first page stays there.
    return std::clamp(page - 1, 0, kTotalPages - 1);
}

int pageAfter(int page)
{
    // With three pages the last index is 2; page 2 gives 3, clamped back to 2.
    return std::clamp(page + 1, 0, kTotalPages - 1);
}

bool isLastPage(int page)
{
    return page >= kTotalPages - 1;
}

// Dragging right shows the earlier page: from page 1, 60 leads to 0 and -60 to 2, while 50 stays
// on 1. The page checks stop a drag at either end from leaving the range.
int pageAfterSwipe(int page, double translation)
{
    if (translation > kSwipeThreshold && page > 0) return page - 1;
    if (translation < -kSwipeThreshold && page < kTotalPages - 1) return page + 1;
    return page;
}

FinishStep finishStep(bool openAtLogin, bool hasShownNudge)
{
    return openAtLogin || hasShownNudge ? FinishStep::complete : FinishStep::showNudge;
}

std::optional<BatteryAlert> nextLikelyAlert(std::int64_t level, bool onExternalPower,
                                            const std::vector<BatteryAlert>& alerts)
{
    // Both searches are lambdas so that the second runs only when the first finds nothing.
    const auto charged = [&] {
        return firstCandidate(
            alerts, [level](const BatteryAlert& a) { return a.type == AlertType::charged && a.percentage > level; },
            [](const BatteryAlert& a, const BatteryAlert& b) { return a.percentage < b.percentage; });
    };
    // The highest threshold below the level is the nearest: with 3, 5 and 15, level 50 gives 15,
    // level 10 gives 5 and level 3 gives none.
    const auto low = [&] {
        return firstCandidate(
            alerts, [level](const BatteryAlert& a) { return a.type == AlertType::lowBattery && a.percentage < level; },
            [](const BatteryAlert& a, const BatteryAlert& b) { return a.percentage > b.percentage; });
    };
    if (onExternalPower) {
        if (auto alert = charged()) return alert;
        return low();
    }
    if (auto alert = low()) return alert;
    return charged();
}

// An item waiting for approval counts as on; a failed registration stores false whatever the
// status says.
bool storedOpenAtLogin(bool registrationSucceeded, platform::LoginItemStatus after)
{
    return registrationSucceeded &&
           (after == platform::LoginItemStatus::enabled || after == platform::LoginItemStatus::requiresApproval);
}

bool storeLogoStyleIfAbsent(platform::UserDefaults& defaults)
{
    // The presence of the key is tested, not its value, so an existing choice of any style is
    // kept.
    if (defaults.contains(kMenuBarIconTypeSetting.key())) return false;
    kMenuBarIconTypeSetting.writeTo(defaults, rawValue(MenuBarIconType::staticLogo));
    return true;
}

std::vector<LanguageMenuItem> languageMenuItems(AppLanguage current, const QString& matchSystemTitle)
{
    std::vector<LanguageMenuItem> items;
    for (const AppLanguage language : AppLanguage::allCases()) {
        const QString title = language == AppLanguage::system ? matchSystemTitle : language.nativeName();
        items.push_back({language, title, language == current});
    }
    return items;
}

// The system choice has no language name of its own to show, so the effective code is looked up; a
// code that matches no language falls through to the system case's own nativeName.
QString languageMenuLabel(AppLanguage current, const QString& effectiveCode)
{
    if (current == AppLanguage::system) {
        if (const auto effective = AppLanguage::fromRawValue(effectiveCode)) return effective->nativeName();
    }
    return current.nativeName();
}

} // namespace onboarding
