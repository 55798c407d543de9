/*
 * Holds the simulated phones with their paired watches, changes them on request and builds the
 * answers a host would get from them. JSON comes in through FieldReader, which checks it field by
 * field, and leaves as SimPhone values that add or replaceAll put into phones_. The setters find a
 * phone or watch by UDID, check the new value, then write it; calls that can change what a host
 * sees of a link or pairing return events for the caller to pass on. code, deviceValues,
 * batteryRegistry and companionAnswer turn the stored state into answers, and the JSON writers
 * mirror the readers' field names.
 */
#include "sim/PhoneModel.h"

#include "sim/ReadableJson.h"
#include "sim/SettingValues.h"

#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

// The lockdown service's codes.
constexpr std::int32_t kNotReachable = 1;
// code() returns these negative values for a phone that is reachable but refuses the call.
constexpr std::int32_t kPasswordProtected = -17;
constexpr std::int32_t kUserDeniedPairing = -18;
constexpr std::int32_t kPairingDialogPending = -19;
constexpr std::int32_t kInvalidHostId = -20;

// Used in both directions: simPhoneFromJson looks calls up by name and phoneJson walks the map to
// write them. A call missing here could be neither read nor written.
const std::map<QString, LockdownCall>& callNames()
{
    static const std::map<QString, LockdownCall> names{{QStringLiteral("values"), LockdownCall::values},
                                                       {QStringLiteral("battery"), LockdownCall::battery},
                                                       {QStringLiteral("companion"), LockdownCall::companion}};
    return names;
}

// Renders a rejected value for an error message. Strings are quoted, so the text "5" can be told
// from the number 5, and an undefined value, which is a field that was not given, reads "nothing"
// and not "null".
QString shown(const QJsonValue& v)
{
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isString()) return QStringLiteral("\"%1\"").arg(v.toString());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) return QString::number(v.toDouble());
    return v.isNull() ? QStringLiteral("null") : QStringLiteral("nothing");
}

// One wording for the failure, shared by the calls that look a phone up by UDID.
QString noPhone(const QString& udid)
{
    return QStringLiteral("no phone \"%1\"").arg(udid);
}

// Reads the fields of one object, each once; whatever is left over is an unknown field.
class FieldReader {
public:
    // A value that is not an object leaves object_ empty and records the error at once. The empty
    // key makes the message name the place itself, without a dot and a field after it.
    FieldReader(const QJsonValue& json, QString where) : object_(json.toObject()), where_(std::move(where))
    {
        if (!json.isObject()) fail("", QStringLiteral("an object"), json);
    }
    const std::optional<QString>& error() const { return error_; }

    // An absent field leaves out at its default unless it is required. A required one fails when
    // it is absent ("got nothing") and when it is empty. An explicit null is not the same as
    // absent and is refused in both cases.
    void text(const char* key, QString& out, bool required = false)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined() && !required) return;
        if (!v.isString() || (required && v.toString().isEmpty())) return fail(key, QStringLiteral("text"), v);
        out = v.toString();
    }
    // Here null is allowed and means the same as leaving the field out: the caller's optional
    // stays as it was. An empty string is a value and is stored.
    void optionalText(const char* key, std::optional<QString>& out)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined() || v.isNull()) return;
        if (!v.isString()) return fail(key, QStringLiteral("text or null"), v);
        out = v.toString();
    }
    void boolean(const char* key, bool& out)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isBool()) return fail(key, QStringLiteral("true or false"), v);
        out = v.toBool();
    }
    // JSON has one number type, so wholeness is tested on the double: 42.0 passes and 41.5 does
    // not. The range is checked before the cast, so the caller must pass limits that fit I.
    template <typename I> void integer(const char* key, I& out, double min, double max)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || d < min || d > max)
            return fail(key, QStringLiteral("a whole number from %1 to %2").arg(min).arg(max), v);
        out = static_cast<I>(d);
    }
    // Absence is tested first because integer() leaves its output alone for an absent field, and
    // the 0 in value would then be stored as if it had been given. An explicit null counts as
    // given and is refused.
    template <typename I> void optionalInteger(const char* key, std::optional<I>& out, double min, double max)
    {
        if (error_ || !object_.contains(QLatin1String(key))) return;
        I value{};
        integer(key, value, min, max);
        if (!error_) out = value;
    }
    // Like integer() but with fractions allowed; both limits are included.
    void number(const char* key, double& out, double min, double max)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isDouble() || v.toDouble() < min || v.toDouble() > max)
            return fail(key, QStringLiteral("a number from %1 to %2").arg(min).arg(max), v);
        out = v.toDouble();
    }
    // The conversion reports its own reason, and failWith puts this field's path in front of it.
    void dictionary(const char* key, platform::Value::Dictionary& out)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (auto e = SettingValues::toValueDictionary(v, out)) failWith(key, *e);
    }
    // Taking a field removes it from object_, which is how finish() can tell what nobody asked
    // for. After an error it returns null, not undefined, so the readers go on to fail() instead
    // of treating the field as absent; failWith then drops that second error.
    QJsonValue take(const char* key) { return error_ ? QJsonValue() : object_.take(QLatin1String(key)); }
    void fail(const char* key, const QString& what, const QJsonValue& got)
    {
        failWith(key, QStringLiteral("expected %1, got %2").arg(what, shown(got)));
    }
    void failWith(const char* key, const QString& reason)
    {
        // The first error stays. Callers can therefore read all their fields in a row and look at
        // the result once, in finish().
        if (error_) return;
        // Without a key the reason names its own place (a nested reader's).
        if (!key) {
            error_ = reason;
            return;
        }
        // With where_ "phone" and key "disk" the message starts "phone.disk: "; with an empty key
        // it starts "phone: ".
        const QString at = *key ? QStringLiteral("%1.%2").arg(where_, QLatin1String(key)) : where_;
        error_ = QStringLiteral("%1: %2").arg(at, reason);
    }
    // The reason, once every known field was taken.
    std::optional<QString> finish()
    {
        // Call this last: a field not yet taken would be reported as unknown. One leftover field
        // is named, even if there are several.
        if (!error_ && !object_.isEmpty())
            error_ = QStringLiteral("%1.%2: unknown field").arg(where_, object_.begin().key());
        return error_;
    }

