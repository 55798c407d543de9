/*
 * Turns named requests with JSON arguments into calls on one Machine and packs the outcome into a
 * JSON reply or an error text. handle() first answers the requests that need the service itself,
 * then offers the request to one family of handlers after another, and looks it up in the
 * handlers() table last. A handler reads its arguments through RequestArguments and asks failed()
 * before it acts on the machine. Events flow the other way: callbacks installed in the constructor
 * pass the machine's events to a single sink, and sleep and screen requests add their own. No lock
 * is taken here, so handle(), tick() and processGone() must not overlap.
 */
#include "sim/MachineService.h"

#include "platform/sim/SimProtocol.h"
#include "sim/AccessibilityRequests.h"
#include "sim/AppEnergyRequests.h"
#include "sim/AppRuntimeModel.h"
#include "sim/BluetoothRequests.h"
#include "sim/ClassicBluetoothRequests.h"
#include "sim/HidRequests.h"
#include "sim/HotKeyModel.h"
#include "sim/HotKeyRequests.h"
#include "sim/Machine.h"
#include "sim/MachineSettings.h"
#include "sim/PhoneRequests.h"
#include "sim/PowerDeliveryRequests.h"
#include "sim/PowerUIRequests.h"
#include "sim/RequestArguments.h"
#include "sim/SmcEncoding.h"
#include "sim/UsbRequests.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace sim {

namespace proto = platform::simproto;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

// The bound for process IDs. JSON numbers travel as doubles, and above this value two neighbouring
// integers can share one double, so a pid could arrive as a different one.
constexpr double kLargestSafeInteger = 9007199254740991.0; // 2^53 - 1
// One week, 604800 simulated seconds: the upper bound for both the step and the sleep request.
// tick() has a cap of its own, handed in by its caller.
constexpr double kMaxStepSeconds = 7 * 24 * 3600.0;
// Bounds the output size that smcCall() takes from the request, before the number reaches the
// machine as a buffer capacity.
constexpr int kMaxOutputSize = 4096;
// smcFailOnce() reads the list and writes it back through this one path. With two different paths
// it would replace one setting with the contents of another.
constexpr const char* kFailNextWritesSetting = "smc.failNextWrites";

// Taking a QJsonValue lets a bool, text, object or array convert on the way in. ok(QJsonValue())
// is a successful reply holding null, which the handlers use for "there is none"; fail() is for a
// request that could not be carried out.
Reply ok(QJsonValue value)
{
    return Reply::success(std::move(value));
}
Reply fail(QString error)
{
    return Reply::failure(std::move(error));
}

// The status goes out as its number, so whoever reads the reply must use the same numbering.
QJsonObject loginItemStatusReply(const LoginItemModel& item)
{
    return {{QLatin1String(proto::reply::kStatus), static_cast<qint64>(item.status())}};
}

// The framework's refusal travels as an answer, not as a failed request: the call itself went through.
Reply loginItemChangeReply(const LoginItemModel& item, const platform::Result<void, LoginItemModel::Refusal>& change)
{
    if (change) return ok(loginItemStatusReply(item));
    return ok(QJsonObject{{QLatin1String(proto::reply::kErrorCode), static_cast<qint64>(change.error().code)},
                          {QLatin1String(proto::reply::kErrorDomain), change.error().domain},
                          {QLatin1String(proto::reply::kErrorDescription), change.error().description}});
}

// Words for error messages only. smcWrite() prints the number beside them, so a result that falls
// to the default can still be told apart.
QString smcResultName(std::uint8_t result)
{
    switch (result) {
    case kSmcResultKeyNotFound:
        return QStringLiteral("key not found");
    case kSmcResultNotReadable:
        return QStringLiteral("not readable");
    case kSmcResultNotWritable:
        return QStringLiteral("not writable");
    case kSmcResultSizeMismatch:
        return QStringLiteral("size mismatch");
    case kSmcResultError:
        return QStringLiteral("refused by the firmware");
    default:
        return QStringLiteral("error");
    }
}

// The common reply of the requests that change the power state. It reads the live physics after
// the change, not the published list, so the caller sees the effect at once. The current is
// rounded to whole mA with halves away from zero: -1234.5 becomes -1235.
QJsonObject brief(const Machine& machine)
{
    const BatteryReading r = machine.batteryReading();
    return {
        {QLatin1String(proto::reply::kPercent), r.percent},
        {QLatin1String(proto::reply::kState), QString::fromLatin1(flowStateName(r.state))},
        {QLatin1String(proto::reply::kCurrentMa), static_cast<qint64>(std::llround(r.currentMa))},
        {QLatin1String(proto::reply::kOnAC), r.onAC},
    };
}

// The published list as "powerSources.snapshot" answers it; none when the system gives no snapshot.
std::optional<QJsonObject> snapshotReply(const Machine& m)
{
    const auto snapshot = m.powerSources();
    if (!snapshot) return std::nullopt;
    QJsonArray descriptions;
    // A source without a description keeps its place as null. Skipping it would shift the later
    // ones and change the number of sources the client sees.
    for (const auto& d : snapshot->descriptions)
        descriptions.append(d ? platform::Value(*d).toTaggedJson() : QJsonValue());
    return QJsonObject{{QLatin1String(proto::reply::kDescriptions), descriptions},
                       {QLatin1String(proto::reply::kProviding), snapshot->providingPowerSourceType}};
}

Reply powerSourcesSnapshot(Machine& m, RequestArguments&)
{
    std::optional<QJsonObject> reply = snapshotReply(m);
    // A missing snapshot is a successful null, because that is a state the simulated system can be
    // in (PowerSourceConfig::snapshotMissing) and not a failed request.
    return ok(reply ? QJsonValue(std::move(*reply)) : QJsonValue());
}

