/*
 * Holds the battery alerts, the power-source alert and the master switch in memory, writes them to
 * user defaults, and runs level changes and device readings through AlertFiringRules. Most edits
 * work on a copy of the list, publish it with setBatteryAlerts and then call saveAlerts, since the
 * setters only emit signals. One charged alert can be linked to the charge limit, and the link
 * works both ways: editing or linking the alert posts a change of the limit, and a change of the
 * charge settings runs reconcileChargeLimitLinks. A check only returns an alert; its threshold
 * enters the stored fired set through markThresholdFired.
 */
#include "battery/AlertManager.h"

#include "battery/AlertFiringRules.h"
#include "battery/ChargeControlSettings.h"
#include "battery/SoundRegistry.h"
#include "foundation/LogManager.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace foundation;

namespace battery {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}
QString number(std::int64_t n)
{
    return QString::number(static_cast<qlonglong>(n));
}
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Each call draws a new id, so the default alerts get different ids every time they are installed.
BatteryAlert makeAlert(AlertType type, std::int64_t percentage, AlertColor color, AlertPosition position, bool showGlow,
                       const AlertSound& sound)
{
    BatteryAlert a;
    a.id = QUuid::createUuid();
    a.isEnabled = true;
    a.type = type;
    a.percentage = percentage;
    a.color = color;
    a.position = position;
    a.showGlow = showGlow;
    a.keepUntilDismissed = false;
    a.soundFilename = sound.filename;
    a.useAsChargeLimit = false;
    return a;
}

bool isChargedMacAlert(const BatteryAlert& a)
{
    return a.type == AlertType::charged && a.isMacAlert();
}

} // namespace

AlertManager::AlertManager(platform::UserDefaults& userDefaults, platform::NotificationCenter& notificationCenter,
                           platform::Scheduler& scheduler, LogManager& log, ChargeControlSettings& chargeControl,
                           const SoundRegistry& sounds, QObject* parent)
    : QObject(parent), userDefaults_(userDefaults), scheduler_(scheduler), log_(log), chargeControl_(chargeControl),
      sounds_(sounds), notificationsSetting_(userDefaults, alertsettings::kNotificationsEnabled)
{
    // The order matters: defaults go in only where loading left a gap, the migration then covers
    // loaded and default alerts alike, and links are reconciled on the final list. constructing_
    // stays true throughout, which keeps saveAlerts from overwriting a stored list that could not
    // be read.
    const bool loadedPowerSourceAlert = loadAlerts();
    installDefaultAlerts(loadedPowerSourceAlert);
    migrateKeepUntilDismissed();
    reconcileChargeLimitLinks();
    logState(QStringLiteral("after init"));
    // From here on a save replaces the stored list even if it was unreadable.
    constructing_ = false;

    // The master switch follows every writer: the settings page saves it through here, and an outside defaults
    // write reaches it through the defaults' reload.
    notificationsObserver_ =
        notificationsSetting_.onChange([this](bool, bool enabled) { setNotificationsEnabled(enabled); });
    // Registered after the first reconcile, so a notification never meets a half-loaded list.
    chargeConfigObserver_ =
        notificationCenter.addObserver(key(kChargeConfigDidChangeNotification), nullptr,
                                       [guard = QPointer<AlertManager>(this)](const platform::Notification&) {
                                           // The QPointer turns the callback into a no-op once the
                                           // manager is destroyed.
                                           if (guard) guard->reconcileChargeLimitLinks();
                                       });
}

AlertManager::~AlertManager() = default;

// An equal list emits nothing, so callers may set a list without first checking whether it
// differs. Nothing is saved here.
void AlertManager::setBatteryAlerts(std::vector<BatteryAlert> alerts)
{
    if (alerts == batteryAlerts_) return;
    batteryAlerts_ = std::move(alerts);
    Q_EMIT batteryAlertsChanged(batteryAlerts_);
    Q_EMIT changed();
}

void AlertManager::setPowerSourceAlert(const PowerSourceAlert& alert)
{
    if (alert == powerSourceAlert_) return;
    powerSourceAlert_ = alert;
    Q_EMIT powerSourceAlertChanged(powerSourceAlert_);
    Q_EMIT changed();
}

