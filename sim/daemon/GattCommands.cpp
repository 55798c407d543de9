/*
 * Turns the words of a gatt command line into one request for the simulator, or into the text that
 * tells the user what does not fit. parseGattCommand() is the way in: it settles the peripheral's
 * identifier first and puts it in a JSON object, which the parser of the subcommand receives as
 * its own copy and fills further. Nothing is sent from here, and the first word that does not fit
 * ends the parse, so no partly filled request leaves. In every parser the words 0, 1 and 2 are
 * gatt, the subcommand and the peripheral, and its own words start at 3.
 */
#include "platform/sim/SimProtocol.h"
#include "sim/GattPeripheralModel.h"
#include "sim/daemon/DeviceCommands.h"

#include <cmath>

namespace sim {

namespace bt = platform::simproto::bluetooth;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

// The short syntax returned with failures; gattCommandUsage() holds the longer text separately, so
// a change of syntax has to be made in both.
const QString kGattUsage = QStringLiteral(
    "usage: ambrel-sim gatt | gatt add UUID [--name N] [--battery P] [--notify] [--status charging|discharging] "
    "[--maker M] [--model X] [--hid] [--no-battery-service] [--linked] | gatt set UUID battery=P|status=S|model=X|"
    "maker=M|name=N … | gatt link UUID up|down | gatt behave UUID connect-after S|silent|fail TEXT|drop-after S "
    "[TEXT]|discovery-error|no-services|read-error|empty-level|short-status|bad-utf8|modify-services|normal | "
    "gatt remove UUID");

// Accepts decimal whole numbers that fit one unsigned byte, not just percentages: 101 and 255
// pass, while 256, -1, 5.5 and an empty text give none.
std::optional<int> battery(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 255) return std::nullopt;
    return value;
}

std::optional<double> seconds(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// Options may come in any order. A repeated one overwrites the earlier value, and one that is not
// given leaves its key out of the request, except that the flags can only ever write their one
// fixed value.
ParseResult parseAdd(const QStringList& args, QJsonObject arguments)
{
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString& option = args.at(i);
        if (option == QLatin1String("--notify")) {
            arguments.insert(QLatin1String(bt::kNotify), true);
        } else if (option == QLatin1String("--hid")) {
            arguments.insert(QLatin1String(bt::kHid), true);
        } else if (option == QLatin1String("--no-battery-service")) {
            arguments.insert(QLatin1String(bt::kBatteryService), false);
        } else if (option == QLatin1String("--linked")) {
            arguments.insert(QLatin1String(bt::kLinked), true);
        } else if (option == QLatin1String("--name") || option == QLatin1String("--battery") ||
                   option == QLatin1String("--status") || option == QLatin1String("--maker") ||
                   option == QLatin1String("--model")) {
            if (i + 1 >= args.size()) return ParseResult::failure(QStringLiteral("%1 needs a value").arg(option));
            // Moves i onto the value, so the loop does not read it as an option next. The word is
            // taken as it stands, even if it starts with dashes.
            const QString& value = args.at(++i);
            if (option == QLatin1String("--battery")) {
                const auto level = battery(value);
                if (!level) return ParseResult::failure(QStringLiteral("--battery needs a whole number 0…255"));
                arguments.insert(QLatin1String(bt::kBattery), *level);
            } else if (option == QLatin1String("--status")) {
                if (value != QLatin1String("charging") && value != QLatin1String("discharging"))
                    return ParseResult::failure(QStringLiteral("--status needs charging or discharging"));
                arguments.insert(QLatin1String(bt::kStatusField), value);
            } else {
                // Left for --name, --maker and --model: cutting the two dashes yields the
                // request's key, so --maker Acme becomes maker: Acme. A new option may join this
                // branch only if its name equals its key.
                arguments.insert(option.mid(2), value);
            }
        } else {
            return ParseResult::failure(QStringLiteral("unknown option %1\n%2").arg(option, kGattUsage));
        }
    }
    return ParseResult::success(request(bt::kGattAdd, arguments));
}