// "TB0T" as a connection to the SMC reads it: the key's size and type, then its bytes, decoded by that type.
QJsonValue batteryTemperature(const Machine& m)
{
    // A client could not get a connection in either case, so there is no reading, even if the key
    // table could supply one.
    if (!m.smcConfig().present || m.smcConfig().openFails) return {};
    const std::uint32_t key = *fourCharCode(QStringLiteral("TB0T"));
    const auto info = m.smcKeys().info(key);
    // Size 0 marks a key that is listed but gated. A size above the record's byte field could not
    // be delivered by a real call, so it counts as no reading too.
    if (!info || info->size == 0 || info->size > kSmcRecordBytesSize) return {};
    QByteArray bytes;
    if (m.smcKeys().read(key, &bytes) != kSmcResultSuccess) return {};
    // Only the bytes that the key's info declares are decoded, by the type declared there. The
    // setting smc.temperatureType can therefore change the encoding without a change here.
    const auto celsius = decodeSmcValue(fourCharString(info->type), bytes.left(static_cast<qsizetype>(info->size)));
    // JSON has no notation for NaN or infinity, so a decoded value that is not finite becomes
    // null, as does a type that cannot be decoded.
    return celsius && std::isfinite(*celsius) ? QJsonValue(*celsius) : QJsonValue();
}

// The snapshot and the battery temperature in one reply, for the battery service's poll.
Reply powerSourcesReading(Machine& m, RequestArguments&)
{
    // Both parts are taken within one request, so no tick can fall between them as it could
    // between two separate polls. Without a snapshot the whole reply is null and the temperature
    // is left out as well.
    std::optional<QJsonObject> reply = snapshotReply(m);
    if (!reply) return ok(QJsonValue());
    reply->insert(QLatin1String(proto::reply::kBatteryTemperature), batteryTemperature(m));
    return ok(QJsonValue(std::move(*reply)));
}

// Entry IDs go out as decimal text. As JSON numbers they could lose digits above 2^53 once a
// reader holds them as doubles, and the client has to send back exactly the ID it got.
QJsonArray ids(const std::vector<platform::RegistryEntryId>& entries)
{
    QJsonArray out;
    for (const auto id : entries)
        out.append(QString::number(id));
    return out;
}

// Reads the key table directly, without a user-client connection. A key that is not in the table
// fails the request, while a key that is listed but cannot be read succeeds and is marked as
// gated.
Reply smcRead(Machine& m, RequestArguments& args)
{
    const QString name = args.text(proto::arg::kKey);
    if (args.failed()) return fail(args.error());
    const auto key = fourCharCode(name);
    if (!key) return fail(QStringLiteral("argument \"key\": expected four ASCII characters"));
    const auto info = m.smcKeys().info(*key);
    if (!info) return fail(QStringLiteral("no SMC key \"%1\"").arg(name));
    const QString type = fourCharString(info->type);
    QJsonObject out{{QLatin1String(proto::reply::kKey), name},
                    {QLatin1String(proto::reply::kType), type},
                    {QLatin1String(proto::reply::kSize), static_cast<qint64>(info->size)},
                    {QLatin1String(proto::reply::kWritable), m.smcKeys().isWritable(*key)}};
    QByteArray bytes;
    // Size 0 is tested first, so a gated key is not read at all. A read that the table refuses
    // gives the same reply, with empty hex and a null value in place of data.
    if (info->size == 0 || m.smcKeys().read(*key, &bytes) != kSmcResultSuccess) {
        out.insert(QLatin1String(proto::reply::kGated), true);
        out.insert(QLatin1String(proto::reply::kHex), QString());
        out.insert(QLatin1String(proto::reply::kValue), QJsonValue());
        return ok(out);
    }
    out.insert(QLatin1String(proto::reply::kHex), QString::fromLatin1(bytes.toHex()));
    // A type that decodeSmcValue() cannot turn into a number gives a null value, while the hex
    // text still shows the bytes.
    const auto value = decodeSmcValue(type, bytes);
    out.insert(QLatin1String(proto::reply::kValue), value ? QJsonValue(*value) : QJsonValue());
    return ok(out);
}

Reply smcWrite(Machine& m, RequestArguments& args)
{
    const QString name = args.text(proto::arg::kKey);
    const QString hex = args.text(proto::arg::kHex);
    if (args.failed()) return fail(args.error());
    const auto key = fourCharCode(name);
    if (!key) return fail(QStringLiteral("argument \"key\": expected four ASCII characters"));
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // fromHex() skips characters that are not hex digits and pads an odd count, so it reports no
    // error itself. Turning the bytes back into text exposes both: "abc" decodes to 0a bc, which
    // reads "0abc" and is refused. toHex() writes lower case, hence the toLower(), which lets "0A"
    // through.
    if (bytes.isEmpty() || bytes.size() > 32 || bytes.toHex() != hex.toLower().toLatin1())
        return fail(QStringLiteral("argument \"hex\": expected 1 to 32 bytes as hex text"));
    const std::uint8_t result = m.smcWrite(*key, bytes);
    // Here a refusal by the SMC fails the request, with the result byte in the message. smcCall()
    // differs: it hands the kernel's return code back inside a successful reply.
    if (result != kSmcResultSuccess)
        return fail(
            QStringLiteral("SMC write to %1 refused (result %2: %3)").arg(name).arg(result).arg(smcResultName(result)));
    return ok(QJsonObject{{QLatin1String(proto::reply::kKey), name},
                          {QLatin1String(proto::reply::kHex), QString::fromLatin1(bytes.toHex())}});
}