void AlertManager::setNotificationsEnabled(bool enabled)
{
    // Also ends the loop between this setter and the stored setting: saveAlerts writes the same
    // value back, and if the observer reports that write, it stops here.
    if (enabled == notificationsEnabled_) return;
    notificationsEnabled_ = enabled;
    Q_EMIT notificationsEnabledChanged(notificationsEnabled_);
    Q_EMIT changed();
}

// All or nothing: a single element that is not an integer makes the whole set count as empty, so
// every threshold is open again.
std::set<std::int64_t> AlertManager::firedLowBatteryThresholds() const
{
    const auto array = userDefaults_.arrayForKey(key(firedThresholdsKey));
    if (!array) return {};
    std::set<std::int64_t> fired;
    for (const platform::Value& v : *array) {
        const auto t = v.asInt64();
        if (!t) return {};
        fired.insert(*t);
    }
    return fired;
}

void AlertManager::storeFiredThresholds(const std::set<std::int64_t>& fired)
{
    platform::Value::Array array;
    for (const std::int64_t t : fired)
        array.emplace_back(static_cast<long long>(t));
    userDefaults_.set(key(firedThresholdsKey), platform::Value(std::move(array)));
}

void AlertManager::migrateKeepUntilDismissed()
{
    // The flag is written at the end, after the alerts are saved, so a run cut short before the
    // save starts over at the next launch.
    if (userDefaults_.boolForKey(key(didMigrateKeepUntilDismissedKey))) return;
    if (userDefaults_.boolForKey(key(legacyKeepUntilDismissedKey))) {
        // The old setting was global, so it is copied to every alert, including defaults installed
        // just before.
        std::vector<BatteryAlert> alerts = batteryAlerts_;
        for (BatteryAlert& a : alerts)
            a.keepUntilDismissed = true;
        setBatteryAlerts(std::move(alerts));
        saveAlerts();
        log(QStringLiteral("Migration: set keepUntilDismissed=true on all ") + QString::number(batteryAlerts_.size()) +
            QStringLiteral(" alerts (global was ON)"));
    }
    userDefaults_.removeObject(key(legacyKeepUntilDismissedKey));
    userDefaults_.set(key(didMigrateKeepUntilDismissedKey), true);
}

void AlertManager::installDefaultAlerts(bool loadedPowerSourceAlert)
{
    // Looks at the list itself rather than at whether loading worked, so a stored list that is
    // validly empty is replaced with the defaults too.
    if (batteryAlerts_.empty()) {
        setBatteryAlerts(defaultAlerts());
        saveAlerts();
    }
    // This alert has no empty state to test, hence the flag handed over from loadAlerts.
    if (!loadedPowerSourceAlert) {
        setPowerSourceAlert(defaultPowerSourceAlert());
        saveAlerts();
    }
}

// A new alert starts enabled at 15 for low battery and at 80 otherwise. The returned id lets the
// caller find it again, since sorting may move it away from the end of the list.
QUuid AlertManager::addAlert(AlertType type)
{
    const BatteryAlert alert =
        type == AlertType::lowBattery
            ? makeAlert(type, 15, AlertColor::red, AlertPosition::top, false, sounds_.defaultPositiveSound(type))
            : makeAlert(type, 80, AlertColor::green, AlertPosition::top, false, sounds_.defaultPositiveSound(type));
    std::vector<BatteryAlert> alerts = batteryAlerts_;
    alerts.push_back(alert);
    sortInAlertOrder(alerts);
    setBatteryAlerts(std::move(alerts));
    saveAlerts();
    // A new charged alert at 80 is linked at once if the managed limit is 80 and no other alert
    // holds the link.
    reconcileChargeLimitLinks();
    logState(QStringLiteral("after adding alert"));
    return alert.id;
}

