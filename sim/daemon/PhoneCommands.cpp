/*
 * Turns the words of a `phone`, `watch` or `tools` command into a request, or into a message that
 * says what is wrong with them. parsePhoneCommand() picks the parser by the first word; the
 * parsers index the full word list, so args.at(0) is that word and args.at(1) the sub-command.
 * They keep no state and check only the number and form of the words, not whether a UDID is known.
 * The small helpers return an optional, and their callers word the error.
 */
#include "sim/daemon/DeviceCommands.h"

#include "platform/sim/SimProtocol.h"
#include "sim/DeviceTools.h"

namespace sim {

namespace ld = platform::simproto::lockdown;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

// These one-line forms are what wrong() prints. phoneCommandUsage() repeats them with
// explanations, so a changed option has to be edited in both places.
constexpr const char* kPhoneUsage =
    "phone | phone add UDID --name N --type T [--usb] [--wifi] [--class iPhone|iPad] | "
    "phone plug|unplug|trust|remove UDID | phone wifi UDID on|off | phone lock UDID on|off | "
    "phone pairing UDID ok|pending|denied|unpaired | phone hang UDID SECONDS|off | "
    "phone wifisync UDID STATUS [--detail T] | phone registryerror UDID TEXT|off | phone shim on|off | "
    "phone battery UDID --design MAH --full MAH [--nominal MAH] [--cycles N] [--temp C] [--percent-style] "
    "[--wrapped] [--pack] [--health P] | phone battery UDID default";
constexpr const char* kToolsUsage = "tools | tools on|off | tools hang|flood-stderr|garbage|noexec|none TOOL|off";
constexpr const char* kWatchUsage = "watch add PHONE UDID --level P [--charging] [--name N] [--type T] | "
                                    "watch set UDID level=P|charging=true|false… | watch error UDID KEY TEXT|off | "
                                    "watch remove UDID";

// The result only points at the text, so the name must outlive it; the protocol constants and
// literals passed here do.
QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

ParseResult wrong(const char* usage)
{
    // Decoded as UTF-8 because the watch usage contains an ellipsis character, which Latin-1 would
    // turn into three wrong ones.
    return ParseResult::failure(QStringLiteral("usage: ambrel-sim %1").arg(QString::fromUtf8(usage)));
}

// Three outcomes: on, off, or neither word. Callers test the optional itself first, since a
// contained false is a valid "off". The match is case-sensitive, so "On" is neither.
std::optional<bool> onOff(const QString& word)
{
    if (word == QLatin1String("on")) return true;
    if (word == QLatin1String("off")) return false;
    return std::nullopt;
}

// Decimal only: "80" gives 80, while "12.5", "0x10" and an empty text give nothing. A minus sign
// is accepted.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The flags of `phone add` and `watch add` from index `from`: valued ones (--name N) and switches (--usb).
std::optional<QString> flags(const QStringList& args, qsizetype from, const QStringList& valued,
                             const QStringList& switches, QJsonObject& out)
{
    // Returns the error text, or nothing on success, and the caller puts the command's name in
    // front. `--name Test --usb` adds "name": "Test" and "usb": true to the object; a switch that
    // is not given leaves no key, rather than false. A repeated flag replaces the earlier value.
    for (qsizetype i = from; i < args.size(); ++i) {
        const QString& flag = args.at(i);
        const QString name = flag.mid(2);
        if (!flag.startsWith(QLatin1String("--"))) return QStringLiteral("unexpected %1").arg(flag);
        if (switches.contains(name)) {
            out.insert(name, true);
        } else if (valued.contains(name)) {
            if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(flag);
            // The increment steps over the value, so the loop goes on with the next flag. The
            // value is taken as it stands, even when it starts with two dashes.
            out.insert(name, args.at(++i));
        } else {
            return QStringLiteral("unknown option %1").arg(flag);
        }
    }
    return std::nullopt;
}

// `phone battery UDID --design MAH --full MAH …` as its gauge.
ParseResult batteryCommand(const QString& udid, const QStringList& args)
{
    const QJsonObject phone{{key(ld::kUdid), udid}};
    // Only these exact four words reset the gauge. Any word after "default" sends the command on
    // to flags(), which rejects "default" as unexpected.
    if (args.size() == 4 && args.at(3) == QLatin1String("default")) {
        QJsonObject arguments = phone;
        // An explicit null stands for the default entry; a gauge set by figures is an object.
        arguments.insert(key(ld::kGauge), QJsonValue::Null);
        return ParseResult::success(request(ld::kPhoneBattery, arguments));
    }
    // Collected apart from the request because flags() stores every value as text, while the gauge
    // carries numbers.
    QJsonObject given;
    if (auto e = flags(args, 3,
                       {QStringLiteral("design"), QStringLiteral("full"), QStringLiteral("nominal"),
                        QStringLiteral("cycles"), QStringLiteral("temp"), QStringLiteral("health")},
                       {QStringLiteral("percent-style"), QStringLiteral("wrapped"), QStringLiteral("pack")}, given))
        return ParseResult::failure(QStringLiteral("phone battery: %1").arg(*e));
    if (!given.contains(QStringLiteral("design")) || !given.contains(QStringLiteral("full")))
        return ParseResult::failure(QStringLiteral("phone battery needs --design MAH and --full MAH"));
    QJsonObject gauge;
    // `--design 3349 --full 2900` becomes "design": 3349 and "full": 2900. A figure that was not
    // given is skipped and leaves no key, and the first one that is not a whole number fails the
    // command.
    for (const char* name : {"design", "full", "nominal", "cycles", "health"}) {
        if (!given.contains(key(name))) continue;
        const QString text = given.value(key(name)).toString();
        const auto value = wholeNumber(text);
        if (!value)
            return ParseResult::failure(
                QStringLiteral("phone battery: --%1 takes a whole number, not %2").arg(QLatin1String(name), text));
        gauge.insert(key(name), *value);
    }
    // The one figure that may have a fraction, such as 31.5, so it is parsed apart from the whole
    // numbers.
    if (given.contains(QStringLiteral("temp"))) {
        bool ok = false;
        const QString text = given.value(QStringLiteral("temp")).toString();
        const double celsius = text.toDouble(&ok);
        if (!ok) return ParseResult::failure(QStringLiteral("phone battery: --temp takes degrees, not %1").arg(text));
        gauge.insert(QStringLiteral("temp"), celsius);
    }
    // Unlike the optional figures, the three switches are written each time, as true or false. The
    // option's hyphenated spelling becomes percentStyle in the gauge.
    gauge.insert(QStringLiteral("percentStyle"), given.contains(QStringLiteral("percent-style")));
    gauge.insert(QStringLiteral("wrapped"), given.contains(QStringLiteral("wrapped")));
    gauge.insert(QStringLiteral("pack"), given.contains(QStringLiteral("pack")));
    QJsonObject arguments = phone;
    arguments.insert(key(ld::kGauge), gauge);
    return ParseResult::success(request(ld::kPhoneBattery, arguments));
}

// `tools`, `tools on|off`, `tools FAULT TOOL|off`.
ParseResult toolsCommand(const QStringList& args)
{
    if (args.size() == 1) return ParseResult::success(request(ld::kToolsList));
    if (args.size() == 2) {
        const auto on = onOff(args.at(1));
        if (!on) return wrong(kToolsUsage);
        return ParseResult::success(request(ld::kToolsInstall, {{key(ld::kOn), *on}}));
    }
    // The accepted faults come from DeviceTools, so a name added there is understood here at once,
    // but kToolsUsage lists them by hand. The tool's name is passed on unchecked.
    if (args.size() != 3 || !sim::DeviceTools::faultNames().contains(args.at(1))) return wrong(kToolsUsage);
    const QString& tool = args.at(2);
    // `tools hang off` sends the fault "hang" with a null tool, so "off" cannot be used as a
    // tool's name.
    return ParseResult::success(
        request(ld::kToolsFault, {{key(ld::kFault), args.at(1)},
                                  {key(ld::kTool), tool == QLatin1String("off") ? QJsonValue() : QJsonValue(tool)}}));
}

// The order of the checks guards the indexing: the sub-command is read once there are two words,
// the UDID once there are three, and the block for exactly three words returns on each path, so
// args.at(3) exists below it. A known sub-command with the wrong number of words mostly falls
// through to the usage at the end.
ParseResult phoneCommand(const QStringList& args)
{
    const auto count = args.size();
    if (count == 1) return ParseResult::success(request(ld::kList));
    const QString& sub = args.at(1);
    // Handled before the UDID is read, because shim concerns no single phone and its third word is
    // on or off.
    if (sub == QLatin1String("shim")) {
        const auto on = count == 3 ? onOff(args.at(2)) : std::nullopt;
        if (!on) return wrong(kPhoneUsage);
        return ParseResult::success(request(ld::kShim, {{key(ld::kOn), *on}}));
    }
    if (count < 3) return wrong(kPhoneUsage);
    // A copy, not a reference, because the wifi branch may replace it.
    QString udid = args.at(2);
    if (sub == QLatin1String("add")) {
        QJsonObject arguments{{key(ld::kUdid), udid}};
        // The flags land straight in the request under their own names, next to the UDID.
        if (auto e = flags(args, 3, {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("class")},
                           {QStringLiteral("usb"), QStringLiteral("wifi")}, arguments))
            return ParseResult::failure(QStringLiteral("phone add: %1").arg(*e));
        // flags() stored the values under the literal words "name" and "type", so this test holds
        // only while the protocol constants spell them the same way.
        if (!arguments.contains(key(ld::kName)) || !arguments.contains(key(ld::kType)))
            return ParseResult::failure(QStringLiteral("phone add needs --name N and --type T"));
        return ParseResult::success(request(ld::kAdd, arguments));
    }
    // Placed before the three-word block so that `phone battery UDID` without figures gets the
    // message naming the needed options instead of the whole usage.
    if (sub == QLatin1String("battery")) return batteryCommand(udid, args);
    const QJsonObject phone{{key(ld::kUdid), udid}};
    // Builds the arguments of a request that needs the UDID and one more value. The shared object
    // is copied, so calls don't affect each other.
    const auto with = [&](const char* name, const QJsonValue& value) {
        QJsonObject arguments = phone;
        arguments.insert(key(name), value);
        return arguments;
    };
    if (count == 3) {
        // Both are a link request for USB that differs only in the on value; `phone wifi` sends
        // the same request for the other link.
        if (sub == QLatin1String("plug") || sub == QLatin1String("unplug")) {
            QJsonObject arguments = with(ld::kLinkKey, QString::fromLatin1(ld::kUsb));
            arguments.insert(key(ld::kOn), sub == QLatin1String("plug"));
            return ParseResult::success(request(ld::kLink, arguments));
        }
        if (sub == QLatin1String("trust")) return ParseResult::success(request(ld::kTrust, phone));
        if (sub == QLatin1String("remove")) return ParseResult::success(request(ld::kRemove, phone));
        return wrong(kPhoneUsage);
    }
    const QString& value = args.at(3);
    if (sub == QLatin1String("wifi") && count == 4) {
        // Either order: `phone wifi UDID on` or `phone wifi on UDID`.
        auto on = onOff(value);
        // For `phone wifi on X`, udid starts as "on" and value as "X". "X" is neither on nor off,
        // but "on" is, so the switch is read from udid first and udid then becomes "X". If both
        // words are on or off, the documented order wins.
        if (!on && onOff(udid)) {
            on = onOff(udid);
            udid = value;
        }
        if (!on) return wrong(kPhoneUsage);
        // Built from udid rather than with with(), whose object was made before the swap and may
        // hold "on" as the UDID.
        return ParseResult::success(request(
            ld::kLink,
            {{key(ld::kUdid), udid}, {key(ld::kLinkKey), QString::fromLatin1(ld::kWifi)}, {key(ld::kOn), *on}}));
    }
    if (sub == QLatin1String("lock") && count == 4) {
        const auto on = onOff(value);
        if (!on) return wrong(kPhoneUsage);
        return ParseResult::success(request(ld::kLock, with(ld::kOn, *on)));
    }
    // The state word is passed on as typed; it is not compared with the four listed in the usage.
    if (sub == QLatin1String("pairing") && count == 4)
        return ParseResult::success(request(ld::kPairing, with(ld::kState, value)));
    if (sub == QLatin1String("hang") && count == 4) {
        // Off is sent as a delay of zero seconds, so the request has one form. Fractions such as
        // 1.5 are accepted below.
        if (value == QLatin1String("off")) return ParseResult::success(request(ld::kHang, with(ld::kSeconds, 0)));
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        if (!ok) return ParseResult::failure(QStringLiteral("phone hang: not a number of seconds: %1").arg(value));
        return ParseResult::success(request(ld::kHang, with(ld::kSeconds, seconds)));
    }
    if (sub == QLatin1String("wifisync")) {
        const auto status = wholeNumber(value);
        if (!status) return ParseResult::failure(QStringLiteral("phone wifisync: not a whole number: %1").arg(value));
        QJsonObject arguments = with(ld::kStatus, *status);
        // Valid are four words, or six with --detail in fifth place. `phone wifisync UDID 1
        // --detail` has five and gets the usage.
        if (count == 6 && args.at(4) == QLatin1String("--detail"))
            arguments.insert(key(ld::kDetail), args.at(5));
        else if (count != 4)
            return wrong(kPhoneUsage);
        return ParseResult::success(request(ld::kWifiSyncSet, arguments));
    }
    // A null text means no error, so the word "off" itself cannot be simulated as an error text.
    if (sub == QLatin1String("registryerror") && count == 4)
        return ParseResult::success(request(
            ld::kRegistryError, with(ld::kText, value == QLatin1String("off") ? QJsonValue() : QJsonValue(value))));
    return wrong(kPhoneUsage);
}

// Needs at least two words, since the sub-command is read before the count is checked;
// parsePhoneCommand() calls it only then.
ParseResult watchCommand(const QStringList& args)
{
    const auto count = args.size();
    const QString& sub = args.at(1);
    if (count < 3) return wrong(kWatchUsage);
    // For set, error and remove this is the watch's UDID. For add it is the phone's, and the
    // watch's own follows as the fourth word.
    const QString& udid = args.at(2);
    if (sub == QLatin1String("add")) {
        if (count < 4) return wrong(kWatchUsage);
        QJsonObject given;
        if (auto e = flags(args, 4, {QStringLiteral("level"), QStringLiteral("name"), QStringLiteral("type")},
                           {QStringLiteral("charging")}, given))
            return ParseResult::failure(QStringLiteral("watch add: %1").arg(*e));
        // A missing --level reads as an empty text, which is no whole number either, so one check
        // covers the absent and the malformed value.
        const auto level = wholeNumber(given.value(QStringLiteral("level")).toString());
        if (!level) return ParseResult::failure(QStringLiteral("watch add needs --level PERCENT"));
        QJsonObject arguments{{key(ld::kPhone), udid}, {key(ld::kUdid), args.at(3)}, {key(ld::kLevel), *level}};
        // Level went in above as a number; these are copied as flags() stored them, and only when
        // given, so an absent --charging is left out rather than sent as false.
        for (const char* name : {ld::kCharging, ld::kName, ld::kType})
            if (given.contains(key(name))) arguments.insert(key(name), given.value(key(name)));
        return ParseResult::success(request(ld::kWatchAdd, arguments));
    }
    if (sub == QLatin1String("remove") && count == 3)
        return ParseResult::success(request(ld::kWatchRemove, {{key(ld::kUdid), udid}}));
    if (sub == QLatin1String("set") && count > 3) {
        QJsonObject arguments{{key(ld::kUdid), udid}};
        // Several assignments make one request: `level=40 charging=true` sets both. A later one
        // for the same name replaces the earlier, and one bad assignment fails the command before
        // any request is made.
        for (qsizetype i = 3; i < count; ++i) {
            const QString& assignment = args.at(i);
            const QString name = assignment.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign, so "level=8=0" yields "8=0" and is
            // refused. Without an equals sign the value is empty, which neither branch accepts.
            const QString value = assignment.section(QLatin1Char('='), 1);
            if (name == QLatin1String("level")) {
                const auto level = wholeNumber(value);
                if (!level) return ParseResult::failure(QStringLiteral("watch set: level=PERCENT, not %1").arg(value));
                arguments.insert(key(ld::kLevel), *level);
            } else if (name == QLatin1String("charging") &&
                       (value == QLatin1String("true") || value == QLatin1String("false"))) {
                arguments.insert(key(ld::kCharging), value == QLatin1String("true"));
            } else {
                return ParseResult::failure(
                    QStringLiteral("watch set: level=PERCENT or charging=true|false, not %1").arg(assignment));
            }
        }
        return ParseResult::success(request(ld::kWatchSet, arguments));
    }
    // Exactly five words, so an error text with spaces has to arrive as a single argument. The key
    // is passed on unchecked.
    if (sub == QLatin1String("error") && count == 5) {
        const QString& text = args.at(4);
        return ParseResult::success(request(
            ld::kWatchError, {{key(ld::kUdid), udid},
                              {key(ld::kKey), args.at(3)},
                              {key(ld::kText), text == QLatin1String("off") ? QJsonValue() : QJsonValue(text)}}));
    }
    return wrong(kWatchUsage);
}

} // namespace

