#include "sim/MachineService.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineSettings.h"
#include "sim/RequestArguments.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QJsonArray>

#include <cmath>
#include <limits>
#include <map>

namespace sim {

namespace proto = platform::simproto;

namespace {

using Reply = platform::Result<QJsonValue, QString>;

constexpr double kLargestSafeInteger = 9007199254740991.0;   // 2^53 - 1
constexpr double kMaxStepSeconds = 7 * 24 * 3600.0;
constexpr int kMaxOutputSize = 4096;

Reply ok(QJsonValue value) { return Reply::success(std::move(value)); }
Reply fail(QString error) { return Reply::failure(std::move(error)); }

QString smcResultName(std::uint8_t result)
{
    switch (result) {
    case kSmcResultKeyNotFound: return QStringLiteral("key not found");
    case kSmcResultNotReadable: return QStringLiteral("not readable");
    case kSmcResultNotWritable: return QStringLiteral("not writable");
    case kSmcResultSizeMismatch: return QStringLiteral("size mismatch");
    case kSmcResultError: return QStringLiteral("refused by the firmware");
    default: return QStringLiteral("error");
    }
}

QJsonObject brief(const Machine& machine)
{
    const BatteryReading r = machine.batteryReading();
    return {
        {QStringLiteral("percent"), r.percent},
        {QStringLiteral("state"), QString::fromLatin1(flowStateName(r.state))},
        {QStringLiteral("currentMa"), static_cast<qint64>(std::llround(r.currentMa))},
        {QStringLiteral("onAC"), r.onAC},
    };
}

Reply powerSourcesSnapshot(Machine& m, RequestArguments&)
{
    const auto snapshot = m.powerSources();
    if (!snapshot) return ok(QJsonValue());
    QJsonArray descriptions;
    for (const auto& d : snapshot->descriptions)
        descriptions.append(d ? platform::Value(*d).toTaggedJson() : QJsonValue());
    return ok(QJsonObject{{QStringLiteral("descriptions"), descriptions},
                          {QStringLiteral("providing"), snapshot->providingPowerSourceType}});
}

QJsonArray ids(const std::vector<platform::RegistryEntryId>& entries)
{
    QJsonArray out;
    for (const auto id : entries) out.append(QString::number(id));
    return out;
}

Reply smcRead(Machine& m, RequestArguments& args)
{
    const QString name = args.text("key");
    if (args.failed()) return fail(args.error());
    const auto key = fourCharCode(name);
    if (!key) return fail(QStringLiteral("argument \"key\": expected four ASCII characters"));
    const auto info = m.smcKeys().info(*key);
    if (!info) return fail(QStringLiteral("no SMC key \"%1\"").arg(name));
    const QString type = fourCharString(info->type);
    QJsonObject out{{QStringLiteral("key"), name},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("size"), static_cast<qint64>(info->size)},
                    {QStringLiteral("writable"), m.smcKeys().isWritable(*key)}};
    QByteArray bytes;
    if (info->size == 0 || m.smcKeys().read(*key, &bytes) != kSmcResultSuccess) {
        out.insert(QStringLiteral("gated"), true);
        out.insert(QStringLiteral("hex"), QString());
        out.insert(QStringLiteral("value"), QJsonValue());
        return ok(out);
    }
    out.insert(QStringLiteral("hex"), QString::fromLatin1(bytes.toHex()));
    const auto value = decodeSmcValue(type, bytes);
    out.insert(QStringLiteral("value"), value ? QJsonValue(*value) : QJsonValue());
    return ok(out);
}

Reply smcWrite(Machine& m, RequestArguments& args)
{
    const QString name = args.text("key");
    const QString hex = args.text("hex");
    if (args.failed()) return fail(args.error());
    const auto key = fourCharCode(name);
    if (!key) return fail(QStringLiteral("argument \"key\": expected four ASCII characters"));
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.isEmpty() || bytes.size() > 32 || bytes.toHex() != hex.toLower().toLatin1())
        return fail(QStringLiteral("argument \"hex\": expected 1 to 32 bytes as hex text"));
    const std::uint8_t result = m.smcWrite(*key, bytes);
    if (result != kSmcResultSuccess)
        return fail(QStringLiteral("SMC write to %1 refused (result %2: %3)").arg(name).arg(result).arg(smcResultName(result)));
    return ok(QJsonObject{{QStringLiteral("key"), name}, {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())}});
}