// Brings the useAsChargeLimit flags into line with the stored limit: flags that no longer fit are
// cleared, and if none is left, the first charged Mac alert at the limit is linked. It changes
// only alerts, never the charge settings, so it cannot trigger itself through the charge
// notification.
void AlertManager::reconcileChargeLimitLinks()
{
    const ChargeControlSettings::Stored charge = chargeControl_.stored();
    std::vector<BatteryAlert> alerts = batteryAlerts_;
    bool cleared = false;

    // With management off there is no limit to link to, so all flags go, whatever their
    // percentage.
    if (!charge.manageEnabled) {
        for (BatteryAlert& a : alerts) {
            if (!a.useAsChargeLimit) continue;
            a.useAsChargeLimit = false;
            cleared = true;
            log(QStringLiteral("Cleared useAsChargeLimit flag (Manage Charging is off)"));
        }
        if (cleared) {
            setBatteryAlerts(std::move(alerts));
            saveAlerts();
        }
        return;
    }

    const std::int64_t limit = charge.limitPercent;
    // Without a positive limit there is nothing to compare with, so the flags stay as they are.
    if (limit <= 0) return;

    for (BatteryAlert& a : alerts) {
        // If the limit moves from 80 to 85, the flag on the alert at 80 is cleared here and an
        // alert at 85, if there is one, is linked below.
        if (!a.useAsChargeLimit || (isChargedMacAlert(a) && a.percentage == limit)) continue;
        a.useAsChargeLimit = false;
        cleared = true;
        log(QStringLiteral("Cleared stale useAsChargeLimit flag on alert ") + canonicalUuidText(a.id) +
            QStringLiteral(" (percentage ") + number(a.percentage) + QStringLiteral("% ≠ limit ") + number(limit) +
            QStringLiteral("%)"));
    }

    // A surviving link keeps its place: another alert at the same percentage does not take it
    // over.
    const bool stillLinked =
        std::any_of(alerts.begin(), alerts.end(), [](const auto& a) { return a.useAsChargeLimit; });
    if (!stillLinked) {
        auto candidate = std::find_if(alerts.begin(), alerts.end(),
                                      [&](const auto& a) { return isChargedMacAlert(a) && a.percentage == limit; });
        if (candidate != alerts.end()) {
            candidate->useAsChargeLimit = true;
            log(QStringLiteral("Auto-linked charged alert at ") + number(limit) +
                QStringLiteral("% to existing charge limit"));
            // Publishes the cleared flags and the new link as one change, so listeners never see
            // the state between them.
            setBatteryAlerts(std::move(alerts));
            saveAlerts();
            return;
        }
    }
    if (cleared) {
        setBatteryAlerts(std::move(alerts));
        saveAlerts();
    }
}

// Replaces the stored alert with the same id; an unknown id changes nothing.
void AlertManager::updateAlert(const BatteryAlert& edited)
{
    auto it = std::find_if(batteryAlerts_.begin(), batteryAlerts_.end(),
                           [&](const BatteryAlert& a) { return a.id == edited.id; });
    if (it == batteryAlerts_.end()) return;

    BatteryAlert stored = edited;
    const bool movesLimit = stored.useAsChargeLimit && isChargedMacAlert(stored);
    // Only the link is refused. The rest of the edit, including the new percentage, is still
    // stored.
    if (movesLimit && !limitAcceptsLinkedAlert(stored)) stored.useAsChargeLimit = false;

    std::vector<BatteryAlert> alerts = batteryAlerts_;
    // The index is worked out while the iterator is still valid; setBatteryAlerts below replaces
    // the list it points into.
    alerts[static_cast<std::size_t>(it - batteryAlerts_.begin())] = stored;
    sortInAlertOrder(alerts);
    setBatteryAlerts(std::move(alerts));
    saveAlerts();
    // The alert is saved before the limit moves. When an alert linked at 80 becomes 85, the
    // reconcile run by the limit change then finds 85 on both sides and keeps the flag; in the
    // other order it would see 80 against 85 and clear it. Management is not switched on by an
    // edit.
    if (stored.useAsChargeLimit && isChargedMacAlert(stored)) moveChargeLimit(stored.percentage, false);
    logState(QStringLiteral("after updating alert"));
}