private:
    // What is left of the object; it shrinks with each field taken.
    QJsonObject object_;
    QString where_;
    std::optional<QString> error_;
};

// Checks the form of one watch, with a UDID required and the level from 0 to 100. Whether the UDID
// is already in use is decided later, in addWatch, which knows the other devices.
platform::Result<SimWatch, QString> watchFromJson(const QJsonValue& json, const QString& where)
{
    using R = platform::Result<SimWatch, QString>;
    SimWatch watch;
    FieldReader r(json, where);
    r.text("udid", watch.udid, true);
    r.integer("level", watch.level, 0, 100);
    r.boolean("charging", watch.charging);
    r.text("name", watch.name);
    r.text("type", watch.productType);
    // Both fields are objects with one entry per key, so they share the loop: "errors" takes text,
    // and "timings" takes numbers from 0 up, cut to whole milliseconds (12.7 becomes 12). An entry
    // of the wrong type does not stop the loop, but the error it leaves makes finish() refuse the
    // watch.
    for (const char* key : {"errors", "timings"}) {
        const QJsonValue v = r.take(key);
        if (v.isUndefined()) continue;
        if (!v.isObject()) {
            r.fail(key, QStringLiteral("an object"), v);
            continue;
        }
        const QJsonObject given = v.toObject();
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (std::strcmp(key, "errors") == 0 && it.value().isString())
                watch.errors[it.key()] = it.value().toString();
            else if (std::strcmp(key, "timings") == 0 && it.value().isDouble() && it.value().toDouble() >= 0)
                watch.timings[it.key()] = static_cast<std::int64_t>(it.value().toDouble());
            else
                r.fail(key,
                       std::strcmp(key, "errors") == 0 ? QStringLiteral("text per key")
                                                       : QStringLiteral("milliseconds per key"),
                       it.value());
        }
    }
    r.dictionary("values", watch.values);
    // On failure the half-filled watch is dropped, so a caller gets a complete watch or a reason.
    if (auto e = r.finish()) return R::failure(*e);
    return R::success(std::move(watch));
}

// Why a gauge's figures cannot be an entry, if they cannot. Temperatures outside what a gauge reports are allowed, so
// a reader's plausibility window can be tried.
std::optional<QString> gaugeFault(const SimPhoneBattery& g)
{
    // These limits are the same as those in simPhoneBatteryFromJson. Change them together, or a
    // gauge could be accepted on one way in and refused on the other.
    constexpr std::int64_t kMaxMah = 100000;
    const auto mah = [&](std::int64_t v) { return v >= 0 && v <= kMaxMah; };
    if (!mah(g.design) || !mah(g.full) || (g.nominal && !mah(*g.nominal)))
        return QStringLiteral("a battery's capacities are 0 to %1 mAh").arg(kMaxMah);
    if (g.cycles < 0 || g.cycles > 100000) return QStringLiteral("a battery's cycles are 0 to 100000");
    // Written as a negated range so that NaN is refused as well: comparisons with NaN are false,
    // which makes the whole condition true.
    if (!(g.temperatureC >= -100 && g.temperatureC <= 200))
        return QStringLiteral("a battery's temperature is -100 to 200 °C");
    if (g.percent < 0 || g.percent > 100) return QStringLiteral("a battery's charge is 0 to 100 %");
    if (g.health && (*g.health < 0 || *g.health > 200)) return QStringLiteral("a battery's health is 0 to 200 %");
    return std::nullopt;
}

} // namespace

// Shared by the JSON reader and, through pairingName, by the writer, so a name that is written can
// be read back.
const std::map<QString, PhonePairing>& PhoneModel::pairingNames()
{
    static const std::map<QString, PhonePairing> names{{QStringLiteral("ok"), PhonePairing::ok},
                                                       {QStringLiteral("pending"), PhonePairing::pending},
                                                       {QStringLiteral("denied"), PhonePairing::denied},
                                                       {QStringLiteral("unpaired"), PhonePairing::unpaired}};
    return names;
}

// Searches the map by value, which is fine for four entries. A pairing without a name gives an
// empty string.
QString PhoneModel::pairingName(PhonePairing pairing)
{
    for (const auto& [name, p] : pairingNames())
        if (p == pairing) return name;
    return {};
}

// The pointer leads into phones_. Adding, removing or replacing phones can move the elements, so
// don't keep it across such a call.
const SimPhone* PhoneModel::find(const QString& udid) const
{
    const auto it = std::find_if(phones_.begin(), phones_.end(), [&](const SimPhone& p) { return p.udid == udid; });
    return it == phones_.end() ? nullptr : &*it;
}

SimPhone* PhoneModel::findMutable(const QString& udid)
{
    // The cast takes away a const that find() added itself: this method is not const, so the phone
    // was never const to begin with.
    return const_cast<SimPhone*>(find(udid));
}

