#pragma once

#include "platform/ChildProcess.h"
#include "platform/PrivilegedRunner.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <functional>
#include <map>
#include <optional>

namespace platform {

// The simulated Mac's answer to one "auth.prompt"; none for a reply it does not recognise.
std::optional<PrivilegedRunOutcome::Authorization> toAuthorization(const QJsonValue& reply);

// The password prompt of the simulated Mac: the Mac counts each prompt and answers as scripted ("ambrel-sim auth
// grant|cancel|fail"); a granted run starts the simulated Mac's own stand-in of the tool as a child of this process
// and waits for it. Only the tools the simulated Mac has are run: anything else fails before the prompt.
// Thread-safe as the channel is; blocking.
class SimPrivilegedRunner final : public PrivilegedRunner {
public:
    using ChildRunner = std::function<ChildExit(const QString& program, const QStringList& arguments, int timeoutMs)>;

    // tools maps a tool's path on the Mac to the program that stands in for it (for "/usr/bin/pmset", the
    // simulator under the name pmset in its runtime folder).
    SimPrivilegedRunner(SimChannel& channel, std::map<QString, QString> tools, ChildRunner runChild = runChildProcess);

    // The stand-ins ambrel-sim provides in its runtime folder.
    static std::map<QString, QString> simulatorTools(const QString& runtimeFolder);

    // Interface: PrivilegedRunner
    PrivilegedRunOutcome run(const QString& tool, const QStringList& arguments) override;

private:
    SimChannel& channel_;
    std::map<QString, QString> tools_;
    ChildRunner runChild_;
};

} // namespace platform
