#pragma once

#include "platform/Paths.h"
#include "sim/DeviceTools.h"

#include <QtCore/QString>

#include <functional>

namespace sim {

// The simulated Mac's tool folder, where ambrel-sim serve puts itself under the device tools' names (symlinks to
// its own program) while the tools are installed. A tool with the noexec fault becomes a plain file without the
// execute bit. Whatever the folder holds under those names is the simulator's: it is replaced and removed freely.
class DeviceToolFolder {
public:
    using LogSink = std::function<void(const QString&)>;

    // The folder the app looks in first on the simulated Mac: <AMBREL_HOME>/sim-root/opt/homebrew/bin, or empty
    // without AMBREL_HOME (the real /opt/homebrew/bin is never touched).
    static QString folderFor(const platform::Paths& paths);

    DeviceToolFolder(QString folder, QString program, LogSink log);
    // Takes the tools out again, so a folder left behind does not point at a simulator that is gone.
    ~DeviceToolFolder();
    DeviceToolFolder(const DeviceToolFolder&) = delete;
    DeviceToolFolder& operator=(const DeviceToolFolder&) = delete;

    // Brings the folder in line with the tools (creating it as needed); failures are logged, the rest goes on.
    void follow(const DeviceTools& tools);

    QString path(const QString& tool) const;

private:
    void install(const QString& tool, ToolFault fault);
    void remove(const QString& tool);

    QString folder_;
    QString program_;
    LogSink log_;
};

} // namespace sim