// Arms one refusal: the firmware turns down the next write to the key, after which the key leaves
// the list. The setting holds the whole list, so the present one is read, extended and written
// back. With "CHTE" listed, adding "CHIE" gives both.
Reply smcFailOnce(Machine& m, RequestArguments& args)
{
    const QString name = args.text(proto::arg::kKey);
    if (args.failed()) return fail(args.error());
    if (!fourCharCode(name)) return fail(QStringLiteral("argument \"key\": expected four ASCII characters"));
    QJsonArray keys = MachineSettings::values(m).value(QLatin1String(kFailNextWritesSetting)).toArray();
    // A key that is already waiting is not listed twice, so two requests before the next write
    // still cause one refusal and not two.
    if (!keys.contains(name)) keys.append(name);
    const auto set = m.set(QString::fromLatin1(kFailNextWritesSetting), keys);
    if (!set) return fail(set.error());
    return ok(QJsonObject{{QLatin1String(proto::reply::kFailNextWrites), keys}});
}

Reply smcCall(Machine& m, RequestArguments& args)
{
    const auto connection =
        static_cast<platform::SmcUserClient::Connection>(args.integer(proto::arg::kConnection, 0, 4294967295.0));
    // The upper bound is 2^32 - 1, the largest 32-bit value, so the narrowing cast cannot wrap a
    // larger number onto a valid selector.
    const auto selector = static_cast<std::uint32_t>(args.integer(proto::arg::kSelector, 0, 4294967295.0));
    const QByteArray input = args.base64(proto::arg::kInput);
    const auto outputSize = static_cast<std::size_t>(args.integer(proto::arg::kOutputSize, 0, kMaxOutputSize));
    if (args.failed()) return fail(args.error());
    QByteArray output;
    // The call counts as answered whatever the kernel returns, so an error code travels in the
    // reply next to the output, as it would from the real user client. The output is binary and
    // goes out as base64.
    const platform::KernReturn kr = m.smcCall(connection, selector, input, outputSize, &output);
    return ok(QJsonObject{{QLatin1String(proto::reply::kKr), kr},
                          {QLatin1String(proto::reply::kOutput), QString::fromLatin1(output.toBase64())}});
}

Reply displaysList(Machine& m, RequestArguments&)
{
    QJsonArray out;
    for (const auto& d : m.system().displays())
        out.append(QJsonObject{{QLatin1String(proto::reply::kId), static_cast<qint64>(d.id)},
                               {QLatin1String(proto::reply::kBuiltin), d.builtin}});
    return ok(out);
}

Reply workspaceApps(Machine& m, RequestArguments&)
{
    QJsonArray out;
    // Notification Center runs whatever the scenario's list of applications says.
    std::vector<AppState> apps = m.system().runningApps();
    // The entries are moved out of the list, which relies on processes() handing over a list of
    // its own; with a reference to a member this loop would empty the model. The vector they are
    // added to is a copy, so the system's own list of applications doesn't grow.
    for (AppState& a : m.accessibility().processes())
        apps.push_back(std::move(a));
    for (const auto& a : apps)
        out.append(QJsonObject{{QLatin1String(proto::reply::kPid), static_cast<qint64>(a.pid)},
                               {QLatin1String(proto::reply::kBundleIdentifier), a.bundleIdentifier},
                               {QLatin1String(proto::reply::kName), a.name},
                               {QLatin1String(proto::reply::kBundlePath), a.bundlePath}});
    return ok(out);
}

Reply notificationsAdd(Machine& m, RequestArguments& a, const QDateTime& now)
{
    // The members of a braced list are evaluated from left to right, so the arguments are read in
    // the order written here. The struct is built even if one of them failed, and is dropped by
    // the check that follows.
    DeliveredNotification notification{a.text(proto::arg::kIdentifier), a.text(proto::arg::kTitle),
                                       a.text(proto::arg::kBody), a.boolean(proto::arg::kSound), now.toUTC()};
    if (a.failed()) return fail(a.error());
    // An identifier that is present but empty can get past the argument checks, so this request
    // applies its own rule before anything is delivered.
    if (notification.identifier.isEmpty())
        return fail(QStringLiteral("argument \"identifier\": expected text, not empty"));
    m.notifications().deliver(std::move(notification));
    return ok(true);
}

// The trackpad's haptics, dated by the service's clock, and the interface preferences.
std::optional<Reply> handleInterfaceRequest(Machine& m, const QString& op, const QJsonObject& arguments,
                                            const QDateTime& now)
{
    namespace hp = proto::haptics;
    namespace ui = proto::interface;
    if (op == QLatin1String(hp::kPerform)) {
        RequestArguments a(arguments);
        const QString pattern = a.text(hp::kPattern);
        if (a.failed()) return fail(a.error());
        // The name is checked before it is recorded, so the list of performed haptics holds only
        // patterns that HapticModel knows. The sounds below follow the same scheme.
        if (!HapticModel::isPattern(pattern))
            return fail(QStringLiteral("argument \"pattern\": expected generic, alignment or levelChange"));
        m.haptics().perform({pattern, now.toUTC()});
        return ok(true);
    }
    if (op == QLatin1String(hp::kList)) return ok(m.haptics().toJson());
    if (op == QLatin1String(hp::kClear)) {
        m.haptics().clear();
        return ok(true);
    }
    namespace ss = proto::sounds;
    if (op == QLatin1String(ss::kPlay)) {
        RequestArguments a(arguments);
        const QString sound = a.text(ss::kSound);
        if (a.failed()) return fail(a.error());
        if (!SystemSoundModel::isSound(sound))
            return fail(QStringLiteral("argument \"sound\": expected Tink, Glass, Basso or beep"));
        m.systemSounds().play({sound, now.toUTC()});
        return ok(true);
    }
    if (op == QLatin1String(ss::kList)) return ok(m.systemSounds().toJson());
    if (op == QLatin1String(ss::kClear)) {
        m.systemSounds().clear();
        return ok(true);
    }
    // The two preferences come from different models, the scroller style from the system's
    // configuration and reduced motion from the accessibility model, but the client gets them in
    // one reply.
    if (op == QLatin1String(ui::kPreferences))
        return ok(QJsonObject{{QLatin1String(ui::kScrollerStyle), m.system().config().scrollerStyle},
                              {QLatin1String(ui::kReduceMotion), m.accessibility().reduceMotion()}});
    // nullopt says that the request belongs to someone else and lets handle() go on. A failed
    // Reply is an answer and ends the search, so an unknown op must not be turned into fail()
    // here.
    return std::nullopt;
}