Reply smcCall(Machine& m, RequestArguments& args)
{
    const auto connection = static_cast<platform::SmcUserClient::Connection>(args.integer("connection", 0, 4294967295.0));
    const auto selector = static_cast<std::uint32_t>(args.integer("selector", 0, 4294967295.0));
    const QByteArray input = args.base64("input");
    const auto outputSize = static_cast<std::size_t>(args.integer("outputSize", 0, kMaxOutputSize));
    if (args.failed()) return fail(args.error());
    QByteArray output;
    const platform::KernReturn kr = m.smcCall(connection, selector, input, outputSize, &output);
    return ok(QJsonObject{{QStringLiteral("kr"), kr}, {QStringLiteral("output"), QString::fromLatin1(output.toBase64())}});
}

Reply displaysList(Machine& m, RequestArguments&)
{
    QJsonArray out;
    for (const auto& d : m.system().displays())
        out.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(d.id)}, {QStringLiteral("builtin"), d.builtin}});
    return ok(out);
}

Reply workspaceApps(Machine& m, RequestArguments&)
{
    QJsonArray out;
    for (const auto& a : m.system().runningApps())
        out.append(QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(a.pid)},
                               {QStringLiteral("bundleIdentifier"), a.bundleIdentifier},
                               {QStringLiteral("name"), a.name}});
    return ok(out);
}

using Handler = Reply (*)(Machine&, RequestArguments&);

