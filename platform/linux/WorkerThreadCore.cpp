#include "platform/linux/WorkerThreadCore.h"

#include "platform/SerialQueue.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

namespace {

#if defined(__linux__)
// The cores the process could use when the workers' core was chosen: where a released thread may run again.
std::optional<cpu_set_t> gAllowedAtChoice;
// The process's policy then: a kept thread runs as batch work only when it was the default.
int gPolicyAtChoice = SCHED_OTHER;
#endif

} // namespace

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
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) gAllowedAtChoice = set;
    gPolicyAtChoice = ::sched_getscheduler(0);
#endif
    SerialQueue::setWorkerCore(coreForWorkerThreads());
}

void keepThreadWithWorkers(bool keep)
{
#if defined(__linux__)
    if (!gAllowedAtChoice) return;
    if (keep) {
        SerialQueue::holdCallingThreadToWorkerCore();
        return;
    }
    if (!SerialQueue::workerCore()) return;
    // Refused (the core was taken from the process since), the thread stays where it is.
    ::pthread_setaffinity_np(::pthread_self(), sizeof *gAllowedAtChoice, &*gAllowedAtChoice);
    if (gPolicyAtChoice == SCHED_OTHER) {
        const sched_param none{};
        ::pthread_setschedparam(::pthread_self(), SCHED_OTHER, &none);
    }
#else
    static_cast<void>(keep);
#endif
}

} // namespace platform
