/*
 * Turns devices, alerts and relay status into the values the Devices page shows or stores: texts,
 * button looks, slider ranges, a list height and the hidden-device string. The functions keep no
 * state and take what they need as arguments, so the page and its rows can call them again on
 * every redraw. Alerts are tied to a device through its alias identifiers, not its `id` alone, in
 * the filter, the enabled check and the detail line alike. Wording passes through the localization
 * lookup, whose second argument tells translators where the text appears.
 */
#include "ui/settings/devices/DevicesSettingsRules.h"

#include "battery/SoundRegistry.h"
#include "devices/BluetoothDeviceService.h"
#include "foundation/Localized.h"
#include "ui/settings/alerts/AlertCardRules.h"

#include <algorithm>

using namespace alertspage;
using namespace kit;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace devicespage {

std::vector<BatteryAlert> deviceAlerts(const std::vector<BatteryAlert>& alerts, const BluetoothDevice& device)
{
    std::vector<BatteryAlert> mine;
    for (const BatteryAlert& alert : alerts)
        if (alert.matchesDeviceIdentifiers(device.aliasIDs)) mine.push_back(alert);
    return mine;
}

// Uses the same match as deviceAlerts but stops at the first enabled hit and copies no alerts,
// which suits a check made for each row on each redraw.
bool hasEnabledDeviceAlerts(const std::vector<BatteryAlert>& alerts, const BluetoothDevice& device)
{
    return std::any_of(alerts.begin(), alerts.end(), [&device](const BatteryAlert& alert) {
        return alert.isEnabled && alert.matchesDeviceIdentifiers(device.aliasIDs);
    });
}

// The set comes in by value, so the caller's set isn't touched; the result reaches the settings
// only when the caller writes `raw`. Hiding a device with aliases "c" and "a" while "b" is stored
// gives "a,b,c"; calling again with that set gives "b".
HiddenIDsWrite toggledHiddenIDs(const BluetoothDevice& device, QSet<QString> hidden)
{
    HiddenIDsWrite write;
    // Decided once, before the loop changes `hidden`. Asking again for each alias could switch
    // from adding to removing halfway through a device.
    const bool hide = !BluetoothDeviceService::isHidden(device, hidden);
    for (const QString& id : device.aliasIDs) {
        // Written into the list, its pieces would be read back as other identifiers and could hide another device.
        if (id.contains(QLatin1Char(','))) {
            write.skipped << id;
            continue;
        }
        if (hide)
            hidden.insert(id);
        else
            hidden.remove(id);
    }
    QStringList sorted(hidden.begin(), hidden.end());
    // An empty identifier would leave a stray comma in the joined string, such as ",a".
    sorted.removeAll(QString());
    // A QSet has no dependable order; sorting makes equal sets give the same string.
    std::sort(sorted.begin(), sorted.end());
    std::sort(write.skipped.begin(), write.skipped.end());
    write.raw = sorted.join(QLatin1Char(','));
    return write;
}

// The caller may pass its own id; without one the default argument creates a fresh one. Nothing is
// stored here. The starting thresholds lie inside the ranges of deviceAlertSliderRange: 80 within
// 50 to 100, 10 within 1 to 50.
BatteryAlert deviceAlertDraft(AlertType type, const QString& deviceID, const SoundRegistry& registry, QUuid id)
{
    // Every type other than charged takes the low-battery values, here and in the slider and
    // preview functions below.
    const bool charged = type == AlertType::charged;
    BatteryAlert draft;
    draft.id = id;
    draft.isEnabled = true;
    draft.type = type;
    draft.percentage = charged ? 80 : 10;
    draft.color = charged ? AlertColor::green : AlertColor::red;
    draft.position = AlertPosition::top;
    draft.showGlow = false;
    draft.keepUntilDismissed = false;
    draft.soundFilename = registry.defaultPositiveSound(type).filename;
    draft.deviceIdentifier = deviceID;
    draft.useAsChargeLimit = false;
    return draft;
}

QString deviceAlertSummary(const BatteryAlert& alert, const SoundRegistry& registry)
{
    QStringList parts;
    if (!alert.soundFilename.isEmpty()) {
        // A stored filename alone isn't enough: one the registry can't find, or one that leads to
        // the "No Sound" entry, adds no "Sound" part.
        const std::optional<AlertSound> sound = registry.soundForFilename(alert.soundFilename);
        if (sound && sound->id != AlertSound::noSound().id)
            parts << localized(QStringLiteral("Sound"), "Device alert summary: the alert plays a sound");
    }
    // Added without a condition, which is what keeps the summary from being empty.
    parts << displayName(alert.position);
    if (alert.showGlow) parts << localized(QStringLiteral("Glow"), "Device alert summary: the screen edge glows");
    if (alert.keepUntilDismissed)
        parts << localized(QStringLiteral("Persistent"), "Device alert summary: the toast stays until dismissed");
    return parts.join(QStringLiteral(" \u2022 "));
}

QString deviceAlertSliderLabel(AlertType type)
{
    if (type == AlertType::charged)
        return localized(QStringLiteral("Notify when at or above"), "Device alert slider label, charged");
    return localized(QStringLiteral("Notify when below"), "Device alert slider label, low battery");
}

// Both ranges include 50, so an alert at that threshold fits the slider of either type.
std::array<double, 2> deviceAlertSliderRange(AlertType type)
{
    if (type == AlertType::charged) return {50, 100};
    return {1, 50};
}

QString devicePreviewStatusText(const BatteryAlert& alert)
{
    if (alert.type == AlertType::charged)
        return formatLocalized(localized(QStringLiteral("%lld%% Charged"), "Device alert preview: level reached"),
                               {alert.percentage});
    return formatLocalized(localized(QStringLiteral("%lld%% Remaining"), "Device alert preview: level left"),
                           {alert.percentage});
}

int detectedDevicesListHeight(int deviceCount)
{
    // The 8 added at the end is the list layout's 4 above and 4 below the rows. Three devices give
    // 3 × 52 + 8 = 164, eight give 424, and twelve are held at 424 and scroll. Zero or a negative
    // count gives 8.
    return std::clamp(deviceCount, 0, 8) * 52 + 8;
}

namespace {

// The separating space is part of each localized prefix, so the caller adds none; a single battery
// has no prefix and no space.
QString slotPrefix(BluetoothBattery::Slot slot)
{
    switch (slot) {
    case BluetoothBattery::Slot::single:
        return {};
    case BluetoothBattery::Slot::left:
        return localized(QStringLiteral("L "), "Device settings row: left earbud prefix");
    case BluetoothBattery::Slot::right:
        return localized(QStringLiteral("R "), "Device settings row: right earbud prefix");
    case BluetoothBattery::Slot::caseCompartment:
        return localized(QStringLiteral("Case "), "Device settings row: charging case prefix");
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can warn when a new slot isn't handled.
    return {};
}

} // namespace

QString deviceDetailLine(const BluetoothDevice& device, bool hasEnabledAlerts, const std::vector<BatteryAlert>& alerts)
{
    QStringList parts;
    for (const BluetoothBattery& battery : device.batteries) {
        // A battery without a level is left out rather than shown as zero; if none has a level,
        // the placeholder text below stands in.
        if (!battery.percent) continue;
        // A full battery drops the tilde even when its value is approximate: an approximate 80 on
        // the left reads "L ~80%", an approximate 100 reads "L 100%".
        const QString tilde = battery.isApproximate && *battery.percent < 100 ? QStringLiteral("~") : QString();
        parts << slotPrefix(battery.slot) + tilde + QString::number(*battery.percent) + QLatin1Char('%');
    }
    if (parts.isEmpty()) parts << localized(QStringLiteral("No battery data"), "Device settings row: no level known");

    if (hasEnabledAlerts) {
        std::vector<BatteryAlert> enabled;
        for (const BatteryAlert& alert : deviceAlerts(alerts, device))
            if (alert.isEnabled) enabled.push_back(alert);
        // Low battery comes first, then the lower threshold. Alerts equal in both type and
        // threshold compare as neither before the other, so the stable sort leaves them in stored
        // order.
        stableSortAlerts(enabled, [](const BatteryAlert& a, const BatteryAlert& b) {
            if (a.type != b.type) return a.type == AlertType::lowBattery;
            return a.percentage < b.percentage;
        });
        QStringList labels;
        for (const BatteryAlert& alert : enabled)
            labels << formatLocalized(
                alert.type == AlertType::charged
                    ? localized(QStringLiteral("Full %lld%%"), "Device settings row: a charged alert's threshold")
                    : localized(QStringLiteral("Low %lld%%"), "Device settings row: a low-battery alert's threshold"),
                {alert.percentage});
        // `hasEnabledAlerts` can lag behind `alerts`: a row redraws on an alert change with the
        // flag it was last given. Without this check, a device whose last alert was just disabled
        // would briefly show "Alerts:" with nothing after it.
        if (!labels.isEmpty())
            parts << formatLocalized(localized(QStringLiteral("Alerts: %@"), "Device settings row: the enabled alerts"),
                                     {labels.join(QStringLiteral(", "))});
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

// An open editor wins over enabled alerts, so the bell reads as a close button while the editor
// shows, whatever alerts the device has.
RowButtonLook bellButtonLook(bool isAlertEditorOpen, bool hasEnabledAlerts)
{
    if (isAlertEditorOpen)
        return {"bell.badge.fill"_sym, dynamicColor(SystemColor::label),
                dynamicColor(SystemColor::orange).opacity(0.25),
                localized(QStringLiteral("Close alerts editor"), "Device settings row: bell while the editor is open")};
    if (hasEnabledAlerts)
        return {"bell.fill"_sym, dynamicColor(SystemColor::orange), dynamicColor(SystemColor::orange).opacity(0.15),
                localized(QStringLiteral("Edit alerts (enabled)"), "Device settings row: bell with enabled alerts")};
    return {"bell.slash.fill"_sym, dynamicColor(SystemColor::secondaryLabel).opacity(0.7),
            dynamicColor(SystemColor::label).opacity(0.05),
            localized(QStringLiteral("Edit alerts"), "Device settings row: bell without enabled alerts")};
}

RowButtonLook pinButtonLook(bool isPinned)
{
    if (isPinned)
        return {"pin.fill"_sym, dynamicColor(SystemColor::cyan), dynamicColor(SystemColor::cyan).opacity(0.15),
                localized(QStringLiteral("Remove from menu bar"), "Device settings row: pin of a pinned device")};
    return {"pin"_sym, dynamicColor(SystemColor::secondaryLabel).opacity(0.7),
            dynamicColor(SystemColor::label).opacity(0.05),
            localized(QStringLiteral("Show in menu bar"), "Device settings row: pin of a device not pinned")};
}

// The look follows the current state while the tooltip names what a click will do: a hidden device
// has the slashed eye and the tooltip "Show in dropdown".
RowButtonLook eyeButtonLook(bool isHidden)
{
    if (isHidden)
        return {"eye.slash.fill"_sym, dynamicColor(SystemColor::secondaryLabel).opacity(0.7),
                dynamicColor(SystemColor::label).opacity(0.05),
                localized(QStringLiteral("Show in dropdown"), "Device settings row: eye of a hidden device")};
    return {"eye.fill"_sym, dynamicColor(SystemColor::label), dynamicColor(SystemColor::label).opacity(0.12),
            localized(QStringLiteral("Hide from dropdown"), "Device settings row: eye of a shown device")};
}

// Each state without a reading returns its own sentence from the switch; `ok` alone breaks out and
// goes on to the level and its age.
QString watchRelayStatusLine(const CompanionWatchSource::Status& status, const QDateTime& now)
{
    using Kind = CompanionWatchSource::Status::Kind;
    switch (status.kind) {
    case Kind::noPhone:
        // A phone that was set up before is merely out of reach, so the text asks for the same
        // network or a cable; otherwise the first-time steps are given.
        if (status.everSetUp)
            return localized(QStringLiteral("Your iPhone isn't reachable right now. Make sure it's on the same Wi-Fi "
                                            "network as your Mac, or plug it in."),
                             "Apple Watch relay status: the set-up phone is out of reach");
        return localized(QStringLiteral("No iPhone found. Plug it in with a cable once and tap Trust. Ambrel sets up "
                                        "Wi-Fi from there, so you won't need the cable again."),
                         "Apple Watch relay status: no phone was ever set up");
    // A relay that is off reads the same as one still searching.
    case Kind::off:
    case Kind::searching:
        return localized(QStringLiteral("Looking for your iPhone…"), "Apple Watch relay status: searching");
    case Kind::phoneLocked:
        return localized(QStringLiteral("Unlock your iPhone, and tap Trust if it asks."),
                         "Apple Watch relay status: the phone is locked");
    case Kind::noWatch:
        return localized(QStringLiteral("No Apple Watch is paired with your iPhone."),
                         "Apple Watch relay status: the phone has no watch");
    case Kind::failing:
        return localized(QStringLiteral("Couldn't reach your Watch through the iPhone. Ambrel keeps trying in the "
                                        "background. If you chose Don't Allow when macOS asked about your local "
                                        "network, turn Ambrel on in System Settings → Privacy & Security → Local "
                                        "Network."),
                         "Apple Watch relay status: reads fail");
    case Kind::ok:
        break;
    }
    // Truncated toward zero; a reading stamped in the future counts as just now.
    const qint64 minutes = status.at.isValid() && now.isValid() ? status.at.secsTo(now) / 60 : 0;
    const std::int64_t percent = status.percent;
    // A reading 59 seconds old gives 0 minutes and "just now", one 150 seconds old gives 2. An
    // invalid time on either side also counts as 0. The second text numbers its placeholders so
    // that a translation may put the age before the level.
    QString line = minutes <= 0
                       ? formatLocalized(localized(QStringLiteral("Apple Watch at %lld%%. Updated just now."),
                                                   "Apple Watch relay status: a reading under a minute old"),
                                         {percent})
                       : formatLocalized(localized(QStringLiteral("Apple Watch at %1$lld%%. Updated %2$lld min ago."),
                                                   "Apple Watch relay status: the reading's level and age in minutes"),
                                         {percent, static_cast<std::int64_t>(minutes)});
    // Appended as a whole sentence after a space, so it works with either form of the line above.
    if (status.canUnplug)
        line += QLatin1Char(' ') + localized(QStringLiteral("Wi-Fi is set up: you can unplug your iPhone."),
                                             "Apple Watch relay status: the cable is no longer needed");
    return line;
}

// buildNotes passes this text through the inline markdown reader, so the brackets and parentheses
// become a link there instead of being shown.
QString pinNoteText()
{
    return localized(QStringLiteral("Tap the pin icon to show a device's battery right in the menu bar. Arrange the "
                                    "order in the [Menu Bar settings](ambrel://settings)."),
                     "Devices page note; keep the bracket-and-parenthesis link and its target unchanged");
}

} // namespace devicespage
