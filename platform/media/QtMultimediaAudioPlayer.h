#pragma once

#include "platform/AudioPlayer.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace platform {

// AudioPlayer on Qt Multimedia (QMediaPlayer with a QAudioOutput on the default
// device). load() checks the file's container from its first bytes (WAVE, AIFF,
// MPEG audio or an MPEG-4 "ftyp" box), because QMediaPlayer reports decoding
// problems only later, while playing; those arrive through the failure handler.
class QtMultimediaAudioPlayer final : public AudioPlayer {
public:
    QtMultimediaAudioPlayer();
    ~QtMultimediaAudioPlayer() override;

    // Interface: AudioPlayer
    Result<void, QString> load(const QString& filePath) override;
    void play() override;
    void stop() override;
    void setFailureHandler(FailureHandler handler) override;
    bool isPlaying() const override;

    static AudioPlayerFactory factory();

private:
    void makePlayer();

    // Made by the first load() that finds a device to play on.
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    std::shared_ptr<FailureHandler> failureHandler_;
    bool loaded_ = false;
};

} // namespace platform
