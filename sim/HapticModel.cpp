/*
 * Records trackpad feedback patterns in arrival order, trims the record from its oldest end and
 * renders it as JSON in the same order.
 */
#include "sim/HapticModel.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

namespace sim {

namespace hp = platform::simproto::haptics;

bool HapticModel::isPattern(const QString& name)
{
    return name == QLatin1String(hp::kGeneric) || name == QLatin1String(hp::kAlignment) ||
           name == QLatin1String(hp::kLevelChange);
}

void HapticModel::perform(PerformedHaptic haptic)
{
    performed_.push_back(std::move(haptic));
    // Appending first and trimming after lets a full record reach 201 for a moment, then drops its
    // first 1, so the newest entry stays.
    if (performed_.size() > kCapacity)
        performed_.erase(performed_.begin(),
                         performed_.begin() + static_cast<std::ptrdiff_t>(performed_.size() - kCapacity));
}

QJsonArray HapticModel::toJson() const
{
    QJsonArray out;
    for (const PerformedHaptic& h : performed_)
        out.append(QJsonObject{{QLatin1String(hp::kPattern), h.pattern},
                               {QLatin1String(hp::kTime), h.time.toUTC().toString(Qt::ISODateWithMs)}});
    return out;
}

} // namespace sim