// Nothing means the words belong to no command here, so the caller can try elsewhere; a failure
// means the command was recognised but is malformed.
std::optional<platform::Result<SimCommand, QString>> parsePhoneCommand(const QStringList& args)
{
    if (args.isEmpty()) return std::nullopt;
    if (args.first() == QLatin1String("phone")) return phoneCommand(args);
    // A bare `watch` is not claimed and ends as nothing rather than as a usage error.
    if (args.first() == QLatin1String("watch") && args.size() > 1) return watchCommand(args);
    if (args.first() == QLatin1String("tools")) return toolsCommand(args);
    return std::nullopt;
}

// Descriptions start after 23 characters, and each line, the last included, ends with a newline,
// so more text can follow directly.
QString phoneCommandUsage()
{
    return QStringLiteral("  phone                the phones the lockdown shim reaches and their watches, as JSON\n"
                          "  phone add UDID --name N --type T [--usb] [--wifi] [--class iPhone|iPad]\n"
                          "                       a phone, on USB, Wi-Fi, both or neither\n"
                          "  phone plug|unplug UDID, phone wifi UDID on|off\n"
                          "                       its USB cable or its Wi-Fi link comes or goes (a device event each)\n"
                          "  phone trust|remove UDID\n"
                          "                       the phone trusts the Mac (event: paired), or is forgotten\n"
                          "  phone lock UDID on|off, phone pairing UDID ok|pending|denied|unpaired\n"
                          "                       what its lockdown service answers (-17 locked, -19, -18, -20)\n"
                          "  phone hang UDID SECONDS|off\n"
                          "                       every call about the phone takes that long\n"
                          "  phone wifisync UDID STATUS [--detail T]\n"
                          "                       what switching Wi-Fi sync on answers (1 switched on, 2 already on)\n"
                          "  phone registryerror UDID TEXT|off\n"
                          "                       its watch registry cannot be read\n"
                          "  phone shim on|off    the lockdown shim is usable, or answers like its stubs\n"
                          "  phone battery UDID --design MAH --full MAH [--nominal MAH] [--cycles N] [--temp C]\n"
                          "                [--percent-style] [--wrapped] [--pack] [--health P]\n"
                          "                       its battery registry entry from those figures (shim and tools)\n"
                          "  phone battery UDID default\n"
                          "                       back to the default entry\n"
                          "  tools                the device tools (idevice_id, ideviceinfo, idevicediagnostics)\n"
                          "  tools on|off         installed in the simulated tool folder, or taken out\n"
                          "  tools hang|flood-stderr|garbage|noexec|none TOOL|off\n"
                          "                       the tool's next runs hang, flood standard error, print bytes that\n"
                          "                       are not UTF-8 or lose the execute bit; none or off: they answer\n"
                          "  watch add PHONE UDID --level P [--charging] [--name N] [--type T]\n"
                          "                       an Apple Watch paired with the phone\n"
                          "  watch set UDID level=P|charging=true|false…\n"
                          "  watch error UDID KEY TEXT|off\n"
                          "                       reading KEY of the watch fails with TEXT\n"
                          "  watch remove UDID\n");
}

} // namespace sim
