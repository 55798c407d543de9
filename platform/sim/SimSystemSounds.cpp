#include "platform/sim/SimSystemSounds.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

namespace platform {

namespace ss = simproto::sounds;

SimSystemSounds::SimSystemSounds(SimChannel& channel, std::unique_ptr<SystemSounds> audible,
                                 std::shared_ptr<SerialQueue> queue)
    : channel_(channel), audible_(std::move(audible)), queue_(std::move(queue))
{
    if (!queue_) queue_ = std::make_shared<SerialQueue>(QStringLiteral("sim-system-sounds"));
}

SimSystemSounds::~SimSystemSounds()
{
    // The queued requests still use the channel; they finish before it can go.
    queue_->sync([] {});
}

void SimSystemSounds::play(const QString& name)
{
    // A Mac without the sound plays nothing, so it has nothing to record.
    if (!isKnownName(name)) return;
    record(name);
    if (audible_) audible_->play(name);
}

void SimSystemSounds::beep()
{
    record(QString::fromLatin1(ss::kBeep));
    if (audible_) audible_->beep();
}

void SimSystemSounds::record(const QString& sound)
{
    queue_->async([&channel = channel_, sound] {
        (void)channel.call(QString::fromLatin1(ss::kPlay), {{QLatin1String(ss::kSound), sound}});
    });
}

} // namespace platform
