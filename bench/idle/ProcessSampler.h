#pragma once

// What a running process costs at rest, read from /proc without touching it: its threads' run time and context
// switches, its thread count and resident set. Two snapshots make a window; a window gives CPU in percent of one core,
// wakeups per second (voluntary plus involuntary switches: each is the scheduler putting a thread back on a core) and
// the same per thread name. Linux only.

#include <QtCore/QString>

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <vector>

namespace idlebench {

struct ThreadCounters {
    QString name;
    std::uint64_t switches = 0; // voluntary + nonvoluntary, since the thread started
    std::uint64_t runNs = 0;    // time on a core, since the thread started
};

struct ProcessSnapshot {
    bool valid = false;
    std::int64_t takenNs = 0; // monotonic clock
    std::map<pid_t, ThreadCounters> threads;
    double residentMb = 0;
    // The resident pages that are the process's own (smaps_rollup's "Anonymous": heap, stacks, relocated data), not
    // the files it maps and shares.
    double anonymousMb = 0;
};

// The process's threads now; invalid once it has gone.
ProcessSnapshot snapshot(pid_t pid);

struct ThreadGroup {
    QString name;
    int threads = 0;
    double wakeupsPerSecond = 0;
    double cpuMs = 0;
};

struct Window {
    double seconds = 0;
    double cpuPercent = 0; // of one core
    double wakeupsPerSecond = 0;
    int threads = 0; // at the window's end
    double residentMb = 0;
    double anonymousMb = 0;
    std::vector<ThreadGroup> byName; // most wakeups first
};

// From before to after. A thread that started in between counts from zero; one that ended in between is lost, with
// its last stretch (rare at rest, where threads live as long as the process).
Window window(const ProcessSnapshot& before, const ProcessSnapshot& after);

// The first process below root (itself included) whose command name is name; 0 when there is none.
pid_t findDescendant(pid_t root, const QString& name);

// The monotonic clock in ns.
std::int64_t monotonicNs();

} // namespace idlebench
