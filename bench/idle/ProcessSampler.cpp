/*
 * Turns /proc text into figures for a process at rest. A caller can find the pid with
 * findDescendant, take two snapshots of it some time apart, and hand both to window, which
 * subtracts the counters thread by thread and sums them in total and by thread name. The functions
 * share no state. A /proc file that can't be read comes back as empty text, so a process or thread
 * that ends midway shows up as missing data, not as an error.
 */
#include "ProcessSampler.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace idlebench {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after "key:" in a /proc status file.
std::uint64_t statusField(const QByteArray& status, const QByteArray& key)
{
    // The leading newline ties the key to the start of a line, so "voluntary_ctxt_switches" can't
    // match inside "nonvoluntary_ctxt_switches". Callers put a newline before the text so that its
    // first line can match too.
    const qsizetype at = status.indexOf("\n" + key + ":");
    if (at < 0) return 0;
    // The 2 skips the newline and the colon: from "\nVmRSS:\t 2048 kB" the rest trims to "2048
    // kB", and its first word gives 2048.
    const qsizetype start = at + key.size() + 2;
    const qsizetype end = status.indexOf('\n', start);
    return status.mid(start, end - start).trimmed().split(' ').value(0).toULongLong();
}

// The parent's pid, from /proc/PID/stat (after the command name, which may hold spaces and parentheses).
pid_t parentOf(pid_t pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return 0;
    // Two past the parenthesis is the state letter, so "42 (a b) S 7 1" leaves "S 7 1" and field 1
    // is the parent, 7.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? static_cast<pid_t>(fields[1].toInt()) : 0;
}

} // namespace

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

ProcessSnapshot snapshot(pid_t pid)
{
    ProcessSnapshot out;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    const QByteArray status = readAll(base + QStringLiteral("/status"));
    if (status.isEmpty()) return out;
    out.takenNs = monotonicNs();
    out.residentMb = static_cast<double>(statusField("\n" + status, "VmRSS")) / 1024.0;
    // An unreadable rollup or a missing field gives 0 here and leaves the snapshot valid.
    out.anonymousMb =
        static_cast<double>(statusField("\n" + readAll(base + QStringLiteral("/smaps_rollup")), "Anonymous")) / 1024.0;
    const QStringList tids = QDir(base + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tid : tids) {
        const QString task = base + QStringLiteral("/task/") + tid;
        const QByteArray taskStatus = "\n" + readAll(task + QStringLiteral("/status"));
        // schedstat's first field is the time on a core in ns, far finer than stat's clock ticks, which at 10 ms
        // could not tell 0.01 % of a core over a minute (6 ms) from nothing.
        const QByteArray schedstat = readAll(task + QStringLiteral("/schedstat"));
        // The added newline is there even when the read failed, so a size of 1 means no status.
        if (taskStatus.size() < 2) continue; // the thread ended while the folder was read
        ThreadCounters counters;
        counters.name = QString::fromUtf8(readAll(task + QStringLiteral("/comm")).trimmed());
        counters.switches =
            statusField(taskStatus, "voluntary_ctxt_switches") + statusField(taskStatus, "nonvoluntary_ctxt_switches");
        counters.runNs = schedstat.split(' ').value(0).toULongLong();
        out.threads.emplace(static_cast<pid_t>(tid.toInt()), counters);
    }
    out.valid = true;
    return out;
}

Window window(const ProcessSnapshot& before, const ProcessSnapshot& after)
{
    Window w;
    // Past this check the elapsed time is above zero, which the divisions below rely on.
    if (!before.valid || !after.valid || after.takenNs <= before.takenNs) return w;
    w.seconds = static_cast<double>(after.takenNs - before.takenNs) / 1e9;
    w.threads = static_cast<int>(after.threads.size());
    w.residentMb = after.residentMb;
    w.anonymousMb = after.anonymousMb;
    std::map<QString, ThreadGroup> groups;
    std::uint64_t switches = 0;
    std::uint64_t runNs = 0;
    for (const auto& [tid, now] : after.threads) {
        const auto earlier = before.threads.find(tid);
        const ThreadCounters start = earlier != before.threads.end() ? earlier->second : ThreadCounters{};
        // The counters are unsigned: a lower later value, as when a new thread has reused the tid,
        // would wrap to a huge number, so it counts as 0.
        const std::uint64_t s = now.switches >= start.switches ? now.switches - start.switches : 0;
        const std::uint64_t r = now.runNs >= start.runNs ? now.runNs - start.runNs : 0;
        switches += s;
        runNs += r;
        // Grouping uses the name at the window's end, so a renamed thread's whole difference goes
        // to its new name.
        ThreadGroup& group = groups[now.name];
        group.name = now.name;
        ++group.threads;
        group.wakeupsPerSecond += static_cast<double>(s) / w.seconds;
        group.cpuMs += static_cast<double>(r) / 1e6;
    }
    w.wakeupsPerSecond = static_cast<double>(switches) / w.seconds;
    // 6,000,000 ns over 60 s is 0.006 / 60 * 100 = 0.01 %. Threads on several cores can add up to
    // more than 100.
    w.cpuPercent = static_cast<double>(runNs) / 1e9 / w.seconds * 100.0;
    for (auto& [name, group] : groups)
        w.byName.push_back(group);
    std::sort(w.byName.begin(), w.byName.end(), [](const ThreadGroup& a, const ThreadGroup& b) {
        return a.wakeupsPerSecond != b.wakeupsPerSecond ? a.wakeupsPerSecond > b.wakeupsPerSecond : a.name < b.name;
    });
    return w;
}

pid_t findDescendant(pid_t root, const QString& name)
{
    // Breadth first over /proc, a few levels deep at most (a wrapper script and the program it starts).
    std::vector<pid_t> level{root};
    // Checks root and three generations below it, each generation in full before the next, so the
    // match nearest root wins.
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<pid_t> next;
        for (const pid_t pid : level)
            if (QString::fromUtf8(readAll(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed()) == name) return pid;
        const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : all) {
            bool number = false;
            const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
            // Entries that aren't numbers are no processes and are skipped before their stat is
            // read.
            if (number && std::find(level.begin(), level.end(), parentOf(pid)) != level.end()) next.push_back(pid);
        }
        level = std::move(next);
    }
    return 0;
}

} // namespace idlebench