const std::map<QString, Handler>& handlers()
{
    static const std::map<QString, Handler> table{
        {QString::fromLatin1(proto::kPowerSourcesSnapshot), powerSourcesSnapshot},
        {QString::fromLatin1(proto::kRegistryMatching),
         [](Machine& m, RequestArguments& a) {
             const QString cls = a.text("class");
             return a.failed() ? fail(a.error()) : ok(ids(m.registry().matching(cls)));
         }},
        {QString::fromLatin1(proto::kRegistryClassName),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry("entry");
             if (a.failed()) return fail(a.error());
             const auto cls = m.registry().className(id);
             return ok(cls ? QJsonValue(*cls) : QJsonValue());
         }},
        {QString::fromLatin1(proto::kRegistryProperties),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry("entry");
             if (a.failed()) return fail(a.error());
             const auto props = m.registry().properties(id);
             return ok(props ? platform::Value(*props).toTaggedJson() : QJsonValue());
         }},
        {QString::fromLatin1(proto::kRegistryProperty),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry("entry");
             const QString key = a.text("key");
             if (a.failed()) return fail(a.error());
             const auto value = m.registry().property(id, key);
             return ok(value ? value->toTaggedJson() : QJsonValue());
         }},
        {QString::fromLatin1(proto::kRegistryRoot),
         [](Machine& m, RequestArguments&) { return ok(QString::number(m.registry().root())); }},
        {QString::fromLatin1(proto::kRegistryChildren),
         [](Machine& m, RequestArguments& a) {
             const auto id = a.entry("entry");
             return a.failed() ? fail(a.error()) : ok(ids(m.registry().children(id)));
         }},
        {QString::fromLatin1(proto::kRegistryDump), [](Machine& m, RequestArguments&) { return ok(m.registry().dump()); }},
        {QString::fromLatin1(proto::kSmcOpen),
         [](Machine& m, RequestArguments& a) {
             const auto service = a.entry("service");
             const auto type = static_cast<std::uint32_t>(a.integer("type", 0, 4294967295.0));
             if (a.failed()) return fail(a.error());
             platform::SmcUserClient::Connection connection = 0;
             const platform::KernReturn kr = m.smcOpen(service, type, &connection);
             return ok(QJsonObject{{QStringLiteral("kr"), kr}, {QStringLiteral("connection"), static_cast<qint64>(connection)}});
         }},
        {QString::fromLatin1(proto::kSmcClose),
         [](Machine& m, RequestArguments& a) {
             const auto connection = a.integer("connection", 0, 4294967295.0);
             if (a.failed()) return fail(a.error());
             return ok(QJsonObject{
                 {QStringLiteral("kr"), m.smcClose(static_cast<platform::SmcUserClient::Connection>(connection))}});
         }},
        {QString::fromLatin1(proto::kSmcCall), smcCall},
        {QString::fromLatin1(proto::kSmcRead), smcRead},
        {QString::fromLatin1(proto::kSmcWrite), smcWrite},
        {QString::fromLatin1(proto::kSystemInfo),
         [](Machine& m, RequestArguments&) {
             const SystemConfig& c = m.system().config();
             return ok(QJsonObject{{QStringLiteral("major"), c.major},
                                   {QStringLiteral("minor"), c.minor},
                                   {QStringLiteral("patch"), c.patch},
                                   {QStringLiteral("versionString"), m.system().versionString()},
                                   {QStringLiteral("lowPowerMode"), c.lowPowerMode}});
         }},
        {QString::fromLatin1(proto::kSystemSysctl),
         [](Machine& m, RequestArguments& a) {
             const QString name = a.text("name");
             if (a.failed()) return fail(a.error());
             const auto value = m.system().sysctl(name);
             if (!value) return ok(QJsonValue());
             return ok(QJsonObject{{QStringLiteral("value"), QString::fromLatin1(value->toBase64())}});
         }},
        {QString::fromLatin1(proto::kDisplaysList), displaysList},
        {QString::fromLatin1(proto::kDisplaysLoad),
         [](Machine& m, RequestArguments&) { return ok(!m.system().displayLibraryMissing()); }},
        {QString::fromLatin1(proto::kDisplaysGetBrightness),
         [](Machine& m, RequestArguments& a) {
             const auto display = static_cast<std::uint32_t>(a.integer("display", 0, 4294967295.0));
             if (a.failed()) return fail(a.error());
             double brightness = 0;
             const std::int32_t status = m.displayBrightness(display, &brightness);
             return ok(QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("brightness"), brightness}});
         }},
        {QString::fromLatin1(proto::kDisplaysSetBrightness),
         [](Machine& m, RequestArguments& a) {
             const auto display = static_cast<std::uint32_t>(a.integer("display", 0, 4294967295.0));
             const double brightness = a.number("brightness", -std::numeric_limits<double>::max(),
                                                std::numeric_limits<double>::max());
             if (a.failed()) return fail(a.error());
             return ok(QJsonObject{{QStringLiteral("status"), m.setDisplayBrightness(display, brightness)}});
         }},
        {QString::fromLatin1(proto::kWorkspaceApps), workspaceApps},
        {QString::fromLatin1(proto::kWorkspaceTerminate),
         [](Machine& m, RequestArguments& a) {
             const auto pid = a.integer("pid", -kLargestSafeInteger, kLargestSafeInteger);
             return a.failed() ? fail(a.error()) : ok(m.terminateApp(pid));
         }},
        {QString::fromLatin1(proto::kWorkspaceForceTerminate),
         [](Machine& m, RequestArguments& a) {
             const auto pid = a.integer("pid", -kLargestSafeInteger, kLargestSafeInteger);
             return a.failed() ? fail(a.error()) : ok(m.forceTerminateApp(pid));
         }},
        {QString::fromLatin1(proto::kWorkspaceIsTerminated),
         [](Machine& m, RequestArguments& a) {
             const auto pid = a.integer("pid", -kLargestSafeInteger, kLargestSafeInteger);
             return a.failed() ? fail(a.error()) : ok(m.isAppTerminated(pid));
         }},
        {QString::fromLatin1(proto::kPlug),
         [](Machine& m, RequestArguments& a) {
             std::optional<double> watts;
             if (a.has("watts") && !a.isNull("watts")) watts = a.number("watts", 0, 500);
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
             const double percent = a.number("percent", 0, 100);
             if (a.failed()) return fail(a.error());
             const auto set = m.setLevel(percent);
             return set ? ok(brief(m)) : fail(set.error());
         }},
        {QString::fromLatin1(proto::kCurrent),
         [](Machine& m, RequestArguments& a) {
             // null returns the current to the model.
             std::optional<int> milliamps;
             if (!a.isNull("milliamps")) milliamps = static_cast<int>(a.integer("milliamps", -20000, 20000));
             if (a.failed()) return fail(a.error());
             m.setCurrentOverride(milliamps);
             return ok(brief(m));
         }},
        {QString::fromLatin1(proto::kTemperature),
         [](Machine& m, RequestArguments& a) {
             const double celsius = a.number("celsius", -40, 150);
             if (a.failed()) return fail(a.error());
             const auto set = m.setTemperature(celsius);
             return set ? ok(brief(m)) : fail(set.error());
         }},
        {QString::fromLatin1(proto::kSpeed),
         [](Machine& m, RequestArguments& a) {
             const double factor = a.number("factor", 0, 100000);
             if (a.failed()) return fail(a.error());
             const auto set = m.setSpeed(factor);
             return set ? ok(QJsonObject{{QStringLiteral("speed"), m.speed()}}) : fail(set.error());
         }},
        {QString::fromLatin1(proto::kStep),
         [](Machine& m, RequestArguments& a) {
             const double seconds = a.number("seconds", 0, kMaxStepSeconds);
             if (a.failed()) return fail(a.error());
             m.advance(seconds);
             return ok(brief(m));
         }},
        {QString::fromLatin1(proto::kLowPowerMode),
         [](Machine& m, RequestArguments& a) {
             const bool on = a.boolean("on");
             if (a.failed()) return fail(a.error());
             m.setLowPowerMode(on);
             return ok(QJsonObject{{QStringLiteral("lowPowerMode"), on}});
         }},
        {QString::fromLatin1(proto::kSet),
         [](Machine& m, RequestArguments& a) {
             const QString path = a.text("path");
             if (a.failed()) return fail(a.error());
             if (!a.has("value")) return fail(QStringLiteral("missing argument \"value\""));
             const auto set = m.set(path, a.raw("value"));
             if (!set) return fail(set.error() + QStringLiteral(" (\"status\" lists the settings)"));
             return ok(QJsonObject{{QStringLiteral("path"), path},
                                   {QStringLiteral("value"), MachineSettings::values(m).value(path)}});
         }},
    };
    return table;
}

} // namespace

