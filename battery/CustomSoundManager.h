#pragma once

#include "battery/AlertSound.h"
#include "platform/Result.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Paths;
class UserDefaults;
} // namespace platform

namespace battery {

// Why an import failed. Mirrors the domain "CustomSoundManager": code 1 is an
// unsupported file type; fileSystem carries the file system's own description.
struct SoundImportError {
    enum class Code { unsupportedFormat = 1, fileSystem = 2 };
    static constexpr const char* domain = "CustomSoundManager";

    Code code;
    QString description;
};

// The sounds the user imported: copies named "<UUID>.<ext>" in
// "<Application Support>/Ambrel/CustomSounds", described by a JSON list of
// AlertSound under "customSoundsMetadata" in the standard defaults.
// Progress and failures are written as lines to standard output. Main thread only.
class CustomSoundManager {
public:
    using LineSink = std::function<void(const QString&)>;

    static constexpr const char* customSoundsMetadataKey = "customSoundsMetadata";
    // An alert sound lasts seconds; a file above this is neither imported nor played.
    static constexpr qint64 kMaxSoundFileBytes = qint64(50) * 1024 * 1024;
    // Import types, compared in lower case.
    static const QStringList& supportedExtensions();

    // Creates the folder (a failure shows up later, at the first import).
    // lineSink defaults to standard output.
    CustomSoundManager(platform::UserDefaults& userDefaults, const platform::Paths& paths, LineSink lineSink = {});
    CustomSoundManager(const CustomSoundManager&) = delete;
    CustomSoundManager& operator=(const CustomSoundManager&) = delete;

    const QString& customSoundsDirectory() const { return customSoundsDirectory_; }

    // Copies the file in and records it; the same file imported twice gives two sounds.
    // Only a regular file of at most kMaxSoundFileBytes is copied.
    platform::Result<AlertSound, SoundImportError> importSound(const QString& sourcePath);
    // Removes an imported sound's file and its record; false (and nothing removed)
    // for a built-in sound or when the file cannot be removed.
    bool deleteSound(const AlertSound& sound);
    // The imported sounds whose files exist, in import order.
    std::vector<AlertSound> loadCustomSounds() const;
    // Where an imported sound's file is, when it exists; nothing for other categories.
    std::optional<QString> soundFileURL(const AlertSound& sound) const;
    void saveSoundMetadata(const AlertSound& sound);
    void removeSoundMetadata(const AlertSound& sound);

private:
    void storeMetadata(const std::vector<AlertSound>& sounds);
    std::optional<QString> fileInFolder(const QString& filename) const;
    void write(const QString& line) const;

    platform::UserDefaults& userDefaults_;
    QString customSoundsDirectory_;
    LineSink lineSink_;
};

} // namespace battery
