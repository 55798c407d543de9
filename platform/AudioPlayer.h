#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

// Plays one sound file once. One object per sound: the caller makes a new player
// for each sound and destroys the old one, which ends its sound. Main thread only;
// playback runs in the background by itself.
class AudioPlayer {
public:
    // Called on the main thread when the sound fails after play() returned (a
    // decoder error the backend finds only while playing), with its description.
    using FailureHandler = std::function<void(const QString& description)>;

    virtual ~AudioPlayer() = default;

    // Opens the file at the absolute path filePath and checks that it can be
    // played. The error is a description for the user's log.
    virtual Result<void, QString> load(const QString& filePath) = 0;
    // Starts the loaded sound from its beginning, at the default volume, without
    // looping; returns at once. Does nothing before a successful load().
    virtual void play() = 0;
    // Ends the sound at once; a stopped or finished player stays silent.
    virtual void stop() = 0;
    // Replaces the handler of failures found during playback; empty ignores them.
    virtual void setFailureHandler(FailureHandler handler) = 0;
    // The sound is being heard now: played, and neither stopped, failed nor at its end.
    virtual bool isPlaying() const = 0;
};

// Makes the player for the next sound. Null when the program has no audio output.
using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

} // namespace platform