void AlertManager::toggleUseAsChargeLimit(const QUuid& id, bool link)
{
    auto target =
        std::find_if(batteryAlerts_.begin(), batteryAlerts_.end(), [&](const BatteryAlert& a) { return a.id == id; });
    const bool found = target != batteryAlerts_.end();
    // A refused link returns before anything changes, so an alert linked earlier keeps its flag.
    if (link && found && !limitAcceptsLinkedAlert(*target)) return;
    // Copied now because target no longer points into the list once setBatteryAlerts has run.
    const std::int64_t percentage = found ? target->percentage : 0;

    std::vector<BatteryAlert> alerts = batteryAlerts_;
    for (BatteryAlert& a : alerts) {
        if (a.id == id) {
            a.useAsChargeLimit = link;
        } else if (a.useAsChargeLimit) {
            // Clearing the other alerts keeps the limit tied to a single one.
            a.useAsChargeLimit = false;
        }
    }
    setBatteryAlerts(std::move(alerts));
    saveAlerts();
    // Unlinking leaves the limit and the management switch as they are. Linking, unlike an edit,
    // may also switch management on.
    if (link && found) moveChargeLimit(percentage, true);
    logState(QStringLiteral("after toggling charge-limit flag"));
}

// The range is asked for at each call rather than remembered, and both ends are named in the log
// when an alert is refused.
bool AlertManager::limitAcceptsLinkedAlert(const BatteryAlert& alert)
{
    const ChargeControlSettings::LimitRange range = chargeControl_.limitRange();
    if (range.contains(alert.percentage)) return true;
    log(QStringLiteral("⚠️ Charge limit link refused: alert ") + canonicalUuidText(alert.id) +
        QStringLiteral(" at ") + number(alert.percentage) + QStringLiteral("% is outside the charge limit range ") +
        number(range.lowest) + QStringLiteral("-") + number(range.highest) + QStringLiteral("%"));
    return false;
}

void AlertManager::moveChargeLimit(std::int64_t percent, bool switchManagementOn)
{
    // After the calling operation has returned and logged its state. The charge
    // control's notifications run reconcileChargeLimitLinks within each change.
    scheduler_.post([guard = QPointer<AlertManager>(this), percent, switchManagementOn] {
        if (!guard) return;
        ChargeControlSettings& charge = guard->chargeControl_;
        // The limit is set first, so it already holds the new value when management goes on. While
        // management is off, the reconcile run by this change clears the fresh flag; the one run
        // by switching it on finds a charged alert at the limit and links it again.
        charge.limitPercent.set(percent);
        if (switchManagementOn && !charge.manageEnabled.get()) {
            charge.manageEnabled.set(true);
            // The helper is registered only when management was just switched on here, and only if
            // it is not running and the limit is not handled natively.
            if (!charge.isHelperRunning() && !charge.isNativeLimitMode()) charge.registerHelper();
        }
    });
}

bool AlertManager::hasEnabledDeviceAlerts() const
{
    return std::any_of(batteryAlerts_.begin(), batteryAlerts_.end(),
                       [](const BatteryAlert& a) { return !a.isMacAlert() && a.isEnabled; });
}

void AlertManager::saveAlerts()
{
    // Applies to the alert list alone; the power-source alert and the master switch below are
    // written in either case.
    if (constructing_ && storedListUnreadable_) {
        log(QStringLiteral("⚠️ Stored alerts kept unchanged until the next edit: they hold entries that could not "
                           "be read"));
    } else {
        userDefaults_.set(key(alertsKey), encodeAlertList(batteryAlerts_));
        log(QStringLiteral("Alerts saved to UserDefaults"));
    }
    userDefaults_.set(key(powerSourceKey), powerSourceAlert_.toJson());
    notificationsSetting_.set(notificationsEnabled_);
}