// Returns the owner together with the watch because removeWatch has to erase from the owner's
// list. Both pointers are null when nothing matches. UDIDs are kept unique on adding, so the first
// match is the one.
std::pair<SimPhone*, SimWatch*> PhoneModel::findWatch(const QString& udid)
{
    for (SimPhone& phone : phones_)
        for (SimWatch& watch : phone.watches)
            if (watch.udid == udid) return {&phone, &watch};
    return {nullptr, nullptr};
}

bool PhoneModel::udidTaken(const QString& udid) const
{
    // Phones and watches share one set of UDIDs, so a watch cannot take a phone's. The cast is
    // there to reuse the search; nothing is changed through it.
    return find(udid) || const_cast<PhoneModel*>(this)->findWatch(udid).second;
}

// Refuses an empty or taken UDID before anything changes. A phone with both links gives two
// events, USB first; a phone with neither is stored and gives none, until setLink turns one on.
PhoneModel::Events PhoneModel::add(SimPhone phone)
{
    if (phone.udid.isEmpty()) return Events::failure(QStringLiteral("a phone needs a UDID"));
    if (udidTaken(phone.udid)) return Events::failure(QStringLiteral("UDID \"%1\" is taken").arg(phone.udid));
    std::vector<PhoneEvent> events;
    // An event holds its kind, the UDID and whether it concerns USB. Kind 1 goes with a link that
    // is on, 0 with one that goes off and 2 with a pairing that is accepted. They are built before
    // the move below, which empties phone.
    if (phone.usb) events.push_back({1, phone.udid, true});
    if (phone.wifi) events.push_back({1, phone.udid, false});
    phones_.push_back(std::move(phone));
    return Events::success(std::move(events));
}

// Builds the new list in a scratch model and takes it over once every phone and watch has passed.
// On the first failure phones_ is untouched. The events from add are dropped, so a caller that
// needs to announce the change has to do it itself.
PhoneModel::Done PhoneModel::replaceAll(std::vector<SimPhone> phones)
{
    PhoneModel checked;
    checked.shimOn_ = shimOn_;
    for (SimPhone& phone : phones) {
        // The watches are taken off and go back through addWatch, which checks their UDIDs and
        // levels. A watch of the first phone that has the second phone's UDID makes the second add
        // fail as taken.
        const auto watches = std::exchange(phone.watches, {});
        // Copied because the phone is moved into the scratch model before its watches are added.
        const QString udid = phone.udid;
        if (auto added = checked.add(std::move(phone)); !added) return Done::failure(added.error());
        for (const SimWatch& watch : watches)
            if (auto w = checked.addWatch(udid, watch); !w) return w;
    }
    phones_ = std::move(checked.phones_);
    return Done::success();
}

PhoneModel::Events PhoneModel::setLink(const QString& udid, Link link, bool on)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Events::failure(noPhone(udid));
    // A reference to the flag of the chosen link, so the comparison and the write below serve both
    // links.
    bool& state = link == Link::usb ? phone->usb : phone->wifi;
    // Setting a link to the state it already has succeeds without an event, so a repeated request
    // does not announce the phone twice.
    if (state == on) return Events::success({});
    state = on;
    return Events::success({{on ? 1 : 0, udid, link == Link::usb}});
}

// Sets the pairing to ok from any state and, for a reachable phone, gives an event even if it was
// paired already. setPairing is the one that stays quiet then.
PhoneModel::Events PhoneModel::trust(const QString& udid)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Events::failure(noPhone(udid));
    phone->pairing = PhonePairing::ok;
    // No link means no host to tell: the pairing is stored, but no event is returned.
    if (!phone->reachable()) return Events::success({});
    return Events::success({{2, udid, phone->usb}});
}

PhoneModel::Events PhoneModel::setPairing(const QString& udid, PhonePairing pairing)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Events::failure(noPhone(udid));
    // Compared before the write below, which would hide the old state. Pending to ok gives an
    // event; ok to ok and ok to denied give none.
    const bool becomesPaired = phone->pairing != PhonePairing::ok && pairing == PhonePairing::ok;
    phone->pairing = pairing;
    if (!becomesPaired || !phone->reachable()) return Events::success({});
    // With both links on, the single event names USB, the same preference as in deviceList.
    return Events::success({{2, udid, phone->usb}});
}

// Its watches go with the phone, since they live inside it, and their UDIDs become free again. The
// phone gets one event for each link that was on.
PhoneModel::Events PhoneModel::remove(const QString& udid)
{
    // Searches by itself because erase needs an iterator, which findMutable does not give.
    const auto it = std::find_if(phones_.begin(), phones_.end(), [&](const SimPhone& p) { return p.udid == udid; });
    if (it == phones_.end()) return Events::failure(noPhone(udid));
    std::vector<PhoneEvent> events;
    // The flags have to be read before the erase, which makes the iterator invalid.
    if (it->usb) events.push_back({0, udid, true});
    if (it->wifi) events.push_back({0, udid, false});
    phones_.erase(it);
    return Events::success(std::move(events));
}

// Returns no event; the lock shows in the next answer of code(), and there after reachability, a
// preset code and the pairing.
PhoneModel::Done PhoneModel::setLocked(const QString& udid, bool locked)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Done::failure(noPhone(udid));
    phone->locked = locked;
    return Done::success();
}

