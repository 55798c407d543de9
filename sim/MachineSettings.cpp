/*
 * Maps dotted text paths such as "battery.percent" to the state of a simulated Machine, so that
 * values can be set and read as JSON by name. One static table holds a row per path with its help
 * text, a function that checks and stores a value, and one that reads it back; applying, listing
 * and dumping all walk that table. Rows keep no state and get the Machine with each call, so one
 * table serves every machine. The per-application quit switches are the exception: their paths
 * hold a bundle identifier, are recognised by shape, and need the application to be in the
 * machine's list before they are applied.
 */
#include "sim/MachineSettings.h"

#include "sim/Machine.h"
#include "sim/PowerDeliveryLayout.h"
#include "sim/PowerDeliveryValues.h"
#include "sim/ReadableJson.h"
#include "sim/SettingValues.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>

namespace sim {

namespace {

using Error = SettingValues::Error;
using V = SettingValues;

// The two ends of a path that has a bundle identifier in the middle, as in
// "apps.com.example.notes.ignoresQuit". The identifier has dots of its own, so the path is cut by
// these fixed ends and not split at its dots.
constexpr const char* kAppSwitchPrefix = "apps.";
constexpr const char* kAppSwitchSuffix = ".ignoresQuit";
// The last second of 9999: a boot time beyond it is a mistake, not a test.
constexpr double kLatestBootTime = 253402300799.0;

// Decides by shape alone; whether such an application exists is found out when the switch is
// applied. The length test demands at least one character between the ends. The prefix has 5
// characters and the suffix 12, so a path needs more than 17: "apps..ignoresQuit" has exactly 17
// and an empty identifier, and "apps.ignoresQuit" has 16, with one dot counted for both ends. Both
// are turned down.
bool isAppSwitch(const QString& path)
{
    return path.startsWith(QLatin1String(kAppSwitchPrefix)) && path.endsWith(QLatin1String(kAppSwitchSuffix)) &&
           path.size() > static_cast<qsizetype>(qstrlen(kAppSwitchPrefix) + qstrlen(kAppSwitchSuffix));
}

} // namespace

// One row of the table. Both functions take the machine as a parameter and must not capture one,
// because the rows are built once and outlive any single machine. The reader gets a non-const
// Machine as well, since many rows reach the value through the same mutable reference for reading
// and writing.
struct MachineSettings::Setting {
    // The exact, case-sensitive key. Lookups stop at the first row with an equal path, so a second
    // row with the same path would never be applied.
    QString path;
    // Text for people, handed out by describe(). The accepted values are enforced in the apply
    // function, so a changed range has to be changed here too wherever the row spells its help out
    // by hand.
    QString help;
    // Returns nothing when the value was taken, or the text of what was wrong with it. The text
    // need not name the setting, because MachineSettings::apply puts the path in front.
    std::function<Error(Machine&, const QJsonValue&)> apply;
    // Gives the present value as JSON. Rows with an optional value give null for "not set", which
    // is also what their apply function takes to clear it.
    std::function<QJsonValue(Machine&)> read;
};

// Builds the rows on the first call and returns the same vector afterwards, so references to it
// stay good for the rest of the run. The helpers below exist only during that first call; whatever
// a row needs later has to be captured by value or live as long as the program.
const std::vector<MachineSettings::Setting>& MachineSettings::table()
{
    using S = Setting;
    // Paths are plain ASCII, so Latin-1 will do. Help passed as a C string goes through fromUtf8
    // in the helpers instead, which leaves it free to hold characters outside ASCII.
    const auto path = [](const char* p) { return QString::fromLatin1(p); };
    // Plain fields, reached through a function that names the member.
    const auto boolField = [path](const char* p, const char* help, bool& (*field)(Machine&)) {
        // The field function returns a reference into the machine, and one function serves both
        // directions: the checked value is written through it and the reader returns what it
        // refers to. It is a plain function pointer, so the lambdas given for it cannot capture
        // anything.
        return S{path(p), QString::fromUtf8(help),
                 [field](Machine& m, const QJsonValue& v) { return V::toBool(v, field(m)); },
                 [field](Machine& m) { return QJsonValue(field(m)); }};
    };
    // One pair of limits feeds both the help text and the check, so the two cannot drift apart:
    // limits 1 and 8 for "battery.cells" give "integer 1…8" and are the bounds handed to toInt.
    // The captures are by value because the row outlives this call.
    const auto intField = [path](const char* p, int min, int max, int& (*field)(Machine&)) {
        return S{path(p), QStringLiteral("integer %1…%2").arg(min).arg(max),
                 [=](Machine& m, const QJsonValue& v) { return V::toInt(v, min, max, field(m)); },
                 [field](Machine& m) { return QJsonValue(field(m)); }};
    };
    // As for integers, with the limits shown in their short form: 0.5 and 1 for
    // "adapter.efficiency" become "number 0.5…1".
    const auto numberField = [path](const char* p, double min, double max, double& (*field)(Machine&)) {
        return S{path(p), QStringLiteral("number %1…%2").arg(min).arg(max),
                 [=](Machine& m, const QJsonValue& v) { return V::toNumber(v, min, max, field(m)); },
                 [field](Machine& m) { return QJsonValue(field(m)); }};
    };
    // For text that is stored as it comes. What an empty text means differs from row to row, so
    // the help has to say it.
    const auto textField = [path](const char* p, const char* help, QString& (*field)(Machine&)) {
        return S{path(p), QString::fromUtf8(help),
                 [field](Machine& m, const QJsonValue& v) { return V::toText(v, field(m)); },
                 [field](Machine& m) { return QJsonValue(field(m)); }};
    };
    // The list is replaced as a whole, not added to. chargeKeysOnly is passed on to the check of
    // the list; "smc.chargeKeys" is the row that sets it, the other key lists pass false.
    const auto keysField = [path](const char* p, bool chargeKeysOnly, QStringList& (*field)(Machine&)) {
        return S{path(p), QStringLiteral("array of SMC keys"),
                 [=](Machine& m, const QJsonValue& v) { return V::toKeyList(v, field(m), chargeKeysOnly); },
                 [field](Machine& m) { return QJsonValue(QJsonArray::fromStringList(field(m))); }};
    };
    // Like the SMC key lists but checked by toTextList, because names in the registry and in power
    // source descriptions do not follow the form of SMC keys.
    const auto textsField = [path](const char* p, QStringList& (*field)(Machine&)) {
        return S{path(p), QStringLiteral("array of keys"),
                 [field](Machine& m, const QJsonValue& v) { return V::toTextList(v, field(m)); },
                 [field](Machine& m) { return QJsonValue(QJsonArray::fromStringList(field(m))); }};
    };
    // The rows keep a reference to the map of names and not a copy, so the map passed in must live
    // as long as the table; a temporary map would leave both functions with a dangling reference.
    const auto unitField = [path](const char* p, const std::map<QString, SmcUnit>& units, SmcUnit& (*field)(Machine&)) {
        QStringList names;
        // A std::map is walked in key order, so the help lists the names alphabetically and a name
        // added to the map shows up here by itself.
        for (const auto& [name, unit] : units)
            names << name;
        return S{path(p), names.join(QLatin1Char('|')),
                 [&units, field](Machine& m, const QJsonValue& v) { return V::toChoice(v, units, field(m)); },
                 [&units, field](Machine& m) { return V::choiceName(units, field(m)); }};
    };
    // The allowed types carry the blank that pads an SMC type to four characters, as in "flt ".
    // That blank is trimmed for the help and when the value is read, while the check gets the
    // padded list. The list is captured by value because the calls build it on the spot from
    // braces.
    const auto typeField = [path](const char* p, const QStringList& allowed, QString& (*field)(Machine&)) {
        QStringList names;
        for (const QString& a : allowed)
            names << a.trimmed();
        return S{path(p), names.join(QLatin1Char('|')),
                 [allowed, field](Machine& m, const QJsonValue& v) { return V::toSmcType(v, allowed, field(m)); },
                 [field](Machine& m) { return QJsonValue(field(m).trimmed()); }};
    };
    // The simulated PowerUI framework keeps its own switches.
    const auto powerUIField = [](const QString& field, const QString& help) {
        // Checking, storing and reading are left to the PowerUI model, which is asked by field
        // name without the "powerui." in front. That prefix exists only in the path of the row.
        return S{QStringLiteral("powerui.") + field, help,
                 [field](Machine& m, const QJsonValue& v) { return m.powerUI_.applySetting(field, v); },
                 [field](Machine& m) { return m.powerUI_.settingValue(field); }};
    };
    // Three letters and a blank: the blank belongs to the type, since SMC types have four
    // characters. Writing "flt" without it would name a different type.
    const QString flt = QStringLiteral("flt ");

    // The order of the rows is the order in which describe() lists them. It has no say in the
    // order in which settings are applied, which is up to the caller.
    static const std::vector<S> settings{
        // battery
        boolField("battery.present", "bool (false: a desktop Mac)",
                  [](Machine& m) -> bool& { return m.battery_.config().present; }),
        {path("battery.percent"), QStringLiteral("number 0…100"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Settings speak in percent, the battery in a fraction from 0 to 1: 80 is stored as
             // 0.8 and read back as 0.8 × 100. The value is checked in a local first, so a refused
             // one never reaches the battery.
             double percent = 0;
             if (Error e = V::toNumber(v, 0, 100, percent)) return e;
             m.battery_.setStateOfCharge(percent / 100.0);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.battery_.stateOfCharge() * 100.0); }},
        intField("battery.designCapacity", 1, 100000,
                 [](Machine& m) -> int& { return m.battery_.config().designCapacity; }),
        intField("battery.maxCapacity", 1, 100000, [](Machine& m) -> int& { return m.battery_.config().maxCapacity; }),
        intField("battery.nominalChargeCapacity", 1, 100000,
                 [](Machine& m) -> int& { return m.battery_.config().nominalChargeCapacity; }),
        {path("battery.cycleCount"), QStringLiteral("integer 0…100000"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The battery offers a setter here and no reference to a field, so the number is
             // checked in a local and handed over only when it is in range. The temperature and
             // the system load below work in the same way.
             int cycles = 0;
             if (Error e = V::toInt(v, 0, 100000, cycles)) return e;
             m.battery_.setCycleCount(cycles);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.battery_.cycleCount()); }},
        intField("battery.designCycleCount", 1, 100000,
                 [](Machine& m) -> int& { return m.battery_.config().designCycleCount; }),
        intField("battery.cells", 1, 8, [](Machine& m) -> int& { return m.battery_.config().cells; }),
        intField("battery.maxChargeCurrent", 0, 20000,
                 [](Machine& m) -> int& { return m.battery_.config().maxChargeCurrent; }),
        {path("battery.temperature"), QStringLiteral("number -40…150 (°C)"),
         [](Machine& m, const QJsonValue& v) -> Error {
             double celsius = 0;
             if (Error e = V::toNumber(v, -40, 150, celsius)) return e;
             m.battery_.setTemperature(celsius);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.battery_.temperature()); }},
        textField("battery.serial", "text", [](Machine& m) -> QString& { return m.battery_.config().serial; }),
        {path("battery.manufactureDate"), QStringLiteral("date text yyyy-MM-dd, or null"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // toString() gives an empty text for anything that is not a string, which makes the
             // date invalid. The test after it therefore lets through two cases only: null, and a
             // string holding a real calendar day. "2024-02-30" has the right form but is refused.
             const QDate date = QDate::fromString(v.toString(), Qt::ISODate);
             if (!v.isNull() && (!v.isString() || !date.isValid()))
                 return V::expected(QStringLiteral("a date yyyy-MM-dd or null"), v);
             // An invalid QDate stands for "no date". It is what null stores here, and the reader
             // turns it back into null.
             m.battery_.config().manufactureDate = v.isNull() ? QDate() : date;
             return std::nullopt;
         },
         [](Machine& m) {
             const QDate d = m.battery_.config().manufactureDate;
             return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue();
         }},
        textField("battery.health", "text (\"BatteryHealth\")",
                  [](Machine& m) -> QString& { return m.battery_.config().health; }),
        textField("battery.healthCondition", "text (\"BatteryHealthCondition\"; empty: absent)",
                  [](Machine& m) -> QString& { return m.battery_.config().healthCondition; }),
        {path("battery.currentOverride"), QStringLiteral("integer mA -20000…20000, or null"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Null and 0 are different: null removes the override, while 0 is an override that
             // holds the current at 0 mA. The null test has to come first, because null is no
             // integer and would otherwise be handed to the range check.
             int milliamps = 0;
             if (v.isNull())
                 m.battery_.setCurrentOverride(std::nullopt);
             else if (Error e = V::toInt(v, -20000, 20000, milliamps))
                 return e;
             else
                 m.battery_.setCurrentOverride(milliamps);
             return std::nullopt;
         },
         [](Machine& m) {
             // Tests whether an override is set and not its value, so an override of 0 reads as 0
             // and not as null.
             const auto o = m.battery_.currentOverride();
             return o ? QJsonValue(*o) : QJsonValue();
         }},
        boolField("battery.optimizedHold", "bool",
                  [](Machine& m) -> bool& { return m.battery_.config().optimizedHold; }),
        intField("battery.optimizedHoldPercent", 50, 100,
                 [](Machine& m) -> int& { return m.battery_.config().optimizedHoldPercent; }),
        boolField("battery.optimizedHoldFlag", "bool",
                  [](Machine& m) -> bool& { return m.battery_.config().optimizedHoldFlag; }),
        numberField("battery.estimatingSeconds", 0, 3600,
                    [](Machine& m) -> double& { return m.battery_.config().estimatingSeconds; }),
        // adapter
        {path("adapter.connected"), QStringLiteral("bool"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The flag is stored first and then the charger is brought in line with it. If its
             // kind was "none", the whole ChargerConfig goes back to its defaults, so offers, IDs
             // or a port set while the kind was "none" are lost; set "adapter.connected" or
             // "charger.kind" before them. Unplugging leaves the charger as it is, so plugging in
             // again brings the same one back.
             if (Error e = V::toBool(v, m.battery_.adapter().connected)) return e;
             // Something is plugged in now: after "nothing", a USB-C charger of the adapter's rating.
             if (m.battery_.adapter().connected && m.charger_.kind == ChargerKind::none) m.charger_ = ChargerConfig();
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.battery_.adapter().connected); }},
        numberField("adapter.watts", 1, 500, [](Machine& m) -> double& { return m.battery_.adapter().watts; }),
        textField("adapter.name", "text (empty: named after its watts)",
                  [](Machine& m) -> QString& { return m.battery_.adapter().name; }),
        intField("adapter.voltage", 5000, 48000, [](Machine& m) -> int& { return m.battery_.adapter().voltage; }),
        numberField("adapter.efficiency", 0.5, 1,
                    [](Machine& m) -> double& { return m.battery_.adapter().efficiency; }),
        // the charger (its watts and name are the adapter's) and the cable
        {path("charger.kind"), QStringLiteral("none|usbC|magSafe|only5V (none: nothing plugged in)"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The counterpart of "adapter.connected": kind "none" also clears the connected flag,
             // so this setting does not leave the adapter connected to nothing. It works in that
             // direction only. Choosing "usbC" does not plug the charger in; that still takes
             // "adapter.connected".
             if (Error e = V::toChoice(v, powerdelivery::chargerKinds(), m.charger_.kind)) return e;
             if (m.charger_.kind == ChargerKind::none) m.battery_.adapter().connected = false;
             return std::nullopt;
         },
         [](Machine& m) { return V::choiceName(powerdelivery::chargerKinds(), m.charger_.kind); }},
        numberField("charger.watts", 1, 500, [](Machine& m) -> double& { return m.battery_.adapter().watts; }),
        {path("charger.name"), QStringLiteral("text (empty: named after its watts), or null for none"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Three cases have to stay apart: a text, an empty text (named after its watts) and
             // null (no name at all). The text lives in the adapter's name, which is empty in the
             // last two cases, so the named flag alone tells these apart. "adapter.name" writes
             // the same text but does not touch the flag.
             if (!v.isNull() && !v.isString()) return V::expected(QStringLiteral("text or null"), v);
             m.charger_.named = v.isString();
             m.battery_.adapter().name = v.toString();
             return std::nullopt;
         },
         [](Machine& m) { return m.charger_.named ? QJsonValue(m.battery_.adapter().name) : QJsonValue(); }},
        {path("charger.offers"),
         QStringLiteral("array of {volts, amps} (empty: no menu), or null for the kind's standard menu"),
         [](Machine& m, const QJsonValue& v) { return powerdelivery::toOffers(v, m.charger_.offers); },
         [](Machine& m) { return powerdelivery::fromOffers(m.charger_.offers); }},
        {path("charger.activeIndex"), QStringLiteral("integer 0…15 (\"UsbHvcHvcIndex\"), or null for the last offer"),
         [](Machine& m, const QJsonValue& v) {
             // The index is optional because 0 is a valid position in the menu and could not also
             // stand for "not chosen". Null leaves it unset, which selects the last offer.
             return powerdelivery::toOptionalInt(v, 0, powerdelivery::kMaxActiveIndex, m.charger_.activeIndex);
         },
         [](Machine& m) { return m.charger_.activeIndex ? QJsonValue(*m.charger_.activeIndex) : QJsonValue(); }},
        {path("charger.vendorId"), QStringLiteral("integer 0…65535, or null"),
         [](Machine& m, const QJsonValue& v) {
             // USB vendor and product IDs are 16-bit numbers, hence the limit 0xFFFF. An ID of 0
             // is a value of its own and differs from null, for a charger that tells none; the
             // reader therefore tests the optional and not the number.
             return powerdelivery::toOptionalInt(v, 0, 0xFFFF, m.charger_.vendorId);
         },
         [](Machine& m) { return m.charger_.vendorId ? QJsonValue(*m.charger_.vendorId) : QJsonValue(); }},
        {path("charger.productId"), QStringLiteral("integer 0…65535, or null"),
         [](Machine& m, const QJsonValue& v) {
             return powerdelivery::toOptionalInt(v, 0, 0xFFFF, m.charger_.productId);
         },
         [](Machine& m) { return m.charger_.productId ? QJsonValue(*m.charger_.productId) : QJsonValue(); }},
        intField("charger.port", 1, kMaxPortNumber, [](Machine& m) -> int& { return m.charger_.port; }),
        intField("charger.partners", 0, kMaxPortPartners, [](Machine& m) -> int& { return m.charger_.partners; }),
        boolField("charger.magSafePartner", "bool (a MagSafe charger shows a port partner)",
                  [](Machine& m) -> bool& { return m.charger_.magSafePartner; }),
        {path("cable.kind"), QStringLiteral("plain|marked|vdos"),
         [](Machine& m, const QJsonValue& v) { return V::toChoice(v, powerdelivery::cableKinds(), m.cable_.kind); },
         [](Machine& m) { return V::choiceName(powerdelivery::cableKinds(), m.cable_.kind); }},
        {path("cable.amps"), QStringLiteral("3|5"),
         [](Machine& m, const QJsonValue& v) {
             // A fixed set and not a range: 3 and 5 are ratings a cable can have, 4 is not.
             return powerdelivery::toIntChoice(v, {3, 5}, m.cable_.amps);
         },
         [](Machine& m) { return QJsonValue(m.cable_.amps); }},
        {path("cable.volts"), QStringLiteral("20|30|40|50"),
         [](Machine& m, const QJsonValue& v) {
             // Again a set of separate ratings, so a value between two of them, such as 25, is not
             // a choice.
             return powerdelivery::toIntChoice(v, {20, 30, 40, 50}, m.cable_.volts);
         },
         [](Machine& m) { return QJsonValue(m.cable_.volts); }},
        boolField("cable.active", "bool", [](Machine& m) -> bool& { return m.cable_.active; }),
        intField("cable.speed", 0, 7, [](Machine& m) -> int& { return m.cable_.speed; }),
        {path("cable.vendorId"), QStringLiteral("integer 0…65535, or null"),
         [](Machine& m, const QJsonValue& v) { return powerdelivery::toOptionalInt(v, 0, 0xFFFF, m.cable_.vendorId); },
         [](Machine& m) { return m.cable_.vendorId ? QJsonValue(*m.cable_.vendorId) : QJsonValue(); }},
        {path("cable.productId"), QStringLiteral("integer 0…65535, or null"),
         [](Machine& m, const QJsonValue& v) { return powerdelivery::toOptionalInt(v, 0, 0xFFFF, m.cable_.productId); },
         [](Machine& m) { return m.cable_.productId ? QJsonValue(*m.cable_.productId) : QJsonValue(); }},
        {path("cable.port"), QStringLiteral("integer 1…8, or null for the charger's port"),
         [](Machine& m, const QJsonValue& v) {
             return powerdelivery::toOptionalInt(v, 1, kMaxPortNumber, m.cable_.port);
         },
         [](Machine& m) { return m.cable_.port ? QJsonValue(*m.cable_.port) : QJsonValue(); }},
        {path("cable.vdos"), QStringLiteral("array of 32-bit words (numbers or \"0x\" text), for kind vdos"),
         [](Machine& m, const QJsonValue& v) { return powerdelivery::toWords(v, m.cable_.words); },
         [](Machine& m) { return powerdelivery::fromWords(m.cable_.words); }},
        // system
        {path("system.loadWatts"), QStringLiteral("number 0…500"),
         [](Machine& m, const QJsonValue& v) -> Error {
             double watts = 0;
             if (Error e = V::toNumber(v, 0, 500, watts)) return e;
             m.battery_.setLoadWatts(watts);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.battery_.loadWatts()); }},
        boolField("system.lowPowerMode", "bool", [](Machine& m) -> bool& { return m.system_.config().lowPowerMode; }),
        intField("pmset.exitStatus", 0, 255, [](Machine& m) -> int& { return m.system_.config().pmsetExitStatus; }),
        textField("pmset.error", "text pmset writes to its standard error when it fails",
                  [](Machine& m) -> QString& { return m.system_.config().pmsetError; }),
        {path("system.osVersion"), QStringLiteral("text major.minor[.patch], or a number such as 15.5"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // `ambrel-sim set system.osVersion 15.5` hands over a number; its shortest form is the version (26 is
             // 26.0). A minor version ending in 0 must be quoted: the number 26.10 reads as 26.1.
             const QString text = v.isDouble() ? QString::number(v.toDouble(), 'g', 12) : v.toString();
             // Only a JSON number gets the missing ".0": the number 26 becomes "26.0", while the
             // text "26" has one part and is refused. The number 15.5 prints as "15.5" and splits
             // into two parts like the text does.
             QStringList parts = text.split(QLatin1Char('.'));
             if (v.isDouble() && parts.size() == 1) parts << QStringLiteral("0");
             // The patch number stays 0 when the version has two parts, so "15.2" is stored as 15,
             // 2, 0.
             int numbers[3] = {0, 0, 0};
             bool ok = (v.isString() || v.isDouble()) && (parts.size() == 2 || parts.size() == 3);
             for (qsizetype i = 0; ok && i < parts.size(); ++i) {
                 // toInt sets ok anew for each part, which is why the next line combines it with
                 // the range check and the loop stops as soon as it is false. In "15.x.1" the
                 // second part ends the loop, and the valid third part cannot turn ok back to
                 // true.
                 numbers[i] = parts[i].toInt(&ok);
                 ok = ok && numbers[i] >= 0 && numbers[i] < 1000;
             }
             if (!ok) return V::expected(QStringLiteral("a version such as \"15.2\" or \"15.2.1\""), v);
             // Reached only when every part was good, so a refused version leaves the old major,
             // minor and patch together and never a mixture.
             SystemConfig& c = m.system_.config();
             c.major = numbers[0];
             c.minor = numbers[1];
             c.patch = numbers[2];
             return std::nullopt;
         },
         [](Machine& m) {
             // Reads with all three parts, even if two were given: after "15.2" the value is
             // "15.2.0". That form is accepted again when it is set.
             const SystemConfig& c = m.system_.config();
             return QJsonValue(QStringLiteral("%1.%2.%3").arg(c.major).arg(c.minor).arg(c.patch));
         }},
        textField("system.osBuild", "text (\"kern.osversion\"; a lower-case last letter is a beta)",
                  [](Machine& m) -> QString& { return m.system_.config().build; }),
        {path("system.bootTime"), QStringLiteral("number, seconds since 1970 (\"kern.boottime\")"),
         [](Machine& m, const QJsonValue& v) {
             return V::toNumber(v, 0, kLatestBootTime, m.system_.config().bootTime);
         },
         [](Machine& m) { return QJsonValue(m.system_.config().bootTime); }},
        {path("system.scrollerStyle"), QStringLiteral("overlay|legacy"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Comparing JSON values checks type and text in one go: a number, a bool or null is
             // equal to neither, so no separate test for a string is needed. The comparison is
             // case-sensitive.
             if (v != QJsonValue(QStringLiteral("overlay")) && v != QJsonValue(QStringLiteral("legacy")))
                 return V::expected(QStringLiteral("\"overlay\" or \"legacy\""), v);
             m.system_.config().scrollerStyle = v.toString();
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.system_.config().scrollerStyle); }},
        textField("system.model", "text (\"hw.model\")",
                  [](Machine& m) -> QString& { return m.system_.config().model; }),
        textField("system.hostName", "text (the computer's name)",
                  [](Machine& m) -> QString& { return m.system_.config().hostName; }),
        boolField("widgetkit.failConfigurations", "bool (the widget host's list of placed widgets fails)",
                  [](Machine& m) -> bool& { return m.system_.config().failWidgetConfigurations; }),
        textField("system.cpuBrand", "text", [](Machine& m) -> QString& { return m.system_.config().cpuBrand; }),
        boolField("system.appleSilicon", "bool", [](Machine& m) -> bool& { return m.system_.config().appleSilicon; }),
        // the user's Accessibility permission for Ambrel (as `ax grant` and `ax revoke`)
        {path("accessibility.trusted"), QStringLiteral("bool"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The permission is changed through the model's setter and not by reference, unlike
             // "accessibility.reduceMotion" below. The setter is called only after the value has
             // passed as a bool.
             bool trusted = m.accessibility_.trusted();
             if (Error e = V::toBool(v, trusted)) return e;
             m.accessibility_.setTrusted(trusted);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.accessibility_.trusted()); }},
        boolField("accessibility.reduceMotion", "bool (the display setting Reduce Motion)",
                  [](Machine& m) -> bool& { return m.accessibility_.reduceMotion(); }),
        // the main application's login item
        {path("loginItem.status"), QStringLiteral("notRegistered|enabled|requiresApproval|notFound|<integer>"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Empty until the value has been understood, as a name or as a whole number. An
             // optional is needed because a status is a raw integer, so no number is free to mean
             // "not understood".
             std::optional<std::int64_t> raw;
             if (v.isString()) raw = LoginItemModel::statusFromName(v.toString());
             // Accepts whole numbers only. For 1.5 toInteger() falls back to its default 0, and 0
             // is not equal to 1.5, so raw stays empty; for 2 both sides are 2 and the value is
             // taken.
             if (v.isDouble() && static_cast<double>(v.toInteger()) == v.toDouble()) raw = v.toInteger();
             if (!raw)
                 return V::expected(QStringLiteral("notRegistered, enabled, requiresApproval, notFound or an integer"),
                                    v);
             // Integers are not limited to the statuses that have a name, so a test can put the
             // login item into a state none of the four names covers.
             m.loginItem_.setStatus(*raw);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(LoginItemModel::statusName(m.loginItem_.status())); }},
        {path("loginItem.registerFails"), QStringLiteral("bool (true: register and unregister are refused)"),
         [](Machine& m, const QJsonValue& v) -> Error {
             bool fails = false;
             if (Error e = V::toBool(v, fails)) return e;
             m.loginItem_.setRegisterFails(fails);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.loginItem_.registerFails()); }},
        // SMC
        boolField("smc.present", "bool", [](Machine& m) -> bool& { return m.smcConfig_.present; }),
        boolField("smc.openFails", "bool", [](Machine& m) -> bool& { return m.smcConfig_.openFails; }),
        boolField("smc.inhibitOverridden", "bool (true: macOS charges the battery although CHTE inhibits)",
                  [](Machine& m) -> bool& { return m.smcConfig_.inhibitOverridden; }),
        unitField("smc.batteryCurrentUnit", V::currentUnits(),
                  [](Machine& m) -> SmcUnit& { return m.smcConfig_.batteryCurrent; }),
        unitField("smc.batteryVoltageUnit", V::voltageUnits(),
                  [](Machine& m) -> SmcUnit& { return m.smcConfig_.batteryVoltage; }),
        unitField("smc.adapterVoltageUnit", V::voltageUnits(),
                  [](Machine& m) -> SmcUnit& { return m.smcConfig_.adapterVoltage; }),
        unitField("smc.adapterCurrentUnit", V::currentUnits(),
                  [](Machine& m) -> SmcUnit& { return m.smcConfig_.adapterCurrent; }),
        typeField("smc.temperatureType", {flt, QStringLiteral("sp78")},
                  [](Machine& m) -> QString& { return m.smcConfig_.temperatureType; }),
        {path("smc.fanType"), QStringLiteral("flt|fpe2|none"),
         [flt](Machine& m, const QJsonValue& v) -> Error {
             // "none" is no SMC type, so it has to be caught before the type check. It is stored
             // as an empty type.
             if (v == QJsonValue(QStringLiteral("none"))) {
                 m.smcConfig_.fanType.clear();
                 return std::nullopt;
             }
             return V::toSmcType(v, {flt, QStringLiteral("fpe2")}, m.smcConfig_.fanType);
         },
         [](Machine& m) {
             // Turns the stored type back into the words of the setting: an empty type becomes
             // "none", and "flt " loses its padding blank, so the result can be set again as it
             // stands.
             const QString fan = m.smcConfig_.fanType.trimmed();
             return QJsonValue(fan.isEmpty() ? QStringLiteral("none") : fan);
         }},
        typeField("smc.powerType", {flt, QStringLiteral("fp88")},
                  [](Machine& m) -> QString& { return m.smcConfig_.powerType; }),
        keysField("smc.chargeKeys", true, [](Machine& m) -> QStringList& { return m.smcConfig_.chargeKeys; }),
        keysField("smc.gatedKeys", false, [](Machine& m) -> QStringList& { return m.smcConfig_.gatedKeys; }),
        keysField("smc.failingWrites", false, [](Machine& m) -> QStringList& { return m.smcConfig_.failingWrites; }),
        keysField("smc.failNextWrites", false, [](Machine& m) -> QStringList& { return m.smcConfig_.failNextWrites; }),
        keysField("smc.missingKeys", false, [](Machine& m) -> QStringList& { return m.smcConfig_.missingKeys; }),
        {path("smc.keys"), QStringLiteral("object {KEY: {type, hex, writable?}}"),
         [](Machine& m, const QJsonValue& v) { return V::toExtraKeys(v, m.smcConfig_.extraKeys); },
         [](Machine& m) { return V::fromExtraKeys(m.smcConfig_.extraKeys); }},
        // registry
        textField("registry.gaugeClass", "text (empty: no gauge entry)",
                  [](Machine& m) -> QString& { return m.registryConfig_.gaugeClass; }),
        {path("registry.gaugeKeys"), QStringLiteral("appleSilicon|intel"),
         [](Machine& m, const QJsonValue& v) { return V::toChoice(v, V::gaugeKeys(), m.registryConfig_.gaugeKeys); },
         [](Machine& m) { return V::choiceName(V::gaugeKeys(), m.registryConfig_.gaugeKeys); }},
        boolField("registry.batteryData", "bool", [](Machine& m) -> bool& { return m.registryConfig_.batteryData; }),
        {path("registry.packs"), QStringLiteral("array of {designCapacity, batteryData?}"),
         [](Machine& m, const QJsonValue& v) { return V::toPacks(v, m.registryConfig_.packs); },
         [](Machine& m) { return V::fromPacks(m.registryConfig_.packs); }},
        boolField("registry.platformExpert", "bool",
                  [](Machine& m) -> bool& { return m.registryConfig_.platformExpert; }),
        {path("registry.platformSerial"), QStringLiteral("text, or null for none"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Null and an empty text are kept apart: null leaves the machine without a serial
             // number, "" gives it one that is empty. The type check comes first because
             // toString() would turn a number silently into an empty text.
             if (!v.isNull() && !v.isString()) return V::expected(QStringLiteral("text or null"), v);
             m.registryConfig_.platformSerial = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
             return std::nullopt;
         },
         [](Machine& m) {
             const auto& serial = m.registryConfig_.platformSerial;
             return serial ? QJsonValue(*serial) : QJsonValue();
         }},
        textsField("registry.omitKeys", [](Machine& m) -> QStringList& { return m.registryConfig_.omitKeys; }),
        {path("registry.gaugeOverrides"), QStringLiteral("object of forced gauge values (null removes)"),
         [](Machine& m, const QJsonValue& v) { return V::toValueDictionary(v, m.registryConfig_.gaugeOverrides); },
         [](Machine& m) { return readableJson(platform::Value(m.registryConfig_.gaugeOverrides)); }},
        // power sources
        boolField("powerSources.snapshotMissing", "bool",
                  [](Machine& m) -> bool& { return m.powerSourceConfig_.snapshotMissing; }),
        boolField("powerSources.ups", "bool", [](Machine& m) -> bool& { return m.powerSourceConfig_.ups; }),
        textsField("powerSources.omitKeys", [](Machine& m) -> QStringList& { return m.powerSourceConfig_.omitKeys; }),
        {path("powerSources.overrides"), QStringLiteral("object of forced description values (null removes)"),
         [](Machine& m, const QJsonValue& v) { return V::toValueDictionary(v, m.powerSourceConfig_.overrides); },
         [](Machine& m) { return readableJson(platform::Value(m.powerSourceConfig_.overrides)); }},
        // displays and applications
        {path("displays.libraryMissing"), QStringLiteral("bool"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Checked in a local, then passed to the system model through its setter, so a
             // refused value changes nothing.
             bool missing = false;
             if (Error e = V::toBool(v, missing)) return e;
             m.system_.setDisplayLibraryMissing(missing);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.system_.displayLibraryMissing()); }},
        {path("displays.list"), QStringLiteral("array of {id, builtin, brightness?}"),
         [](Machine& m, const QJsonValue& v) { return V::toDisplays(v, m.system_.displays()); },
         [](Machine& m) { return V::fromDisplays(m.system_.displays()); }},
        {path("apps.list"), QStringLiteral("array of {pid, bundleIdentifier, name, bundlePath?, ignoresQuit?}"),
         [](Machine& m, const QJsonValue& v) { return V::toApps(v, m.system_.apps()); },
         [](Machine& m) { return V::fromApps(m.system_.apps()); }},
        // classic Bluetooth
        {path("classic.devices"),
         QStringLiteral("array of {address? (\"aa-bb-…\" or with colons), name?, cod (integer or hex text), "
                        "connected? (false), levels? {single?, left?, right?, case?, headset?: any JSON}}"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The list replaces all paired devices. Each entry is read into a local vector first,
             // so one bad entry returns its error before the model has been touched.
             if (!v.isArray()) return V::expected(QStringLiteral("an array of paired devices"), v);
             std::vector<ClassicDevice> devices;
             const QJsonArray list = v.toArray();
             for (qsizetype i = 0; i < list.size(); ++i) {
                 // The label tells the parser where it is, counted from 0: a mistake in the third
                 // device is reported against "[2]".
                 auto device = classicDeviceFromJson(list.at(i), QStringLiteral("[%1]").arg(i));
                 if (!device) return device.error();
                 devices.push_back(std::move(device).value());
             }
             // The model has the last word and can refuse a list whose entries were each readable.
             // The return on failure also skips the event, as nothing has changed then.
             const auto replaced = m.classicBluetooth_.replaceAll(std::move(devices));
             if (!replaced) return replaced.error();
             // Sent after the replacement, so a listener that asks for the devices on this event
             // gets the new list. The event has no fields; it says that something changed and not
             // what.
             m.sendEvent(QString::fromLatin1(platform::simproto::classic::kEventDevicesChanged), {});
             return std::nullopt;
         },
         [](Machine& m) {
             QJsonArray out;
             for (const ClassicDevice& d : m.classicBluetooth_.devices())
                 out.append(ClassicBluetoothModel::deviceJson(d, false));
             return QJsonValue(out);
         }},
        {path("classic.listUnavailable"), QStringLiteral("bool (true: the system gives no paired-device list)"),
         [](Machine& m, const QJsonValue& v) -> Error {
             bool unavailable = false;
             if (Error e = V::toBool(v, unavailable)) return e;
             m.classicBluetooth_.setListUnavailable(unavailable);
             // The same event as for a new device list, because a list that comes or goes also
             // changes what a listener gets when it asks. It is sent after the flag is stored.
             m.sendEvent(QString::fromLatin1(platform::simproto::classic::kEventDevicesChanged), {});
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.classicBluetooth_.listUnavailable()); }},
        // the phones the lockdown shim reaches, and their watches
        {path("phones.list"),
         QStringLiteral("array of {udid, name, type, class? (iPhone|iPad), version?, serial?, disk?, usb?, wifi?, "
                        "pairing? (ok|pending|denied|unpaired), locked?, hangSeconds?, codes? {values?, battery?, "
                        "companion?}, wifiSync? {status, detail?}, registryError?, values?, battery?, batteryDetail?, "
                        "watches? [{udid, level, charging?, name?, type?, errors? {KEY: text}, timings? {KEY: ms}, "
                        "values?}]}"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Works like the classic device list: entries are read into a local vector with their
             // index as the label, and the model is changed only when all of them were good. This
             // row sends no event of its own.
             if (!v.isArray()) return V::expected(QStringLiteral("an array of phones"), v);
             std::vector<SimPhone> phones;
             const QJsonArray list = v.toArray();
             for (qsizetype i = 0; i < list.size(); ++i) {
                 auto phone = simPhoneFromJson(list.at(i), QStringLiteral("[%1]").arg(i));
                 if (!phone) return phone.error();
                 phones.push_back(std::move(phone).value());
             }
             // Takes the place of every phone at once, watches included, since those are part of
             // their phone's entry. To change one phone through this setting the whole list has to
             // be given again.
             const auto replaced = m.phones_.replaceAll(std::move(phones));
             if (!replaced) return replaced.error();
             return std::nullopt;
         },
         [](Machine& m) {
             QJsonArray out;
             for (const SimPhone& p : m.phones_.phones())
                 out.append(PhoneModel::phoneJson(p));
             return QJsonValue(out);
         }},
        {path("phones.shim"), QStringLiteral("bool (false: the lockdown shim reports itself unavailable)"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The starting value is only a placeholder; toBool overwrites it or the function
             // returns with the error.
             bool on = true;
             if (Error e = V::toBool(v, on)) return e;
             m.phones_.setShimOn(on);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.phones_.shimOn()); }},
        // Bluetooth LE
        {path("bluetooth.state"), QStringLiteral("unknown|resetting|unsupported|unauthorized|poweredOff|poweredOn"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // A value that is not a string gives an empty name here. The line below tests the
             // type as well, so the refusal does not depend on how an empty name is looked up, and
             // state is dereferenced only after both tests.
             const auto state = bluetoothStateFromName(v.toString());
             if (!v.isString() || !state)
                 return V::expected(QStringLiteral("a radio state such as \"poweredOn\" or \"poweredOff\""), v);
             // The Bluetooth model does not know the machine, so it is handed a function that
             // passes its events on to sendEvent. Events that follow from the new state thus come
             // from the model and not from this row.
             m.bluetooth_.setState(*state, [&m](const QString& e, const QJsonObject& f) { m.sendEvent(e, f); });
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(bluetoothStateName(m.bluetooth_.state())); }},
        {path("bluetooth.authorization"), QStringLiteral("notDetermined|restricted|denied|allowedAlways"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Unlike the radio state above, this is stored without an event function, so changing
             // the permission here passes no event to the machine.
             const auto raw = bluetoothAuthorizationFromName(v.toString());
             if (!v.isString() || !raw)
                 return V::expected(
                     QStringLiteral("\"notDetermined\", \"restricted\", \"denied\" or \"allowedAlways\""), v);
             m.bluetooth_.setAuthorization(*raw);
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(bluetoothAuthorizationName(m.bluetooth_.authorization())); }},
        {path("bluetooth.advertisers"),
         QStringLiteral("array of {id, name? (null: none), hex? (\"\": no manufacturer data) | pairing {model (kind "
                        "name or hex id), left, right, case (0…100 or \"none\"), charging? [left|right|case], "
                        "swap?}, intervalSeconds? (1), inRange? (true)}"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Replaces all advertisers together. They are collected in a local vector, so an
             // entry that cannot be read leaves the present ones on the air.
             if (!v.isArray()) return V::expected(QStringLiteral("an array of advertisers"), v);
             std::vector<BluetoothAdvertiser> advertisers;
             for (const QJsonValue& entry : v.toArray()) {
                 // toObject() turns anything that is not an object into an empty one. Without this
                 // test a stray number in the array would be reported as an advertiser with
                 // missing fields instead of as the wrong type.
                 if (!entry.isObject()) return V::expected(QStringLiteral("an advertiser object"), entry);
                 auto advertiser = advertiserFromJson(entry.toObject());
                 if (!advertiser) return advertiser.error();
                 advertisers.push_back(std::move(advertiser).value());
             }
             // The last check is the model's, over the set as a whole, and it too can refuse. The
             // events of the change go through the function passed along, as for the radio state.
             const auto set = m.bluetooth_.setAdvertisers(
                 std::move(advertisers), [&m](const QString& e, const QJsonObject& f) { m.sendEvent(e, f); });
             if (!set) return set.error();
             return std::nullopt;
         },
         [](Machine& m) {
             // In the form the setting takes: the readable form in place of its bytes, no derived identifier.
             QJsonArray out;
             for (const BluetoothAdvertiser& a : m.bluetooth_.advertisers()) {
                 QJsonObject o = advertiserToJson(a);
                 o.remove(QStringLiteral("identifier"));
                 // Only an advertiser described by "pairing" loses its bytes, because the setting
                 // takes one form or the other. One given as plain "hex" has to keep it, or its
                 // manufacturer data would be lost when the value is set again.
                 if (a.pairing) o.remove(QStringLiteral("hex"));
                 out.append(o);
             }
             return QJsonValue(out);
         }},
        {path("bluetooth.peripherals"),
         QStringLiteral("array of {identifier (a UUID, or a name made into a stable one), name? (null: none), battery? "
                        "(0…255, 100), notify?, status? (charging|discharging|null: no 2BED), maker?, model? (180A "
                        "when either), hid?, batteryService? (true), linked?, connect? (normal|silent|fail), "
                        "connectDelaySeconds? (0.5), failText?, dropAfterSeconds? (null: never), dropText?, faults? "
                        "[discovery-error|no-services|read-error|empty-level|short-status|bad-utf8]}"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The same steps as for the advertisers: check for an array, read every entry into a
             // local vector, then replace the peripherals in one call.
             if (!v.isArray()) return V::expected(QStringLiteral("an array of peripherals"), v);
             std::vector<GattPeripheral> peripherals;
             for (const QJsonValue& entry : v.toArray()) {
                 if (!entry.isObject()) return V::expected(QStringLiteral("a peripheral object"), entry);
                 auto peripheral = gattPeripheralFromJson(entry.toObject());
                 if (!peripheral) return peripheral.error();
                 peripherals.push_back(std::move(peripheral).value());
             }
             // The model receives the event function for what the replacement itself causes. It
             // may still refuse the set, and then the general event below is not sent.
             const auto set = m.bluetooth_.gatt().setAll(
                 std::move(peripherals), [&m](const QString& e, const QJsonObject& f) { m.sendEvent(e, f); });
             if (!set) return set.error();
             // Tells listeners that the set of peripherals is a new one, in addition to whatever
             // the model sent during the replacement. It comes last, so a question asked in answer
             // to it meets the finished set.
             m.sendEvent(QString::fromLatin1(platform::simproto::bluetooth::kEventPeripheralsChanged), {});
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.bluetooth_.gattPeripheralsJson(false)); }},
        // the registry's HID accessories
        {path("hid.devices"),
         QStringLiteral("array of {id?, class, product?, vid, pid, address?, percent? (null: none), flags?, usage "
                        "\"PAGE/USAGE\"?, transport?} (numbers as JSON numbers or \"0x\" hex text)"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // The raw JSON goes to the HID model, which checks it itself, including whether it is
             // an array at all. The failures and the USB devices below are handled in the same
             // way; the rows only pass on the error text.
             const auto set = m.hid_.setDevices(v);
             if (!set) return set.error();
             return std::nullopt;
         },
         [](Machine& m) {
             // In the form the setting takes, without the entries the model assigned.
             QJsonArray out;
             for (const QJsonValue& device : m.hid_.devicesJson().toArray()) {
                 QJsonObject o = device.toObject();
                 o.remove(QStringLiteral("entries"));
                 out.append(o);
             }
             return QJsonValue(out);
         }},
        {path("hid.failures"),
         QStringLiteral("object {notificationPort?: bool, matching?: [class], listing?: [class], properties?: [id]}"),
         [](Machine& m, const QJsonValue& v) -> Error {
             // Kept apart from the device list, so failures can be switched on and off without
             // giving the devices again.
             const auto set = m.hid_.setFailures(v);
             if (!set) return set.error();
             return std::nullopt;
         },
         [](Machine& m) { return QJsonValue(m.hid_.failuresJson()); }},
        // the devices on the USB buses
        {path("usb.devices"),
         QStringLiteral("array of {location? (hex text or number; none: made up), name?, vid, pid, class?, power? "
                        "(units of 2 mA), in? (host|legacy|both)}"),
         [](Machine& m, const QJsonValue& v) -> Error {
             const auto set = m.usb_.setDevices(v);
             if (!set) return set.error();
             return std::nullopt;
         },
         [](Machine& m) { return m.usb_.devicesJson(false); }},
    };
    // the charge limit of macOS
    static const std::vector<S> withPowerUI = [&] {
        // The table proper is const, so the PowerUI rows are added to a copy of it. Being static,
        // this copy is made once, and the captures by reference are harmless because the lambda
        // runs right here and is not kept.
        std::vector<S> all = settings;
        // The model supplies the names and help of its switches, so a switch added there gets its
        // "powerui." path without a change in this table. These rows come after all the others.
        for (const auto& [field, help] : PowerUIModel::settingFields())
            all.push_back(powerUIField(field, help));
        return all;
    }();
    // The extended copy is what callers see; a lookup in the first vector would miss the PowerUI
    // settings.
    return withPowerUI;
}

