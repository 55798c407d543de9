/*
 * Parses the hid command line into a request for the simulated registry of HID accessories, or
 * into an error text. parseHidCommand() picks the subcommand; add, set and fail have parsers of
 * their own, while the short ones are answered in place. The add and set parsers first gather
 * their options into a map through options(), then copy them key by key into the JSON arguments,
 * where numbers are checked and texts are taken as given. Every success goes through accepted(),
 * and a command of the wrong shape through usage().
 */
#include "sim/daemon/CommandOptions.h"
#include "sim/daemon/DeviceCommands.h"

#include "platform/sim/SimProtocol.h"
#include "sim/HidDeviceModel.h"

#include <map>

namespace sim {

namespace hp = platform::simproto::hid;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

const QString kUsage = QStringLiteral(
    "usage: ambrel-sim hid | hid add --class C --vid V --pid P [--product N] [--address A] [--percent N] "
    "[--flags F] [--usage PAGE/USAGE] [--transport T] [--id ID] | hid set ID [--percent N|none] [--flags F] "
    "[--product N] | hid interest ID | hid remove ID | hid fail notification-port|matching CLASS|listing CLASS|"
    "properties ID|off");

// The empty default serves the bare listing, the one request that carries no arguments.
ParseResult accepted(const char* op, QJsonObject arguments = {})
{
    return ParseResult::success(sim::request(op, std::move(arguments)));
}

ParseResult usage()
{
    return ParseResult::failure(kUsage);
}

// from is the index of the first option word: 2 for add, 3 for set, whose word 2 is the ID. The
// map does not keep the order in which options were typed.
platform::Result<std::map<QString, QString>, QString> options(const QStringList& args, qsizetype from,
                                                              const QStringList& allowed)
{
    return commandOptions(args, from, allowed, kUsage);
}

// An option that was not given adds no key, so the receiver can tell it from one given as an empty
// text.
void putText(const std::map<QString, QString>& given, const char* option, const char* key, QJsonObject& arguments)
{
    if (const auto it = given.find(QString::fromLatin1(option)); it != given.end())
        arguments.insert(QLatin1String(key), it->second);
}

ParseResult parseAdd(const QStringList& args)
{
    const auto given = options(args, 2,
                               {QStringLiteral("--class"), QStringLiteral("--product"), QStringLiteral("--vid"),
                                QStringLiteral("--pid"), QStringLiteral("--address"), QStringLiteral("--percent"),
                                QStringLiteral("--flags"), QStringLiteral("--usage"), QStringLiteral("--transport"),
                                QStringLiteral("--id")});
    if (!given) return ParseResult::failure(given.error());
    const auto& o = given.value();
    // Checked before any conversion, so a missing --vid is reported by its name and not as a bad
    // number. --percent and --flags go through the same number conversion below but are optional.
    for (const char* required : {"--class", "--vid", "--pid"})
        if (!o.count(QString::fromLatin1(required)))
            return ParseResult::failure(QStringLiteral("hid add needs %1").arg(QLatin1String(required)));
    QJsonObject arguments;
    QString error;
    // The chain stops at the first option that fails, and error then holds the text for that one.
    if (!putNumberOption(o, "--vid", hp::kVendorId, arguments, error) ||
        !putNumberOption(o, "--pid", hp::kProductId, arguments, error) ||
        !putNumberOption(o, "--percent", hp::kPercent, arguments, error) ||
        !putNumberOption(o, "--flags", hp::kFlags, arguments, error))
        return ParseResult::failure(error);
    putText(o, "--class", hp::kClass, arguments);
    putText(o, "--product", hp::kProduct, arguments);
    putText(o, "--address", hp::kAddress, arguments);
    putText(o, "--transport", hp::kTransport, arguments);
    putText(o, "--id", hp::kDevice, arguments);
    // Both halves must be numbers, but they are only checked here: the request carries the text as
    // typed. 0x1/0x2 passes, while 0x1 alone (one part) and 1/2/3 (three parts) are refused.
    if (const auto it = o.find(QStringLiteral("--usage")); it != o.end()) {
        const QStringList parts = it->second.split(QLatin1Char('/'));
        if (parts.size() != 2 || !parseHidNumber(parts.at(0)) || !parseHidNumber(parts.at(1)))
            return ParseResult::failure(QStringLiteral("--usage needs PAGE/USAGE, e.g. 0x1/0x2: %1").arg(it->second));
        arguments.insert(QLatin1String(hp::kUsage), it->second);
    }
    return accepted(hp::kAdd, arguments);
}

ParseResult parseSet(const QStringList& args)
{
    // Makes sure that the ID at index 2 exists before it is read below.
    if (args.size() < 3) return usage();
    const auto given =
        options(args, 3, {QStringLiteral("--percent"), QStringLiteral("--flags"), QStringLiteral("--product")});
    if (!given) return ParseResult::failure(given.error());
    const auto& o = given.value();
    // An ID without options would be a request that changes nothing, so it is refused.
    if (o.empty()) return ParseResult::failure(QStringLiteral("hid set needs --percent, --flags or --product"));
    QJsonObject arguments{{QLatin1String(hp::kDevice), args.at(2)}};
    QString error;
    // none is caught before the number conversion, which would not take it as a number, and is
    // sent as JSON null. That differs from omitting --percent, which leaves the key out. In add
    // the word has no such meaning.
    if (const auto it = o.find(QStringLiteral("--percent")); it != o.end() && it->second == QLatin1String("none"))
        arguments.insert(QLatin1String(hp::kPercent), QJsonValue());
    else if (!putNumberOption(o, "--percent", hp::kPercent, arguments, error))
        return ParseResult::failure(error);
    if (!putNumberOption(o, "--flags", hp::kFlags, arguments, error)) return ParseResult::failure(error);
    putText(o, "--product", hp::kProduct, arguments);
    return accepted(hp::kSet, arguments);
}

ParseResult parseFail(const QStringList& args)
{
    // The empty fallback keeps a bare hid fail from reading past the end of the list; it matches
    // no case and reaches usage().
    const QString what = args.size() > 2 ? args.at(2) : QString();
    if (args.size() == 3 && what == QLatin1String("notification-port"))
        return accepted(hp::kFail, {{QLatin1String(hp::kFailure), QLatin1String(hp::kFailNotificationPort)}});
    // off takes no class or ID, so it cannot be aimed at a single failure.
    if (args.size() == 3 && what == QLatin1String("off"))
        return accepted(hp::kFail, {{QLatin1String(hp::kFailure), QLatin1String(hp::kFailOff)}});
    // Here the typed word itself is sent as the failure, so both words must stay equal to the
    // protocol's values. The fourth word is a class, whereas properties below takes an accessory's
    // ID.
    if (args.size() == 4 && (what == QLatin1String("matching") || what == QLatin1String("listing")))
        return accepted(hp::kFail, {{QLatin1String(hp::kFailure), what}, {QLatin1String(hp::kClass), args.at(3)}});
    if (args.size() == 4 && what == QLatin1String("properties"))
        return accepted(hp::kFail, {{QLatin1String(hp::kFailure), QLatin1String(hp::kFailProperties)},
                                    {QLatin1String(hp::kDevice), args.at(3)}});
    return usage();
}

} // namespace

