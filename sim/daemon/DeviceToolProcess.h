#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace sim {

// ambrel-sim run under a device tool's name (idevice_id, ideviceinfo, idevicediagnostics): asks the simulator that
// serves AMBREL_HOME for the run's answer, waits the time the phone takes, then prints it, or carries out the
// tool's fault (hang forever, flood standard error, print bytes that are not UTF-8). The exit status of the run;
// 1 with a message on standard error when no simulator answers.
int runAsDeviceTool(const QString& tool, const QStringList& arguments);

} // namespace sim
