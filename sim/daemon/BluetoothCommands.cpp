/*
 * Turns the words of the `bt` and `ble` commands into simulator requests; nothing here talks to
 * the simulator itself. parseBluetoothCommand chooses by the first word and the word count, and
 * hands `ble add` and `ble set` to parseAdvertiserOptions, which gathers the options into the
 * request's JSON fields. The outcome has three forms: empty for a command that belongs elsewhere,
 * a failure with text for the user, or a success carrying the request.
 */
#include "platform/sim/SimProtocol.h"
#include "sim/daemon/DeviceCommands.h"

#include <QtCore/QJsonArray>

#include <cmath>

namespace sim {

namespace bt = platform::simproto::bluetooth;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

const QString kBtUsage = QStringLiteral("usage: ambrel-sim bt | bt power on|off|resetting|unsupported|unauthorized | "
                                        "bt auth notDetermined|restricted|denied|allowedAlways");
const QString kBleUsage = QStringLiteral(
    "usage: ambrel-sim ble add ID [--name N] (--hex BYTES | --pairing MODEL --left L --right R --case C "
    "[--charging SLOTS] [--swap]) [--interval SECONDS] | ble set ID [same options] [--no-name] [--no-swap] | "
    "ble range ID in|out | ble remove ID");

// Maps the command's word to the state name sent on: "on" becomes "poweredOn", while "resetting",
// "unsupported" and "unauthorized" already are state names and pass unchanged. Any other word
// gives empty, which the caller answers with the usage.
std::optional<QString> radioState(const QString& word)
{
    if (word == QLatin1String("on")) return QStringLiteral("poweredOn");
    if (word == QLatin1String("off")) return QStringLiteral("poweredOff");
    if (word == QLatin1String("resetting") || word == QLatin1String("unsupported") ||
        word == QLatin1String("unauthorized"))
        return word;
    return std::nullopt;
}

// "none", or a whole number (the simulator checks 0…100).
std::optional<QJsonValue> level(const QString& text)
{
    if (text == QLatin1String(bt::kNone)) return QJsonValue(QLatin1String(bt::kNone));
    // toInt refuses anything but a whole number, so "80%" and "80.5" fail here, while 150 passes
    // and is left to the simulator.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) return std::nullopt;
    return QJsonValue(value);
}

// The options after "ble add ID" or "ble set ID", as the request's fields.
ParseResult parseAdvertiserOptions(const QStringList& args, bool adding)
{
    // The ID is read without a check, because the caller comes here only with at least three
    // words.
    QJsonObject arguments{{QLatin1String(bt::kAdvertiser), args.at(2)}};
    // The pairing fields are gathered apart from the rest, since they travel as one nested object
    // and must not be mixed with --hex.
    QJsonObject pairing;
    // A filled `pairing` does not prove that a model was named, because levels, --charging and the
    // swap flags fill it too; only --pairing sets this.
    bool hasPairing = false;
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString& option = args.at(i);
        // Flags without a value have to be handled before the value check below, or a closing
        // "--swap" would be refused for lacking one.
        if (option == QLatin1String("--swap") || option == QLatin1String("--no-swap")) {
            pairing.insert(QLatin1String(bt::kSwap), option == QLatin1String("--swap"));
            continue;
        }
        if (!adding && option == QLatin1String("--no-name")) {
            // A null name is not the same as a missing one: null asks for no name, while a field
            // left out means the name was not given.
            arguments.insert(QLatin1String(bt::kName), QJsonValue());
            continue;
        }
        if (i + 1 >= args.size()) return ParseResult::failure(QStringLiteral("%1 needs a value").arg(option));
        // Advancing `i` consumes the value, whatever it looks like: "--name --swap" names the
        // device "--swap". When an option is repeated, the later insert replaces the earlier one.
        const QString& value = args.at(++i);
        if (option == QLatin1String("--name")) {
            arguments.insert(QLatin1String(bt::kName), value);
        } else if (option == QLatin1String("--hex")) {
            arguments.insert(QLatin1String(bt::kHex), value);
        } else if (option == QLatin1String("--pairing")) {
            pairing.insert(QLatin1String(bt::kModel), value);
            hasPairing = true;
        } else if (option == QLatin1String("--left") || option == QLatin1String("--right") ||
                   option == QLatin1String("--case")) {
            const auto parsed = level(value);
            if (!parsed) return ParseResult::failure(QStringLiteral("%1 needs 0…100 or none").arg(option));
            // The field name is the option without its two dashes, so "--left" fills "left";
            // renaming one of these options would also change the request.
            pairing.insert(option.mid(2), *parsed);
        } else if (option == QLatin1String("--charging")) {
            QJsonArray slots;
            // "left, case" becomes ["left", "case"]: empty pieces are skipped and spaces around a
            // name are trimmed. The slot names themselves are not checked here.
            for (const QString& slot : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                slots.append(slot.trimmed());
            pairing.insert(QLatin1String(bt::kCharging), slots);
        } else if (option == QLatin1String("--interval")) {
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            if (!ok || !std::isfinite(seconds) || seconds <= 0)
                return ParseResult::failure(QStringLiteral("--interval needs a number of seconds above 0"));
            arguments.insert(QLatin1String(bt::kIntervalSeconds), seconds);
        } else {
            return ParseResult::failure(QStringLiteral("unknown option %1\n%2").arg(option, kBleUsage));
        }
    }
    // Combinations are judged only after the loop, so the order in which the options were typed
    // does not matter.
    const bool hasHex = arguments.contains(QLatin1String(bt::kHex));
    if (hasHex && !pairing.isEmpty())
        return ParseResult::failure(QStringLiteral("--hex and the pairing options do not go together"));
    // Only add needs a payload. "ble set ID --left 40" is complete as it stands and sends a
    // pairing object holding just that level.
    if (adding && !hasHex && !hasPairing)
        return ParseResult::failure(QStringLiteral("ble add needs --hex BYTES or --pairing MODEL\n") + kBleUsage);
    if (adding && !pairing.isEmpty() && !hasPairing)
        return ParseResult::failure(QStringLiteral("the level options need --pairing MODEL"));
    // An empty pairing object is left out, so that "ble set ID --name N" carries no pairing field
    // at all.
    if (!pairing.isEmpty()) arguments.insert(QLatin1String(bt::kPairing), pairing);
    return ParseResult::success(request(adding ? bt::kAdd : bt::kSet, arguments));
}

} // namespace