PhoneModel::Done PhoneModel::setDelay(const QString& udid, double seconds)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Done::failure(noPhone(udid));
    // The negated comparison also refuses NaN. Both ends are allowed, as for the "hangSeconds"
    // field in simPhoneFromJson.
    if (!(seconds >= 0) || seconds > 3600)
        return Done::failure(QStringLiteral("a phone's delay is 0 to 3600 seconds, not %1").arg(seconds));
    phone->delaySeconds = seconds;
    return Done::success();
}

PhoneModel::Done PhoneModel::setWifiSync(const QString& udid, std::int32_t status, std::optional<QString> detail)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Done::failure(noPhone(udid));
    // Status and detail are replaced together, so a call without a detail clears the text of an
    // earlier status.
    phone->wifiSyncStatus = status;
    phone->wifiSyncDetail = std::move(detail);
    return Done::success();
}

PhoneModel::Done PhoneModel::setRegistryError(const QString& udid, std::optional<QString> text)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Done::failure(noPhone(udid));
    // An empty optional clears the error. While one is set, companionAnswer lists no watches for
    // this phone, though they stay stored.
    phone->registryError = std::move(text);
    return Done::success();
}

PhoneModel::Done PhoneModel::setBattery(const QString& udid, std::optional<SimPhoneBattery> gauge)
{
    SimPhone* phone = findMutable(udid);
    if (!phone) return Done::failure(noPhone(udid));
    // Checked before anything is cleared, so a refused gauge leaves the earlier battery as it was.
    // No gauge at all is allowed and brings back the fixed entry of batteryRegistry.
    if (gauge)
        if (auto fault = gaugeFault(*gauge)) return Done::failure(*fault);
    // The figures stand for the whole entry: a dictionary given as it is would hide them.
    phone->battery.clear();
    phone->gauge = std::move(gauge);
    return Done::success();
}

PhoneModel::Done PhoneModel::addWatch(const QString& phoneUdid, SimWatch watch)
{
    SimPhone* phone = findMutable(phoneUdid);
    if (!phone) return Done::failure(noPhone(phoneUdid));
    if (watch.udid.isEmpty()) return Done::failure(QStringLiteral("a watch needs a UDID"));
    // Looks through all phones and their watches, not just this phone's, because setWatch and
    // removeWatch find a watch by its UDID alone.
    if (udidTaken(watch.udid)) return Done::failure(QStringLiteral("UDID \"%1\" is taken").arg(watch.udid));
    if (watch.level < 0 || watch.level > 100)
        return Done::failure(QStringLiteral("a watch's level is 0 to 100, not %1").arg(watch.level));
    phone->watches.push_back(std::move(watch));
    return Done::success();
}

// An empty optional leaves that value as it is. The level is checked before either is written, so
// a bad level does not change the charging state on its way to the failure.
PhoneModel::Done PhoneModel::setWatch(const QString& udid, std::optional<int> level, std::optional<bool> charging)
{
    SimWatch* watch = findWatch(udid).second;
    if (!watch) return Done::failure(QStringLiteral("no watch \"%1\"").arg(udid));
    if (level && (*level < 0 || *level > 100))
        return Done::failure(QStringLiteral("a watch's level is 0 to 100, not %1").arg(*level));
    if (level) watch->level = *level;
    if (charging) watch->charging = *charging;
    return Done::success();
}

PhoneModel::Done PhoneModel::setWatchError(const QString& udid, const QString& key, std::optional<QString> text)
{
    SimWatch* watch = findWatch(udid).second;
    if (!watch) return Done::failure(QStringLiteral("no watch \"%1\"").arg(udid));
    if (key.isEmpty()) return Done::failure(QStringLiteral("a watch error needs a key"));
    // A stored text takes the place of the key's value in companionAnswer. Without a text the
    // entry is removed and the value shows again; removing one that is not there also succeeds.
    if (text)
        watch->errors[key] = *text;
    else
        watch->errors.erase(key);
    return Done::success();
}

PhoneModel::Done PhoneModel::removeWatch(const QString& udid)
{
    auto [phone, watch] = findWatch(udid);
    if (!watch) return Done::failure(QStringLiteral("no watch \"%1\"").arg(udid));
    // Turns the pointer into an index, and that into the iterator erase needs: for the third
    // watch, watch - data() is 2. It holds because findWatch returned a pointer into this same
    // vector.
    phone->watches.erase(phone->watches.begin() + (watch - phone->watches.data()));
    return Done::success();
}

// The result of a call to a phone, with 0 for success. The order of the checks decides: a phone
// that is both locked and waiting for its pairing answer gives -19, not -17, because the pairing
// comes before the lock. A null phone counts as not reachable.
std::int32_t PhoneModel::code(const SimPhone* phone, LockdownCall call)
{
    if (!phone || !phone->reachable()) return kNotReachable;
    // A preset code for this call replaces the pairing and lock checks. A preset 0 makes the call
    // succeed even on a locked phone, but not on an unreachable one.
    if (const auto it = phone->codes.find(call); it != phone->codes.end()) return it->second;
    switch (phone->pairing) {
    case PhonePairing::pending:
        return kPairingDialogPending;
    case PhonePairing::denied:
        return kUserDeniedPairing;
    case PhonePairing::unpaired:
        return kInvalidHostId;
    case PhonePairing::ok:
        break;
    }
    return phone->locked ? kPasswordProtected : 0;
}