bool AlertManager::loadAlerts()
{
    const std::optional<QByteArray> alertData = userDefaults_.dataForKey(key(alertsKey));
    bool loadedList = false;
    storedListUnreadable_ = false;
    if (alertData) {
        auto decoded = decodeAlertList(*alertData);
        if (!decoded) {
            storedListUnreadable_ = true;
            log(QStringLiteral("⚠️ Stored alerts could not be read (") + decoded.error().description() +
                QStringLiteral(")"));
        } else {
            const DecodedAlertList& list = decoded.value();
            for (const DecodingError& e : list.rejected) {
                log(QStringLiteral("⚠️ Skipped undecodable alert ") + e.description());
            }
            // Stays set even when some entries were readable. Of three entries with one rejected,
            // two are used in memory while the stored three remain until the first save after
            // construction.
            storedListUnreadable_ = !list.rejected.empty();
            // A list whose entries were all rejected counts as not loaded and leads to the
            // defaults, whereas an empty list without rejections counts as loaded.
            if (list.rejected.empty() || !list.alerts.empty()) {
                setBatteryAlerts(list.alerts);
                log(QStringLiteral("Loaded ") + QString::number(list.alerts.size()) +
                    QStringLiteral(" alerts from UserDefaults."));
                loadedList = true;
            }
        }
    }
    // A value of another type is unreadable too, not absent.
    if (!alertData && userDefaults_.contains(key(alertsKey))) storedListUnreadable_ = true;
    if (!loadedList) log(QStringLiteral("No saved alerts found or failed to decode. Using defaults."));

    bool loadedPowerSource = false;
    if (const auto data = userDefaults_.dataForKey(key(powerSourceKey))) {
        if (auto alert = PowerSourceAlert::fromJson(*data)) {
            setPowerSourceAlert(alert.value());
            log(QStringLiteral("Loaded power source alert from UserDefaults."));
            loadedPowerSource = true;
        }
    }
    if (!loadedPowerSource) log(QStringLiteral("No saved power source alert found. Will use defaults."));

    setNotificationsEnabled(notificationsSetting_.get());
    if (!notificationsSetting_.contains()) notificationsSetting_.set(true);
    // Reports only on the power-source alert; a battery list that failed to load shows itself by
    // being empty.
    return loadedPowerSource;
}

std::optional<BatteryAlert> AlertManager::checkAlerts(std::int64_t currentLevel, std::int64_t previousLevel,
                                                      bool isCharging, bool wasCharging, bool isDrainingOnAC)
{
    // Comes before the switch test so that the fired set follows the level even while
    // notifications are off: if 15 has fired and the level climbs to 16 in that time, 15 is open
    // again afterwards.
    rearmFiredThresholds(currentLevel);
    if (!notificationsEnabled_) {
        log(QStringLiteral("Notifications disabled, skipping alert check"));
        return std::nullopt;
    }
    const LevelChange change{currentLevel, previousLevel, isCharging, wasCharging, isDrainingOnAC};
    AlertDecision decision = AlertFiringRules::checkAlerts(batteryAlerts_, change, chargeControl_.stored());
    log(decision.log);
    // The threshold is not marked as fired here; that takes a separate call to markThresholdFired.
    return decision.alert;
}

void AlertManager::rearmFiredThresholds(std::int64_t level)
{
    const std::set<std::int64_t> fired = firedLowBatteryThresholds();
    const std::set<std::int64_t> kept = AlertFiringRules::rearmed(fired, level);
    // Writes only when something was re-armed, so an ordinary level change leaves user defaults
    // alone.
    if (kept != fired) storeFiredThresholds(kept);
}

// Enabled Mac low-battery thresholds above this percentage are marked with it, so a wake at the
// same level does not bring up an earlier warning.
void AlertManager::markThresholdFired(std::int64_t percentage)
{
    storeFiredThresholds(AlertFiringRules::markedFired(batteryAlerts_, firedLowBatteryThresholds(), percentage));
}

std::optional<BatteryAlert> AlertManager::wakeCatchUpAlerts(std::int64_t level, bool isCharging)
{
    // On power there is nothing to catch up on. Both cases return without a log line and leave the
    // fired set untouched.
    if (!notificationsEnabled_ || isCharging) return std::nullopt;
    AlertDecision decision = AlertFiringRules::wakeCatchUp(batteryAlerts_, firedLowBatteryThresholds(), level);
    log(decision.log);
    return decision.alert;
}