// Gives path and help for each row in table order, for showing to people. No machine is needed,
// because neither text depends on one.
std::vector<std::pair<QString, QString>> MachineSettings::describe()
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto& s : table())
        out.emplace_back(s.path, s.help);
    // The application switches have no row in the table, so their pattern is added by hand. The
    // part in angle brackets is to be replaced by an identifier; the path as printed names no real
    // application.
    out.emplace_back(QStringLiteral("apps.<bundle identifier>.ignoresQuit"), QStringLiteral("bool"));
    return out;
}

// Says whether a path is known, not whether applying it will work: a switch for an application
// that is not running passes here and fails in apply(). That allows names to be checked without a
// machine.
bool MachineSettings::isSetting(const QString& path)
{
    for (const auto& s : table())
        if (s.path == path) return true;
    return isAppSwitch(path);
}

// True for the application switches, which change an entry of "apps.list" and would find nothing,
// or be overwritten, if the list were set after them. Whoever applies several settings together
// has to hold these back. Sorting by name is no help: "apps.com.example.notes.ignoresQuit" comes
// before "apps.list".
bool MachineSettings::appliesLast(const QString& path)
{
    return isAppSwitch(path);
}

// Looks for an exact path in the table and tries the pattern of the application switches only when
// there is none, so a row would win over the pattern. Every failure comes back as text that starts
// with the quoted path, ready to be shown without more context.
platform::Result<void, QString> MachineSettings::apply(Machine& machine, const QString& path, const QJsonValue& value)
{
    for (const auto& s : table()) {
        if (s.path != path) continue;
        // The row checks and stores in one step; an error here is the row's own text, to which the
        // path is added. The search ends with this row whether it took the value or not.
        if (Error e = s.apply(machine, value))
            return platform::Result<void, QString>::failure(QStringLiteral("\"%1\": %2").arg(path, *e));
        return platform::Result<void, QString>::success();
    }
    if (isAppSwitch(path)) return applyAppSwitch(machine, path, value);
    return platform::Result<void, QString>::failure(QStringLiteral("\"%1\" is not a known setting").arg(path));
}