std::optional<platform::Result<SimCommand, QString>> parseBluetoothCommand(const QStringList& arguments)
{
    // Needed before the first word is read, since at(0) requires a non-empty list.
    if (arguments.isEmpty()) return std::nullopt;
    const QString& name = arguments.at(0);
    const qsizetype count = arguments.size();
    if (name == QLatin1String("bt")) {
        if (count == 1) return ParseResult::success(request(bt::kStatus));
        if (count == 3 && arguments.at(1) == QLatin1String("power")) {
            const auto state = radioState(arguments.at(2));
            if (!state) return ParseResult::failure(kBtUsage);
            return ParseResult::success(request(bt::kPower, {{QLatin1String(bt::kState), *state}}));
        }
        // Unlike the power word, the permission is passed on as typed; no list of valid names is
        // checked here.
        if (count == 3 && arguments.at(1) == QLatin1String("auth"))
            return ParseResult::success(
                request(bt::kSetAuthorization, {{QLatin1String(bt::kAuthorization), arguments.at(2)}}));
        return ParseResult::failure(kBtUsage);
    }
    if (name != QLatin1String("ble")) return std::nullopt;
    if (count == 1) return ParseResult::success(request(bt::kStatus));
    const QString& sub = arguments.at(1);
    // With "add" or "set" but no ID, the count test fails and control falls through to the usage
    // at the end.
    if (count >= 3 && (sub == QLatin1String("add") || sub == QLatin1String("set")))
        return parseAdvertiserOptions(arguments, sub == QLatin1String("add"));
    if (count == 4 && sub == QLatin1String("range")) {
        const QString& where = arguments.at(3);
        // Checked explicitly, because the request carries a boolean and a misspelt "in" would
        // otherwise be sent as out of range.
        if (where != QLatin1String("in") && where != QLatin1String("out")) return ParseResult::failure(kBleUsage);
        return ParseResult::success(request(bt::kRange, {{QLatin1String(bt::kAdvertiser), arguments.at(2)},
                                                         {QLatin1String(bt::kInRange), where == QLatin1String("in")}}));
    }
    if (count == 3 && sub == QLatin1String("remove"))
        return ParseResult::success(request(bt::kRemove, {{QLatin1String(bt::kAdvertiser), arguments.at(2)}}));
    return ParseResult::failure(kBleUsage);
}

// The long help is a separate text from kBtUsage and kBleUsage, so a changed option has to be
// edited in both places as well as in the parser.
QString bluetoothCommandUsage()
{
    return QStringLiteral(
        "  bt                   the Bluetooth radio, the app's permission, the central managers and the\n"
        "                       advertisers, as JSON (also in status)\n"
        "  bt power on|off|resetting|unsupported|unauthorized\n"
        "                       the radio's state, told to every central manager\n"
        "  bt auth notDetermined|restricted|denied|allowedAlways\n"
        "                       the app's Bluetooth permission\n"
        "  ble add ID [--name N] (--hex BYTES | --pairing MODEL --left L --right R --case C\n"
        "          [--charging SLOTS] [--swap]) [--interval SECONDS]\n"
        "                       a nearby device that advertises manufacturer data BYTES (company id\n"
        "                       included), or a proximity-pairing message: MODEL a kind such as airpodsPro2\n"
        "                       or a hex model id, levels 0-100 or none, SLOTS e.g. left,case, --swap the\n"
        "                       status bit that swaps the buds; every SECONDS (1) of simulated time\n"
        "  ble set ID [the same options] [--no-name] [--no-swap]\n"
        "                       change only what is given (levels over the last pairing form)\n"
        "  ble range ID in|out  the device comes into range or leaves it\n"
        "  ble remove ID        the device is gone\n");
}

} // namespace sim
