#include "platform/sim/SimSleepWake.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QPointer>

namespace platform {

SimSleepWake::SimSleepWake(SimChannel& channel, Scheduler& scheduler, QObject* parent) : SleepWake(parent)
{
    // A signal posted just before this object goes still runs later; the QPointer is checked on the main thread,
    // where this object is destroyed.
    QPointer<SimSleepWake> self(this);
    subscription_ = channel.subscribe(
        {QString::fromLatin1(simproto::kEventSystemWillSleep), QString::fromLatin1(simproto::kEventSystemDidWake)},
        [self, &scheduler](const QString& event, const QJsonObject&) {
            const bool sleeping = event == QLatin1String(simproto::kEventSystemWillSleep);
            if (!sleeping && event != QLatin1String(simproto::kEventSystemDidWake)) return;
            scheduler.post([self, sleeping] {
                if (!self) return;
                if (sleeping)
                    Q_EMIT self->willSleep();
                else
                    Q_EMIT self->didWake();
            });
        });
}

SimSleepWake::~SimSleepWake() = default;

} // namespace platform
