#pragma once

#include "platform/AudioPlayer.h"

#include <QtCore/QString>

#include <memory>

namespace platform {

// The system's own short sounds (NSSound(named:) and NSBeep): "Tink", "Glass" and "Basso" by name, and the alert
// beep. Each plays now, once, and returns at once; a name the system has no sound for plays nothing, and the caller
// is never told. Main thread only.
class SystemSounds {
public:
    static constexpr const char* kTink = "Tink";
    static constexpr const char* kGlass = "Glass";
    static constexpr const char* kBasso = "Basso";

    virtual ~SystemSounds() = default;

    virtual void play(const QString& name) = 0;
    virtual void beep() = 0;

    // Tink, Glass and Basso, compared exactly.
    static bool isKnownName(const QString& name);
};

// Our own stand-ins for the system's sounds: short tones synthesised at build time into "<name>.wav" files (and
// "beep.wav" for the beep) in one folder, played through the audio output. Without audio output, or without a file,
// nothing plays. One sound at a time: a new one ends the one still playing.
class SynthesizedSystemSounds final : public SystemSounds {
public:
    // "Resources/SystemSounds" beside the executable, which the build fills (empty before a QCoreApplication exists).
    static QString bundledFolder();

    SynthesizedSystemSounds(AudioPlayerFactory makePlayer, QString folder);

    // Interface: SystemSounds
    void play(const QString& name) override;
    void beep() override;

private:
    void playFile(const QString& baseName);

    AudioPlayerFactory makePlayer_;
    QString folder_;
    std::unique_ptr<AudioPlayer> playing_;
};

} // namespace platform