// The save panel's state as JSON: the answer set for the next panel and the panels shown.
QJsonObject savePanelState(const SystemModel& system)
{
    namespace sp = proto::savepanel;
    QJsonArray shown;
    for (const SystemModel::ShownSavePanel& panel : system.shownSavePanels())
        shown.append(
            QJsonObject{{QLatin1String(sp::kProposedName), panel.proposedName},
                        {QLatin1String(sp::kAllowedExtensions), QJsonArray::fromStringList(panel.allowedExtensions)}});
    // null stands for no path set, which is also what the cancel request leaves behind.
    const auto& next = system.nextSavePanelAnswer();
    return QJsonObject{{QLatin1String(sp::kNext), next ? QJsonValue(*next) : QJsonValue()},
                       {QLatin1String(sp::kShown), shown}};
}

// The save panel, answered at once with what the script set for it, and Finder's reveal.
std::optional<Reply> handleFilePanelRequest(Machine& m, const QString& op, const QJsonObject& arguments)
{
    namespace sp = proto::savepanel;
    if (op == QLatin1String(sp::kRun)) {
        RequestArguments a(arguments);
        const QString proposedName = a.text(sp::kProposedName);
        if (a.failed()) return fail(a.error());
        QStringList extensions;
        // toArray() gives an empty array for a value that is not an array, so a missing list
        // simply means no extensions. An element that is not text refuses the whole request,
        // before the panel is recorded as shown.
        for (const QJsonValue& extension : a.raw(sp::kAllowedExtensions).toArray()) {
            if (!extension.isString()) return fail(QStringLiteral("argument \"allowedExtensions\": expected texts"));
            extensions << extension.toString();
        }
        const std::optional<QString> path = m.runSavePanel({proposedName, extensions});
        // A cancelled panel is a normal outcome: the reply succeeds and carries the cancelled flag
        // in place of a path.
        if (!path) return ok(QJsonObject{{QLatin1String(sp::kCancelled), true}});
        return ok(QJsonObject{{QLatin1String(sp::kPath), *path}});
    }
    if (op == QLatin1String(sp::kAnswer)) {
        RequestArguments a(arguments);
        const QString path = a.text(sp::kPath);
        if (a.failed()) return fail(a.error());
        if (!QDir::isAbsolutePath(path)) return fail(QStringLiteral("argument \"path\": expected an absolute path"));
        // The path is normalised by its text alone, so "/tmp/../a//b" is stored as "/a/b". Whether
        // such a place exists is not looked at.
        m.setNextSavePanelAnswer(QDir::cleanPath(path));
        return ok(true);
    }
    if (op == QLatin1String(sp::kCancel)) {
        m.setNextSavePanelAnswer(std::nullopt);
        return ok(true);
    }
    if (op == QLatin1String(sp::kList)) return ok(savePanelState(m.system()));
    if (op == QLatin1String(proto::kWorkspaceRevealFile)) {
        RequestArguments a(arguments);
        const QString path = a.text(proto::arg::kPath);
        if (a.failed()) return fail(a.error());
        // Unlike the answer request above, a relative path is no error here: the reply is false
        // and nothing is recorded.
        if (!QDir::isAbsolutePath(path)) return ok(false);
        m.recordRevealedFile(path);
        return ok(true);
    }
    return std::nullopt;
}

// The power manager's assertions, owned by the calling process.
std::optional<Reply> handleAssertionRequest(Machine& m, const QString& op, const QJsonObject& arguments, qint64 pid)
{
    namespace as = proto::assertions;
    RequestArguments a(arguments);
    if (op == QLatin1String(as::kCreate)) {
        const QString type = a.text(as::kType);
        const QString name = a.text(as::kName);
        if (a.failed()) return fail(a.error());
        // The owner is the pid of the connection's caller, not an argument of the request.
        // processGone() relies on it to drop the assertions of a client that has gone.
        const auto created = m.powerAssertions().create(pid, type, name);
        if (!created) return fail(created.error());
        return ok(QJsonObject{{QLatin1String(as::kAssertion), static_cast<qint64>(created.value())}});
    }
    if (op == QLatin1String(as::kRelease)) {
        const auto id = a.integer(as::kAssertion, 0, 4294967295.0);
        if (a.failed()) return fail(a.error());
        // The pid goes along with the ID, so that the model can tell whose assertion is to be
        // released.
        return ok(m.powerAssertions().release(pid, static_cast<std::uint32_t>(id)));
    }
    if (op == QLatin1String(as::kList)) return ok(m.powerAssertions().toJson());
    return std::nullopt;
}

using Handler = Reply (*)(Machine&, RequestArguments&);

