/*
 * Works out what a simulated command-line device tool prints, how it exits and how long it takes,
 * and keeps the installed flag and the fault of each tool. runDeviceTool picks a function by tool
 * name; that function parses its own arguments, reads the phones from the PhoneModel and fills a
 * DeviceToolRun. The tool's fault is attached afterwards, so the answer is computed as if there
 * were none. setInstalled, setFault and clearFault tell the observer only when something really
 * changed.
 */
#include "sim/DeviceTools.h"

#include "platform/PropertyList.h"
#include "sim/PhoneModel.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

const QString kIdeviceId = QStringLiteral("idevice_id");
const QString kIdeviceInfo = QStringLiteral("ideviceinfo");
const QString kIdeviceDiagnostics = QStringLiteral("idevicediagnostics");

// Builds a run that prints on standard error alone and has no delay. The default status 1 is for a
// phone or entry that gives no answer; callers pass 2 for arguments or tools that are not
// accepted.
DeviceToolRun failed(const QString& tool, const QString& message, int status = 1)
{
    DeviceToolRun run;
    run.standardError = QStringLiteral("%1: %2\n").arg(tool, message);
    run.exitStatus = status;
    return run;
}

// "-u UDID" (or "--udid UDID") taken out of the arguments; empty when absent or without a value.
QString takeUdid(QStringList& arguments)
{
    // Only the first pair is taken. A second one stays in the list, where the callers' check of
    // what is left turns it into a usage error.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String("-u") && arguments.at(i) != QLatin1String("--udid")) continue;
        if (i + 1 >= arguments.size()) return {};
        const QString udid = arguments.at(i + 1);
        arguments.remove(i, 2);
        return udid;
    }
    return {};
}

// Removes every occurrence of both spellings, so a repeated switch counts once, and tells from the
// shrunken size whether there was one.
bool takeFlag(QStringList& arguments, const char* shortName, const char* longName)
{
    const qsizetype before = arguments.size();
    arguments.removeAll(QLatin1String(shortName));
    arguments.removeAll(QLatin1String(longName));
    return arguments.size() != before;
}

// The phone behind a tool's -u, or the run that says why it cannot be read.
const SimPhone* reachablePhone(const PhoneModel& phones, const QString& tool, const QString& udid, LockdownCall call,
                               DeviceToolRun& refusal)
{
    // refusal is written only when null is returned, so on success the caller goes on to fill the
    // same run.
    const SimPhone* phone = phones.find(udid);
    const std::int32_t code = PhoneModel::code(phone, call);
    if (code == 0) return phone;
    refusal =
        code == 1
            ? failed(tool, QStringLiteral("no device %1 is connected").arg(udid))
            : failed(tool, QStringLiteral("device %1 refused the connection (lockdown error %2)").arg(udid).arg(code));
    // A refusal by a known phone takes as long as its answer would: 1.5 seconds become 1500 ms.
    // Without a phone there is no delay to take over.
    if (phone) refusal.delayMs = std::llround(phone->delaySeconds * 1000);
    return nullptr;
}

// Writes one "key: value" line for each text, boolean or integer and skips values of other kinds.
// The values must be a dictionary, as the result of asDictionary is dereferenced directly.
QByteArray plainLines(const platform::Value& values)
{
    QByteArray out;
    for (const auto& [key, value] : *values.asDictionary()) {
        QString text;
        if (const auto s = value.asString())
            text = *s;
        else if (const auto b = value.asBool())
            text = *b ? QStringLiteral("true") : QStringLiteral("false");
        else if (const auto i = platform::propertyListInteger(value))
            text = QString::number(*i);
        else
            continue;
        out += (key + QStringLiteral(": ") + text + QLatin1Char('\n')).toUtf8();
    }
    return out;
}

DeviceToolRun listDevices(const PhoneModel& phones, const QStringList& arguments)
{
    // The whole list is compared, so exactly one switch is accepted; both together, or one with an
    // extra word, end in the usage error.
    const bool usb =
        arguments == QStringList{QStringLiteral("-l")} || arguments == QStringList{QStringLiteral("--list")};
    const bool wifi =
        arguments == QStringList{QStringLiteral("-n")} || arguments == QStringList{QStringLiteral("--network")};
    if (!usb && !wifi) return failed(kIdeviceId, QStringLiteral("usage: idevice_id -l | -n"), 2);
    DeviceToolRun run;
    // The listing does not go through reachablePhone, so a phone that refuses lockdown calls is
    // listed too and no delay is set. With no phone on the chosen link the run succeeds with empty
    // output.
    for (const SimPhone& phone : phones.phones())
        if (usb ? phone.usb : phone.wifi) run.standardOutput += phone.udid.toUtf8() + '\n';
    return run;
}

