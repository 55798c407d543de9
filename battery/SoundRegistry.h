#pragma once

#include "battery/AlertSound.h"
#include "battery/BatteryAlert.h"
#include "battery/SoundResources.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace battery {

class CustomSoundManager;

// Every sound an alert may use: "No Sound", the built-in sounds found among the
// resources (positive, then negative, each in catalogue order), then the imported
// sounds in import order. Progress lines go to standard output. Main thread only.
class SoundRegistry {
public:
    using LineSink = std::function<void(const QString&)>;

    // One row of the built-in catalogue: the resource name (file name without
    // extension), the name shown to the user, and the category.
    struct CatalogueEntry {
        const char* resourceName;
        const char* displayName;
        SoundCategory category;
    };
    static const std::vector<CatalogueEntry>& catalogue();

    // Builds the list at once. customSounds must outlive the registry; lineSink
    // defaults to standard output.
    SoundRegistry(SoundResources resources, CustomSoundManager& customSounds, LineSink lineSink = {});
    SoundRegistry(const SoundRegistry&) = delete;
    SoundRegistry& operator=(const SoundRegistry&) = delete;

    const std::vector<AlertSound>& availableSounds() const { return availableSounds_; }

    // Replaces the imported sounds with those the manager lists now.
    void reloadCustomSounds();
    // neutral always holds "No Sound"; other categories appear only when they have sounds.
    std::map<SoundCategory, std::vector<AlertSound>> soundsByCategory() const;
    // Exact, case-sensitive; the empty name finds "No Sound".
    std::optional<AlertSound> soundForFilename(const QString& filename) const;

    AlertSound defaultPositiveSound(AlertType type) const;
    AlertSound defaultChargingSound(AlertType type) const;
    AlertSound defaultLowBatterySound(std::int64_t threshold) const;

private:
    // files: each bundled sound's file name under its name without the extension (an mp3 before a wav).
    std::vector<AlertSound> builtInSounds(SoundCategory category, const QHash<QString, QString>& files) const;
    AlertSound soundNamed(const QString& name) const;
    void write(const QString& line) const;

    SoundResources resources_;
    CustomSoundManager& customSounds_;
    LineSink lineSink_;
    std::vector<AlertSound> availableSounds_;
};

} // namespace battery
