#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace sim {

class Machine;

// The machine's switches by dotted path ("battery.cycleCount", "smc.openFails",
// "apps.<bundle>.ignoresQuit", …): one table that scenarios and the "set" request
// both go through, so each field is checked in one place. Values are typed JSON
// (true, 42, "text", arrays and objects where a field holds a list).
class MachineSettings {
public:
    // Each path with a short description of the value it takes.
    static std::vector<std::pair<QString, QString>> describe();
    static bool isSetting(const QString& path);
    // Paths that refer to what other paths set up ("apps.<bundle>.ignoresQuit" needs the
    // application list), so a scenario applies them after the rest.
    static bool appliesLast(const QString& path);
    // Changes one field of the machine's configuration. The caller rebuilds the
    // machine's derived state afterwards (Machine::set does both).
    static platform::Result<void, QString> apply(Machine& machine, const QString& path, const QJsonValue& value);
    // The current value of every path of the table.
    static QJsonObject values(Machine& machine);

private:
    struct Setting;
    static const std::vector<Setting>& table();
    static platform::Result<void, QString> applyAppSwitch(Machine& machine, const QString& path,
                                                          const QJsonValue& value);
};

} // namespace sim
