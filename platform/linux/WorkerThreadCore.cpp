#include "platform/linux/WorkerThreadCore.h"

#include "platform/SerialQueue.h"

#include <sched.h>

namespace platform {

std::optional<int> workerCoreAmong(const std::vector<int>& allowed, int current)
{
    if (allowed.size() < 2) return std::nullopt;
    std::optional<int> first;
    for (const int core : allowed) {
        if (current >= 0 && core > current) return core;
        if (!first && core != current) first = core;
    }
    return first;
}

std::optional<int> coreForWorkerThreads()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
    std::vector<int> allowed;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) allowed.push_back(core);
    return workerCoreAmong(allowed, ::sched_getcpu());
#else
    return std::nullopt;
#endif
}

void keepWorkerThreadsOnOneCore()
{
    SerialQueue::setWorkerCore(coreForWorkerThreads());
}

} // namespace platform
