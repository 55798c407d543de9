#include "platform/sim/SimSleepWake.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QPointer>

namespace platform {

namespace {

// The channel's events and the signal each becomes.
struct EventSignal {
    const char* event;
    void (SleepWake::*signal)();
};
constexpr EventSignal kEventSignals[] = {
    {simproto::kEventSystemWillSleep, &SleepWake::willSleep},
    {simproto::kEventSystemDidWake, &SleepWake::didWake},
    {simproto::kEventScreensDidSleep, &SleepWake::screensDidSleep},
    {simproto::kEventScreensDidWake, &SleepWake::screensDidWake},
};

} // namespace

SimSleepWake::SimSleepWake(SimChannel& channel, Scheduler& scheduler, QObject* parent) : SleepWake(parent)
{
    QStringList events;
    for (const EventSignal& e : kEventSignals)
        events << QString::fromLatin1(e.event);
    // A signal posted just before this object goes still runs later; the QPointer is checked on the main thread,
    // where this object is destroyed.
    QPointer<SimSleepWake> self(this);
    subscription_ = channel.subscribe(events, [self, &scheduler](const QString& event, const QJsonObject&) {
        for (const EventSignal& e : kEventSignals) {
            if (event != QLatin1String(e.event)) continue;
            scheduler.post([self, signal = e.signal] {
                if (self) Q_EMIT(self.data()->*signal)();
            });
            return;
        }
    });
}

SimSleepWake::~SimSleepWake() = default;

} // namespace platform
