#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace sim {

// One power assertion the simulated Mac's power manager holds.
struct PowerAssertion {
    std::uint32_t id = 0;
    QString type;
    QString name;
    qint64 pid = 0; // the process that holds it

    bool operator==(const PowerAssertion&) const = default;
};

// The power manager's assertions (what `pmset -g assertions` lists on a Mac). Each belongs to the process that took
// it: only that process releases it, and all of a process's go when it goes, as the kernel drops a dead process's
// assertions. Assertions do nothing to the physics: a simulated Mac never sleeps on its own.
class PowerAssertionModel {
public:
    // The types the power manager knows; any other is refused.
    static const QStringList& knownTypes();
    // A name longer than this is refused, as the power manager limits it to 128 characters.
    static constexpr qsizetype kMaxNameLength = 128;
    // What one process may hold at once, so a runaway client cannot grow the list without end.
    static constexpr std::size_t kMaxPerProcess = 64;

    // The new assertion's identifier (never 0), or why it was refused.
    platform::Result<std::uint32_t, QString> create(qint64 pid, const QString& type, const QString& name);
    // False when pid holds no assertion id.
    bool release(qint64 pid, std::uint32_t id);
    // Every assertion of pid goes; how many there were.
    std::size_t releaseAllOf(qint64 pid);

    // Oldest first.
    const std::vector<PowerAssertion>& held() const { return held_; }
    bool isHeld(const QString& type) const;
    // [{"id", "type", "name", "pid"}, …], oldest first.
    QJsonArray toJson() const;

private:
    std::vector<PowerAssertion> held_;
    std::uint32_t nextId_ = 1;
};

} // namespace sim