QJsonArray PhoneModel::deviceList() const
{
    QJsonArray list;
    // One entry per reachable phone, not per link: a phone on both is listed as USB. Phones
    // without a link are left out.
    for (const SimPhone& phone : phones_)
        if (phone.reachable())
            list.append(
                QJsonObject{{QStringLiteral("udid"), phone.udid},
                            {QStringLiteral("transport"), phone.usb ? QStringLiteral("USB") : QStringLiteral("WiFi")}});
    return list;
}

platform::Value PhoneModel::deviceValues(const SimPhone& phone)
{
    // Without a serial number of its own, a phone gets the last ten characters of its UDID in
    // capitals: a UDID ending in 0a1b2c3d4e gives 0A1B2C3D4E. It stays the same from call to call
    // and usually differs between phones.
    platform::Value::Dictionary values{
        {QStringLiteral("DeviceName"), phone.name},
        {QStringLiteral("ProductType"), phone.productType},
        {QStringLiteral("ProductVersion"), phone.productVersion},
        {QStringLiteral("DeviceClass"), phone.deviceClass},
        {QStringLiteral("TotalDiskCapacity"), static_cast<long long>(phone.totalDiskCapacity)},
        {QStringLiteral("SerialNumber"),
         phone.serialNumber.isEmpty() ? phone.udid.right(10).toUpper() : phone.serialNumber},
        {QStringLiteral("UniqueDeviceID"), phone.udid},
    };
    // The phone's own values come last and overwrite, so a scenario can replace a built-in key
    // such as ProductVersion as well as add new ones.
    for (const auto& [key, value] : phone.values)
        values.insert_or_assign(key, value);
    return platform::Value(std::move(values));
}

platform::Value PhoneModel::batteryRegistry(const SimPhone& phone)
{
    // A dictionary given as it is comes first and is returned unchanged, so the USB state has no
    // effect on it. The gauge is next, and the fixed entry below serves a phone that has neither.
    if (!phone.battery.empty()) return platform::Value(phone.battery);
    if (phone.gauge) return batteryEntry(*phone.gauge, phone);
    // A two-year-old phone's gauge, half charged.
    return platform::Value::dictionary({
        {QStringLiteral("CurrentCapacity"), 54},
        {QStringLiteral("MaxCapacity"), 100},
        {QStringLiteral("DesignCapacity"), 3274},
        {QStringLiteral("AppleRawMaxCapacity"), 2912},
        {QStringLiteral("NominalChargeCapacity"), 2950},
        {QStringLiteral("AppleRawCurrentCapacity"), 1590},
        {QStringLiteral("CycleCount"), 412},
        {QStringLiteral("Temperature"), 2960},
        {QStringLiteral("Voltage"), 3842},
        {QStringLiteral("InstantAmperage"), phone.usb ? 1240 : -310},
        {QStringLiteral("IsCharging"), phone.usb},
        {QStringLiteral("ExternalConnected"), phone.usb},
        {QStringLiteral("Serial"), QStringLiteral("F8Y") + phone.udid.right(6).toUpper()},
    });
}

// Lays one set of figures out in the form the gauge's flags ask for: percentStyle picks the
// capacity keys, pack decides where the cells' data goes, and wrapped puts the whole entry one
// level deeper.
platform::Value PhoneModel::batteryEntry(const SimPhoneBattery& gauge, const SimPhone& phone)
{
    using D = platform::Value::Dictionary;
    // Derived from the full capacity, not from the design capacity: 2912 mAh at 54 % is 1572.48,
    // so 1572.
    const long long current = std::llround(static_cast<double>(gauge.full) * gauge.percent / 100.0);
    // The temperature is given in hundredths of a degree: 29.6 °C becomes 2960. IsCharging turns
    // false at 100 % even with USB connected, while ExternalConnected stays true.
    D top{
        {QStringLiteral("DesignCapacity"), static_cast<long long>(gauge.design)},
        {QStringLiteral("CycleCount"), static_cast<long long>(gauge.cycles)},
        {QStringLiteral("Temperature"), std::llround(gauge.temperatureC * 100)},
        {QStringLiteral("InstantAmperage"), phone.usb ? 1240 : -310},
        {QStringLiteral("IsCharging"), phone.usb && gauge.percent < 100},
        {QStringLiteral("ExternalConnected"), phone.usb},
    };
    // In percent style, MaxCapacity is 100, CurrentCapacity is the percentage and the mAh figures
    // move to the AppleRaw keys. Otherwise the first two hold mAh and there are no raw keys, so a
    // reader has to tell the styles apart. With full 2912 at 54 %, CurrentCapacity is 54 or 1572.
    if (gauge.percentStyle) {
        top.emplace(QStringLiteral("MaxCapacity"), 100);
        top.emplace(QStringLiteral("CurrentCapacity"), gauge.percent);
        top.emplace(QStringLiteral("AppleRawMaxCapacity"), static_cast<long long>(gauge.full));
        top.emplace(QStringLiteral("AppleRawCurrentCapacity"), current);
    } else {
        top.emplace(QStringLiteral("MaxCapacity"), static_cast<long long>(gauge.full));
        top.emplace(QStringLiteral("CurrentCapacity"), current);
    }
    if (gauge.nominal) top.emplace(QStringLiteral("NominalChargeCapacity"), static_cast<long long>(*gauge.nominal));
    // No adapter entry exists without USB, so a reader has to cope with the missing key.
    if (phone.usb)
        top.emplace(QStringLiteral("AdapterDetails"),
                    D{{QStringLiteral("Watts"), 20}, {QStringLiteral("Description"), QStringLiteral("usb type-c")}});

    // The design capacity, the cycles and the nominal capacity appear here as well as at the top,
    // from the same gauge, so the two places agree. Health is found here alone.
    D batteryData{{QStringLiteral("DesignCapacity"), static_cast<long long>(gauge.design)},
                  {QStringLiteral("CycleCount"), static_cast<long long>(gauge.cycles)}};
    if (gauge.nominal)
        batteryData.emplace(QStringLiteral("NominalChargeCapacity"), static_cast<long long>(*gauge.nominal));
    if (gauge.health) batteryData.emplace(QStringLiteral("MaximumCapacityPercent"), *gauge.health);

    // What the pack carries when there is one: the cells' serial and voltage, and their history.
    D cells{{QStringLiteral("Serial"), QStringLiteral("F8Y") + phone.udid.right(6).toUpper()},
            {QStringLiteral("Voltage"), 3842}};
    // Fixed figures that do not follow the gauge. The length of 6 is given for MfgData because it
    // contains a zero byte, at which a plain C string would end.
    D history{
        // 2024-09-20 00:00:00 UTC, in seconds since 2001-01-01.
        {QStringLiteral("DateOfFirstUse"), 748483200.0},
        {QStringLiteral("MfgData"), QByteArray("SWD\0\x01\x7f", 6)},
        {QStringLiteral("LifetimeData"), D{{QStringLiteral("AverageTemperature"), 27},
                                           {QStringLiteral("MinimumTemperature"), 41},
                                           {QStringLiteral("MaximumTemperature"), 452},
                                           {QStringLiteral("MaximumChargeCurrent"), 3020},
                                           {QStringLiteral("MaximumDischargeCurrent"), 5120},
                                           {QStringLiteral("MinimumPackVoltage"), 3012},
                                           {QStringLiteral("MaximumPackVoltage"), 4450},
                                           {QStringLiteral("TotalOperatingTime"), 14800}}},
    };
    // With a pack, the cells' serial and voltage and a BatteryData of their own sit in the pack
    // node. Without one, the same entries are merged into the top level and into the main
    // BatteryData. merge keeps entries the target already has, and the keys here do not overlap.
    if (gauge.pack) {
        cells.emplace(QStringLiteral("BatteryData"), platform::Value(std::move(history)));
        top.emplace(QStringLiteral("AmbrelPackNode"), platform::Value(std::move(cells)));
    } else {
        top.merge(cells);
        batteryData.merge(history);
    }
    // Has to come after the branch above, which may still add the history to batteryData; this
    // line moves it away.
    top.emplace(QStringLiteral("BatteryData"), platform::Value(std::move(batteryData)));
    if (gauge.wrapped)
        return platform::Value::dictionary({{QStringLiteral("IORegistry"), platform::Value(std::move(top))}});
    return platform::Value(std::move(top));
}

