/*
 * Keeps a bounded list of played sounds, newest last, and renders it as JSON.
 */
#include "sim/SystemSoundModel.h"

#include "platform/SystemSounds.h"
#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

namespace sim {

namespace sp = platform::simproto::sounds;

bool SystemSoundModel::isSound(const QString& name)
{
    return platform::SystemSounds::isKnownName(name) || name == QLatin1String(sp::kBeep);
}

// The name is stored as given; isSound() is a separate check for callers.
void SystemSoundModel::play(PlayedSystemSound sound)
{
    played_.push_back(std::move(sound));
    // Trimming follows the append, so the 201st sound removes the oldest.
    if (played_.size() > kCapacity)
        played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(played_.size() - kCapacity));
}

QJsonArray SystemSoundModel::toJson() const
{
    QJsonArray out;
    // Times are converted to UTC here, whatever zone the entry carried.
    for (const PlayedSystemSound& s : played_)
        out.append(QJsonObject{{QLatin1String(sp::kSound), s.sound},
                               {QLatin1String(sp::kTime), s.time.toUTC().toString(Qt::ISODateWithMs)}});
    return out;
}

} // namespace sim
