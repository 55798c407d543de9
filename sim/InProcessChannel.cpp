/*
 * Carries requests to a MachineService in the same process and its events back. A request goes
 * through send to the service under the lock; events come back through the sink set in the
 * constructor and on to dispatch_.
 */
#include "sim/InProcessChannel.h"

#include "sim/Machine.h"
#include "sim/MachineService.h"

namespace sim {

InProcessChannel::InProcessChannel(MachineService& service) : service_(service)
{
    service_.setEventSink([this](const QString& event, const QJsonObject& fields) { deliver(event, fields); });
}

// The machine must not be null. Members are initialised in the order the header declares them, so
// the machine, the service and the reference must stay in that order.
InProcessChannel::InProcessChannel(std::unique_ptr<Machine> machine)
    : ownedMachine_(std::move(machine)), ownedService_(std::make_unique<MachineService>(*ownedMachine_)),
      service_(*ownedService_)
{
    service_.setEventSink([this](const QString& event, const QJsonObject& fields) { deliver(event, fields); });
}

InProcessChannel::~InProcessChannel()
{
    // Waits for a call running on another thread before clearing the sink, which captures this and
    // would dangle in a service that outlives the channel.
    std::lock_guard lock(mutex_);
    service_.setEventSink({});
}

platform::Result<QJsonValue, QString> InProcessChannel::send(const QString& op, const QJsonObject& arguments)
{
    std::lock_guard lock(mutex_);
    return service_.handle(op, arguments);
}

platform::SimSubscription InProcessChannel::subscribe(const QStringList& events, EventHandler handler)
{
    return dispatch_.add(events, std::move(handler));
}

void InProcessChannel::tick(double realSeconds)
{
    std::lock_guard lock(mutex_);
    service_.tick(realSeconds);
}

void InProcessChannel::deliver(const QString& event, const QJsonObject& fields)
{
    // Runs inside a call, with the lock held; the lock is recursive so a handler may call back.
    dispatch_.deliver(event, fields);
}

} // namespace sim
