/*
 * Turns the words of an ambrel-sim command line into a SimCommand, and turns the JSON that comes
 * back into printable text. Parsing goes through parseSimCommand, which picks a branch by the
 * first word, checks the number and form of the others, and mostly builds its result with
 * request(). A mistake travels back as a message inside a failed ParseResult, so nothing here
 * prints or exits. The output style and arguments stored while parsing are read again by
 * formatSimReply, so a reply has to be formatted with the command that caused it. The functions
 * keep no state between calls.
 */
#include "sim/daemon/SimCommand.h"

#include "platform/MacKeys.h"
#include "platform/Platform.h"
#include "platform/sim/SimProtocol.h"
#include "sim/AuthorizationModel.h"
#include "sim/MachineService.h"
#include "sim/daemon/DaemonRegistry.h"
#include "sim/daemon/DeviceCommands.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cmath>

namespace sim {

namespace proto = platform::simproto;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

// A scalar as JSON text; QJsonDocument only writes arrays and objects.
QString compactJson(const QJsonValue& value)
{
    // The value is wrapped in a one-element array, written compactly, and the two brackets are cut
    // off again: 42 becomes "[42]" and then "42". This relies on the compact format, which adds no
    // spaces or final newline; the indented one would leave both behind.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Reads a whole decimal number, with an optional sign and surrounding spaces. "12.5", "0x10" and
// values outside 64 bits give nullopt instead of being rounded or cut, so callers can report the
// text the user typed.
std::optional<qint64> integer(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Accepts exactly four printable ASCII characters, space included. The key is not trimmed, because
// a space may be one of the four: "ABC " passes when the shell hands it over quoted, while "ABC"
// is one short.
bool isSmcKey(const QString& key)
{
    return key.size() == 4 &&
           std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Even-length hex, optionally after "0x"; normalised to lower case without the prefix.
std::optional<QString> hexBytes(QString text)
{
    // The parameter is a copy, so the prefix can be removed in place. "0x01FF" becomes "01ff". A
    // lone "0x" is empty after this step and is refused on the next line, as is "0x123", whose
    // three digits do not make whole bytes.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) text.remove(0, 2);
    if (text.isEmpty() || text.size() % 2 != 0) return std::nullopt;
    const bool allHex = std::all_of(text.begin(), text.end(), [](QChar c) {
        // The ranges are spelled out so that just the ASCII digits and letters count; QChar's own
        // digit test would also let digits of other scripts through.
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
    if (!allHex) return std::nullopt;
    return text.toLower();
}

// VALUE as JSON when it parses as one (a number, true, "text", [..], {..}), else as plain text.
QJsonValue jsonOrText(const QString& text)
{
    // The brackets are needed because fromJson expects an array or an object at the top, and they
    // let a bare scalar through the same parser. `5` is read as [5] and gives the number 5, while
    // `hello` makes [hello], which does not parse and stays text.
    QJsonParseError error{};
    const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The size test keeps a comma list from losing its tail: `1,2` is read as the valid array
    // [1,2], but with two elements it is returned as the text "1,2". An empty text becomes [], has
    // no element, and comes back as an empty string.
    if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().at(0);
    return text;
}

} // namespace

// Common builder for commands that carry an operation and its arguments. It lies outside the
// unnamed namespaces, so it has external linkage, and the shorter calls below rely on default
// values given in its earlier declaration. The operation name is read as Latin-1, which suits
// plain ASCII protocol names.
SimCommand request(const char* op, QJsonObject arguments, SimCommand::Output output)
{
    SimCommand command;
    command.kind = SimCommand::Kind::request;
    command.op = QString::fromLatin1(op);
    command.arguments = std::move(arguments);
    command.output = output;
    return command;
}

namespace {

// Gives just the message; the caller wraps it in ParseResult::failure. The usage text holds the
// words after the program name, so "lpm on|off" yields "usage: ambrel-sim lpm on|off".
QString wrongArguments(const QString& usage)
{
    return QStringLiteral("usage: ambrel-sim %1").arg(usage);
}

// Reads `serve` and its options, which come in pairs of name and value in any order. When an
// option is repeated, the last one wins. Options that are not given keep what a new SimCommand
// holds, apart from the scenario, which is filled in before the loop.
ParseResult parseServe(const QStringList& args)
{
    SimCommand command;
    command.kind = SimCommand::Kind::serve;
    command.scenario = QString::fromLatin1(kDefaultScenario);
    // Starts at 1 because args[0] is "serve" itself. Each round uses up two words: the body moves
    // i on to the value, and the loop header then moves it to the next option.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& option = args.at(i);
        // This has to come before the ++i below, which would otherwise read past the end of the
        // list. It also comes before the option is recognised, so an unknown last word is reported
        // as needing a value and not as unknown.
        if (i + 1 >= args.size()) return ParseResult::failure(QStringLiteral("%1 needs a value").arg(option));
        const QString& value = args.at(++i);
        if (option == QLatin1String("--scenario")) {
            if (value.isEmpty()) return ParseResult::failure(QStringLiteral("--scenario needs a name or a path"));
            command.scenario = value;
        } else if (option == QLatin1String("--speed")) {
            // Zero is refused along with negative factors, and number() has already turned away
            // infinity. The pointer-like test comes first, so *factor is read just when there is a
            // value.
            const auto factor = number(value);
            if (!factor || *factor <= 0) return ParseResult::failure(QStringLiteral("--speed needs a positive number"));
            command.speed = factor;
        } else if (option == QLatin1String("--idle-exit")) {
            const auto seconds = number(value);
            // Zero is allowed here, unlike for --speed and --clock-lead; only negative times and
            // text that is not a number are refused.
            if (!seconds || *seconds < 0)
                return ParseResult::failure(QStringLiteral("--idle-exit needs a number of seconds"));
            command.idleExitSeconds = seconds;
        } else if (option == QLatin1String("--clock-lead")) {
            // No lead at all would hold the clock where the last acknowledgement left it.
            const auto seconds = number(value);
            if (!seconds || *seconds <= 0)
                return ParseResult::failure(QStringLiteral("--clock-lead needs a positive number of seconds"));
            command.clockLeadSeconds = seconds;
        } else {
            return ParseResult::failure(QStringLiteral("unknown option %1 for serve").arg(option));
        }
    }
    return ParseResult::success(command);
}

// A command with one numeric argument sent under `field`.
ParseResult numberCommand(const QStringList& args, const char* op, const char* field, const QString& usage)
{
    // Exactly two words are expected, and args[0] is not looked at. A subcommand can therefore use
    // this function by dropping its leading word first, as `helper linger` does. Fractions and
    // negative values pass, since just the numeric form is checked: `temperature 31.5` becomes a
    // request with 31.5 under the given field.
    if (args.size() != 2) return ParseResult::failure(wrongArguments(usage));
    const auto value = number(args.at(1));
    if (!value) return ParseResult::failure(QStringLiteral("not a number: %1").arg(args.at(1)));
    return ParseResult::success(request(op, {{QLatin1String(field), *value}}));
}

} // namespace

// Tries the commands one after another; args starts with the command name, without the program's.
// Most branches return in every case, so a known name with wrong arguments gets its own usage line
// and does not reach "unknown command" at the end. `watch` and `notifications` are split by their
// word count, and the forms not taken early go on to later checks, so the order of the branches
// matters.
platform::Result<SimCommand, QString> parseSimCommand(const QStringList& args)
{
    // args.first() below needs at least one word, so the empty list has to be answered before it.
    if (args.isEmpty()) return ParseResult::failure(QStringLiteral("no command given"));
    const QString& name = args.first();
    const auto count = args.size();

    // Help is expressed as a default-constructed SimCommand. Further words are ignored, and the
    // help words count just in first place: `smc --help` ends in the usage line of smc.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help"))
        return ParseResult::success(SimCommand{});
    if (name == QLatin1String("serve")) return parseServe(args);
    // "watch" alone streams the events; with more it is about the phones' watches (parsePhoneCommand).
    if (name == QLatin1String("watch") && count == 1) {
        SimCommand command;
        command.kind = SimCommand::Kind::watch;
        command.op = QString::fromLatin1(proto::kSubscribe);
        return ParseResult::success(command);
    }

    if (name == QLatin1String("update")) {
        // The update framework finding an update, and its session ending; never a download.
        namespace ar = proto::appruntime;
        // The second word is read through a guard because at() must not be called beyond the end;
        // with no second word, sub is empty and matches none of the names. The same pattern
        // returns in the branches below.
        const QString sub = count > 1 ? args.at(1) : QString();
        if (count == 1) return ParseResult::success(request(ar::kStatus));
        // True only for a fourth word that is exactly --user. `update offer 2.0` is accepted with
        // the flag false and `update offer 2.0 --user` with it true, while any other fourth word
        // leaves user false at a count of 4 and so falls through to the usage message.
        const bool user = count == 4 && args.at(3) == QLatin1String("--user");
        if (sub == QLatin1String("offer") && (count == 3 || user))
            return ParseResult::success(request(ar::kUpdaterOffer, {{QLatin1String(ar::kVersion), args.at(2)},
                                                                    {QLatin1String(ar::kUserInitiated), user}}));
        if (sub == QLatin1String("finish") && count == 2) return ParseResult::success(request(ar::kUpdaterFinish));
        return ParseResult::failure(
            wrongArguments(QStringLiteral("update | update offer VERSION [--user] | update finish")));
    }
    // Only the two-word form is taken here. `notifications` alone is found in the table of bare
    // commands further down, and so are longer forms, which are refused there. The words compared
    // are the protocol's own constants, so the argument can be sent on unchanged.
    if (name == QLatin1String("notifications") && count == 2) {
        namespace ar = proto::appruntime;
        if (args.at(1) != QLatin1String(ar::kAllow) && args.at(1) != QLatin1String(ar::kDeny))
            return ParseResult::failure(wrongArguments(QStringLiteral("notifications [allow|deny]")));
        return ParseResult::success(request(ar::kSetAuthorizationAnswer, {{QLatin1String(ar::kAnswer), args.at(1)}}));
    }

    // Commands without arguments.
    struct Bare {
        const char* name;
        const char* op;
    };
    // Maps a command word to the operation it sends. A command with no arguments and no special
    // output needs just a new row here, plus its line in simUsage().
    static constexpr Bare bare[] = {{"status", proto::kStatus},
                                    {"unplug", proto::kUnplug},
                                    {"shutdown", proto::kShutdown},
                                    {"reboot", proto::kReboot},
                                    {"clock", proto::kClock},
                                    {"notifications", proto::kNotificationsList},
                                    {"assertions", proto::assertions::kList}};
    for (const Bare& b : bare) {
        if (name != QLatin1String(b.name)) continue;
        // The name has matched by now, so extra words are an error of this command and the search
        // stops. `reboot now` answers "usage: ambrel-sim reboot" and sends nothing.
        if (count != 1) return ParseResult::failure(wrongArguments(QString::fromLatin1(b.name)));
        return ParseResult::success(request(b.op));
    }

    if (name == QLatin1String("smc")) {
        const QString sub = count > 1 ? args.at(1) : QString();
        if (sub == QLatin1String("read") && count == 3) {
            if (!isSmcKey(args.at(2)))
                return ParseResult::failure(QStringLiteral("an SMC key is four characters: %1").arg(args.at(2)));
            // smcTable makes formatSimReply print aligned lines instead of JSON. It may also take
            // the key from these arguments when the reply does not repeat it.
            return ParseResult::success(request(proto::kSmcRead, {{QLatin1String(proto::arg::kKey), args.at(2)}},
                                                SimCommand::Output::smcTable));
        }
        if (sub == QLatin1String("write") && count == 4) {
            if (!isSmcKey(args.at(2)))
                return ParseResult::failure(QStringLiteral("an SMC key is four characters: %1").arg(args.at(2)));
            // The bytes are sent in normalised form, so `0x0A` and `0a` lead to the same request.
            // Only the hex form is checked here; whether the number of bytes suits the key is not
            // looked at.
            const auto hex = hexBytes(args.at(3));
            if (!hex) return ParseResult::failure(QStringLiteral("not hex bytes: %1").arg(args.at(3)));
            return ParseResult::success(request(proto::kSmcWrite, {{QLatin1String(proto::arg::kKey), args.at(2)},
                                                                   {QLatin1String(proto::arg::kHex), *hex}}));
        }
        if (sub == QLatin1String("fail-once") && count == 3) {
            if (!isSmcKey(args.at(2)))
                return ParseResult::failure(QStringLiteral("an SMC key is four characters: %1").arg(args.at(2)));
            return ParseResult::success(request(proto::kSmcFailOnce, {{QLatin1String(proto::arg::kKey), args.at(2)}}));
        }
        return ParseResult::failure(
            wrongArguments(QStringLiteral("smc read KEY | smc write KEY HEX | smc fail-once KEY")));
    }
    if (name == QLatin1String("helper")) {
        // The user's switch in Login Items and launchd's view of the helper's daemon.
        struct Sub {
            const char* name;
            const char* op;
        };
        // These four take no arguments and differ just in the operation. The loop below compares
        // the count as well, so `helper approve now` matches no row and ends at the usage message
        // of helper.
        static constexpr Sub subs[] = {{"approve", proto::kDaemonApprove},
                                       {"deny", proto::kDaemonDeny},
                                       {"status", proto::kDaemonInfo},
                                       {"unregister", proto::kDaemonUnregister}};
        for (const Sub& sub : subs) {
            if (count == 2 && args.at(1) == QLatin1String(sub.name)) return ParseResult::success(request(sub.op));
        }
        // How the daemon answers, and the registration faults of the system.
        const QString sub = count > 1 ? args.at(1) : QString();
        // The list of behaviour names is kept by helperBehaviourNamed, and the word is sent as
        // typed. A new behaviour is thus accepted here once that function knows it, but the usage
        // texts have to be extended by hand.
        if (count == 2 && sim::helperBehaviourNamed(sub))
            return ParseResult::success(
                request(proto::kDaemonBehaviour, {{QLatin1String(proto::arg::kBehaviour), sub}}));
        // CODE and TEXT are required, COUNT is optional. TEXT has to arrive as a single word, so
        // the shell must quote a message with spaces; otherwise its second word would be read as
        // COUNT.
        if (sub == QLatin1String("refuse-register") && (count == 4 || count == 5)) {
            const auto code = integer(args.at(2));
            if (!code) return ParseResult::failure(QStringLiteral("not a whole error code: %1").arg(args.at(2)));
            QJsonObject arguments{{QLatin1String(proto::arg::kErrorCode), *code},
                                  {QLatin1String(proto::arg::kErrorDescription), args.at(3)}};
            // Without COUNT the field is left out altogether and no default is filled in here, so
            // the receiver can tell "not given" from a number.
            if (count == 5) {
                const auto times = integer(args.at(4));
                if (!times) return ParseResult::failure(QStringLiteral("not a whole count: %1").arg(args.at(4)));
                arguments.insert(QLatin1String(proto::arg::kCount), *times);
            }
            return ParseResult::success(request(proto::kDaemonRefuseRegister, arguments));
        }
        // args.mid(1) drops "helper", so that numberCommand sees the two words it expects: `helper
        // linger 30` is passed on as {"linger", "30"}. The usage text still names the full
        // command, since it is shown to the user.
        if (sub == QLatin1String("linger") && count == 3)
            return numberCommand(args.mid(1), proto::kDaemonLinger, proto::arg::kSeconds,
                                 QStringLiteral("helper linger SECONDS"));
        if (sub == QLatin1String("not-found") && count == 2)
            return ParseResult::success(request(proto::kDaemonNotFound));
        if (sub == QLatin1String("report-status") && count == 3) {
            // `off` is sent as an explicit JSON null under the status field. A number could not
            // stand for it, because 0 is itself a value that `report-status 0` sends.
            if (args.at(2) == QLatin1String("off"))
                return ParseResult::success(
                    request(proto::kDaemonReportStatus, {{QLatin1String(proto::arg::kStatus), QJsonValue()}}));
            const auto raw = integer(args.at(2));
            if (!raw) return ParseResult::failure(QStringLiteral("not a whole status value: %1").arg(args.at(2)));
            return ParseResult::success(
                request(proto::kDaemonReportStatus, {{QLatin1String(proto::arg::kStatus), *raw}}));
        }
        return ParseResult::failure(
            wrongArguments(QStringLiteral("helper approve|deny|status|unregister | healthy|wedged|stale | "
                                          "refuse-register CODE TEXT [COUNT] | linger SECONDS | not-found | "
                                          "report-status N|off")));
    }
    if (name == QLatin1String("auth")) {
        // The simulated user's answer to the password prompts for administrator rights.
        if (count != 2 || !sim::AuthorizationModel::answerNamed(args.at(1)))
            return ParseResult::failure(wrongArguments(QStringLiteral("auth grant|cancel|fail")));
        return ParseResult::success(
            request(proto::auth::kSetAnswer, {{QLatin1String(proto::auth::kAnswer), args.at(1)}}));
    }
    // pmset's own command line, for the helper's Low Power Mode switch (ambrel-sim run as "pmset").
    if (name == QLatin1String("pmset")) {
        // Just this one form of pmset is understood, word for word. The final argument is compared
        // as text, so "01" or "on" is refused, and after this test the value is known to be "0" or
        // "1", which makes the single comparison with "1" below enough.
        if (count != 4 || args.at(1) != QLatin1String("-a") || args.at(2) != QLatin1String("lowpowermode") ||
            (args.at(3) != QLatin1String("0") && args.at(3) != QLatin1String("1")))
            return ParseResult::failure(wrongArguments(QStringLiteral("pmset -a lowpowermode 0|1")));
        SimCommand command =
            request(proto::kPmsetLowPowerMode, {{QLatin1String(proto::arg::kOn), args.at(3) == QLatin1String("1")}});
        // Marks the reply as one for pmset's command line. formatSimReply does not test for this
        // value, so there the reply takes the general path.
        command.output = SimCommand::Output::pmset;
        return ParseResult::success(command);
    }
    if (name == QLatin1String("defaults")) {
        // The words after "defaults" go to a parser of their own, and its message is passed on
        // unchanged on failure. The result is stored in a command of its own kind with no
        // operation set, because it works on files and needs no simulator.
        auto defaults = parseDefaultsCommand(args.mid(1));
        if (!defaults) return ParseResult::failure(defaults.error());
        SimCommand command;
        command.kind = SimCommand::Kind::defaults;
        command.defaults = std::move(defaults).value();
        return ParseResult::success(command);
    }
    if (name == QLatin1String("powerui")) {
        // The user in System Settings → Battery, over the charge limit of macOS.
        const auto user = [](const char* action, QJsonObject arguments = {}) {
            arguments.insert(QLatin1String(proto::powerui::kAction), QString::fromLatin1(action));
            return ParseResult::success(request(proto::powerui::kUser, std::move(arguments)));
        };
        const QString sub = count > 1 ? args.at(1) : QString();
        if (count == 2 && sub == QLatin1String("status")) return user(proto::powerui::kActionStatus);
        if (count == 2 && sub == QLatin1String("off")) return user(proto::powerui::kActionOff);
        if (count == 2 && sub == QLatin1String("on")) return user(proto::powerui::kActionOn);
        if (count == 2 && sub == QLatin1String("lift")) return user(proto::powerui::kActionLift);
        if (count == 3 && sub == QLatin1String("set-limit")) {
            // Whole percentages only: `80` passes and `80.5` is refused. No range is checked at
            // this point.
            const auto limit = integer(args.at(2));
            if (!limit) return ParseResult::failure(QStringLiteral("not a whole percentage: %1").arg(args.at(2)));
            return user(proto::powerui::kActionSetLimit, {{QLatin1String(proto::powerui::kLimit), *limit}});
        }
        return ParseResult::failure(wrongArguments(QStringLiteral("powerui status|set-limit PERCENT|off|on|lift")));
    }
    if (name == QLatin1String("ax")) {
        // Notification Center as Accessibility clients see it, and this Mac's Accessibility permission.
        namespace axp = proto::accessibility;
        const QString sub = count > 1 ? args.at(1) : QString();
        if (count == 1) return ParseResult::success(request(axp::kList));
        // Both words share one operation with a Boolean: grant sends true, revoke sends false. The
        // condition has already narrowed the word to these two, so comparing with "grant" is
        // enough.
        if (count == 2 && (sub == QLatin1String("grant") || sub == QLatin1String("revoke")))
            return ParseResult::success(
                request(axp::kSetTrusted, {{QLatin1String(axp::kOn), sub == QLatin1String("grant")}}));
        if (count == 2 && sub == QLatin1String("battery-alert"))
            return ParseResult::success(request(axp::kPostBatteryAlert));
        if (count == 2 && sub == QLatin1String("clear")) return ParseResult::success(request(axp::kClear));
        if (count == 3 && sub == QLatin1String("language"))
            return ParseResult::success(request(axp::kSetLanguage, {{QLatin1String(axp::kLanguage), args.at(2)}}));
        // Three texts make five words in all, and a sixth is accepted just when it is --alert.
        // That is why count == 5 can serve as the banner flag below: `ax post S T B` sends true,
        // `ax post S T B --alert` sends false.
        if ((count == 5 || (count == 6 && args.at(5) == QLatin1String("--alert"))) && sub == QLatin1String("post"))
            return ParseResult::success(request(axp::kPost, {{QLatin1String(axp::kSender), args.at(2)},
                                                             {QLatin1String(axp::kTitle), args.at(3)},
                                                             {QLatin1String(axp::kBody), args.at(4)},
                                                             {QLatin1String(axp::kBanner), count == 5}}));
        return ParseResult::failure(wrongArguments(
            QStringLiteral("ax [grant|revoke|battery-alert|clear] | ax language en|de | ax post SENDER TITLE BODY "
                           "[--alert]")));
    }
    if (name == QLatin1String("apps")) {
        namespace en = proto::energy;
        const QString sub = count > 1 ? args.at(1) : QString();
        if (count == 1) return ParseResult::success(request(en::kAppsList));
        if ((count == 4 || count == 5) && sub == QLatin1String("add")) {
            QJsonObject arguments{{QLatin1String(en::kName), args.at(2)}, {QLatin1String(en::kBundleId), args.at(3)}};
            // The power field is added when the user gave one and left out otherwise. A value that
            // is not a number fails the whole command, so an app is not requested with its power
            // silently dropped.
            if (count == 5) {
                const auto watts = number(args.at(4));
                if (!watts) return ParseResult::failure(QStringLiteral("not a number: %1").arg(args.at(4)));
                arguments.insert(QLatin1String(en::kPower), *watts);
            }
            return ParseResult::success(request(en::kAppsAdd, arguments));
        }
        if (count >= 4 && sub == QLatin1String("process")) {
            // Without arguments the process's argument area reads as unreadable, as another user's does.
            QJsonObject arguments{{QLatin1String(en::kName), args.at(2)}, {QLatin1String(en::kPath), args.at(3)}};
            // Leaving the field out differs from sending an empty list, and an empty list cannot
            // arise here. `apps process A /bin/x -v 2` sends ["-v", "2"], with each shell word
            // kept as a string of its own.
            if (count > 4) {
                QJsonArray argv;
                for (int i = 4; i < count; ++i)
                    argv.append(args.at(i));
                arguments.insert(QLatin1String(en::kArgv), argv);
            }
            return ParseResult::success(request(en::kAppsAddProcess, arguments));
        }
        if (count == 3 && sub == QLatin1String("remove"))
            return ParseResult::success(request(en::kAppsRemove, {{QLatin1String(en::kName), args.at(2)}}));
        // The `set` forms share their first four words and are told apart by the property name in
        // args[3]. A wrong property or count matches none of them and ends at the usage message of
        // apps.
        if (count == 5 && sub == QLatin1String("set") && args.at(3) == QLatin1String("power")) {
            const auto watts = number(args.at(4));
            if (!watts) return ParseResult::failure(QStringLiteral("not a number: %1").arg(args.at(4)));
            return ParseResult::success(request(
                en::kAppsSetPower, {{QLatin1String(en::kName), args.at(2)}, {QLatin1String(en::kPower), *watts}}));
        }
        if (count == 5 && sub == QLatin1String("set") && args.at(3) == QLatin1String("displayName"))
            return ParseResult::success(
                request(en::kAppsSetDisplayName,
                        {{QLatin1String(en::kName), args.at(2)}, {QLatin1String(en::kDisplayName), args.at(4)}}));
        // BOTTOM is optional, and the last index in the request covers both cases: with six words
        // it reads args[5], with five it reads args[4] again, so a single colour is sent as both
        // top and bottom.
        if ((count == 5 || count == 6) && sub == QLatin1String("set") && args.at(3) == QLatin1String("icon"))
            return ParseResult::success(
                request(en::kAppsSetIcon, {{QLatin1String(en::kName), args.at(2)},
                                           {QLatin1String(en::kIconTop), args.at(4)},
                                           {QLatin1String(en::kIconBottom), args.at(count == 6 ? 5 : 4)}}));
        if (count == 3 && sub == QLatin1String("library"))
            return ParseResult::success(request(en::kAppsLibrary, {{QLatin1String(en::kState), args.at(2)}}));
        return ParseResult::failure(wrongArguments(
            QStringLiteral("apps | apps add NAME BUNDLE_ID [POWER] | apps process NAME PATH [ARG…] | apps remove NAME "
                           "| apps set NAME power WATTS | "
                           "apps set NAME displayName TEXT | apps set NAME icon TOP [BOTTOM] | apps library "
                           "loaded|libraryMissing|symbolMissing")));
    }
    // Each of these parsers gets the full list and returns an empty result when the command is not
    // its own. A filled one ends the search even if it holds a failure, so its own error message
    // reaches the user. The first to claim a name wins, which also means that a name claimed here
    // would hide a branch further down.
    if (auto parsed = parseBluetoothCommand(args)) return std::move(*parsed);
    if (auto parsed = parseClassicCommand(args)) return std::move(*parsed);
    if (auto parsed = parseHidCommand(args)) return std::move(*parsed);
    if (auto parsed = parseGattCommand(args)) return std::move(*parsed);
    // `watch` followed by more words comes this far because the early branch takes it just when it
    // stands alone.
    if (auto parsed = parsePhoneCommand(args)) return std::move(*parsed);
    if (auto parsed = parsePowerDeliveryCommand(args)) return std::move(*parsed);
    if (auto parsed = parseUsbCommand(args)) return std::move(*parsed);
    if (name == QLatin1String("key")) {
        namespace hk = proto::hotkeys;
        // Tested before the combination is parsed, so "list" is not mistaken for the name of a
        // key.
        if (count == 2 && args.at(1) == QLatin1String("list")) return ParseResult::success(request(hk::kList));
        const bool holding = count == 3 && args.at(1) == QLatin1String("hold");
        const bool releasing = count == 3 && args.at(1) == QLatin1String("release");
        // Two words mean a press, three need hold or release in the middle. In both shapes the
        // combination is the last word, which is why args.last() serves for `key cmd+shift+b` as
        // well as for `key hold cmd+shift+b`.
        if (count != 2 && !holding && !releasing)
            return ParseResult::failure(
                wrongArguments(QStringLiteral("key COMBO | key hold|release COMBO | key list")));
        QString error;
        const auto combo = platform::parseKeyCombo(args.last(), &error);
        // parseKeyCombo writes the reason into error, and that text becomes the message as it
        // stands. combo must not be dereferenced before this test.
        if (!combo) return ParseResult::failure(error);
        // The cast selects one of QJsonValue's numeric constructors; an unsigned argument would
        // fit several of them equally well and be ambiguous.
        const QJsonObject arguments{{QLatin1String(hk::kKeyCode), combo->keyCode},
                                    {QLatin1String(hk::kModifiers), static_cast<qint64>(combo->carbonModifiers)}};
        return ParseResult::success(request(holding ? hk::kHold : releasing ? hk::kRelease : hk::kPress, arguments));
    }
    if (name == QLatin1String("save-panel")) {
        namespace sp = proto::savepanel;
        // Without arguments the command just lists. The `answer` form below sends an absolute
        // path, because the receiver may run in another folder: issued from /tmp, `save-panel
        // answer a.csv` sends /tmp/a.csv. The file does not have to exist for that.
        if (count == 1) return ParseResult::success(request(sp::kList));
        if (count == 2 && args.at(1) == QLatin1String("cancel")) return ParseResult::success(request(sp::kCancel));
        // A relative place is taken from where the command runs, as a user would mean it.
        if (count == 3 && args.at(1) == QLatin1String("answer") && !args.at(2).isEmpty())
            return ParseResult::success(
                request(sp::kAnswer, {{QLatin1String(sp::kPath), QFileInfo(args.at(2)).absoluteFilePath()}}));
        // An empty PATH ends here too. It is excluded above because it names no file to save to.
        return ParseResult::failure(wrongArguments(QStringLiteral("save-panel [answer PATH | cancel]")));
    }
    if (name == QLatin1String("haptics")) {
        if (count == 1) return ParseResult::success(request(proto::haptics::kList));
        if (count == 2 && args.at(1) == QLatin1String("clear"))
            return ParseResult::success(request(proto::haptics::kClear));
        return ParseResult::failure(wrongArguments(QStringLiteral("haptics [clear]")));
    }
    if (name == QLatin1String("sounds")) {
        if (count == 1) return ParseResult::success(request(proto::sounds::kList));
        if (count == 2 && args.at(1) == QLatin1String("clear"))
            return ParseResult::success(request(proto::sounds::kClear));
        return ParseResult::failure(wrongArguments(QStringLiteral("sounds [clear]")));
    }
    if (name == QLatin1String("registry")) {
        if (count != 2 || args.at(1) != QLatin1String("dump"))
            return ParseResult::failure(wrongArguments(QStringLiteral("registry dump")));
        return ParseResult::success(request(proto::kRegistryDump));
    }
    if (name == QLatin1String("plug")) {
        // With and without WATTS the same operation is sent; the bare form has no watts field, so
        // the choice of adapter is left to the receiver. Forms with more than one argument are
        // refused inside numberCommand.
        if (count == 1) return ParseResult::success(request(proto::kPlug));
        return numberCommand(args, proto::kPlug, proto::arg::kWatts, QStringLiteral("plug [WATTS]"));
    }
    if (name == QLatin1String("level"))
        return numberCommand(args, proto::kLevel, proto::arg::kPercent, QStringLiteral("level PERCENT"));
    if (name == QLatin1String("temperature"))
        return numberCommand(args, proto::kTemperature, proto::arg::kCelsius, QStringLiteral("temperature CELSIUS"));
    if (name == QLatin1String("speed"))
        return numberCommand(args, proto::kSpeed, proto::arg::kFactor, QStringLiteral("speed FACTOR"));
    if (name == QLatin1String("step"))
        return numberCommand(args, proto::kStep, proto::arg::kSeconds, QStringLiteral("step SECONDS"));
    if (name == QLatin1String("sleep"))
        return numberCommand(args, proto::kSleep, proto::arg::kSeconds, QStringLiteral("sleep SECONDS"));
    if (name == QLatin1String("screens")) {
        if (count == 2 && args.at(1) == QLatin1String("sleep"))
            return ParseResult::success(request(proto::kScreensSleep));
        if (count == 2 && args.at(1) == QLatin1String("wake"))
            return ParseResult::success(request(proto::kScreensWake));
        return ParseResult::failure(wrongArguments(QStringLiteral("screens sleep|wake")));
    }
    if (name == QLatin1String("current")) {
        if (count != 2) return ParseResult::failure(wrongArguments(QStringLiteral("current MILLIAMPS|auto")));
        // `auto` is sent as JSON null, which ends the override. Zero would not do, since `current
        // 0` is a valid override that holds the current at 0 mA.
        if (args.at(1) == QLatin1String("auto"))
            return ParseResult::success(
                request(proto::kCurrent, {{QLatin1String(proto::arg::kMilliamps), QJsonValue()}}));
        // Read with integer() and not through numberCommand, so `-1500` is accepted, with the
        // minus sign meaning discharge, while `1500.5` is refused.
        const auto milliamps = integer(args.at(1));
        if (!milliamps)
            return ParseResult::failure(QStringLiteral("not a whole number of milliamps: %1").arg(args.at(1)));
        return ParseResult::success(request(proto::kCurrent, {{QLatin1String(proto::arg::kMilliamps), *milliamps}}));
    }
    if (name == QLatin1String("lpm")) {
        // After this test the word is known to be on or off, so the comparison with "on" below
        // settles the Boolean.
        if (count != 2 || (args.at(1) != QLatin1String("on") && args.at(1) != QLatin1String("off")))
            return ParseResult::failure(wrongArguments(QStringLiteral("lpm on|off")));
        return ParseResult::success(
            request(proto::kLowPowerMode, {{QLatin1String(proto::arg::kOn), args.at(1) == QLatin1String("on")}}));
    }
    if (name == QLatin1String("set")) {
        // The path may not be empty, but the value may, and then it is sent as an empty string.
        // The type follows from how VALUE reads as JSON: `set PATH 1` sends a number, while a
        // value that should be the text 1 needs its own JSON quotes, '"1"'.
        if (count != 3 || args.at(1).isEmpty())
            return ParseResult::failure(wrongArguments(QStringLiteral("set PATH VALUE")));
        return ParseResult::success(
            request(proto::kSet, {{QLatin1String(proto::arg::kPath), args.at(1)},
                                  {QLatin1String(proto::arg::kValue), jsonOrText(args.at(2))}}));
    }
    // Reached when no branch and none of the separate parsers took the first word.
    return ParseResult::failure(QStringLiteral("unknown command: %1").arg(name));
}

// The help text is kept by hand, apart from the parsing code, so a new command has to be added in
// both places. Several command families supply their own lines through their usage functions.
QString simUsage()
{
    // The single arg() call fills all four places in one pass, so a percent sign inside an
    // inserted text is not taken for a place marker, as it could be with chained calls. The
    // numbers follow the order of the arguments and not the order in the text, where %4 stands
    // before %3. Neither of these two is followed by a newline, so the inserted blocks have to
    // bring their own final one.
    return QStringLiteral(
               "usage: ambrel-sim COMMAND [ARGUMENTS]\n"
               "\n"
               "The simulated Mac. It serves the runtime folder of AMBREL_HOME (or of the XDG runtime folder).\n"
               "\n"
               "Serving:\n"
               "  serve [--scenario NAME|PATH] [--speed X] [--idle-exit SECONDS] [--clock-lead SECONDS]\n"
               "                       load a scenario (default %1) and serve it until shut down;\n"
               "                       with --idle-exit, stop that long after the last client has gone;\n"
               "                       --clock-lead: how far the clock may run ahead of the followers that gate it\n"
               "                       (simulated seconds, default 20)\n"
               "\n"
               "Control (sent to the simulator that is serving):\n"
               "  status               the whole machine as JSON\n"
               "  smc read KEY         one SMC key: type, size, bytes and value\n"
               "  smc write KEY HEX    write an SMC key's bytes, e.g. smc write CHTE 01000000\n"
               "  smc fail-once KEY    the firmware refuses the key's next write (result 1), once\n"
               "  registry dump        the I/O registry tree as JSON\n"
               "  plug [WATTS]         connect the power adapter (of WATTS watts)\n"
               "  unplug               disconnect the power adapter\n"
               "%4"
               "  level PERCENT        set the battery's charge\n"
               "  current MILLIAMPS    override the battery current (negative: discharging)\n"
               "  current auto         return to the modelled current\n"
               "  temperature CELSIUS  set the battery temperature\n"
               "  speed FACTOR         run the physics FACTOR times faster than real time\n"
               "  step SECONDS         advance the physics now\n"
               "  clock                the machine's clock (ms since the epoch; it moves with the physics) and speed\n"
               "  sleep SECONDS        the Mac sleeps that long (simulated time): will-sleep, the physics\n"
               "                       with a sleeping Mac's load and the adapter as it is, then did-wake\n"
               "                       (the screens go dark before and light up after)\n"
               "  screens sleep|wake   the screens go dark or light up while the Mac stays awake\n"
               "  reboot               the Mac has just restarted: kern.boottime becomes now\n"
               "  lpm on|off           switch Low Power Mode\n"
               "  set PATH VALUE       set any other switch; VALUE is JSON, else text\n"
               "  helper approve       approve the helper's launch daemon (in advance, too)\n"
               "  helper deny          turn the helper off again (requires approval; stops it)\n"
               "  helper status        the helper's registration, approval, running instance, behaviour, faults\n"
               "  helper unregister    forget the helper's registration (stops it)\n"
               "  helper healthy|wedged|stale\n"
               "                       how the helper answers from the next connection on: as it should;\n"
               "                       wedged (launchd accepts the connection, nothing ever answers); stale\n"
               "                       (it reports the protocol before the current one)\n"
               "  helper refuse-register CODE TEXT [COUNT]\n"
               "                       the next COUNT (1) registrations are refused with that error\n"
               "  helper linger SECONDS\n"
               "                       every later unregistration takes effect that long afterwards (0: off)\n"
               "  helper not-found     the system loses the registration: status 3 until it is registered again\n"
               "  helper report-status N|off\n"
               "                       report the unknown raw status N (4 or more) until registered again\n"
               "  notifications        the user notifications delivered, oldest first, as JSON\n"
               "  notifications allow|deny\n"
               "                       how the user answers every later request for notification permission\n"
               "                       (allow until told otherwise)\n"
               "  update               the applications' activation policies, notification permission and\n"
               "                       updaters, and the update on show, as JSON (also in status)\n"
               "  update offer VERSION [--user]\n"
               "                       the update framework is about to show VERSION, found by a scheduled check\n"
               "                       (or one the user started); nothing is downloaded or run\n"
               "  update finish        the framework's update session ends\n"
               "  assertions           the power assertions held (type, name, process), oldest first, as JSON\n"
               "  apps                 the running apps with their power and processes, as JSON\n"
               "  apps add NAME BUNDLE_ID [POWER]\n"
               "                       start an app with one process, drawing POWER W (1) on average\n"
               "  apps process NAME PATH [ARG…]\n"
               "                       start a helper process of app NAME at PATH with arguments ARG…\n"
               "  apps remove NAME     quit an app and its processes\n"
               "  apps set NAME power WATTS\n"
               "                       change an app's mean draw\n"
               "  apps library loaded|libraryMissing|symbolMissing\n"
               "                       whether the statistics library and its entry can be bound\n"
               "  save-panel           the answer set for the next save panel and the panels shown, as JSON\n"
               "  save-panel answer PATH\n"
               "                       the user saves the next panel at PATH (once; later panels are cancelled)\n"
               "  save-panel cancel    the user cancels the next panel (the default)\n"
               "  haptics              the trackpad's feedback patterns played, with their times, as JSON\n"
               "  haptics clear        forget them\n"
               "  sounds               the system sounds played (Tink, Glass, Basso, beep), with their times, as JSON\n"
               "  sounds clear         forget them\n"
               "  key COMBO            the user presses a key combination, e.g. key cmd+shift+b or key ctrl+opt+a\n"
               "                       (cmd, shift, opt, ctrl and one key); a registered global hot key reaches\n"
               "                       its application. Answers whether it did, the press time and the pid\n"
               "  key hold|release COMBO\n"
               "                       another program takes the combination (registering it fails), or lets go\n"
               "  key list             the registered hot keys and the combinations held, as JSON\n"
               "%3"
               "  ax                   Notification Center as Accessibility clients see it: the notifications\n"
               "                       on screen, the actions performed on them, the permission, as JSON\n"
               "  ax grant|revoke      grant or revoke Ambrel's Accessibility permission\n"
               "  ax battery-alert     macOS's own \"Low Battery\" alert, from the system's battery notifier\n"
               "  ax post SENDER TITLE BODY [--alert]\n"
               "                       a banner (or an alert) from the app with bundle identifier SENDER\n"
               "  ax language en|de    the language of the action labels and of the battery alert\n"
               "  ax clear             no notification on screen, no action remembered\n"
               "  powerui status       the charge limit of macOS (PowerUI) as System Settings shows it\n"
               "  powerui set-limit PERCENT | off | on | lift\n"
               "                       the user's edits there: a new limit, the limit off, back on, or\n"
               "                       lifted for this charge (it comes back at the next unplug)\n"
               "  auth grant|cancel|fail\n"
               "                       how the user answers every later password prompt (counted in status)\n"
               "  pmset -a lowpowermode 0|1\n"
               "                       pmset's Low Power Mode switch (also when run under the name pmset)\n"
               "  watch                print events as they happen, until interrupted\n"
               "  shutdown             stop the simulator\n"
               "  --help               this text\n"
               "\n"
               "The Mac's defaults tool (on AMBREL_HOME's files; no simulator needed):\n"
               "  defaults read DOMAIN [KEY]\n"
               "                       a default (a Boolean as 1 or 0), or the whole domain as JSON\n"
               "  defaults write DOMAIN KEY [-bool|-int|-float|-string] VALUE\n"
               "                       store a default of that type (text when none is given)\n"
               "  defaults delete DOMAIN KEY\n"
               "                       remove a default\n"
               "                       DOMAIN is a name such as %2, never a path\n")
        .arg(QLatin1String(kDefaultScenario), QLatin1String(platform::Platform::kStandardDomain),
             bluetoothCommandUsage() + gattCommandUsage() + classicCommandUsage() + hidCommandUsage() +
                 usbCommandUsage() + phoneCommandUsage(),
             powerDeliveryCommandUsage());
}

// Gives the text to print for a reply, or an empty string when there is nothing to show. Text that
// is not empty ends in a newline, so the caller need not add one.
QString formatSimReply(const SimCommand& command, const QJsonValue& result)
{
    if (command.output == SimCommand::Output::silent) return {};
    // Null, undefined and a plain true say no more than that the request worked, so nothing is
    // printed. false is not among them and is shown as "false" by the last line.
    if (result.isNull() || result.isUndefined() || result == QJsonValue(true)) return {};
    if (command.output == SimCommand::Output::smcTable && result.isObject()) {
        // The key first, then the usual fields, then whatever else the simulator tells.
        QJsonObject object = result.toObject();
        // Adds the key the user asked for when the reply leaves it out, so the table can still
        // begin with it. It comes from the arguments that the `smc read` branch stored; a key in
        // the reply itself has priority.
        if (!object.contains(QLatin1String(proto::reply::kKey)))
            object.insert(QLatin1String(proto::reply::kKey), command.arguments.value(QLatin1String(proto::arg::kKey)));
        QStringList order;
        for (const char* key :
             {proto::reply::kKey, proto::reply::kType, proto::reply::kSize, proto::reply::kHex, proto::reply::kValue})
            order << QLatin1String(key);
        // Appends the fields that are not among the five usual ones, so new fields in a reply show
        // up without a change here. QJsonObject keeps its keys sorted, which gives these extra
        // lines a stable order.
        for (const QString& key : object.keys()) {
            if (!order.contains(key)) order.append(key);
        }
        qsizetype width = 0;
        // The width is taken over the whole order, including usual fields that the reply may lack,
        // so a missing one does not shift the column. With a longest name of five characters, each
        // name is padded to seven and the values start right after that.
        for (const QString& key : order)
            width = std::max(width, key.size());
        QString table;
        for (const QString& key : order) {
            // The five usual names are in the list whether or not the reply has them; the missing
            // ones are skipped here instead of being printed without a value.
            if (!object.contains(key)) continue;
            const QJsonValue value = object.value(key);
            // Strings are shown bare, without JSON quotes. Everything else, nested arrays and
            // objects included, is written as compact JSON so that it stays on its line.
            const QString text = value.isString() ? value.toString() : compactJson(value);
            table += key.leftJustified(width + 2) + text + QLatin1Char('\n');
        }
        return table;
    }
    // The indented format already ends in a newline, so none is added for objects and arrays,
    // unlike in the two lines for scalars below. An smcTable command whose reply is not an object
    // gets the general treatment from here on as well.
    if (result.isObject()) return QString::fromUtf8(QJsonDocument(result.toObject()).toJson(QJsonDocument::Indented));
    if (result.isArray()) return QString::fromUtf8(QJsonDocument(result.toArray()).toJson(QJsonDocument::Indented));
    if (result.isString()) return result.toString() + QLatin1Char('\n');
    return compactJson(result) + QLatin1Char('\n');
}

// One event as a single line without the final newline, which is left to the caller. The compact
// form matters here: it has no line breaks of its own and escapes those inside strings, so fields
// such as {"on":true} stay on the line of the event name. Without fields the name stands alone,
// with no trailing space or empty braces.
QString formatSimEvent(const QString& event, const QJsonObject& fields)
{
    if (fields.isEmpty()) return event;
    return event + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

} // namespace sim
