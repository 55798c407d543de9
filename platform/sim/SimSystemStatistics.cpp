/*
 * Turns channel replies into a load status and a property-list tree, keeping nothing between
 * calls.
 */
#include "platform/sim/SimSystemStatistics.h"

#include "platform/sim/SimProtocol.h"

namespace platform {

namespace en = simproto::energy;

SystemStatisticsLoad SimSystemStatistics::load()
{
    const auto reply = channel_.call(QString::fromLatin1(en::kStatisticsLoad));
    if (!reply) return SystemStatisticsLoad::libraryMissing;
    const QString state = reply.value()[QLatin1String(en::kState)].toString();
    if (state == QLatin1String(en::kLoaded)) return SystemStatisticsLoad::loaded;
    if (state == QLatin1String(en::kSymbolMissing)) return SystemStatisticsLoad::symbolMissing;
    // Any state not matched above counts as a missing library, so a new one needs its own test
    // before this line.
    return SystemStatisticsLoad::libraryMissing;
}

std::optional<Value> SimSystemStatistics::topCoalitions(int count, double windowSeconds)
{
    const auto reply =
        channel_.call(QString::fromLatin1(en::kTopCoalitions),
                      {{QLatin1String(en::kCount), count}, {QLatin1String(en::kSeconds), windowSeconds}});
    if (!reply || reply.value().isNull()) return std::nullopt;
    std::optional<Value> tree = Value::fromTaggedJson(reply.value());
    // A tagged tree can itself decode to null, which the JSON null test above does not catch;
    // either way the caller gets nullopt.
    if (tree && tree->isNull()) return std::nullopt;
    return tree;
}

} // namespace platform
