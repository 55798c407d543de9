#pragma once

#include "platform/Result.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <functional>
#include <limits>
#include <memory>

namespace sim {

class Machine;

// Answers the requests of platform/sim/SimProtocol.h against one Machine, with
// no transport of its own: the daemon feeds it lines from its socket, and the
// in-process channel of the tests calls it directly. Not thread-safe: callers
// serialise (the daemon runs it on its main thread).
class MachineService {
public:
    using EventSink = std::function<void(const QString& event, const QJsonObject& fields)>;

    // Takes over the machine's change callback (one service per machine) until destroyed.
    explicit MachineService(Machine& machine);
    ~MachineService();

    // Who sent a request, as the kernel tells about its connection: the process behind it (0 in the same process).
    struct Caller {
        qint64 pid = 0;
    };

    // One request. "subscribe" is the transport's business and is refused here.
    platform::Result<QJsonValue, QString> handle(const QString& op, const QJsonObject& arguments)
    {
        return handle(op, arguments, Caller{});
    }
    platform::Result<QJsonValue, QString> handle(const QString& op, const QJsonObject& arguments, const Caller& caller);
    // The process has closed its last connection: what it held goes (its power assertions), as with a process that
    // ends on a Mac.
    void processGone(qint64 pid);

    // Receives the machine's events (e.g. "powerSourcesChanged"), once per change.
    void setEventSink(EventSink sink);

    // Moves the physics forward by realSeconds of wall time, scaled by the machine's speed factor, and by at most
    // maxSimulatedSeconds, as the clock's own tick (Machine::tick: the power sources follow the gauge).
    void tick(double realSeconds, double maxSimulatedSeconds = std::numeric_limits<double>::infinity());

    // Runs on "shutdown" (the daemon stops itself there). Without one, "shutdown" is refused.
    void setShutdownHandler(std::function<void()> handler);

    // What dates a delivered user notification: the wall clock (UTC) unless set.
    void setClock(std::function<QDateTime()> clock);

    Machine& machine() { return machine_; }

private:
    Machine& machine_;
    EventSink sink_;
    struct State;
    std::unique_ptr<State> state_;
};

// Loads a scenario by name (one of the files built in from sim/scenarios/, without
// ".json") or by path to a JSON file.
platform::Result<std::unique_ptr<Machine>, QString> loadScenario(const QString& nameOrPath);

// The scenario used when none is named.
inline constexpr const char* kDefaultScenario = "laptop-apple-silicon-battery";

} // namespace sim
