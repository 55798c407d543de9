#pragma once

#include "battery/AlertSound.h"
#include "battery/SoundResources.h"
#include "platform/AudioPlayer.h"

#include <functional>
#include <memory>

namespace battery {

class CustomSoundManager;

// Plays one alert sound at a time: a new sound ends the one still playing. It
// never decides whether a sound is due; callers pass "No Sound" for silence.
// Writes what it does to standard output. Main thread only.
class SoundPlayer {
public:
    using LineSink = std::function<void(const QString&)>;

    // customSounds resolves imported sounds and must outlive the player (null
    // leaves imported sounds unresolved). lineSink defaults to standard output.
    SoundPlayer(platform::AudioPlayerFactory makePlayer, SoundResources resources,
                const CustomSoundManager* customSounds, LineSink lineSink = {});
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;
    ~SoundPlayer();

    void play(const AlertSound& sound);

private:
    std::optional<QString> resolve(const AlertSound& sound) const;
    void write(const QString& line) const;

    platform::AudioPlayerFactory makePlayer_;
    SoundResources resources_;
    const CustomSoundManager* customSounds_;
    LineSink lineSink_;
    // The player of the sound started last; kept until the next sound replaces it.
    std::unique_ptr<platform::AudioPlayer> audioPlayer_;
};

} // namespace battery
