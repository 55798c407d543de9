/*
 * Keeps the simulator's last process listing behind a mutex and answers the per-process reads from
 * it. pids() replaces the listing, and the other reads fetch one only if none was fetched before,
 * so call pids() to see newer data.
 */
#include "platform/sim/SimProcessList.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>

namespace platform {

namespace en = simproto::energy;

std::vector<std::int32_t> SimProcessList::refresh()
{
    const auto reply = channel_.call(QString::fromLatin1(en::kProcessesList));
    std::map<std::int32_t, QJsonObject> table;
    std::vector<std::int32_t> order;
    // After a failed request the empty table is stored and still counts as read, so later
    // per-process reads find nothing until pids() is called again.
    if (reply) {
        for (const QJsonValue& element : reply.value().toArray()) {
            const QJsonObject o = element.toObject();
            const std::int32_t pid = o.value(QLatin1String(en::kPid)).toInt(0);
            // toInt(0) gives 0 for a missing, non-numeric or fractional pid, so such entries are
            // skipped along with a real 0.
            if (pid == 0) continue;
            order.push_back(pid);
            // A repeated pid stays twice in the returned order, but the table keeps its last
            // entry.
            table[pid] = o;
        }
    }
    // Locked only once the reply is decoded, so readers are not held up by the request.
    std::lock_guard lock(mutex_);
    table_ = std::move(table);
    haveTable_ = true;
    return order;
}

std::vector<std::int32_t> SimProcessList::pids()
{
    return refresh();
}

std::optional<QJsonObject> SimProcessList::process(std::int32_t pid)
{
    bool have = false;
    {
        std::lock_guard lock(mutex_);
        have = haveTable_;
    }
    // The lock above must be released by now: refresh() takes the same mutex, which is not
    // recursive.
    if (!have) refresh();
    std::lock_guard lock(mutex_);
    const auto it = table_.find(pid);
    if (it == table_.end()) return std::nullopt;
    // Returns a copy, which stays valid when another thread replaces the table.
    return it->second;
}

std::optional<QByteArray> SimProcessList::executablePath(std::int32_t pid)
{
    const auto p = process(pid);
    if (!p || !p->contains(QLatin1String(en::kPath))) return std::nullopt;
    return p->value(QLatin1String(en::kPath)).toString().toUtf8();
}

std::optional<QByteArray> SimProcessList::argumentArea(std::int32_t pid)
{
    const auto p = process(pid);
    if (!p || !p->contains(QLatin1String(en::kArgv))) return std::nullopt;
    QList<QByteArray> arguments;
    for (const QJsonValue& a : p->value(QLatin1String(en::kArgv)).toArray())
        arguments << a.toString().toUtf8();
    // A missing path does not fail the call; it is passed on as empty bytes.
    return makeArgumentArea(p->value(QLatin1String(en::kPath)).toString().toUtf8(), arguments);
}

std::optional<std::uint64_t> SimProcessList::billedEnergy(std::int32_t pid)
{
    const auto p = process(pid);
    if (!p) return std::nullopt;
    bool ok = false;
    // The energy is read from a decimal string, which keeps values above 2^53 exact where a JSON
    // double would not. A missing field, a JSON number or other text leaves ok false and gives no
    // value, not 0.
    const std::uint64_t nj = p->value(QLatin1String(en::kBilledEnergy)).toString().toULongLong(&ok);
    if (!ok) return std::nullopt;
    return nj;
}

} // namespace platform