// Built once, on the first call, and shared after that. Handler is a plain function pointer, so
// the lambdas cannot capture anything; a request that needs the clock, the sink or the caller's
// pid has to be answered in handle() instead. An op that an earlier family already answers would
// not reach its entry here.
const std::map<QString, Handler>& handlers()
{
    static const std::map<QString, Handler> table{
        {QString::fromLatin1(proto::kPowerSourcesSnapshot), powerSourcesSnapshot},
        {QString::fromLatin1(proto::kPowerSourcesReading), powerSourcesReading},
        {QString::fromLatin1(proto::kRegistryMatching),
         [](Machine& m, RequestArguments& a) {
             const QString cls = a.text(proto::arg::kClass);
             return a.failed() ? fail(a.error()) : ok(ids(m.registry().matching(cls)));
         }},
        {QString::fromLatin1(proto::kRegistryClassName),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry(proto::arg::kEntry);
             if (a.failed()) return fail(a.error());
             const auto cls = m.registry().className(id);
             // An entry without a class name is answered with null and not with an error. The two
             // property lookups below do the same.
             return ok(cls ? QJsonValue(*cls) : QJsonValue());
         }},
        {QString::fromLatin1(proto::kRegistryProperties),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry(proto::arg::kEntry);
             if (a.failed()) return fail(a.error());
             const auto props = m.registry().properties(id);
             return ok(props ? platform::Value(*props).toTaggedJson() : QJsonValue());
         }},
        {QString::fromLatin1(proto::kRegistryProperty),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry(proto::arg::kEntry);
             const QString key = a.text(proto::arg::kKey);
             if (a.failed()) return fail(a.error());
             const auto value = m.registry().property(id, key);
             return ok(value ? value->toTaggedJson() : QJsonValue());
         }},
        {QString::fromLatin1(proto::kRegistryRoot),
         [](Machine& m, RequestArguments&) { return ok(QString::number(m.registry().root())); }},
        {QString::fromLatin1(proto::kRegistryChildren),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry(proto::arg::kEntry);
             return a.failed() ? fail(a.error()) : ok(ids(m.registry().children(id)));
         }},
        {QString::fromLatin1(proto::kRegistryDump),
         [](Machine& m, RequestArguments&) { return ok(m.registry().dump()); }},
        {QString::fromLatin1(proto::kSmcOpen),
         [](Machine& m, RequestArguments& a) {
             const auto service = a.entry(proto::arg::kService);
             const auto type = static_cast<std::uint32_t>(a.integer(proto::arg::kType, 0, 4294967295.0));
             if (a.failed()) return fail(a.error());
             // Preset so that the reply carries 0 as the connection if smcOpen() returns an error
             // without setting one.
             platform::SmcUserClient::Connection connection = 0;
             const platform::KernReturn kr = m.smcOpen(service, type, &connection);
             return ok(QJsonObject{{QLatin1String(proto::reply::kKr), kr},
                                   {QLatin1String(proto::reply::kConnection), static_cast<qint64>(connection)}});
         }},
        {QString::fromLatin1(proto::kSmcClose),
         [](Machine& m, RequestArguments& a) {
             const auto connection = a.integer(proto::arg::kConnection, 0, 4294967295.0);
             if (a.failed()) return fail(a.error());
             return ok(QJsonObject{{QLatin1String(proto::reply::kKr),
                                    m.smcClose(static_cast<platform::SmcUserClient::Connection>(connection))}});
         }},
        {QString::fromLatin1(proto::kSmcCall), smcCall},
        {QString::fromLatin1(proto::kSmcRead), smcRead},
        {QString::fromLatin1(proto::kSmcWrite), smcWrite},
        {QString::fromLatin1(proto::kSmcFailOnce), smcFailOnce},
        {QString::fromLatin1(proto::kReboot),
         [](Machine& m, RequestArguments&) {
             m.reboot();
             // The configuration is read after the reboot, so the reply holds the new boot time.
             return ok(QJsonObject{{QLatin1String(proto::reply::kBootTime), m.system().config().bootTime}});
         }},
        {QString::fromLatin1(proto::kSystemInfo),
         [](Machine& m, RequestArguments&) {
             const SystemConfig& c = m.system().config();
             return ok(QJsonObject{{QLatin1String(proto::reply::kMajor), c.major},
                                   {QLatin1String(proto::reply::kMinor), c.minor},
                                   {QLatin1String(proto::reply::kPatch), c.patch},
                                   {QLatin1String(proto::reply::kVersionString), m.system().versionString()},
                                   {QLatin1String(proto::reply::kLowPowerMode), c.lowPowerMode},
                                   {QLatin1String(proto::reply::kAppleSilicon), c.appleSilicon},
                                   {QLatin1String(proto::reply::kHostName), c.hostName}});
         }},
        {QString::fromLatin1(proto::kWidgetKitState),
         [](Machine& m, RequestArguments&) {
             return ok(QJsonObject{
                 {QLatin1String(proto::reply::kFailConfigurations), m.system().config().failWidgetConfigurations}});
         }},
        {QString::fromLatin1(proto::kSystemSysctl),
         [](Machine& m, RequestArguments& a) {
             const QString name = a.text(proto::arg::kName);
             if (a.failed()) return fail(a.error());
             const auto value = m.system().sysctl(name);
             // A name without a value gives null, while a known one gives an object around its raw
             // bytes in base64. The client can thus tell an absent sysctl from one whose value is
             // empty.
             if (!value) return ok(QJsonValue());
             return ok(QJsonObject{{QLatin1String(proto::reply::kValue), QString::fromLatin1(value->toBase64())}});
         }},
        {QString::fromLatin1(proto::kDisplaysList), displaysList},
        {QString::fromLatin1(proto::kDisplaysLoad),
         [](Machine& m, RequestArguments&) { return ok(!m.system().displayLibraryMissing()); }},
        {QString::fromLatin1(proto::kDisplaysGetBrightness),
         [](Machine& m, RequestArguments& a) {
             const auto display = static_cast<std::uint32_t>(a.integer(proto::arg::kDisplay, 0, 4294967295.0));
             if (a.failed()) return fail(a.error());
             // Preset so that the reply has a defined brightness when the call returns an error
             // status and writes none. The client has to look at the status first.
             double brightness = 0;
             const std::int32_t status = m.displayBrightness(display, &brightness);
             return ok(QJsonObject{{QLatin1String(proto::reply::kStatus), status},
                                   {QLatin1String(proto::reply::kBrightness), brightness}});
         }},
        {QString::fromLatin1(proto::kDisplaysSetBrightness),
         [](Machine& m, RequestArguments& a) {
             const auto display = static_cast<std::uint32_t>(a.integer(proto::arg::kDisplay, 0, 4294967295.0));
             // The bounds are the limits of a double, so no brightness range is enforced here. A
             // value such as 1.5 reaches setDisplayBrightness(), whose status is the answer.
             const double brightness = a.number(proto::arg::kBrightness, -std::numeric_limits<double>::max(),
                                                std::numeric_limits<double>::max());
             if (a.failed()) return fail(a.error());
             return ok(
                 QJsonObject{{QLatin1String(proto::reply::kStatus), m.setDisplayBrightness(display, brightness)}});
         }},
        {QString::fromLatin1(proto::kWorkspaceApps), workspaceApps},
        {QString::fromLatin1(proto::kWorkspaceOpenApplication),
         [](Machine& m, RequestArguments& a) {
             const QString path = a.text(proto::arg::kPath);
             if (a.failed()) return fail(a.error());
             if (path.isEmpty()) return ok(false);
             m.recordOpenedApplication(path);
             return ok(true);
         }},
        {QString::fromLatin1(proto::kWorkspaceOpenURL),
         [](Machine& m, RequestArguments& a) {
             const QString text = a.text(proto::arg::kUrl);
             if (a.failed()) return fail(a.error());
             // NSWorkspace opens only an address with a scheme it can hand to an application.
             const QUrl url(text, QUrl::StrictMode);
             if (!url.isValid() || url.isRelative()) return ok(false);
             // Records the text as it was sent, not the form QUrl parsed it into, so a later
             // comparison with the request's text matches.
             m.recordOpenedURL(text);
             return ok(true);
         }},
        {QString::fromLatin1(proto::kLoginItemStatus),
         [](Machine& m, RequestArguments&) { return ok(loginItemStatusReply(m.loginItem())); }},
        {QString::fromLatin1(proto::kLoginItemRegister),
         [](Machine& m, RequestArguments&) {
             // The first argument is a reference and the change is made before the function body
             // runs, so a status in the reply is the one after the change.
             return loginItemChangeReply(m.loginItem(), m.loginItem().registerItem());
         }},
        {QString::fromLatin1(proto::kLoginItemUnregister),
         [](Machine& m, RequestArguments&) {
             return loginItemChangeReply(m.loginItem(), m.loginItem().unregisterItem());
         }},
        {QString::fromLatin1(proto::kNotificationsList),
         [](Machine& m, RequestArguments&) { return ok(m.notifications().toJson()); }},
        {QString::fromLatin1(proto::kWorkspaceTerminate),
         [](Machine& m, RequestArguments& a) {
             // Negative pids pass this check on purpose of the range: it guards only the exactness
             // of the number, and the model decides whether such a process exists.
             const auto pid = a.integer(proto::arg::kPid, -kLargestSafeInteger, kLargestSafeInteger);
             return a.failed() ? fail(a.error()) : ok(m.terminateApp(pid));
         }},
        {QString::fromLatin1(proto::kWorkspaceForceTerminate),
         [](Machine& m, RequestArguments& a) {
             const auto pid = a.integer(proto::arg::kPid, -kLargestSafeInteger, kLargestSafeInteger);
             return a.failed() ? fail(a.error()) : ok(m.forceTerminateApp(pid));
         }},
        {QString::fromLatin1(proto::kWorkspaceIsTerminated),
         [](Machine& m, RequestArguments& a) {
             const auto pid = a.integer(proto::arg::kPid, -kLargestSafeInteger, kLargestSafeInteger);
             return a.failed() ? fail(a.error()) : ok(m.isAppTerminated(pid));
         }},
        {QString::fromLatin1(proto::kPlug),
         [](Machine& m, RequestArguments& a) {
             std::optional<double> watts;
             // Absent and null both leave watts unset, and plug() then keeps the adapter's present
             // rating. An explicit 0 is a value and is passed on.
             if (a.has(proto::arg::kWatts) && !a.isNull(proto::arg::kWatts))
                 watts = a.number(proto::arg::kWatts, 0, 500);
             if (a.failed()) return fail(a.error());
             const auto plugged = m.plug(watts);
             return plugged ? ok(brief(m)) : fail(plugged.error());
         }},
        {QString::fromLatin1(proto::kUnplug),
         [](Machine& m, RequestArguments&) {
             m.unplug();
             return ok(brief(m));
         }},
        {QString::fromLatin1(proto::kLevel),
         [](Machine& m, RequestArguments& a) {
             const double percent = a.number(proto::arg::kPercent, 0, 100);
             if (a.failed()) return fail(a.error());
             // A percentage within range can still be turned down by the machine, so its own error
             // is passed on. The plug, temperature and speed requests work the same way.
             const auto set = m.setLevel(percent);
             return set ? ok(brief(m)) : fail(set.error());
         }},
        {QString::fromLatin1(proto::kCurrent),
         [](Machine& m, RequestArguments& a) {
             // null returns the current to the model.
             std::optional<int> milliamps;
             // Zero is not the same as null: 0 pins the battery current at nothing, whereas null
             // removes the override. A value of -1500 forces a discharge of 1.5 A, since positive
             // flows into the battery.
             if (!a.isNull(proto::arg::kMilliamps))
                 milliamps = static_cast<int>(a.integer(proto::arg::kMilliamps, -20000, 20000));
             if (a.failed()) return fail(a.error());
             m.setCurrentOverride(milliamps);
             return ok(brief(m));
         }},
        {QString::fromLatin1(proto::kTemperature),
         [](Machine& m, RequestArguments& a) {
             const double celsius = a.number(proto::arg::kCelsius, -40, 150);
             if (a.failed()) return fail(a.error());
             const auto set = m.setTemperature(celsius);
             return set ? ok(brief(m)) : fail(set.error());
         }},
        {QString::fromLatin1(proto::kSpeed),
         [](Machine& m, RequestArguments& a) {
             const double factor = a.number(proto::arg::kFactor, 0, 100000);
             if (a.failed()) return fail(a.error());
             const auto set = m.setSpeed(factor);
             return set ? ok(QJsonObject{{QLatin1String(proto::reply::kSpeed), m.speed()}}) : fail(set.error());
         }},
        {QString::fromLatin1(proto::kClock),
         [](Machine& m, RequestArguments&) {
             // With both numbers a client can estimate the clock between two replies: at speed 60,
             // one real second adds 60000 ms, as long as the ticks are not capped.
             return ok(QJsonObject{{QLatin1String(proto::reply::kMs), m.clockMs()},
                                   {QLatin1String(proto::reply::kSpeed), m.speed()}});
         }},
        {QString::fromLatin1(proto::kStep),
         [](Machine& m, RequestArguments& a) {
             const double seconds = a.number(proto::arg::kSeconds, 0, kMaxStepSeconds);
             if (a.failed()) return fail(a.error());
             // The seconds are simulated ones and are not multiplied by the speed, so a step of 60
             // moves the machine by a minute even while speed 0 pauses its ticks.
             m.advance(seconds);
             return ok(brief(m));
         }},
        {QString::fromLatin1(proto::kLowPowerMode),
         [](Machine& m, RequestArguments& a) {
             const bool on = a.boolean(proto::arg::kOn);
             if (a.failed()) return fail(a.error());
             m.setLowPowerMode(on);
             return ok(QJsonObject{{QLatin1String(proto::reply::kLowPowerMode), on}});
         }},
        {QString::fromLatin1(proto::kPmsetLowPowerMode),
         [](Machine& m, RequestArguments& a) {
             const bool on = a.boolean(proto::arg::kOn);
             if (a.failed()) return fail(a.error());
             // Plays the command-line tool, which may fail, where the request above switches
             // directly. With exit status 0 the mode changes and the error text is empty; with
             // status 1 the mode stays as it was and the configured text is returned. The request
             // itself succeeds either way.
             const int status = m.system().config().pmsetExitStatus;
             if (status == 0) m.setLowPowerMode(on);
             return ok(QJsonObject{
                 {QLatin1String(proto::reply::kExitStatus), status},
                 {QLatin1String(proto::reply::kStderr), status == 0 ? QString() : m.system().config().pmsetError}});
         }},
        {QString::fromLatin1(proto::kSet),
         [](Machine& m, RequestArguments& a) {
             const QString path = a.text(proto::arg::kPath);
             if (a.failed()) return fail(a.error());
             // Only a missing value is refused here. A null is handed to set(), which decides by
             // the path whether it is acceptable.
             if (!a.has(proto::arg::kValue)) return fail(QStringLiteral("missing argument \"value\""));
             const auto set = m.set(path, a.raw(proto::arg::kValue));
             if (!set) return fail(set.error() + QStringLiteral(" (\"status\" lists the settings)"));
             // The value is read back from the settings and not echoed from the request, so the
             // reply shows what the machine now holds.
             return ok(QJsonObject{{QLatin1String(proto::reply::kPath), path},
                                   {QLatin1String(proto::reply::kValue), MachineSettings::values(m).value(path)}});
         }},
    };
    return table;
}

} // namespace

