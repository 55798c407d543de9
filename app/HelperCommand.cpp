/*
 * Turns command-line words into one call to the helper and its reply into an Outcome, which pairs
 * an exit code with text. The signature table drives both parsing and the usage text. run() goes
 * through the stages in order: parse the words, make sure the daemon is enabled, send the call,
 * then wait in a local event loop until the reply has been described. A failure at any stage ends
 * the run with its own message.
 */
#include "app/HelperCommand.h"

#include <QtCore/QEventLoop>

namespace app {

namespace helpercommand {

namespace {

using helperproto::Method;
using Parsed = platform::Result<helperproto::Call, QString>;

enum class Kind { boolean, integer, text };

// The order and number of arguments decide what parseCall accepts; shape is only shown to the
// user, so the two must be changed together.
struct Signature {
    Method method;
    std::vector<Kind> arguments;
    const char* shape; // for the usage text
};

// A method whose name methodFromName accepts needs a row here, because parseCall uses the row it
// finds without testing for the end. Row order is also the order of the usage list.
const std::vector<Signature>& signatures()
{
    static const std::vector<Signature> list{
        {Method::helperInfo, {}, ""},
        {Method::chargingAllowed, {}, ""},
        {Method::setChargingAllowed, {Kind::boolean}, "true|false"},
        {Method::setBatteryDischarge, {Kind::boolean}, "true|false"},
        {Method::probeSMCKeys, {Kind::text}, "KEY,KEY"},
        {Method::writeLEDKey, {Kind::text, Kind::integer}, "KEY VALUE"},
        {Method::setFirmwareChargeLimit, {Kind::integer}, "N"},
        {Method::setFirmwareManagedChargeLimit, {Kind::integer, Kind::integer}, "UPPER LOWER"},
        {Method::setLowPowerMode, {Kind::boolean}, "true|false"},
    };
    return list;
}

// Converts one word, or gives nullopt when it does not fit the kind. Booleans match exactly, so
// "True" and "1" are refused. Integers are decimal and must fit 64 bits: "80" passes, "80%" and an
// empty word do not. Text is taken as it stands, even when empty.
std::optional<platform::Value> argument(Kind kind, const QString& text)
{
    switch (kind) {
    case Kind::boolean:
        if (text == QLatin1String("true")) return platform::Value(true);
        if (text == QLatin1String("false")) return platform::Value(false);
        return std::nullopt;
    case Kind::integer: {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok) return std::nullopt;
        return platform::Value(static_cast<long long>(value));
    }
    case Kind::text:
        return platform::Value(text);
    }
    return std::nullopt;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::boolean:
        return QStringLiteral("true or false");
    case Kind::integer:
        return QStringLiteral("a whole number");
    case Kind::text:
        return QStringLiteral("text");
    }
    return {};
}

// Ends the text with a newline without doubling one already there, as when run() passes a message
// that finishes with the usage text.
QString line(const QString& text)
{
    return text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

// Puts the message in the outcome's third field and leaves the second, which carries a reply's
// text, empty.
Outcome failed(Exit exit, const QString& message)
{
    return {exit, {}, line(QStringLiteral("ambrel: ") + message)};
}

QString messageText(const std::optional<QString>& message)
{
    return message ? QStringLiteral(", message: ") + *message : QString();
}

} // namespace

// Expects the call's name first and its values after it. Checks run from the name to the count to
// each value's kind, and the first mismatch is the one reported.
Parsed parseCall(const QStringList& arguments)
{
    if (arguments.isEmpty()) return Parsed::failure(QStringLiteral("no call given"));
    const auto method = helperproto::methodFromName(arguments.first());
    if (!method) return Parsed::failure(QStringLiteral("unknown call \"%1\"").arg(arguments.first()));
    const auto signature =
        std::find_if(signatures().begin(), signatures().end(), [&](const Signature& s) { return s.method == *method; });
    // Trimming drops the space left behind when the call takes no arguments and its shape is
    // empty.
    const QString usageLine = (arguments.first() + QLatin1Char(' ') + QLatin1String(signature->shape)).trimmed();
    // The name itself is not counted: setFirmwareManagedChargeLimit with 80 and 75 gives a list of
    // 3, and 3 - 1 matches the 2 kinds in its row.
    if (arguments.size() - 1 != static_cast<qsizetype>(signature->arguments.size()))
        return Parsed::failure(QStringLiteral("usage: ambrel --helper %1").arg(usageLine));

    platform::Value::Array values;
    for (std::size_t i = 0; i < signature->arguments.size(); ++i) {
        const QString& text = arguments.at(static_cast<qsizetype>(i) + 1);
        auto value = argument(signature->arguments[i], text);
        if (!value)
            return Parsed::failure(QStringLiteral("%1: argument %2 must be %3, not \"%4\"")
                                       .arg(arguments.first())
                                       .arg(i + 1)
                                       .arg(kindName(signature->arguments[i]), text));
        values.push_back(std::move(*value));
    }
    // Only count and kind are settled so far; validateCall has the last word on the values, and
    // its result is returned unchanged.
    return helperproto::validateCall(static_cast<std::int32_t>(*method), values);
}

QString usage()
{
    QString text = QStringLiteral("usage: ambrel --helper CALL [ARGS...]\n"
                                  "\n"
                                  "Calls one method of the privileged helper and prints its reply.\n"
                                  "\n"
                                  "Calls:\n");
    for (const Signature& s : signatures())
        text += QStringLiteral("  %1 %2\n").arg(helperproto::methodName(s.method), QLatin1String(s.shape));
    text += QStringLiteral("\n"
                           "Exit status: 0 success, 1 a failure reply, 2 usage, 3 not approved, refused or\n"
                           "unreachable, 4 no reply in time.\n");
    return text;
}

// Deals with transport errors first, since only a reply that arrived has values to decode. The
// method must be the one that was called, because it selects the decoder.
Outcome describeReply(Method method, const platform::Result<platform::Value::Array, platform::XpcError>& reply)
{
    if (!reply) {
        switch (reply.error()) {
        case platform::XpcError::timedOut:
            return failed(Exit::timedOut, QStringLiteral("the helper did not reply in time"));
        case platform::XpcError::connectionInterrupted:
            return failed(Exit::unreachable,
                          QStringLiteral("the helper closed the connection without replying (refused, or it stopped)"));
        case platform::XpcError::malformedReply:
            return failed(Exit::unreachable, QStringLiteral("the helper sent a reply that cannot be read"));
        // These share the general message below, which adds the error's name.
        case platform::XpcError::connectionInvalid:
        case platform::XpcError::messageTooLarge:
            break;
        }
        return failed(
            Exit::unreachable,
            QStringLiteral("cannot reach the helper (%1)").arg(QLatin1String(platform::xpcErrorName(reply.error()))));
    }
    const platform::Value::Array& values = reply.value();
    // Prepared once for the cases below. A reply that does not decode counts as unreachable, not
    // as a failure reply, since the helper's answer is unknown.
    const Outcome malformed = failed(Exit::unreachable, QStringLiteral("the helper's reply has an unexpected shape"));
    switch (method) {
    case Method::helperInfo: {
        const auto info = helperproto::decodeHelperInfoReply(values);
        if (!info) return malformed;
        return {Exit::success,
                QStringLiteral("protocol %1, helper %2\n").arg(info->protocolVersion).arg(info->helperVersion),
                {}};
    }
    case Method::probeSMCKeys: {
        const auto report = helperproto::decodeProbeReply(values);
        if (!report) return malformed;
        return {Exit::success, line(*report), {}};
    }
    // Here the status's success flag is the answer, not the outcome: false without a message
    // prints "allowed: false" and still exits with success. A message alone makes it a failure
    // reply.
    case Method::chargingAllowed: {
        // The read itself succeeded unless the helper explains why it did not.
        const auto status = helperproto::decodeStatusReply(values);
        if (!status) return malformed;
        return {
            status->message ? Exit::failureReply : Exit::success,
            QStringLiteral("allowed: %1%2\n")
                .arg(status->success ? QStringLiteral("true") : QStringLiteral("false"), messageText(status->message)),
            {}};
    }
    // Takes the methods that change something, where the flag does decide the exit: false prints
    // "success: false" and gives failureReply. A new method whose reply has another shape needs
    // its own case, or it would be decoded as a status here.
    default: {
        const auto status = helperproto::decodeStatusReply(values);
        if (!status) return malformed;
        return {
            status->success ? Exit::success : Exit::failureReply,
            QStringLiteral("success: %1%2\n")
                .arg(status->success ? QStringLiteral("true") : QStringLiteral("false"), messageText(status->message)),
            {}};
    }
    }
}

// Returns nullopt when the call may go ahead, otherwise the outcome to end with. Registration is
// attempted only from notRegistered, and at most once per run.
std::optional<Outcome> ensureEnabled(platform::ServiceManagement& services)
{
    const QString plist = QString::fromLatin1(helperproto::kDaemonPlistName);
    platform::DaemonStatus status = services.status(plist);
    if (status == platform::DaemonStatus::notRegistered) {
        if (auto registered = services.registerDaemon(plist); !registered)
            return failed(Exit::unreachable, QStringLiteral("cannot register the helper: %1 (code %2)")
                                                 .arg(registered.error().description)
                                                 .arg(registered.error().code));
        // Read again because a successful registration does not by itself mean enabled: the daemon
        // may now be waiting for approval, which the switch reports.
        status = services.status(plist);
    }
    switch (status) {
    case platform::DaemonStatus::enabled:
        return std::nullopt;
    case platform::DaemonStatus::requiresApproval:
        return failed(Exit::unreachable, QStringLiteral("the helper is registered and requires approval; "
                                                        "approve it with: ambrel-sim helper approve"));
    case platform::DaemonStatus::notFound:
        return failed(Exit::unreachable, QStringLiteral("the helper's launch daemon %1 was not found").arg(plist));
    // Reached only if the status is still notRegistered after a registration that reported
    // success.
    case platform::DaemonStatus::notRegistered:
        return failed(Exit::unreachable, QStringLiteral("the helper did not stay registered"));
    }
    return failed(Exit::unreachable,
                  QStringLiteral("the helper's launch daemon reports %1").arg(platform::daemonStatusName(status)));
}

// Parsing comes before ensureEnabled, so a mistyped call ends with the usage text and does not
// register the daemon.
Outcome run(const QStringList& arguments, platform::ServiceManagement& services, platform::XpcConnection& connection)
{
    const auto call = parseCall(arguments);
    if (!call) return {Exit::usage, {}, line(QStringLiteral("ambrel: %1\n%2").arg(call.error(), usage()))};
    if (auto refused = ensureEnabled(services)) return *refused;

    // The handler writes to these locals by reference, so run() must not return before it has run.
    // The test of outcome before exec() matters because quit() has no effect on a loop that has
    // not started, and exec() would then go on waiting.
    std::optional<Outcome> outcome;
    QEventLoop loop;
    connection.call(static_cast<std::int32_t>(call.value().method), call.value().arguments,
                    [&](platform::Result<platform::Value::Array, platform::XpcError> reply) {
                        outcome = describeReply(call.value().method, reply);
                        loop.quit();
                    });
    // The handler never runs inside call(), and always runs once (a timeout at the latest).
    if (!outcome) loop.exec();
    return *outcome;
}

} // namespace helpercommand

} // namespace app
