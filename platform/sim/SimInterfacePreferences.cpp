/*
 * Answers reads from a shared Known block and refreshes it behind them. Each read calls ask(),
 * which has at most one request under way on the queue; the reply is posted through the scheduler,
 * and that posted step is where the values are written. The constructor asks once, so an answer
 * may already be there at the first read.
 */
#include "platform/sim/SimInterfacePreferences.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

namespace platform {

namespace ui = simproto::interface;

ScrollerStyle toScrollerStyle(const QJsonValue& reply)
{
    const QJsonValue style = reply.toObject().value(QLatin1String(ui::kScrollerStyle));
    return style == QJsonValue(QLatin1String(ui::kLegacy)) ? ScrollerStyle::legacy : ScrollerStyle::overlay;
}

bool toReduceMotion(const QJsonValue& reply)
{
    return reply.toObject().value(QLatin1String(ui::kReduceMotion)).toBool(false);
}

SimInterfacePreferences::SimInterfacePreferences(SimChannel& channel, Scheduler& scheduler,
                                                 std::shared_ptr<SerialQueue> queue)
    : channel_(channel), scheduler_(scheduler), known_(std::make_shared<Known>()), queue_(std::move(queue))
{
    if (!queue_) queue_ = std::make_shared<SerialQueue>(QStringLiteral("sim-interface-preferences"));
    ask();
}

SimInterfacePreferences::~SimInterfacePreferences()
{
    // The queued lambda holds plain references to the channel and the scheduler, so it must finish
    // before they can go. An answer already posted holds just a weak pointer to Known and does
    // nothing once that is gone.
    queue_->sync([] {});
}

ScrollerStyle SimInterfacePreferences::preferredScrollerStyle() const
{
    ask();
    return known_->style;
}

bool SimInterfacePreferences::reduceMotion() const
{
    ask();
    return known_->reduceMotion;
}

void SimInterfacePreferences::ask() const
{
    // One request at a time: a burst of layouts asks once.
    if (known_->asking) return;
    known_->asking = true;
    queue_->async([&channel = channel_, &scheduler = scheduler_, weak = std::weak_ptr<Known>(known_)] {
        const auto reply = channel.call(QString::fromLatin1(ui::kPreferences));
        std::optional<QJsonValue> answer;
        if (reply) answer = reply.value();
        scheduler.post([weak, answer] {
            const auto known = weak.lock();
            if (!known) return;
            // Cleared before the answer is checked, so a failed request keeps the old values and
            // the next read asks again.
            known->asking = false;
            if (!answer) return;
            known->style = toScrollerStyle(*answer);
            known->reduceMotion = toReduceMotion(*answer);
        });
    });
}

} // namespace platform