// Expects a path that isAppSwitch() has accepted; the cut below relies on both ends being there
// with something between them.
platform::Result<void, QString> MachineSettings::applyAppSwitch(Machine& machine, const QString& path,
                                                                const QJsonValue& value)
{
    const auto prefix = static_cast<qsizetype>(qstrlen(kAppSwitchPrefix));
    // Cuts the identifier out by length. "apps.com.example.notes.ignoresQuit" has 34 characters;
    // without the 5 in front and the 12 at the end, 17 remain from position 5, which is
    // "com.example.notes".
    const QString bundle = path.mid(prefix, path.size() - prefix - static_cast<qsizetype>(qstrlen(kAppSwitchSuffix)));
    bool ignores = false;
    // The value is checked before the search, so a wrong type is reported even if the application
    // does not exist either, and no entry is changed by it.
    if (Error e = V::toBool(value, ignores))
        return platform::Result<void, QString>::failure(QStringLiteral("\"%1\": %2").arg(path, *e));
    bool found = false;
    // Runs through the whole list without stopping at the first match: several processes can share
    // a bundle identifier, and all of them get the same answer to a quit request.
    for (auto& app : machine.system_.apps()) {
        if (app.bundleIdentifier != bundle) continue;
        app.ignoresQuit = ignores;
        found = true;
    }
    // A switch without a matching application is an error and not ignored, so a mistyped
    // identifier, or a switch applied before its "apps.list", is noticed.
    if (!found)
        return platform::Result<void, QString>::failure(
            QStringLiteral("\"%1\": no application with the bundle identifier \"%2\"").arg(path, bundle));
    return platform::Result<void, QString>::success();
}

// Reads every row of the table into one object with the paths as flat keys: "battery.percent" is a
// single key and not an object within "battery". The application switches do not appear as keys,
// since they have no row. Values that are not set appear as null and are not left out, so the set
// of keys is the same for every machine.
QJsonObject MachineSettings::values(Machine& machine)
{
    QJsonObject out;
    for (const auto& s : table())
        out.insert(s.path, s.read(machine));
    return out;
}

} // namespace sim
