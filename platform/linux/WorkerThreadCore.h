#pragma once

#include <optional>
#include <vector>

namespace platform {

// Holds the threads of the process's serial queues to one core (SerialQueue::setWorkerCore). A menu-bar process
// idles nearly all day, and its workers wake a few times a minute each: left to the kernel, each stays on a core
// of its own and every wake-up finds that core asleep and its caches cold, where on one shared core the same
// wake-ups cost about a quarter less. The main thread stays free to run anywhere while a window is shown, so what a
// user waits for is not held back (keepThreadWithWorkers). Call it first in main(), before any queue starts.
void keepWorkerThreadsOnOneCore();

// Holds the calling thread to the workers' core (keep), or lets it run again on every core the process could use
// when keepWorkerThreadsOnOneCore() chose (not keep). For the main thread while the app rests: its wakes and the
// workers' then hand over on one core, where waking a thread on an idle core of its own costs several times more.
// Kept, it also runs as batch work, as the workers do, so neither side of a hand-over cuts the other's turn short;
// released, under the default policy again (a process started under another policy keeps it). Nothing before that
// choice, or when there was none (a single core).
void keepThreadWithWorkers(bool keep);

// The core for them: the next one the process may use after the one the calling thread runs on (that is where
// the main thread starts, and mostly stays), wrapping round; none when the process may use a single core.
std::optional<int> coreForWorkerThreads();

// The choice itself: of allowed (ascending), the first after current, else the first that is not current (current
// is negative when unknown); none for fewer than two cores.
std::optional<int> workerCoreAmong(const std::vector<int>& allowed, int current);

} // namespace platform
