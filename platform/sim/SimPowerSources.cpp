/*
 * Reads the simulated Mac's power sources over the channel and turns the channel's change events
 * into a Qt signal. The signal carries no data, so a listener has to read the sources again.
 * Events pass from the channel's thread through the scheduler to the main thread. A reading with
 * temperature is kept with the raw reply it came from, so an unchanged reply is not decoded twice;
 * the plain snapshot is decoded on each call.
 */
#include "platform/sim/SimPowerSources.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

namespace platform {

std::optional<PowerSourcesSnapshot> toPowerSourcesSnapshot(const QJsonValue& reply)
{
    if (!reply.isObject()) return std::nullopt;
    const QJsonObject object = reply.toObject();
    const QJsonValue descriptions = object.value(QLatin1String(simproto::reply::kDescriptions));
    if (!descriptions.isArray()) return std::nullopt;

    PowerSourcesSnapshot snapshot;
    // Each entry keeps its position, usable or not: [null, a dictionary, 5] gives three
    // descriptions, of which the first and last are absent.
    for (const QJsonValue& entry : descriptions.toArray()) {
        const auto value = entry.isNull() ? std::nullopt : Value::fromTaggedJson(entry);
        if (value && value->isDictionary())
            snapshot.descriptions.emplace_back(*value->asDictionary());
        else
            snapshot.descriptions.emplace_back(std::nullopt);
    }
    snapshot.providingPowerSourceType = object.value(QLatin1String(simproto::reply::kProviding)).toString();
    return snapshot;
}

std::optional<PowerSourcesReading> toPowerSourcesReading(const QJsonValue& reply)
{
    std::optional<PowerSourcesSnapshot> snapshot = toPowerSourcesSnapshot(reply);
    if (!snapshot) return std::nullopt;
    PowerSourcesReading reading{std::move(*snapshot), std::nullopt};
    const QJsonValue temperature = reply.toObject().value(QLatin1String(simproto::reply::kBatteryTemperature));
    // Without a numeric temperature the reading still succeeds, with batteryTemperature left
    // empty.
    if (temperature.isDouble()) reading.batteryTemperature = temperature.toDouble();
    return reading;
}

SimPowerSources::SimPowerSources(SimChannel& channel, Scheduler& scheduler, QObject* parent)
    : PowerSources(parent), channel_(channel)
{
    // A signal posted just before this object goes still runs later; the QPointer is
    // checked on the main thread, where this object is destroyed.
    QPointer<SimPowerSources> self(this);
    // The callback holds the scheduler by reference and uses it on the channel's thread, so the
    // scheduler must live as long as the subscription.
    subscription_ = channel_.subscribe({QString::fromLatin1(simproto::kEventPowerSourcesChanged)},
                                       [self, &scheduler](const QString& event, const QJsonObject&) {
                                           // Back with a simulator after losing one: what changed meanwhile was not
                                           // announced.
                                           if (event != QLatin1String(simproto::kEventPowerSourcesChanged) &&
                                               event != QLatin1String(SimChannel::kReattachedEvent))
                                               return;
                                           // Emitting right here would run directly connected
                                           // slots on the channel's thread.
                                           scheduler.post([self] {
                                               if (self) Q_EMIT self->powerSourcesChanged();
                                           });
                                       });
}

SimPowerSources::~SimPowerSources() = default;

std::optional<PowerSourcesSnapshot> SimPowerSources::copySnapshot()
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kPowerSourcesSnapshot));
    if (!reply) return std::nullopt;
    return toPowerSourcesSnapshot(reply.value());
}

std::optional<PowerSourcesReading> SimPowerSources::copySnapshotWithBatteryTemperature()
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kPowerSourcesReading));
    if (!reply) return std::nullopt;
    {
        // The mutex is held for the comparison alone, not during the request or the decoding, so a
        // slow simulator does not block other threads on it.
        const std::lock_guard lock(lastReadingMutex_);
        // lastReading_ is empty before the first reading and after a malformed reply, so a
        // malformed reply is decoded anew each time.
        if (lastReading_ && reply.value() == lastReadingReply_) return lastReading_;
    }
    std::optional<PowerSourcesReading> reading = toPowerSourcesReading(reply.value());
    const std::lock_guard lock(lastReadingMutex_);
    // Reply and reading are replaced under one lock, so a reader never pairs one with the other's
    // predecessor. If two threads decode at once, the later store stays, and each returns its own
    // reading.
    lastReadingReply_ = reply.value();
    lastReading_ = reading;
    return reading;
}

} // namespace platform
