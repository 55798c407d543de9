/*
 * Turns `charger` and `cable` command lines into a status, charger or cable request, or into an
 * error message. Options pass through two stages: options() gathers them as text and rejects
 * unknown, repeated or incomplete ones, then putWhole(), putIds() and offers() convert them to the
 * values of the request. A request is returned only once all its words have been converted.
 * parsePowerDeliveryCommand() is the way in and returns nothing for other first words.
 */
#include "sim/daemon/DeviceCommands.h"

#include "sim/PowerDeliveryRequests.h"
#include "sim/PowerDeliveryValues.h"

#include <QtCore/QJsonArray>

#include <map>

namespace sim {

namespace pd = powerdelivery;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

// Both texts already carry the "usage:" prefix, so they go to failure() unchanged; options() also
// appends them to its message about an unknown option.
const QString kChargerUsage = QStringLiteral(
    "usage: ambrel-sim charger | charger usbc WATTS [--offers 5:3,9:3,15:3,20:4.75] [--active N] [--name TEXT] "
    "[--vid V --pid P] [--port N] [--partners N] | charger magsafe WATTS [--partner] | charger only5v | charger none");
const QString kCableUsage = QStringLiteral(
    "usage: ambrel-sim cable | cable marked --amps 3|5 --volts 20|30|40|50 [--active] [--speed N] [--vid V --pid P] "
    "[--port N] | cable plain | cable vdos WORD…");

ParseResult failure(const QString& error)
{
    return ParseResult::failure(error);
}

// "--name value" pairs and "--flag" switches from index `from` on; the error when an option is unknown, repeated or
// has no value.
platform::Result<std::map<QString, QString>, QString> options(const QStringList& args, qsizetype from,
                                                              const QStringList& valued, const QStringList& flags,
                                                              const QString& usage)
{
    using R = platform::Result<std::map<QString, QString>, QString>;
    std::map<QString, QString> out;
    for (qsizetype i = from; i < args.size(); ++i) {
        // The key keeps its dashes, so lookups in the result must ask for "--port", not "port".
        const QString& name = args.at(i);
        const bool flag = flags.contains(name);
        if (!flag && !valued.contains(name))
            return R::failure(QStringLiteral("unknown option %1 (%2)").arg(name, usage));
        if (!flag && i + 1 >= args.size()) return R::failure(QStringLiteral("%1 needs a value").arg(name));
        // A switch is stored with an empty value, and callers test only whether it is present. A
        // valued option takes the next word as it stands and steps over it.
        const QString value = flag ? QString() : args.at(++i);
        // emplace() does not replace an existing entry, so `--port 1 --port 2` ends in an error
        // instead of one value silently winning.
        if (!out.emplace(name, value).second) return R::failure(QStringLiteral("%1 given twice").arg(name));
    }
    return R::success(std::move(out));
}

// Accepts fractions, as watts, volts and amps need them: "4.75" gives 4.75. Text that is not
// wholly a number gives nothing.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A whole-number option (decimal or 0x hex) into the arguments; false with the error when it is not one.
bool putWhole(const std::map<QString, QString>& given, const char* option, const char* key, QJsonObject& arguments,
              QString& error)
{
    const auto it = given.find(QString::fromLatin1(option));
    // An option that was not given counts as success and adds no key. This lets callers chain the
    // calls with && and stop at the first bad value, whose message is then in error.
    if (it == given.end()) return true;
    const auto word = pd::parseWord(it->second);
    if (!word) {
        error = QStringLiteral("%1 needs a whole number, decimal or 0x hex: %2").arg(it->first, it->second);
        return false;
    }
    // As a signed 64-bit number, a full 32-bit word stays positive: 0xFFFFFFFF is sent as
    // 4294967295.
    arguments.insert(QLatin1String(key), static_cast<qint64>(*word));
    return true;
}

bool putIds(const std::map<QString, QString>& given, QJsonObject& arguments, QString& error)
{
    // Each count is 0 or 1, so they differ exactly when one ID is given without the other. With
    // neither, both calls below succeed and add nothing.
    if (given.count(QStringLiteral("--vid")) != given.count(QStringLiteral("--pid"))) {
        error = QStringLiteral("--vid and --pid go together");
        return false;
    }
    return putWhole(given, "--vid", "vendorId", arguments, error) &&
           putWhole(given, "--pid", "productId", arguments, error);
}

// "5:3,9:3,20:4.75": volts:amps pairs.
std::optional<QJsonArray> offers(const QString& text)
{
    QJsonArray out;
    // "5:3,20:4.75" gives two objects, 5 V at 3 A and 20 V at 4.75 A, in the order typed. split()
    // keeps empty pieces, so an empty text or a trailing comma produces a pair without a colon and
    // fails the whole list.
    for (const QString& pair : text.split(QLatin1Char(','))) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        if (parts.size() != 2) return std::nullopt;
        const auto volts = number(parts.at(0));
        const auto amps = number(parts.at(1));
        if (!volts || !amps) return std::nullopt;
        out.append(QJsonObject{{QStringLiteral("volts"), *volts}, {QStringLiteral("amps"), *amps}});
    }
    return out;
}

