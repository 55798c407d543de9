/*
 * Builds one JSON picture of the machine's state for whoever asks for its status. Machine::status
 * reads the models the machine owns, and the file-local helpers turn a battery reading, the
 * adapter's configuration and the cable light into objects with rounded figures. The battery
 * object and the adapter object come from the same battery model, so their figures belong
 * together. Nothing is stored here: the picture is put together anew on a call, from const access
 * to the machine.
 */
#include "sim/Machine.h"

#include "sim/PowerDeliveryValues.h"
#include "sim/ReadableJson.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QJsonArray>

#include <cmath>

namespace sim {

namespace {

// Rounds to one decimal by scaling, rounding and scaling back: 12.34 becomes 123.4, then 123, then
// 12.3. This keeps long fractions of computed watts and degrees out of the JSON.
double tenths(double value)
{
    return std::round(value * 10.0) / 10.0;
}

// Without a battery the object holds "present": false and no figures, so a reader has to look at
// "present" before it takes any other field.
QJsonObject batteryStatus(const BatteryModel& battery)
{
    // percentExact scales the charge fraction to hundredths of a percent before it rounds: 0.51237
    // becomes 5123.7, then 5124, then 51.24. "percent" is the reading's own figure and may differ
    // from it by the rounding.
    const BatteryReading r = battery.reading();
    if (!battery.config().present) return {{QStringLiteral("present"), false}};
    QJsonObject o{
        {QStringLiteral("present"), true},
        {QStringLiteral("state"), QString::fromLatin1(flowStateName(r.state))},
        {QStringLiteral("percent"), r.percent},
        {QStringLiteral("percentExact"), std::round(r.stateOfCharge * 10000.0) / 100.0},
        {QStringLiteral("remainingMah"), static_cast<qint64>(std::llround(r.remainingMah))},
        {QStringLiteral("fullMah"), static_cast<qint64>(std::llround(r.fullMah))},
        {QStringLiteral("designMah"), battery.config().designCapacity},
        {QStringLiteral("currentMa"), static_cast<qint64>(std::llround(r.currentMa))},
        {QStringLiteral("voltageMv"), static_cast<qint64>(std::llround(r.voltageMv))},
        {QStringLiteral("temperatureC"), tenths(r.temperatureC)},
        {QStringLiteral("cycleCount"), r.cycleCount},
        {QStringLiteral("isCharging"), r.charging},
        {QStringLiteral("timeToEmpty"), r.timeToEmpty},
        {QStringLiteral("timeToFull"), r.timeToFull},
        {QStringLiteral("optimizedHoldEngaged"), r.optimizedHoldEngaged},
        {QStringLiteral("notChargingReason"), r.notChargingReason},
    };
    // The key is left out when no override is set, so an override of 0 mA can be told from none.
    if (const auto o2 = battery.currentOverride()) o.insert(QStringLiteral("currentOverrideMa"), *o2);
    return o;
}

// The colour of the MagSafe light as ACLC sets it: 0 (or no key) leaves it to the Mac, amber while charging and green
// otherwise; the values charge control writes are 1 off, 2 green and 4 amber. Dark without a cable.
QString cableLight(const BatteryReading& r, const AdapterConfig& a, std::optional<int> aclc)
{
    // The cable is checked before ACLC, so a key that still holds 4 after the cable is pulled
    // reads "off", not "amber".
    if (!a.connected) return QStringLiteral("off");
    // An absent key is treated as 0 and ends in the first case. The default case can therefore
    // dereference aclc: a value that gets there is not 0, so it came from a key that is present.
    switch (aclc.value_or(0)) {
    case 0:
        return r.charging ? QStringLiteral("amber") : QStringLiteral("green");
    case 1:
        return QStringLiteral("off");
    case 2:
        return QStringLiteral("green");
    case 4:
        return QStringLiteral("amber");
    default:
        return QStringLiteral("unknown (%1)").arg(*aclc);
    }
}

// The watts and the name come from the adapter's configuration and are reported whether or not it
// is connected; "connected" tells if they apply. The four power figures come from the battery
// reading and are rounded to tenths.
QJsonObject powerStatus(const BatteryReading& r, const AdapterConfig& a, std::optional<int> aclc)
{
    return {
        {QStringLiteral("connected"), a.connected},
        {QStringLiteral("light"), cableLight(r, a, aclc)},
        {QStringLiteral("onAC"), r.onAC},
        {QStringLiteral("watts"), a.watts},
        {QStringLiteral("name"), a.effectiveName()},
        {QStringLiteral("inputW"), tenths(r.inputWatts)},
        {QStringLiteral("loadW"), tenths(r.loadWatts)},
        {QStringLiteral("batteryW"), tenths(r.batteryWatts)},
        {QStringLiteral("lossW"), tenths(r.lossWatts)},
    };
}

} // namespace

QJsonObject Machine::status() const
{
    // This reading feeds the adapter object below; batteryStatus takes its own from the same
    // model.
    const BatteryReading r = battery_.reading();
    const ChargeControls& c = battery_.controls();

    QJsonObject sources;
    // A missing snapshot is reported as "snapshot": "missing", which differs from a snapshot whose
    // list of descriptions is empty.
    if (const auto snapshot = powerSources()) {
        sources.insert(QStringLiteral("providing"), snapshot->providingPowerSourceType);
        QJsonArray list;
        // A source without a description becomes null instead of being skipped, so positions in
        // the array still match those in the snapshot.
        for (const auto& d : snapshot->descriptions)
            list.append(d ? readableJson(platform::Value(*d)) : QJsonValue());
        sources.insert(QStringLiteral("descriptions"), list);
    } else {
        sources.insert(QStringLiteral("snapshot"), QStringLiteral("missing"));
    }

    QJsonObject controls{
        {QStringLiteral("chargeInhibited"), c.inhibit},
        {QStringLiteral("forcedDischarge"), c.forceDischarge},
        {QStringLiteral("firmwareLimit"), c.firmwareLimit},
        {QStringLiteral("bandActive"), c.bandActive},
    };
    // The band's limits are written while the band is active; otherwise the keys are absent, so
    // that stale limits are not taken for working ones.
    if (c.bandActive) {
        controls.insert(QStringLiteral("bandUpper"), c.bandUpper);
        controls.insert(QStringLiteral("bandLower"), c.bandLower);
    }
    const auto led = cableLed();
    // Null stands for no value, as 0 is a value of its own. The adapter's "light" below is worked
    // out from the same cableLed() result.
    controls.insert(QStringLiteral("cableLed"), led ? QJsonValue(*led) : QJsonValue());

    // The key codes are numbers inside the model and are listed here as their four-character text.
    QJsonArray keys;
    for (const auto code : smcKeys_.codes())
        keys.append(fourCharString(code));

    QJsonArray displays;
    for (const auto& d : system_.displays())
        displays.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(d.id)},
                                    {QStringLiteral("builtin"), d.builtin},
                                    {QStringLiteral("brightness"), d.brightness}});
    QJsonArray apps;
    for (const auto& a : system_.runningApps())
        apps.append(QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(a.pid)},
                                {QStringLiteral("bundleIdentifier"), a.bundleIdentifier},
                                {QStringLiteral("ignoresQuit"), a.ignoresQuit}});

    // Keys with a dot, such as "workspace.openedURLs", are flat names in this object and not
    // nested ones. Notifications, haptics and sounds give just their counts, which keeps the
    // status short. The sizes are cast to qint64 because QJsonValue has no constructor for an
    // unsigned size, and the call would be ambiguous.
    return {
        {QStringLiteral("scenario"), scenarioName_},
        {QStringLiteral("description"), description_},
        {QStringLiteral("speed"), speed_},
        {QStringLiteral("battery"), batteryStatus(battery_)},
        {QStringLiteral("adapter"), powerStatus(r, battery_.adapter(), cableLed())},
        {QStringLiteral("charger"), powerdelivery::chargerJson(*this)},
        {QStringLiteral("cable"), powerdelivery::cableJson(*this)},
        {QStringLiteral("powerSources"), sources},
        {QStringLiteral("smc"),
         QJsonObject{{QStringLiteral("present"), smcConfig_.present},
                     {QStringLiteral("openFails"), smcConfig_.openFails},
                     {QStringLiteral("openConnections"), static_cast<qint64>(smc_.openConnectionCount())},
                     {QStringLiteral("failNextWrites"), QJsonArray::fromStringList(smcConfig_.failNextWrites)},
                     {QStringLiteral("keys"), keys},
                     {QStringLiteral("controls"), controls}}},
        {QStringLiteral("system"), QJsonObject{{QStringLiteral("version"), system_.versionString()},
                                               {QStringLiteral("model"), system_.config().model},
                                               {QStringLiteral("lowPowerMode"), system_.config().lowPowerMode},
                                               {QStringLiteral("appleSilicon"), system_.config().appleSilicon},
                                               {QStringLiteral("scrollerStyle"), system_.config().scrollerStyle},
                                               {QStringLiteral("bootTime"), system_.config().bootTime}}},
        {QStringLiteral("displays"), QJsonObject{{QStringLiteral("libraryMissing"), system_.displayLibraryMissing()},
                                                 {QStringLiteral("list"), displays}}},
        {QStringLiteral("runningApps"), apps},
        {QStringLiteral("workspace.openedApplications"),
         [this] {
             // The lambda is called on the spot, so the array is filled inside the initializer
             // list. The two after it work the same way, and an empty list gives an empty array,
             // not a missing key.
             QJsonArray opened;
             for (const QString& path : system_.openedApplications())
                 opened.append(path);
             return opened;
         }()},
        {QStringLiteral("workspace.openedURLs"),
         [this] {
             QJsonArray opened;
             for (const QString& url : system_.openedURLs())
                 opened.append(url);
             return opened;
         }()},
        {QStringLiteral("workspace.revealedFiles"),
         [this] {
             QJsonArray revealed;
             for (const QString& path : system_.revealedFiles())
                 revealed.append(path);
             return revealed;
         }()},
        {QStringLiteral("loginItem"), loginItem_.toJson()},
        {QStringLiteral("notifications"),
         QJsonObject{{QStringLiteral("count"), static_cast<qint64>(notifications_.delivered().size())}}},
        {QStringLiteral("haptics"),
         QJsonObject{{QStringLiteral("count"), static_cast<qint64>(haptics_.performed().size())}}},
        {QStringLiteral("sounds"),
         QJsonObject{{QStringLiteral("count"), static_cast<qint64>(systemSounds_.played().size())}}},
        {QStringLiteral("authorization"), authorization_.toJson()},
        {QStringLiteral("accessibility"),
         QJsonObject{{QStringLiteral("trusted"), accessibility_.trusted()},
                     {QStringLiteral("notificationsShown"), static_cast<qint64>(accessibility_.shown().size())},
                     {QStringLiteral("actionsPerformed"), static_cast<qint64>(accessibility_.performed().size())},
                     {QStringLiteral("prompts"), accessibility_.promptsJson()}}},
        {QStringLiteral("powerAssertions"), powerAssertions_.toJson()},
        {QStringLiteral("hid"), hid_.status()},
        {QStringLiteral("usb"), QJsonObject{{QStringLiteral("devices"), usb_.devicesJson(false)}}},
        {QStringLiteral("classic"), classicBluetooth_.toJson()},
        {QStringLiteral("phones"), phones_.toJson()},
        {QStringLiteral("bluetooth"), bluetooth_.toJson()},
    };
}

} // namespace sim