// Answers a request for some keys with one entry per watch. A key that gets no value is listed
// under the watch's "Errors" with a reason, so one bad key does not spoil the rest. Asked for
// DeviceName and an unknown X, the entry has the name, an error for X and times for both.
platform::Value PhoneModel::companionAnswer(const SimPhone& phone, const QStringList& keys)
{
    platform::Value::Dictionary answer;
    platform::Value::Array watches;
    // With a registry error the answer still has "Watches", as an empty array, so a reader finds
    // that key in both cases.
    if (phone.registryError) {
        answer.emplace(QStringLiteral("RegistryError"), *phone.registryError);
    } else {
        for (const SimWatch& watch : phone.watches) {
            platform::Value::Dictionary entry{{QStringLiteral("UDID"), watch.udid}};
            platform::Value::Dictionary errors;
            platform::Value::Dictionary elapsed;
            for (const QString& key : keys) {
                // The time is recorded before the error check, so a key that fails has one too.
                // kDefaultElapsedMs serves keys without a timing of their own.
                const auto timing = watch.timings.find(key);
                elapsed.insert_or_assign(
                    key, static_cast<long long>(timing == watch.timings.end() ? kDefaultElapsedMs : timing->second));
                // A preset error beats any value, so a failure can be tried on a watch whose level
                // is known.
                if (const auto e = watch.errors.find(key); e != watch.errors.end()) {
                    errors.insert_or_assign(key, e->second);
                    continue;
                }
                // The four named keys come from the watch's own fields. An entry in watch.values
                // under one of those names is not looked at, so level and charging have a single
                // source.
                std::optional<platform::Value> value;
                if (key == QLatin1String("BatteryCurrentCapacity"))
                    value = platform::Value(watch.level);
                else if (key == QLatin1String("BatteryIsCharging"))
                    value = platform::Value(watch.charging);
                else if (key == QLatin1String("DeviceName"))
                    value = platform::Value(watch.name);
                else if (key == QLatin1String("ProductType"))
                    value = platform::Value(watch.productType);
                else if (const auto v = watch.values.find(key); v != watch.values.end())
                    value = v->second;
                if (value)
                    entry.insert_or_assign(key, *value);
                else
                    errors.insert_or_assign(key, QStringLiteral("no value for the key"));
            }
            entry.emplace(QStringLiteral("Errors"), platform::Value(std::move(errors)));
            entry.emplace(QStringLiteral("ElapsedMs"), platform::Value(std::move(elapsed)));
            watches.emplace_back(std::move(entry));
        }
    }
    answer.emplace(QStringLiteral("Watches"), platform::Value(std::move(watches)));
    return platform::Value(std::move(answer));
}