struct MachineService::State {
    std::function<void()> shutdown;
};

MachineService::MachineService(Machine& machine) : machine_(machine), state_(std::make_unique<State>())
{
    machine_.setChangeCallback([this] {
        if (sink_) sink_(QString::fromLatin1(proto::kEventPowerSourcesChanged), QJsonObject());
    });
}

MachineService::~MachineService() { machine_.setChangeCallback({}); }

void MachineService::setEventSink(EventSink sink) { sink_ = std::move(sink); }

void MachineService::setShutdownHandler(std::function<void()> handler) { state_->shutdown = std::move(handler); }

void MachineService::tick(double realSeconds)
{
    if (!(realSeconds > 0) || !std::isfinite(realSeconds)) return;
    machine_.advance(realSeconds * machine_.speed());
}

platform::Result<QJsonValue, QString> MachineService::handle(const QString& op, const QJsonObject& arguments)
{
    if (op == QLatin1String(proto::kSubscribe))
        return fail(QStringLiteral("\"subscribe\" belongs to the connection, not to the machine"));
    if (op == QLatin1String(proto::kShutdown)) {
        if (!state_->shutdown) return fail(QStringLiteral("\"shutdown\" is not available here"));
        state_->shutdown();
        return ok(true);
    }
    if (op == QLatin1String(proto::kStatus)) {
        QJsonObject status = machine_.status();
        const QJsonObject values = MachineSettings::values(machine_);
        QJsonObject settings;
        for (const auto& [path, help] : MachineSettings::describe())
            settings.insert(path, QJsonObject{{QStringLiteral("value"), values.value(path)}, {QStringLiteral("takes"), help}});
        status.insert(QStringLiteral("settings"), settings);
        return ok(status);
    }
    const auto it = handlers().find(op);
    if (it == handlers().end()) return fail(QStringLiteral("unknown op \"%1\"").arg(op));
    RequestArguments args(arguments);
    return it->second(machine_, args);
}

} // namespace sim
