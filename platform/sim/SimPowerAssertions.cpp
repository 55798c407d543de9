/*
 * Creates and releases power assertions by asking the simulator over the channel. The identifier
 * decoded from the create reply is what release() later sends back; no list of them is kept here.
 */
#include "platform/sim/SimPowerAssertions.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

namespace platform {

namespace as = simproto::assertions;

std::optional<PowerAssertionId> toPowerAssertionId(const QJsonValue& reply)
{
    const QJsonValue id = reply.toObject().value(QLatin1String(as::kAssertion));
    if (!id.isDouble()) return std::nullopt;
    const double value = id.toDouble();
    // Checked before the cast, because converting a double outside the target type's range is
    // undefined. 1 passes; 0, -1 and 1.5 do not.
    if (value < 1 || value > std::numeric_limits<PowerAssertionId>::max() || std::floor(value) != value)
        return std::nullopt;
    return static_cast<PowerAssertionId>(value);
}

Result<PowerAssertionId, PowerAssertionError> SimPowerAssertions::create(const QString& type, const QString& name)
{
    using R = Result<PowerAssertionId, PowerAssertionError>;
    const auto reply = channel_.call(QString::fromLatin1(as::kCreate),
                                     {{QLatin1String(as::kType), type}, {QLatin1String(as::kName), name}});
    if (!reply) return R::failure(PowerAssertionError::refused);
    const auto id = toPowerAssertionId(reply.value());
    // The simulator did answer here, so a bad identifier is reported apart from a failed request.
    return id ? R::success(*id) : R::failure(PowerAssertionError::unavailable);
}

bool SimPowerAssertions::release(PowerAssertionId id)
{
    const auto reply =
        channel_.call(QString::fromLatin1(as::kRelease), {{QLatin1String(as::kAssertion), static_cast<qint64>(id)}});
    // A failed request and a reply other than JSON true both read as not released.
    return reply && reply.value().toBool();
}

} // namespace platform