// Uses the field names of watchFromJson. That reader refuses unknown fields, so a field added here
// has to be taken there too. Empty maps are left out, which the reader takes as the default.
QJsonObject PhoneModel::watchJson(const SimWatch& watch)
{
    QJsonObject errors;
    for (const auto& [key, text] : watch.errors)
        errors.insert(key, text);
    QJsonObject timings;
    for (const auto& [key, ms] : watch.timings)
        timings.insert(key, static_cast<qint64>(ms));
    QJsonObject json{{QStringLiteral("udid"), watch.udid},
                     {QStringLiteral("level"), watch.level},
                     {QStringLiteral("charging"), watch.charging},
                     {QStringLiteral("name"), watch.name},
                     {QStringLiteral("type"), watch.productType}};
    if (!errors.isEmpty()) json.insert(QStringLiteral("errors"), errors);
    if (!timings.isEmpty()) json.insert(QStringLiteral("timings"), timings);
    if (!watch.values.empty()) json.insert(QStringLiteral("values"), readableJson(platform::Value(watch.values)));
    return json;
}

// The counterpart of simPhoneFromJson, with the same field names and the same need to change both
// together. Optional parts are left out when unset, while "wifiSync" and "watches" are always
// written.
QJsonObject PhoneModel::phoneJson(const SimPhone& phone)
{
    QJsonObject json{{QStringLiteral("udid"), phone.udid},
                     {QStringLiteral("name"), phone.name},
                     {QStringLiteral("type"), phone.productType},
                     {QStringLiteral("class"), phone.deviceClass},
                     {QStringLiteral("version"), phone.productVersion},
                     {QStringLiteral("disk"), static_cast<qint64>(phone.totalDiskCapacity)},
                     {QStringLiteral("usb"), phone.usb},
                     {QStringLiteral("wifi"), phone.wifi},
                     {QStringLiteral("pairing"), pairingName(phone.pairing)},
                     {QStringLiteral("locked"), phone.locked},
                     {QStringLiteral("hangSeconds"), phone.delaySeconds}};
    if (!phone.serialNumber.isEmpty()) json.insert(QStringLiteral("serial"), phone.serialNumber);
    if (!phone.codes.empty()) {
        QJsonObject codes;
        // Goes through the names and not through phone.codes, because the map is keyed by call and
        // the JSON needs the call's name.
        for (const auto& [name, call] : callNames())
            if (const auto it = phone.codes.find(call); it != phone.codes.end()) codes.insert(name, it->second);
        json.insert(QStringLiteral("codes"), codes);
    }
    QJsonObject wifiSync{{QStringLiteral("status"), phone.wifiSyncStatus}};
    if (phone.wifiSyncDetail) wifiSync.insert(QStringLiteral("detail"), *phone.wifiSyncDetail);
    json.insert(QStringLiteral("wifiSync"), wifiSync);
    if (phone.registryError) json.insert(QStringLiteral("registryError"), *phone.registryError);
    if (!phone.values.empty()) json.insert(QStringLiteral("values"), readableJson(platform::Value(phone.values)));
    // A dictionary and a gauge can both be present and are then both written; batteryRegistry
    // gives the dictionary precedence.
    if (!phone.battery.empty()) json.insert(QStringLiteral("battery"), readableJson(platform::Value(phone.battery)));
    if (phone.gauge) json.insert(QStringLiteral("gauge"), simPhoneBatteryJson(*phone.gauge));
    if (phone.batteryDetail) json.insert(QStringLiteral("batteryDetail"), *phone.batteryDetail);
    QJsonArray watches;
    for (const SimWatch& watch : phone.watches)
        watches.append(watchJson(watch));
    json.insert(QStringLiteral("watches"), watches);
    return json;
}

// Writes the full stored state, including phones without a link, which deviceList leaves out.
QJsonObject PhoneModel::toJson() const
{
    QJsonArray phones;
    for (const SimPhone& phone : phones_)
        phones.append(phoneJson(phone));
    return {{QStringLiteral("shim"), shimOn_}, {QStringLiteral("phones"), phones}};
}

QJsonObject simPhoneBatteryJson(const SimPhoneBattery& gauge)
{
    QJsonObject json{{QStringLiteral("design"), static_cast<qint64>(gauge.design)},
                     {QStringLiteral("full"), static_cast<qint64>(gauge.full)},
                     {QStringLiteral("cycles"), static_cast<qint64>(gauge.cycles)},
                     {QStringLiteral("temp"), gauge.temperatureC},
                     {QStringLiteral("percent"), gauge.percent},
                     {QStringLiteral("percentStyle"), gauge.percentStyle},
                     {QStringLiteral("wrapped"), gauge.wrapped},
                     {QStringLiteral("pack"), gauge.pack}};
    // Left out when unset, and not written as null, which optionalInteger would refuse on reading.
    if (gauge.nominal) json.insert(QStringLiteral("nominal"), static_cast<qint64>(*gauge.nominal));
    if (gauge.health) json.insert(QStringLiteral("health"), *gauge.health);
    return json;
}

// The ranges match gaugeFault, so a gauge read here also passes setBattery. Absent fields keep the
// defaults of SimPhoneBattery.
platform::Result<SimPhoneBattery, QString> simPhoneBatteryFromJson(const QJsonValue& json, const QString& where)
{
    using R = platform::Result<SimPhoneBattery, QString>;
    SimPhoneBattery gauge;
    FieldReader r(json, where);
    r.integer("design", gauge.design, 0, 100000);
    r.integer("full", gauge.full, 0, 100000);
    // Absent stays empty, so batteryEntry leaves NominalChargeCapacity out, whereas a given 0
    // would be written as 0.
    r.optionalInteger("nominal", gauge.nominal, 0, 100000);
    r.integer("cycles", gauge.cycles, 0, 100000);
    r.number("temp", gauge.temperatureC, -100, 200);
    r.integer("percent", gauge.percent, 0, 100);
    r.boolean("percentStyle", gauge.percentStyle);
    r.boolean("wrapped", gauge.wrapped);
    r.boolean("pack", gauge.pack);
    r.optionalInteger("health", gauge.health, 0, 200);
    if (auto e = r.finish()) return R::failure(*e);
    return R::success(gauge);
}

