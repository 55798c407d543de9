#include "platform/linux/LogindSleepWake.h"

namespace platform {

LogindSleepWake::LogindSleepWake(QDBusConnection bus, QObject* parent) : SleepWake(parent)
{
    // A match on the signal alone: logind need not be running yet, and a restarted logind is heard again.
    listening_ = bus.isConnected() && bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kObjectPath),
                                                  QString::fromLatin1(kInterface), QString::fromLatin1(kSignal), this,
                                                  SLOT(prepareForSleep(bool)));
}

void LogindSleepWake::prepareForSleep(bool start)
{
    if (start)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}

} // namespace platform
