/*
 * Picks the queue for a device reader; without one in the context, separate calls yield separate
 * queues.
 */
#include "devices/DeviceSourceContext.h"

#include "platform/SerialQueue.h"

namespace devices {

std::shared_ptr<platform::SerialQueue> deviceReadQueue(const DeviceSourceContext& context, const char* label)
{
    if (context.readQueue) return context.readQueue;
    return std::make_shared<platform::SerialQueue>(QString::fromLatin1(label));
}

} // namespace devices