DeviceToolRun deviceInfo(const PhoneModel& phones, QStringList arguments)
{
    // takeUdid runs first, so the word after -u is the UDID even if it looks like a switch.
    // Whatever is left once the switches are out is an argument the tool does not take.
    const QString udid = takeUdid(arguments);
    const bool xml = takeFlag(arguments, "-x", "--xml");
    // The network switch only says how to reach the device; the simulated one is reached either way.
    takeFlag(arguments, "-n", "--network");
    if (udid.isEmpty() || !arguments.isEmpty())
        return failed(kIdeviceInfo, QStringLiteral("usage: ideviceinfo -u UDID [-x]"), 2);
    DeviceToolRun run;
    const SimPhone* phone = reachablePhone(phones, kIdeviceInfo, udid, LockdownCall::values, run);
    if (!phone) return run;
    const platform::Value values = PhoneModel::deviceValues(*phone);
    run.standardOutput = xml ? platform::writePropertyListXml(values).value_or(QByteArray()) : plainLines(values);
    run.delayMs = std::llround(phone->delaySeconds * 1000);
    return run;
}

DeviceToolRun diagnostics(const PhoneModel& phones, QStringList arguments)
{
    const QString udid = takeUdid(arguments);
    takeFlag(arguments, "-n", "--network");
    // Two words must remain, ioregentry and a name. The name is judged only after the phone has
    // answered, so an unreachable phone is reported ahead of an unknown entry.
    if (udid.isEmpty() || arguments.size() != 2 || arguments.at(0) != QLatin1String("ioregentry"))
        return failed(kIdeviceDiagnostics, QStringLiteral("usage: idevicediagnostics -u UDID ioregentry NAME"), 2);
    DeviceToolRun run;
    const SimPhone* phone = reachablePhone(phones, kIdeviceDiagnostics, udid, LockdownCall::battery, run);
    if (!phone) return run;
    if (arguments.at(1) != QLatin1String("AppleSmartBattery"))
        return failed(kIdeviceDiagnostics, QStringLiteral("no registry entry named %1").arg(arguments.at(1)));
    run.standardOutput = platform::writePropertyListXml(PhoneModel::batteryRegistry(*phone)).value_or(QByteArray());
    run.delayMs = std::llround(phone->delaySeconds * 1000);
    return run;
}

} // namespace

const QStringList& DeviceTools::names()
{
    static const QStringList names{kIdeviceId, kIdeviceInfo, kIdeviceDiagnostics};
    return names;
}

const std::map<QString, ToolFault>& DeviceTools::faultNames()
{
    static const std::map<QString, ToolFault> names{{QStringLiteral("none"), ToolFault::none},
                                                    {QStringLiteral("hang"), ToolFault::hang},
                                                    {QStringLiteral("flood-stderr"), ToolFault::floodStderr},
                                                    {QStringLiteral("garbage"), ToolFault::garbage},
                                                    {QStringLiteral("noexec"), ToolFault::noexec}};
    return names;
}

QString DeviceTools::faultName(ToolFault fault)
{
    // The table is keyed by name, so finding a name by its fault means walking it.
    for (const auto& [name, f] : faultNames())
        if (f == fault) return name;
    return {};
}

void DeviceTools::setInstalled(bool on)
{
    if (installed_ == on) return;
    installed_ = on;
    changed();
}

ToolFault DeviceTools::fault(const QString& tool) const
{
    const auto it = faults_.find(tool);
    return it == faults_.end() ? ToolFault::none : it->second;
}

DeviceTools::Done DeviceTools::setFault(const QString& tool, ToolFault fault)
{
    if (!names().contains(tool))
        return Done::failure(QStringLiteral("no tool \"%1\" (%2)").arg(tool, names().join(QStringLiteral(", "))));
    // The comparison goes through fault(), so setting none on a tool without an entry counts as no
    // change.
    if (this->fault(tool) == fault) return Done::success();
    // None is stored by removing the entry, which is why fault() can read a missing entry as none.
    if (fault == ToolFault::none)
        faults_.erase(tool);
    else
        faults_[tool] = fault;
    changed();
    return Done::success();
}

void DeviceTools::clearFault(ToolFault fault)
{
    // Comparing sizes gives one call to the observer however many tools were freed, and no call
    // when none was.
    const auto before = faults_.size();
    std::erase_if(faults_, [&](const auto& entry) { return entry.second == fault; });
    if (faults_.size() != before) changed();
}

QJsonObject DeviceTools::toJson() const
{
    QJsonObject faults;
    // Walks names() and not faults_, so a tool without a fault is listed as "none".
    for (const QString& tool : names())
        faults.insert(tool, faultName(fault(tool)));
    return {{QStringLiteral("installed"), installed_}, {QStringLiteral("faults"), faults}};
}

void DeviceTools::changed() const
{
    // Runs after the new state is in place, so an observer that reads this object sees the changed
    // values.
    if (observer_) observer_();
}

DeviceToolRun runDeviceTool(const PhoneModel& phones, const QString& tool, const QStringList& arguments)
{
    DeviceToolRun run;
    if (tool == kIdeviceId)
        run = listDevices(phones, arguments);
    else if (tool == kIdeviceInfo)
        run = deviceInfo(phones, arguments);
    else if (tool == kIdeviceDiagnostics)
        run = diagnostics(phones, arguments);
    else
        return failed(tool, QStringLiteral("not a device tool of the simulated Mac"), 2);
    // Set last because the branches above assign a whole new run. It also applies to runs that
    // failed, so a usage error of a tool set to hang still carries the hang.
    run.fault = phones.tools().fault(tool);
    return run;
}

} // namespace sim
