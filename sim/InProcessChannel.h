#pragma once

#include "platform/sim/SimChannel.h"
#include "platform/sim/SimEventDispatch.h"

#include <QtCore/QStringList>

#include <memory>
#include <mutex>

namespace sim {

class Machine;
class MachineService;

// A platform::SimChannel straight onto a MachineService in this process, so the
// platform backends and the services above them run in unit tests against a simulated
// Mac without a daemon. Calls are serialised by a lock; events reach every subscribed
// handler synchronously, on the thread whose call caused them, before that call
// returns (a handler may call back into the channel). The machine never goes away, so
// SimChannel::kReattachedEvent never comes.
class InProcessChannel final : public platform::SimChannel {
public:
    // Serves the given service, which must outlive the channel.
    explicit InProcessChannel(MachineService& service);
    // Owns the machine and a service over it.
    explicit InProcessChannel(std::unique_ptr<Machine> machine);
    ~InProcessChannel() override;
    InProcessChannel(const InProcessChannel&) = delete;
    InProcessChannel& operator=(const InProcessChannel&) = delete;

    // Interface: platform::SimChannel
    platform::SimSubscription subscribe(const QStringList& events, EventHandler handler) override;

    // Moves the machine's time forward by realSeconds scaled by its speed, under the channel's lock.
    void tick(double realSeconds);

protected:
    platform::Result<QJsonValue, QString> send(const QString& op, const QJsonObject& arguments) override;

private:
    void deliver(const QString& event, const QJsonObject& fields);

    std::unique_ptr<Machine> ownedMachine_;
    std::unique_ptr<MachineService> ownedService_;
    MachineService& service_;
    std::recursive_mutex mutex_;
    platform::SimEventDispatch dispatch_;
};

} // namespace sim