// What the service keeps beside the machine. Being defined here, it spares the header the hot-key
// and runtime types.
struct MachineService::State {
    // Empty until setShutdownHandler() is called; the shutdown request is refused for as long.
    std::function<void()> shutdown;
    // The host's real time by default, separate from the machine's simulated clockMs(). It dates
    // notifications, haptics and sounds. handle() calls it without a check, so it must not be
    // empty.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The global hot keys are the window server's, not the hardware's: they live with the service, not the machine.
    HotKeyModel hotKeys;
    // So are the applications' activation policies, their notification permission and their updaters.
    AppRuntimeModel appRuntime;
};

MachineService::MachineService(Machine& machine) : machine_(machine), state_(std::make_unique<State>())
{
    // The lambdas look at sink_ when an event comes, so a sink may be set or replaced after
    // construction. They hold this, and the machine has room for one callback of each kind, so a
    // second service on the same machine would take the events away from the first.
    machine_.setChangeCallback([this] {
        // The event carries no data: it only says that the list changed, and the client fetches
        // the new one with a request.
        if (sink_) sink_(QString::fromLatin1(proto::kEventPowerSourcesChanged), QJsonObject());
    });
    machine_.setEventCallback([this](const QString& event, const QJsonObject& fields) {
        if (sink_) sink_(event, fields);
    });
}