ParseResult parseSet(const QStringList& args, QJsonObject arguments)
{
    // Needs at least one KEY=VALUE after the peripheral; a set that changes nothing is refused.
    if (args.size() < 4) return ParseResult::failure(kGattUsage);
    for (qsizetype i = 3; i < args.size(); ++i) {
        // The first equals sign divides the word, so name=a=b sets the name to a=b, and model=
        // sets an empty model. An index of 0 means an empty key and -1 no sign at all; both are
        // refused.
        const qsizetype equals = args.at(i).indexOf(QLatin1Char('='));
        if (equals <= 0) return ParseResult::failure(QStringLiteral("expected KEY=VALUE, not %1").arg(args.at(i)));
        const QString key = args.at(i).left(equals);
        const QString value = args.at(i).mid(equals + 1);
        if (key == QLatin1String("battery")) {
            const auto level = battery(value);
            if (!level) return ParseResult::failure(QStringLiteral("battery= needs a whole number 0…255"));
            arguments.insert(QLatin1String(bt::kBattery), *level);
        } else if (key == QLatin1String("status")) {
            // Sends an explicit JSON null, which stays distinct from leaving the key out: a set
            // without status= says nothing about the status.
            if (value == QLatin1String("none"))
                arguments.insert(QLatin1String(bt::kStatusField), QJsonValue());
            else if (value == QLatin1String("charging") || value == QLatin1String("discharging"))
                arguments.insert(QLatin1String(bt::kStatusField), value);
            else
                return ParseResult::failure(QStringLiteral("status= needs charging, discharging or none"));
        } else if (key == QLatin1String("model") || key == QLatin1String("maker") || key == QLatin1String("name")) {
            // These keys are spelled the same on the command line and in the request, so they pass
            // through unchanged.
            arguments.insert(key, value);
        } else {
            return ParseResult::failure(QStringLiteral("unknown key %1\n%2").arg(key, kGattUsage));
        }
    }
    return ParseResult::success(request(bt::kGattSet, arguments));
}

// The behaviours fall into three groups by what follows them: a time, a text, or nothing. Each
// group checks the exact number of words, so a surplus word is an error instead of being dropped
// silently.
ParseResult parseBehave(const QStringList& args, QJsonObject arguments)
{
    const qsizetype count = args.size();
    if (count < 4) return ParseResult::failure(kGattUsage);
    const QString& behaviour = args.at(3);
    arguments.insert(QLatin1String(bt::kBehaviour), behaviour);
    if (behaviour == QLatin1String("connect-after") || behaviour == QLatin1String("drop-after")) {
        const bool dropping = behaviour == QLatin1String("drop-after");
        // connect-after takes exactly five words in total; drop-after takes five, or six with an
        // error text.
        if (count < 5 || count > (dropping ? 6 : 5)) return ParseResult::failure(kGattUsage);
        const auto s = seconds(args.at(4));
        // connect-after 0 is a valid immediate connection, but drop-after needs a time above zero.
        if (!s || (dropping && *s == 0))
            return ParseResult::failure(QStringLiteral("%1 needs a number of seconds").arg(behaviour));
        arguments.insert(QLatin1String(bt::kSeconds), *s);
        // Only drop-after can get here with six words, since the count check above has turned
        // connect-after away.
        if (count == 6) arguments.insert(QLatin1String(bt::kText), args.at(5));
        return ParseResult::success(request(bt::kGattBehave, arguments));
    }
    if (behaviour == QLatin1String("fail")) {
        // The text has to arrive as a single argument, so one with spaces must be quoted in the
        // shell.
        if (count != 5 || args.at(4).isEmpty())
            return ParseResult::failure(QStringLiteral("fail needs the error's text"));
        arguments.insert(QLatin1String(bt::kText), args.at(4));
        return ParseResult::success(request(bt::kGattBehave, arguments));
    }
    // These words take no argument. A behaviour that is in none of the groups also ends up here
    // and is answered with the usage, so a new plain behaviour has to be added to this list to be
    // accepted.
    static const QStringList plain{
        QStringLiteral("silent"),     QStringLiteral("discovery-error"), QStringLiteral("no-services"),
        QStringLiteral("read-error"), QStringLiteral("empty-level"),     QStringLiteral("short-status"),
        QStringLiteral("bad-utf8"),   QStringLiteral("modify-services"), QStringLiteral("normal")};
    if (count != 4 || !plain.contains(behaviour)) return ParseResult::failure(kGattUsage);
    return ParseResult::success(request(bt::kGattBehave, arguments));
}

} // namespace