ParseResult parseCharger(const QStringList& args)
{
    if (args.size() == 1) return ParseResult::success(request(pd::kStatus));
    const QString kind = args.at(1);
    // The typed word only5v becomes "only5V" in the request. With extra words neither kind matches
    // here, and the next check answers with the usage.
    if ((kind == QLatin1String("none") || kind == QLatin1String("only5v")) && args.size() == 2)
        return ParseResult::success(request(
            pd::kChargerSet, {{QStringLiteral("kind"),
                               kind == QLatin1String("none") ? QStringLiteral("none") : QStringLiteral("only5V")}}));
    if ((kind != QLatin1String("usbc") && kind != QLatin1String("magsafe")) || args.size() < 3)
        return failure(kChargerUsage);
    const auto watts = number(args.at(2));
    if (!watts) return failure(QStringLiteral("WATTS must be a number: %1").arg(args.at(2)));
    QJsonObject arguments{{QStringLiteral("watts"), *watts}};
    QString error;

    if (kind == QLatin1String("magsafe")) {
        // WATTS is the third word, so options start at index 3. No valued option is allowed for
        // this kind: `charger magsafe 140 --port 2` fails on --port.
        const auto given = options(args, 3, {}, {QStringLiteral("--partner")}, kChargerUsage);
        if (!given) return failure(given.error());
        arguments.insert(QStringLiteral("kind"), QStringLiteral("magSafe"));
        arguments.insert(QStringLiteral("magSafePartner"), given.value().count(QStringLiteral("--partner")) > 0);
        return ParseResult::success(request(pd::kChargerSet, arguments));
    }

    const auto given = options(args, 3,
                               {QStringLiteral("--offers"), QStringLiteral("--active"), QStringLiteral("--name"),
                                QStringLiteral("--vid"), QStringLiteral("--pid"), QStringLiteral("--port"),
                                QStringLiteral("--partners")},
                               {}, kChargerUsage);
    if (!given) return failure(given.error());
    const auto& o = given.value();
    arguments.insert(QStringLiteral("kind"), QStringLiteral("usbC"));
    // Without --offers no key is sent; no menu is worked out here.
    if (const auto it = o.find(QStringLiteral("--offers")); it != o.end()) {
        const auto list = offers(it->second);
        if (!list)
            return failure(QStringLiteral("--offers needs volts:amps pairs such as 5:3,20:4.75: %1").arg(it->second));
        arguments.insert(QStringLiteral("offers"), *list);
    }
    // An empty name is no name: the details carry none.
    if (const auto it = o.find(QStringLiteral("--name")); it != o.end())
        arguments.insert(QStringLiteral("name"), it->second.isEmpty() ? QJsonValue() : QJsonValue(it->second));
    // The conversions run from left to right and stop at the first failure, so error holds the
    // message for one option even when several are wrong. The partly filled arguments are then
    // dropped.
    if (!putWhole(o, "--active", "activeIndex", arguments, error) || !putIds(o, arguments, error) ||
        !putWhole(o, "--port", "port", arguments, error) || !putWhole(o, "--partners", "partners", arguments, error))
        return failure(error);
    return ParseResult::success(request(pd::kChargerSet, arguments));
}