// Reads one phone, with UDID, name and type required. A failure in any part, down to a single
// watch, refuses the whole phone. Clashes with UDIDs of other devices are left to add and
// replaceAll.
platform::Result<SimPhone, QString> simPhoneFromJson(const QJsonValue& json, const QString& where)
{
    using R = platform::Result<SimPhone, QString>;
    SimPhone phone;
    FieldReader r(json, where);
    r.text("udid", phone.udid, true);
    r.text("name", phone.name, true);
    r.text("type", phone.productType, true);
    r.text("class", phone.deviceClass);
    // Tested after the read, so it also covers the default used when the field is absent.
    if (!r.error() && phone.deviceClass != QLatin1String("iPhone") && phone.deviceClass != QLatin1String("iPad"))
        r.failWith("class", QStringLiteral("expected \"iPhone\" or \"iPad\", got \"%1\"").arg(phone.deviceClass));
    r.text("version", phone.productVersion);
    r.text("serial", phone.serialNumber);
    // The upper limit is 2^53 - 1, up to which a double holds every whole number exactly. Beyond
    // it, the size could change on its way through JSON.
    r.integer("disk", phone.totalDiskCapacity, 0, 9007199254740991.0);
    r.boolean("usb", phone.usb);
    r.boolean("wifi", phone.wifi);
    const QJsonValue pairing = r.take("pairing");
    if (!pairing.isUndefined()) {
        // toString() gives an empty string for a value that is not text, so the lookup is harmless
        // and the isString() check below decides.
        const auto it = PhoneModel::pairingNames().find(pairing.toString());
        if (!pairing.isString() || it == PhoneModel::pairingNames().end())
            r.fail("pairing", QStringLiteral("ok, pending, denied or unpaired"), pairing);
        else
            phone.pairing = it->second;
    }
    r.boolean("locked", phone.locked);
    r.number("hangSeconds", phone.delaySeconds, 0, 3600);
    const QJsonValue codes = r.take("codes");
    if (!codes.isUndefined()) {
        // Empty when the field is not an object, so the loop below does nothing after the failure.
        const QJsonObject given = codes.toObject();
        if (!codes.isObject()) r.fail("codes", QStringLiteral("an object of codes per call"), codes);
        for (auto it = given.begin(); it != given.end(); ++it) {
            const auto call = callNames().find(it.key());
            const double d = it.value().toDouble();
            // The limit is tested on the double, before the cast to 32 bits: 3000000000 is refused
            // here and not cut to some other code.
            if (call == callNames().end() || !it.value().isDouble() || d != std::floor(d) || std::abs(d) > 2147483647)
                r.fail("codes", QStringLiteral("values, battery or companion with a whole number"), codes);
            else
                phone.codes[call->second] = static_cast<std::int32_t>(d);
        }
    }
    const QJsonValue wifiSync = r.take("wifiSync");
    if (!wifiSync.isUndefined()) {
        // A second reader gives the nested object its own check for unknown fields. Its messages
        // already carry the full path ending in ".wifiSync", hence the null key below, which keeps
        // r from adding a path again.
        FieldReader w(wifiSync, where + QStringLiteral(".wifiSync"));
        w.integer("status", phone.wifiSyncStatus, -2147483648.0, 2147483647.0);
        w.optionalText("detail", phone.wifiSyncDetail);
        if (auto e = w.finish()) r.failWith(nullptr, *e);
    }
    r.optionalText("registryError", phone.registryError);
    r.dictionary("values", phone.values);
    r.dictionary("battery", phone.battery);
    const QJsonValue gauge = r.take("gauge");
    // An absent gauge leaves phone.gauge empty; a given one starts from the defaults, even as an
    // empty object.
    if (!gauge.isUndefined()) {
        auto read = simPhoneBatteryFromJson(gauge, where + QStringLiteral(".gauge"));
        if (!read)
            r.failWith(nullptr, read.error());
        else
            phone.gauge = std::move(read).value();
    }
    r.optionalText("batteryDetail", phone.batteryDetail);
    const QJsonValue watches = r.take("watches");
    if (!watches.isUndefined()) {
        if (!watches.isArray()) r.fail("watches", QStringLiteral("an array of watches"), watches);
        const QJsonArray list = watches.toArray();
        // Stops at the first bad watch. The index goes into the path, so an error in the second
        // one names watches[1]. For a value that is not an array the list is empty and nothing is
        // read.
        for (qsizetype i = 0; i < list.size() && !r.error(); ++i) {
            auto watch = watchFromJson(list.at(i), QStringLiteral("%1.watches[%2]").arg(where).arg(i));
            if (!watch)
                r.failWith(nullptr, watch.error());
            else
                phone.watches.push_back(std::move(watch).value());
        }
    }
    // All known fields have been taken by now, so a misspelt name such as "hangSecond" is reported
    // here instead of being ignored.
    if (auto e = r.finish()) return R::failure(*e);
    return R::success(std::move(phone));
}

} // namespace sim
