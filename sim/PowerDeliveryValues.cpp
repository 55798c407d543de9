/*
 * Turns charger and cable JSON into configuration structs and back. The two whole-object parsers
 * pull fields through a reader that keeps the first problem, fill a fresh struct as they go, and
 * hand it over only if nothing failed. The smaller converters share one contract: an empty answer
 * means success, a text says what was expected. The two reporting functions read the machine and
 * show computed values, such as the offers for the current wattage, rather than only what was
 * sent.
 */
#include "sim/PowerDeliveryValues.h"

#include "sim/Machine.h"
#include "sim/PowerDeliveryLayout.h"
#include "sim/SettingValues.h"

#include <QtCore/QJsonArray>

#include <cmath>

namespace sim::powerdelivery {

namespace {

using V = SettingValues;

// The fields of a request's object, each at most once and none unknown; the first problem is kept.
class FieldReader {
public:
    // Works on its own copy of the object, since reading a field removes it and the leftovers are
    // what finish() reports as unknown.
    explicit FieldReader(QJsonObject object) : object_(std::move(object)) {}

    // Runs convert on the field when it is there; false when it is missing.
    template <typename F> bool field(const char* name, F&& convert)
    {
        const QString key = QString::fromLatin1(name);
        // take() gives Undefined for a missing key only; an explicit null counts as present and
        // reaches the converter. The field is removed even after an earlier error.
        const QJsonValue v = object_.take(key);
        // Once an error is stored, later converters do not run and a present field also answers
        // false. A require() that follows has no effect then, because it yields to the stored
        // error.
        if (v.isUndefined() || error_) return false;
        if (Error e = convert(v)) error_ = QStringLiteral("argument \"%1\": %2").arg(key, *e);
        return true;
    }
    void require(const char* name, bool present, const QString& why)
    {
        if (!present && !error_) error_ = QStringLiteral("missing argument \"%1\" (%2)").arg(QLatin1String(name), why);
    }
    void fail(const QString& error)
    {
        if (!error_) error_ = error;
    }
    Error finish()
    {
        // Leftovers are reported only if everything else fitted, and just one of them is named.
        if (!error_ && !object_.isEmpty())
            error_ = QStringLiteral("unknown argument \"%1\"").arg(object_.begin().key());
        return error_;
    }

private:
    QJsonObject object_;
    Error error_;
};

QJsonValue optionalInt(const std::optional<int>& v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

} // namespace

const std::map<QString, ChargerKind>& chargerKinds()
{
    // One table serves both directions: requests look a kind up by name and the reports look the
    // name up by kind, so a new kind needs its entry here.
    static const std::map<QString, ChargerKind> kinds{{QStringLiteral("none"), ChargerKind::none},
                                                      {QStringLiteral("usbC"), ChargerKind::usbC},
                                                      {QStringLiteral("magSafe"), ChargerKind::magSafe},
                                                      {QStringLiteral("only5V"), ChargerKind::only5V}};
    return kinds;
}

const std::map<QString, CableKind>& cableKinds()
{
    static const std::map<QString, CableKind> kinds{{QStringLiteral("plain"), CableKind::plain},
                                                    {QStringLiteral("marked"), CableKind::marked},
                                                    {QStringLiteral("vdos"), CableKind::vdos}};
    return kinds;
}

Error toOffers(const QJsonValue& v, std::optional<std::vector<ChargerOffer>>& out)
{
    // null becomes an unset optional, which stays distinct from an empty array, stored as a list
    // with no entries.
    if (v.isNull()) {
        out = std::nullopt;
        return std::nullopt;
    }
    const QString what = QStringLiteral("an array of at most %1 {\"volts\", \"amps\"}, or null").arg(kMaxOffers);
    if (!v.isArray() || v.toArray().size() > kMaxOffers) return V::expected(what, v);
    std::vector<ChargerOffer> offers;
    const QJsonArray list = v.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject o = list.at(i).toObject();
        ChargerOffer offer;
        // The default of -1 makes a missing or non-numeric value fail the range check below, where
        // 0 fails as well.
        const double volts = o.value(QLatin1String("volts")).toDouble(-1);
        const double amps = o.value(QLatin1String("amps")).toDouble(-1);
        // The size test refuses extra keys: {"volts": 9, "amps": 3, "x": 1} fails although both
        // numbers fit. The index in the message counts from 0.
        if (!list.at(i).isObject() || o.size() != 2 || !(volts > 0 && volts <= kMaxOfferVolts) ||
            !(amps > 0 && amps <= kMaxOfferAmps))
            return QStringLiteral("[%1]: %2")
                .arg(i)
                .arg(*V::expected(QStringLiteral("{\"volts\": above 0 to %1, \"amps\": above 0 to %2}")
                                      .arg(kMaxOfferVolts)
                                      .arg(kMaxOfferAmps),
                                  list.at(i)));
        offers.push_back({volts, amps});
    }
    // Assigned only after the whole list has passed, so one bad entry leaves the caller's earlier
    // offers in place.
    out = std::move(offers);
    return std::nullopt;
}

QJsonValue fromOffers(const std::optional<std::vector<ChargerOffer>>& offers)
{
    if (!offers) return QJsonValue();
    QJsonArray out;
    for (const ChargerOffer& o : *offers)
        out.append(QJsonObject{{QStringLiteral("volts"), o.volts}, {QStringLiteral("amps"), o.amps}});
    return out;
}

Error toOptionalInt(const QJsonValue& v, int min, int max, std::optional<int>& out)
{
    if (v.isNull()) {
        out = std::nullopt;
        return std::nullopt;
    }
    int value = 0;
    // A set result means that the conversion failed; its text is replaced by one that also
    // mentions null as a choice.
    if (V::toInt(v, min, max, value))
        return V::expected(QStringLiteral("an integer from %1 to %2, or null").arg(min).arg(max), v);
    out = value;
    return std::nullopt;
}

Error toIntChoice(const QJsonValue& v, const std::vector<int>& allowed, int& out)
{
    QStringList names;
    for (const int a : allowed) {
        // Compared as doubles, so 3.0 matches 3, while 3.5 and the text "3" match nothing.
        if (v.isDouble() && v.toDouble() == a) {
            out = a;
            return std::nullopt;
        }
        names << QString::number(a);
    }
    // Reached only after the whole list was tried, so names is complete here: {3, 5} reads "3 or
    // 5".
    return V::expected(names.join(QStringLiteral(" or ")), v);
}

std::optional<std::uint32_t> parseWord(const QString& text)
{
    bool ok = false;
    // The base is chosen here and passed on explicitly, so a leading zero does not mean octal:
    // "010" is 10 and "0X1F" is 31.
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qulonglong value = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    // Refuses a bare "0x" or empty text, and numbers that parse but need more than 32 bits, such
    // as "4294967296".
    if (!ok || text.size() == (hex ? 2 : 0) || value > 0xFFFFFFFFULL) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

Error toWords(const QJsonValue& v, std::vector<std::uint32_t>& out)
{
    const QString what =
        QStringLiteral("an array of at most %1 32-bit words (numbers, or decimal or 0x hex text)").arg(kMaxVdos);
    if (!v.isArray() || v.toArray().size() > kMaxVdos) return V::expected(what, v);
    std::vector<std::uint32_t> words;
    for (const QJsonValue& item : v.toArray()) {
        std::optional<std::uint32_t> word;
        // A JSON number is read as a double, which holds each 32-bit integer exactly. The floor()
        // test refuses fractions: 1.5 leaves word unset and fails below.
        const double d = item.toDouble(-1);
        if (item.isDouble() && d >= 0 && d <= 4294967295.0 && d == std::floor(d))
            word = static_cast<std::uint32_t>(d);
        else if (item.isString())
            word = parseWord(item.toString());
        if (!word) return V::expected(QStringLiteral("32-bit words"), item);
        words.push_back(*word);
    }
    out = std::move(words);
    return std::nullopt;
}

QJsonValue fromWords(const std::vector<std::uint32_t>& words)
{
    // Words go out as text padded to eight hex digits, which parseWord() reads back: 255 becomes
    // "0x000000ff".
    QJsonArray out;
    for (const std::uint32_t w : words)
        out.append(QStringLiteral("0x%1").arg(w, 8, 16, QLatin1Char('0')));
    return out;
}

// The order of reading matters: kind comes first because the default watts, the need for watts and
// the default name depend on it, and finish() comes last because it treats every field not yet
// taken as unknown.
platform::Result<ChargerChange, QString> chargerFromJson(const QJsonObject& arguments, double currentWatts)
{
    using R = platform::Result<ChargerChange, QString>;
    FieldReader r(arguments);
    ChargerChange change;
    ChargerConfig& c = change.charger;
    const bool hasKind = r.field("kind", [&](const QJsonValue& v) { return V::toChoice(v, chargerKinds(), c.kind); });
    r.require("kind", hasKind, QStringLiteral("none, usbC, magSafe or only5V"));
    // Set before watts is read so that a given value replaces it: only5V without watts gets 15,
    // and none without watts keeps currentWatts.
    change.watts = c.kind == ChargerKind::only5V ? kOnly5VWatts : currentWatts;
    const bool hasWatts =
        r.field("watts", [&](const QJsonValue& v) { return V::toNumber(v, 1, kMaxChargerWatts, change.watts); });
    if (c.kind == ChargerKind::usbC || c.kind == ChargerKind::magSafe)
        r.require("watts", hasWatts, QStringLiteral("a charger's rating"));
    r.field("offers", [&](const QJsonValue& v) { return toOffers(v, c.offers); });
    r.field("activeIndex", [&](const QJsonValue& v) { return toOptionalInt(v, 0, kMaxActiveIndex, c.activeIndex); });
    // Must come before name is read, so that an explicit null can still take the name away.
    if (c.kind == ChargerKind::usbC) change.name = QString(); // named after its watts
    r.field("name", [&](const QJsonValue& v) -> Error {
        if (v.isNull()) {
            change.name = std::nullopt;
            return std::nullopt;
        }
        QString name;
        // Empty text is refused because an empty name already means one made from the watts.
        if (V::toText(v, name) || name.isEmpty()) return V::expected(QStringLiteral("text, or null for none"), v);
        change.name = name;
        return std::nullopt;
    });
    const bool hasVendor =
        r.field("vendorId", [&](const QJsonValue& v) { return toOptionalInt(v, 0, 0xFFFF, c.vendorId); });
    const bool hasProduct =
        r.field("productId", [&](const QJsonValue& v) { return toOptionalInt(v, 0, 0xFFFF, c.productId); });
    // The flags can also differ after an earlier error: a bad vendorId makes the productId read
    // answer false. fail() then keeps the vendor's message, so the caller sees the real cause.
    if (hasVendor != hasProduct) r.fail(QStringLiteral("a vendor ID needs a product ID, and the other way round"));
    r.field("port", [&](const QJsonValue& v) { return V::toInt(v, 1, kMaxPortNumber, c.port); });
    r.field("partners", [&](const QJsonValue& v) { return V::toInt(v, 0, kMaxPortPartners, c.partners); });
    r.field("magSafePartner", [&](const QJsonValue& v) { return V::toBool(v, c.magSafePartner); });
    if (Error e = r.finish()) return R::failure(*e);
    return R::success(std::move(change));
}

platform::Result<CableConfig, QString> cableFromJson(const QJsonObject& arguments)
{
    using R = platform::Result<CableConfig, QString>;
    FieldReader r(arguments);
    CableConfig c;
    const bool hasKind = r.field("kind", [&](const QJsonValue& v) { return V::toChoice(v, cableKinds(), c.kind); });
    r.require("kind", hasKind, QStringLiteral("plain, marked or vdos"));
    const bool hasAmps = r.field("amps", [&](const QJsonValue& v) { return toIntChoice(v, {3, 5}, c.amps); });
    const bool hasVolts = r.field("volts", [&](const QJsonValue& v) {
        return toIntChoice(v, {20, 30, 40, 50}, c.volts);
    });
    // Only a marked cable must bring both ratings. For the other kinds they may be given and are
    // still checked against the same choices.
    if (c.kind == CableKind::marked) {
        r.require("amps", hasAmps, QStringLiteral("3 or 5, for a marked cable"));
        r.require("volts", hasVolts, QStringLiteral("20, 30, 40 or 50, for a marked cable"));
    }
    r.field("active", [&](const QJsonValue& v) { return V::toBool(v, c.active); });
    r.field("speed", [&](const QJsonValue& v) { return V::toInt(v, 0, 7, c.speed); });
    const bool hasVendor =
        r.field("vendorId", [&](const QJsonValue& v) { return toOptionalInt(v, 0, 0xFFFF, c.vendorId); });
    const bool hasProduct =
        r.field("productId", [&](const QJsonValue& v) { return toOptionalInt(v, 0, 0xFFFF, c.productId); });
    if (hasVendor != hasProduct) r.fail(QStringLiteral("a vendor ID needs a product ID, and the other way round"));
    // Unlike the charger's port this one may be null, which cableJson() reports as the charger's
    // port.
    r.field("port", [&](const QJsonValue& v) { return toOptionalInt(v, 1, kMaxPortNumber, c.port); });
    const bool hasWords = r.field("vdos", [&](const QJsonValue& v) { return toWords(v, c.words); });
    if (c.kind == CableKind::vdos) {
        r.require("vdos", hasWords, QStringLiteral("the e-marker's words"));
        // toWords() accepts an empty array, so the minimum of one word is enforced here, for this
        // kind only. If the conversion itself failed, its message stays.
        if (hasWords && c.words.empty()) r.fail(QStringLiteral("argument \"vdos\": expected at least one word"));
    }
    if (Error e = r.finish()) return R::failure(*e);
    return R::success(std::move(c));
}

QJsonObject chargerJson(const Machine& machine)
{
    // The facts are split between two places: the charger configuration holds the kind, IDs and
    // port, while the battery's adapter holds the connection, the watts and the name.
    const ChargerConfig& c = machine.charger();
    const AdapterConfig& a = machine.battery().adapter();
    QJsonArray offers;
    // Computed from the configuration and the present watts, not copied from c.offers, so a change
    // of watts can show here without a new "charger.set".
    for (const ChargerOffer& o : chargerOffers(c, a.watts))
        offers.append(QJsonObject{{QStringLiteral("volts"), o.volts}, {QStringLiteral("amps"), o.amps}});
    return {
        {QStringLiteral("kind"), V::choiceName(chargerKinds(), c.kind)},
        {QStringLiteral("connected"), a.connected},
        {QStringLiteral("watts"), a.watts},
        {QStringLiteral("name"), c.named ? QJsonValue(a.effectiveName()) : QJsonValue()},
        {QStringLiteral("offers"), offers},
        {QStringLiteral("activeIndex"), optionalInt(c.activeIndex)},
        {QStringLiteral("vendorId"), optionalInt(c.vendorId)},
        {QStringLiteral("productId"), optionalInt(c.productId)},
        {QStringLiteral("port"), c.port},
        {QStringLiteral("partners"), c.partners},
        {QStringLiteral("magSafePartner"), c.magSafePartner},
    };
}

QJsonObject cableJson(const Machine& machine)
{
    const CableConfig& c = machine.cable();
    // The words come from cableVdos(), not from c.words, so the reply gives them for whichever
    // kind is set.
    QJsonObject o{{QStringLiteral("kind"), V::choiceName(cableKinds(), c.kind)},
                  {QStringLiteral("vdos"), fromWords(cableVdos(c))}};
    // Ratings, active and speed are listed for a marked cable only; the other kinds leave these
    // keys out instead of showing stored values.
    if (c.kind == CableKind::marked) {
        o.insert(QStringLiteral("amps"), c.amps);
        o.insert(QStringLiteral("volts"), c.volts);
        o.insert(QStringLiteral("active"), c.active);
        o.insert(QStringLiteral("speed"), c.speed);
    }
    if (c.kind != CableKind::plain) {
        o.insert(QStringLiteral("vendorId"), optionalInt(c.vendorId));
        o.insert(QStringLiteral("productId"), optionalInt(c.productId));
        // A cable without a port of its own follows the charger: with the charger on port 2, the
        // reply says 2.
        o.insert(QStringLiteral("port"), c.port.value_or(machine.charger().port));
    }
    return o;
}

} // namespace sim::powerdelivery