bool AlertManager::shouldNotifyPowerSourceChange(bool isPluggedIn, bool wasPluggedIn) const
{
    if (!notificationsEnabled_) return false;
    return AlertFiringRules::shouldNotifyPowerSourceChange(powerSourceAlert_, isPluggedIn, wasPluggedIn);
}

bool AlertManager::isInsideSailingBand(std::int64_t threshold) const
{
    return AlertFiringRules::isInsideSailingBand(threshold, chargeControl_.stored());
}

// A device dropped here starts afresh: if it is listed again, its first reading is only remembered
// and fires nothing.
void AlertManager::keepDeviceLevelsOnlyFor(const QSet<QString>& listedIds)
{
    lastKnownDevicePercent_.removeIf([&listedIds](const auto& entry) { return !listedIds.contains(entry.key()); });
}

std::optional<BatteryAlert> AlertManager::checkDeviceAlerts(const DeviceBatteryReading& device)
{
    // Returns before the remembered percentages are updated, so the first reading after
    // notifications come back on is compared with the last one taken before they went off.
    if (!notificationsEnabled_) return std::nullopt;
    AlertDecision decision = AlertFiringRules::checkDeviceAlerts(batteryAlerts_, device, lastKnownDevicePercent_);
    log(decision.log);
    return decision.alert;
}

// Resets the alerts only. The master switch is saved with its current value, and the fired
// thresholds and remembered device levels stay.
void AlertManager::resetToDefaults()
{
    setBatteryAlerts(defaultAlerts());
    setPowerSourceAlert(defaultPowerSourceAlert());
    saveAlerts();
    logState(QStringLiteral("after resetting to defaults"));
}

void AlertManager::logState(const QString& reason)
{
    log(QStringLiteral("--- AlertManager State (") + reason + QStringLiteral(") ---"));
    log(QStringLiteral("Notifications Enabled: ") + boolText(notificationsEnabled_));
    log(QStringLiteral("Power Source Alerts: Plugged In - ") + boolText(powerSourceAlert_.pluggedInEnabled) +
        QStringLiteral(", Unplugged - ") + boolText(powerSourceAlert_.unpluggedEnabled));
    log(QStringLiteral("Battery Alerts (") + QString::number(batteryAlerts_.size()) + QStringLiteral(" total):"));
    for (const BatteryAlert& a : batteryAlerts_) {
        log(QStringLiteral("  - ID: ") + canonicalUuidText(a.id) + QStringLiteral(", Type: ") + displayName(a.type) +
            QStringLiteral(", Percentage: ") + number(a.percentage) + QStringLiteral("%, Enabled: ") +
            boolText(a.isEnabled));
    }
}

std::vector<BatteryAlert> AlertManager::defaultAlerts() const
{
    using T = AlertType;
    using C = AlertColor;
    using P = AlertPosition;
    // None of these carries the charge-limit link. At start-up the reconcile in the constructor
    // links the one at 80 if that is the managed limit.
    return {
        makeAlert(T::lowBattery, 15, C::yellow, P::top, false, AlertSound::noSound()),
        makeAlert(T::lowBattery, 5, C::red, P::center, false, sounds_.defaultLowBatterySound(5)),
        makeAlert(T::lowBattery, 3, C::red, P::center, true, sounds_.defaultLowBatterySound(3)),
        makeAlert(T::charged, 80, C::green, P::top, true, sounds_.defaultPositiveSound(T::charged)),
    };
}

PowerSourceAlert AlertManager::defaultPowerSourceAlert() const
{
    PowerSourceAlert p;
    p.pluggedInEnabled = true;
    p.unpluggedEnabled = true;
    p.pluggedInSoundFilename = sounds_.defaultChargingSound(AlertType::charged).filename;
    p.unpluggedSoundFilename = QString();
    return p;
}

void AlertManager::log(const QString& message)
{
    log_.log(message, false);
}

// Writes each line as an entry of its own, in the order the rules produced them. An empty list,
// such as from a device check where nothing fired, writes nothing.
void AlertManager::log(const QStringList& lines)
{
    for (const QString& line : lines)
        log_.log(line, false);
}

} // namespace battery