MachineService::~MachineService()
{
    // The machine is held by reference and outlives the service. Without this, its next change
    // would call a lambda whose this is gone.
    machine_.setChangeCallback({});
    machine_.setEventCallback({});
}

void MachineService::setEventSink(EventSink sink)
{
    // There is one sink, and a new one replaces the old. An empty function silences the machine's
    // events, since the callbacks test it before each call.
    sink_ = std::move(sink);
}

void MachineService::setShutdownHandler(std::function<void()> handler)
{
    state_->shutdown = std::move(handler);
}

void MachineService::setClock(std::function<QDateTime()> clock)
{
    // An empty function is ignored and the present clock stays, because calling an empty
    // std::function throws.
    if (clock) state_->clock = std::move(clock);
}

void MachineService::tick(double realSeconds, double maxSimulatedSeconds)
{
    // The negated comparison also catches NaN, which is not greater than 0. Infinity needs the
    // second test: times a speed of 0 it would give NaN.
    if (!(realSeconds > 0) || !std::isfinite(realSeconds)) return;
    // The cap applies to simulated time, after scaling. With 0.5 real seconds at speed 600 the
    // machine would move 300 s; a cap of 60 makes that 60, and the other 240 s are dropped and not
    // made up later.
    machine_.tick(std::min(realSeconds * machine_.speed(), maxSimulatedSeconds));
}

// Releases what the models keep under the pid of a client that has ended. A new model that stores
// things by pid needs a line here; otherwise they would stay behind, and a later process given the
// same pid would appear to own them.
void MachineService::processGone(qint64 pid)
{
    machine_.powerAssertions().releaseAllOf(pid);
    machine_.hid().processGone(pid);
    machine_.classicBluetooth().releaseAllOf(pid);
    machine_.bluetooth().releaseAllOf(pid);
    state_->hotKeys.releaseAllOf(pid);
    state_->appRuntime.forget(pid);
}

