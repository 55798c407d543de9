/*
 * Plays haptic patterns by queuing one request for each to the simulator and ignoring the reply.
 * The pattern becomes its wire name before it is queued, so the job carries only a string and the
 * channel.
 */
#include "platform/sim/SimHapticFeedback.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

namespace platform {

namespace hp = simproto::haptics;

QString toHapticPatternName(HapticPattern pattern)
{
    switch (pattern) {
    case HapticPattern::generic:
        return QString::fromLatin1(hp::kGeneric);
    case HapticPattern::alignment:
        return QString::fromLatin1(hp::kAlignment);
    case HapticPattern::levelChange:
        return QString::fromLatin1(hp::kLevelChange);
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler's switch
    // warning can point out a pattern added later without a name.
    return QString::fromLatin1(hp::kGeneric);
}

SimHapticFeedback::SimHapticFeedback(SimChannel& channel, std::shared_ptr<SerialQueue> queue)
    : channel_(channel), queue_(std::move(queue))
{
    // A queue passed in may be shared; the destructor then also waits for the other work queued
    // ahead of it.
    if (!queue_) queue_ = std::make_shared<SerialQueue>(QStringLiteral("sim-haptics"));
}

SimHapticFeedback::~SimHapticFeedback()
{
    // The queued requests still use the channel; they finish before it can go.
    queue_->sync([] {});
}

void SimHapticFeedback::perform(HapticPattern pattern)
{
    queue_->async([&channel = channel_, name = toHapticPatternName(pattern)] {
        (void)channel.call(QString::fromLatin1(hp::kPerform), {{QLatin1String(hp::kPattern), name}});
    });
}

} // namespace platform
