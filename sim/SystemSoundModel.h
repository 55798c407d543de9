#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QString>

#include <cstddef>
#include <vector>

namespace sim {

// One system sound the Mac played.
struct PlayedSystemSound {
    QString sound;  // "Tink", "Glass", "Basso" or "beep"
    QDateTime time; // when the Mac received it (UTC)

    bool operator==(const PlayedSystemSound&) const = default;
};

// The Mac's record of the system sounds it played, oldest first; only the newest kCapacity are kept.
class SystemSoundModel {
public:
    static constexpr std::size_t kCapacity = 200;

    // The three named sounds and the beep.
    static bool isSound(const QString& name);

    void play(PlayedSystemSound sound);
    void clear() { played_.clear(); }
    const std::vector<PlayedSystemSound>& played() const { return played_; }

    // [{"sound", "time" (ISO 8601, UTC, milliseconds)}, …], oldest first.
    QJsonArray toJson() const;

private:
    std::vector<PlayedSystemSound> played_;
};

} // namespace sim