ParseResult parseCable(const QStringList& args)
{
    // The same status request as for a bare `charger`; it names neither of the two.
    if (args.size() == 1) return ParseResult::success(request(pd::kStatus));
    const QString kind = args.at(1);
    if (kind == QLatin1String("plain") && args.size() == 2)
        return ParseResult::success(request(pd::kCableSet, {{QStringLiteral("kind"), QStringLiteral("plain")}}));
    // Each word from the third on must parse, and a single bad one fails the command. Their order
    // is kept, and their number is not checked here.
    if (kind == QLatin1String("vdos") && args.size() >= 3) {
        QJsonArray words;
        for (qsizetype i = 2; i < args.size(); ++i) {
            const auto word = pd::parseWord(args.at(i));
            if (!word) return failure(QStringLiteral("not a 32-bit word (decimal or 0x hex): %1").arg(args.at(i)));
            words.append(static_cast<qint64>(*word));
        }
        return ParseResult::success(request(
            pd::kCableSet, {{QStringLiteral("kind"), QStringLiteral("vdos")}, {QStringLiteral("vdos"), words}}));
    }
    // Also catches `cable plain` with extra words and `cable vdos` without any.
    if (kind != QLatin1String("marked")) return failure(kCableUsage);
    // Options start right after the kind, at index 2, as no number stands between them. Here
    // --active is a switch, whereas for a charger it takes a value.
    const auto given = options(args, 2,
                               {QStringLiteral("--amps"), QStringLiteral("--volts"), QStringLiteral("--speed"),
                                QStringLiteral("--vid"), QStringLiteral("--pid"), QStringLiteral("--port")},
                               {QStringLiteral("--active")}, kCableUsage);
    if (!given) return failure(given.error());
    const auto& o = given.value();
    // Checks only that both are present; putWhole() below checks that they are whole numbers. The
    // values listed in the usage are not enforced here.
    for (const char* required : {"--amps", "--volts"})
        if (!o.count(QString::fromLatin1(required)))
            return failure(QStringLiteral("cable marked needs %1").arg(QLatin1String(required)));
    // Written each time, so a cable without --active is sent explicitly as false.
    QJsonObject arguments{{QStringLiteral("kind"), QStringLiteral("marked")},
                          {QStringLiteral("active"), o.count(QStringLiteral("--active")) > 0}};
    QString error;
    if (!putWhole(o, "--amps", "amps", arguments, error) || !putWhole(o, "--volts", "volts", arguments, error) ||
        !putWhole(o, "--speed", "speed", arguments, error) || !putIds(o, arguments, error) ||
        !putWhole(o, "--port", "port", arguments, error))
        return failure(error);
    return ParseResult::success(request(pd::kCableSet, arguments));
}

} // namespace

// Nothing means the first word is neither of the two; once it matches, mistakes come back as a
// failure with a message.
std::optional<platform::Result<SimCommand, QString>> parsePowerDeliveryCommand(const QStringList& arguments)
{
    if (arguments.isEmpty()) return std::nullopt;
    if (arguments.first() == QLatin1String("charger")) return parseCharger(arguments);
    if (arguments.first() == QLatin1String("cable")) return parseCable(arguments);
    return std::nullopt;
}

// The defaults named in this text are not filled in by the parsers above, which leave out the key
// of a valued option that is not given.
QString powerDeliveryCommandUsage()
{
    return QStringLiteral(
        "  charger | cable      what powers the Mac: the charger and the cable, as JSON (also in status)\n"
        "  charger usbc WATTS [--offers 5:3,9:3,15:3,20:4.75] [--active N] [--name TEXT] [--vid V --pid P]\n"
        "                [--port N] [--partners N]\n"
        "                       a USB-C charger: its menu of volts:amps offers (5:3, 9:3, 15:3, none\n"
        "                       above WATTS, and 20:WATTS/20 when not given), the offer in use (the last), its name "
        "(named\n"
        "                       after its watts; \"\" for none), the IDs of its port partner, its port (1)\n"
        "                       and how many port partners the Mac sees (1). Plugged in or not as before\n"
        "  charger magsafe WATTS [--partner]\n"
        "                       a MagSafe charger without menu or name, with or without a port partner\n"
        "  charger only5v       a port that offers plain 5 V USB power only (15 W)\n"
        "  charger none         nothing plugged in (plug brings back a USB-C charger)\n"
        "  cable marked --amps 3|5 --volts 20|30|40|50 [--active] [--speed N] [--vid V --pid P] [--port N]\n"
        "                       a cable with an e-marker (passive unless --active; USB speed code 0-7) on\n"
        "                       the charger's port or another\n"
        "  cable plain          a cable without e-marker\n"
        "  cable vdos WORD…     an e-marker that answers these words (decimal or 0x hex)\n");
}

} // namespace sim