std::optional<platform::Result<SimCommand, QString>> parseGattCommand(const QStringList& args)
{
    // None, unlike a failure, tells the caller that the command belongs to another parser.
    if (args.isEmpty() || args.at(0) != QLatin1String("gatt")) return std::nullopt;
    const qsizetype count = args.size();
    if (count == 1) return ParseResult::success(request(bt::kGattList));
    // Guards the at(2) below: every subcommand names a peripheral, so gatt add alone stops here.
    if (count < 3) return ParseResult::failure(kGattUsage);
    const QString& sub = args.at(1);
    // Takes a UUID or a free name, and the request carries only the resulting UUID. This comes
    // before the subcommand is looked at, so the parsers can rely on a non-null identifier.
    const QUuid identifier = gattPeripheralIdentifier(args.at(2));
    if (identifier.isNull()) return ParseResult::failure(kGattUsage);
    const QJsonObject arguments{{QLatin1String(bt::kPeripheral), identifier.toString(QUuid::WithoutBraces)}};
    if (sub == QLatin1String("add")) return parseAdd(args, arguments);
    if (sub == QLatin1String("set")) return parseSet(args, arguments);
    if (sub == QLatin1String("behave")) return parseBehave(args, arguments);
    if (sub == QLatin1String("link") && count == 4) {
        const QString& where = args.at(3);
        if (where != QLatin1String("up") && where != QLatin1String("down")) return ParseResult::failure(kGattUsage);
        // arguments is const, so the link state goes into a copy.
        QJsonObject link = arguments;
        link.insert(QLatin1String(bt::kLinked), where == QLatin1String("up"));
        return ParseResult::success(request(bt::kGattLink, link));
    }
    if (sub == QLatin1String("remove") && count == 3) return ParseResult::success(request(bt::kGattRemove, arguments));
    // Reached by an unknown subcommand, and by link or remove with the wrong number of words.
    return ParseResult::failure(kGattUsage);
}

QString gattCommandUsage()
{
    return QStringLiteral(
        "  gatt                 the LE peripherals with a GATT database and the centrals' links, as JSON\n"
        "  gatt add UUID [--name N] [--battery P] [--notify] [--status charging|discharging]\n"
        "          [--maker M] [--model X] [--hid] [--no-battery-service] [--linked]\n"
        "                       a peripheral with Battery Service 180F (2A19 = P, 100; 2BED when --status),\n"
        "                       Device Information 180A (--maker, --model) and HID 1812 (--hid); --notify: its\n"
        "                       battery values can notify; --linked: the system holds a link to it. UUID is a\n"
        "                       UUID, or any name, made into the same UUID on every run (as for ble add)\n"
        "  gatt set UUID battery=P|status=charging|discharging|none|model=X|maker=M|name=N …\n"
        "                       change values; subscribed centrals are told the new ones\n"
        "  gatt link UUID up|down\n"
        "                       the system's own link, which retrieveConnectedPeripherals sees\n"
        "  gatt behave UUID connect-after S|silent|fail TEXT|drop-after S [TEXT]|normal\n"
        "                       connect after S seconds (0.5), never, or fail with TEXT; drop links after S\n"
        "                       seconds with TEXT as the error (none without); normal undoes all of it\n"
        "  gatt behave UUID discovery-error|no-services|read-error|empty-level|short-status|bad-utf8\n"
        "                       a fault of its GATT side (until normal)\n"
        "  gatt behave UUID modify-services\n"
        "                       tell every link that its services were invalidated\n"
        "  gatt remove UUID     the peripheral is gone; its links end with an error\n");
}

} // namespace sim