// An empty list or another first word gives none, so the caller can try other parsers; once the
// first word is hid, the answer is a request or an error.
std::optional<platform::Result<SimCommand, QString>> parseHidCommand(const QStringList& args)
{
    if (args.isEmpty() || args.first() != QLatin1String("hid")) return std::nullopt;
    if (args.size() == 1) return accepted(hp::kList);
    const QString& sub = args.at(1);
    // These three check their own word counts, so they are handed the list whatever its length.
    // interest and remove take just an ID and are matched only with exactly three words; otherwise
    // they fall through to usage().
    if (sub == QLatin1String("add")) return parseAdd(args);
    if (sub == QLatin1String("set")) return parseSet(args);
    if (sub == QLatin1String("fail")) return parseFail(args);
    if (args.size() == 3 && sub == QLatin1String("interest"))
        return accepted(hp::kInterest, {{QLatin1String(hp::kDevice), args.at(2)}});
    if (args.size() == 3 && sub == QLatin1String("remove"))
        return accepted(hp::kRemove, {{QLatin1String(hp::kDevice), args.at(2)}});
    return usage();
}

// This longer text is separate from kUsage, which goes with errors; an option added to a parser
// belongs in both, and in the allowed list passed to options().
QString hidCommandUsage()
{
    return QStringLiteral(
        "  hid                  the HID accessories in the registry (service and IOHIDDevice entries), as JSON\n"
        "  hid add --class C --vid V --pid P [--product N] [--address A] [--percent N] [--flags F]\n"
        "          [--usage PAGE/USAGE] [--transport T] [--id ID]\n"
        "                       an accessory appears: its service entry of class C (e.g. BNBMouseDevice) and an\n"
        "                       IOHIDDevice entry (transport Bluetooth with an address, else USB); answers its ID.\n"
        "                       Numbers are decimal or 0x hex; without --percent it reports no battery\n"
        "  hid set ID [--percent N|none] [--flags F] [--product N]\n"
        "                       change its properties; its interest notifications get a message\n"
        "  hid interest ID      its driver sends a general-interest message, nothing changed\n"
        "  hid remove ID        the accessory goes (terminated notifications)\n"
        "  hid fail notification-port|matching CLASS|listing CLASS|properties ID|off\n"
        "                       no notification port; no matching dictionary for CLASS; listing CLASS fails;\n"
        "                       the accessory's properties cannot be read; all switches off\n");
}

} // namespace sim
