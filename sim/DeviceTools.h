#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <map>

namespace sim {

class PhoneModel;

// What the next runs of a tool do instead of answering.
enum class ToolFault {
    none,
    hang,        // never end
    floodStderr, // megabytes on standard error before the answer
    garbage,     // bytes that are not UTF-8 on standard output
    noexec,      // the installed file loses its execute bit
};

// The simulated Mac's device tools (idevice_id, ideviceinfo, idevicediagnostics): whether they are installed in its
// tool folder and the fault each one has. The daemon puts them on disk (sim/daemon/DeviceToolFolder); a tool run
// asks the simulator for its answer (runDeviceTool).
class DeviceTools {
public:
    using Done = platform::Result<void, QString>;

    // The three names, in the order they are listed.
    static const QStringList& names();
    // "none", "hang", "flood-stderr", "garbage", "noexec".
    static const std::map<QString, ToolFault>& faultNames();
    static QString faultName(ToolFault fault);

    bool installed() const { return installed_; }
    void setInstalled(bool on);
    ToolFault fault(const QString& tool) const;
    // An unknown tool is refused.
    Done setFault(const QString& tool, ToolFault fault);
    // Every tool with that fault goes back to answering.
    void clearFault(ToolFault fault);

    // Told after every change, so the folder on disk follows; one observer, the daemon's.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    // {"installed", "faults": {tool: fault}}
    QJsonObject toJson() const;

private:
    void changed() const;

    bool installed_ = true;
    std::map<QString, ToolFault> faults_;
    std::function<void()> observer_;
};

// One run of a tool as the simulator answers it: what it prints and how it ends. The running process carries out
// hang, floodStderr and garbage itself (noexec never gets this far).
struct DeviceToolRun {
    QByteArray standardOutput;
    QString standardError;
    int exitStatus = 0;
    // The time the phone asked about takes (`phone hang`), spent before anything is printed.
    std::int64_t delayMs = 0;
    ToolFault fault = ToolFault::none;
};

// The answer of tool (one of DeviceTools::names()) run with arguments, from the phones of the model:
//   idevice_id -l | -n                                    the UDIDs on USB | on Wi-Fi, one a line
//   ideviceinfo -u UDID [-x]                              the lockdown values, as XML with -x, else "Key: value" lines
//   idevicediagnostics -u UDID ioregentry AppleSmartBattery   the battery's registry entry as XML
// A phone that cannot be reached, or whose lockdown code is not 0, gives a message on standard error, nothing on
// standard output and exit status 1; so do arguments the tool does not take (status 2).
DeviceToolRun runDeviceTool(const PhoneModel& phones, const QString& tool, const QStringList& arguments);

} // namespace sim
