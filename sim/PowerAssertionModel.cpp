/*
 * Keeps the held assertions in one vector, in the order they were taken: create() checks a request
 * and appends, the two release methods erase without reordering the rest, and isHeld() and
 * toJson() scan it. Identifiers come from a running counter, so releasing an assertion does not
 * free its number for the next one.
 */
#include "sim/PowerAssertionModel.h"

#include <QtCore/QJsonObject>

#include <algorithm>

namespace sim {

const QStringList& PowerAssertionModel::knownTypes()
{
    static const QStringList types{
        QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("PreventUserIdleDisplaySleep"),
        QStringLiteral("PreventSystemSleep"),         QStringLiteral("NoIdleSleepAssertion"),
        QStringLiteral("NoDisplaySleepAssertion"),
    };
    return types;
}

// All checks come before the counter moves, so a refused request uses up no identifier.
platform::Result<std::uint32_t, QString> PowerAssertionModel::create(qint64 pid, const QString& type,
                                                                     const QString& name)
{
    using R = platform::Result<std::uint32_t, QString>;
    if (!knownTypes().contains(type)) return R::failure(QStringLiteral("unknown assertion type \"%1\"").arg(type));
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return R::failure(QStringLiteral("an assertion name has 1 to %1 characters").arg(kMaxNameLength));
    const auto owned =
        std::count_if(held_.begin(), held_.end(), [pid](const PowerAssertion& a) { return a.pid == pid; });
    // A process holding 63 may take one more; at 64 it is refused until it releases one.
    if (static_cast<std::size_t>(owned) >= kMaxPerProcess)
        return R::failure(QStringLiteral("process %1 already holds %2 assertions").arg(pid).arg(kMaxPerProcess));
    // 0 means "none" to the callers, so the numbering skips it when it wraps.
    if (nextId_ == 0) nextId_ = 1;
    // After 4294967295 the unsigned counter wraps to 0, and the next call restarts it at 1.
    const std::uint32_t id = nextId_++;
    held_.push_back({id, type, name, pid});
    return R::success(id);
}

bool PowerAssertionModel::release(qint64 pid, std::uint32_t id)
{
    // Both id and pid must match, so another process's id is treated like one that does not exist.
    const auto it =
        std::find_if(held_.begin(), held_.end(), [&](const PowerAssertion& a) { return a.id == id && a.pid == pid; });
    if (it == held_.end()) return false;
    held_.erase(it);
    return true;
}

std::size_t PowerAssertionModel::releaseAllOf(qint64 pid)
{
    return std::erase_if(held_, [pid](const PowerAssertion& a) { return a.pid == pid; });
}

bool PowerAssertionModel::isHeld(const QString& type) const
{
    return std::any_of(held_.begin(), held_.end(), [&](const PowerAssertion& a) { return a.type == type; });
}

QJsonArray PowerAssertionModel::toJson() const
{
    QJsonArray out;
    // The id is widened to a signed 64-bit integer, which holds each 32-bit id without turning
    // negative.
    for (const PowerAssertion& a : held_)
        out.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(a.id)},
                               {QStringLiteral("type"), a.type},
                               {QStringLiteral("name"), a.name},
                               {QStringLiteral("pid"), a.pid}});
    return out;
}

} // namespace sim