platform::Result<QJsonValue, QString> MachineService::handle(const QString& op, const QJsonObject& arguments,
                                                             const Caller& caller)
{
    if (op == QLatin1String(proto::kSubscribe))
        return fail(QStringLiteral("\"subscribe\" belongs to the connection, not to the machine"));
    if (op == QLatin1String(proto::kSleep)) {
        RequestArguments args(arguments);
        const double seconds = args.number(proto::arg::kSeconds, 0, kMaxStepSeconds);
        // Checked before the first event goes out, so a refused request cannot leave subscribers
        // with a sleep that has no wake.
        if (args.failed()) return fail(args.error());
        // The events bracket the physics, so a subscriber sees the power-source change of the night between them;
        // a sleeping Mac's screens are dark, so their events bracket the system's.
        if (sink_) {
            sink_(QString::fromLatin1(proto::kEventScreensDidSleep), QJsonObject());
            sink_(QString::fromLatin1(proto::kEventSystemWillSleep), QJsonObject());
        }
        machine_.sleep(seconds);
        if (sink_) {
            sink_(QString::fromLatin1(proto::kEventSystemDidWake), QJsonObject());
            sink_(QString::fromLatin1(proto::kEventScreensDidWake), QJsonObject());
        }
        return ok(brief(machine_));
    }
    if (op == QLatin1String(proto::kScreensSleep) || op == QLatin1String(proto::kScreensWake)) {
        // Only the screens' events are sent: no time passes, no state is stored, and the reply is
        // true even when there is no sink to hear them.
        const bool sleeping = op == QLatin1String(proto::kScreensSleep);
        if (sink_)
            sink_(QString::fromLatin1(sleeping ? proto::kEventScreensDidSleep : proto::kEventScreensDidWake),
                  QJsonObject());
        return ok(true);
    }
    if (op == QLatin1String(proto::kShutdown)) {
        if (!state_->shutdown) return fail(QStringLiteral("\"shutdown\" is not available here"));
        // The handler runs inside this call, before the reply exists, so it has to keep the
        // service alive until handle() has returned.
        state_->shutdown();
        return ok(true);
    }
    if (op == QLatin1String(proto::kStatus)) {
        QJsonObject status = machine_.status();
        const QJsonObject values = MachineSettings::values(machine_);
        QJsonObject settings;
        // describe() decides which paths appear, and each gets its present value next to the text
        // on what it takes. Clients use this listing to find the paths for the set request.
        for (const auto& [path, help] : MachineSettings::describe())
            settings.insert(path, QJsonObject{{QLatin1String(proto::reply::kValue), values.value(path)},
                                              {QLatin1String(proto::reply::kTakes), help}});
        status.insert(QLatin1String(proto::reply::kSettings), settings);
        status.insert(QStringLiteral("savePanel"), savePanelState(machine_.system()));
        const QJsonObject runtime = state_->appRuntime.toJson();
        // The runtime's entries are merged into the top level, where insert() replaces an entry
        // with the same key. Its keys must therefore differ from those of the machine's status,
        // "savePanel" and the settings.
        for (auto it = runtime.begin(); it != runtime.end(); ++it)
            status.insert(it.key(), it.value());
        return ok(status);
    }
    if (op == QLatin1String(proto::kNotificationsAdd)) {
        RequestArguments args(arguments);
        return notificationsAdd(machine_, args, state_->clock());
    }
    // Each condition tests the optional and not the Reply inside it, so a failed Reply also counts
    // as an answer and is returned. The order matters only if two families claim the same op: the
    // earlier one wins.
    if (auto reply = handleInterfaceRequest(machine_, op, arguments, state_->clock())) return std::move(*reply);
    if (auto reply = handleFilePanelRequest(machine_, op, arguments)) return std::move(*reply);
    if (auto reply = handleAccessibilityRequest(machine_, op, arguments, state_->clock())) return std::move(*reply);
    if (auto reply = handlePowerUIRequest(machine_, op, arguments)) return std::move(*reply);
    if (auto reply = handleAssertionRequest(machine_, op, arguments, caller.pid)) return std::move(*reply);
    if (auto reply = handleAuthorizationRequest(machine_, op, arguments)) return std::move(*reply);
    if (auto reply = handleAppEnergyRequest(machine_, op, arguments)) return std::move(*reply);
    if (auto reply = handleBluetoothRequest(machine_, op, arguments, caller.pid)) return std::move(*reply);
    if (auto reply = handleClassicBluetoothRequest(machine_, op, arguments, caller.pid)) return std::move(*reply);
    if (auto reply = handleHidRequest(machine_, op, arguments, caller.pid)) return std::move(*reply);
    if (auto reply = handleUsbRequest(machine_, op, arguments)) return std::move(*reply);
    if (auto reply = handlePhoneRequest(machine_, op, arguments)) return std::move(*reply);
    if (auto reply = handlePowerDeliveryRequest(machine_, op, arguments)) return std::move(*reply);
    // The hot keys belong to the service and cannot use Machine::sendEvent(), so the handler is
    // given the sink directly. The same holds for the applications' runtime state below.
    if (auto reply = handleHotKeyRequest(state_->hotKeys, op, arguments, caller.pid, state_->clock(), sink_))
        return std::move(*reply);
    if (auto reply = handleAppRuntimeRequest(state_->appRuntime, op, arguments, caller.pid, sink_))
        return std::move(*reply);
    const auto it = handlers().find(op);
    // Reached only after the families above have all declined, so the op is unknown to the whole
    // service and not just to the table.
    if (it == handlers().end()) return fail(QStringLiteral("unknown op \"%1\"").arg(op));
    RequestArguments args(arguments);
    return it->second(machine_, args);
}

} // namespace sim
