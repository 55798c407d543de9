/*
 * Builds the ordered list of sounds an alert can use and answers lookups on it by category,
 * filename or display name. The constructor indexes the resource folder once, matches the
 * catalogue against that index for each built-in category, then appends what the custom sound
 * manager loads. A reload swaps only the imported sounds at the end of the list. The lookups
 * return copies, and the default sounds fall back to "No Sound" when the wanted one is not in the
 * list.
 */
#include "battery/SoundRegistry.h"

#include "battery/CustomSoundManager.h"
#include "battery/StdoutLine.h"

#include <QtCore/QFileInfo>

namespace battery {

// The order of the rows is the order of the sounds within a category. A resourceName must equal
// the file's name without its extension, or the row is skipped; the default sounds below are found
// by displayName, so renaming a row there means changing them too.
const std::vector<SoundRegistry::CatalogueEntry>& SoundRegistry::catalogue()
{
    using C = SoundCategory;
    static const std::vector<CatalogueEntry> entries{
        {"ambrel-charging", "Ambrel Charging", C::positive},
        {"ambrel-success", "Ambrel Success", C::positive},
        {"access-is-allowed", "Sparkle", C::positive},
        {"connected-an-external-device", "Thunder", C::positive},
        {"downloaded-in-operating-system", "Cosmos", C::positive},
        {"job-done", "Victory", C::positive},
        {"option-3", "Breeze", C::positive},
        {"sound-when-something-is-done-on-the-computer-informative", "Echo", C::positive},
        {"mixkit-positive-notification-951", "Whistle", C::positive},
        {"new-notification-3-398649", "Ripple", C::positive},
        {"ambrel-warning", "Ambrel Warning", C::negative},
        {"ambrel-critical", "Ambrel Critical", C::negative},
        {"ambrel-alarm", "Ambrel Alarm", C::negative},
        {"facility-siren-loopable", "Ambrel Siren", C::negative},
        {"0-charge", "Shadow", C::negative},
        {"quotnetwork-down-check-cablequot", "Frost", C::negative},
        {"sound-battery-shutting-down", "Robo Go Sleep", C::negative},
        {"warning2", "Blaze", C::negative},
    };
    return entries;
}

SoundRegistry::SoundRegistry(SoundResources resources, CustomSoundManager& customSounds, LineSink lineSink)
    : resources_(std::move(resources)), customSounds_(customSounds), lineSink_(std::move(lineSink))
{
    // "No Sound" goes in first, so it heads the list even when no file is found.
    std::vector<AlertSound> sounds{AlertSound::noSound()};
    write(QStringLiteral("🎵 Initializing SoundRegistry..."));
    // The folder is listed, and each file's name taken apart, once for every category (the start-up makes the
    // registry before the menu-bar icon is drawn); mp3 files first, so an mp3 wins over a wav file of the same name.
    QHash<QString, QString> files;
    for (const QString& path : resources_.urlsForResources({QStringLiteral("mp3"), QStringLiteral("wav")})) {
        const QFileInfo info(path);
        // Only the last extension is removed, so "a.b.mp3" is indexed as "a.b".
        const QString name = info.completeBaseName();
        // QHash::insert would overwrite an existing entry; the check keeps the first file, here
        // the mp3.
        if (!files.contains(name)) files.insert(name, info.fileName());
    }
    for (const SoundCategory category : allSoundCategories) {
        // Imported sounds have no catalogue rows; they come from the manager after this loop,
        // which keeps them last.
        if (category == SoundCategory::custom) continue;
        const std::vector<AlertSound> builtIn = builtInSounds(category, files);
        write(QStringLiteral("📁 Category ") + displayName(category) + QStringLiteral(": loaded ") +
              QString::number(builtIn.size()) + QStringLiteral(" sounds"));
        sounds.insert(sounds.end(), builtIn.begin(), builtIn.end());
    }
    const std::vector<AlertSound> imported = customSounds_.loadCustomSounds();
    write(QStringLiteral("📁 Category Custom Sounds: loaded ") + QString::number(imported.size()) +
          QStringLiteral(" sounds"));
    sounds.insert(sounds.end(), imported.begin(), imported.end());
    availableSounds_ = std::move(sounds);
    write(QStringLiteral("✅ SoundRegistry initialized with ") + QString::number(availableSounds_.size()) +
          QStringLiteral(" total sounds"));
}

void SoundRegistry::reloadCustomSounds()
{
    // Built-in entries stay in place with the ids they were given at construction. The imported
    // ones must go before the fresh list is appended, or each reload would duplicate them.
    std::erase_if(availableSounds_, [](const AlertSound& s) { return s.category == SoundCategory::custom; });
    const std::vector<AlertSound> imported = customSounds_.loadCustomSounds();
    availableSounds_.insert(availableSounds_.end(), imported.begin(), imported.end());
    write(QStringLiteral("🔄 Reloaded custom sounds: ") + QString::number(imported.size()) + QStringLiteral(" found"));
}

std::map<SoundCategory, std::vector<AlertSound>> SoundRegistry::soundsByCategory() const
{
    std::map<SoundCategory, std::vector<AlertSound>> map{{SoundCategory::neutral, {AlertSound::noSound()}}};
    for (const AlertSound& sound : availableSounds_) {
        // Already placed under neutral above; without this skip it would be listed twice.
        if (sound.id == AlertSound::noSound().id) continue;
        // Indexing creates the category on its first sound, so a category without sounds gets no
        // entry.
        map[sound.category].push_back(sound);
    }
    return map;
}

// The first match wins, so a built-in sound is found before an imported one with the same
// filename.
std::optional<AlertSound> SoundRegistry::soundForFilename(const QString& filename) const
{
    for (const AlertSound& sound : availableSounds_) {
        if (sound.filename == filename) return sound;
    }
    return std::nullopt;
}

// Silence for each type but charged, and for charged as well when the sound is not in the list.
AlertSound SoundRegistry::defaultPositiveSound(AlertType type) const
{
    return type == AlertType::charged ? soundNamed(QStringLiteral("Ambrel Success")) : AlertSound::noSound();
}

AlertSound SoundRegistry::defaultChargingSound(AlertType type) const
{
    return type == AlertType::charged ? soundNamed(QStringLiteral("Ambrel Charging")) : AlertSound::noSound();
}

// The thresholds are matched exactly, not as ranges: 3 and 5 have a sound, while 4 or 10 gives "No
// Sound".
AlertSound SoundRegistry::defaultLowBatterySound(std::int64_t threshold) const
{
    if (threshold == 3) return soundNamed(QStringLiteral("Ambrel Critical"));
    if (threshold == 5) return soundNamed(QStringLiteral("Ambrel Warning"));
    return AlertSound::noSound();
}

// Returns the category's catalogue rows whose file is in the index, in catalogue order; rows
// without a file are left out and do not count in the log line.
std::vector<AlertSound> SoundRegistry::builtInSounds(SoundCategory category, const QHash<QString, QString>& files) const
{
    std::vector<AlertSound> sounds;
    QStringList quotedNames;
    for (const CatalogueEntry& entry : catalogue()) {
        if (entry.category != category) continue;
        const auto file = files.constFind(QString::fromUtf8(entry.resourceName));
        if (file == files.cend()) continue;
        // The id is random and made anew for each registry, so it does not identify a built-in
        // sound across runs; the filename does.
        sounds.push_back({QUuid::createUuid(), QString::fromUtf8(entry.displayName), *file, category});
        quotedNames << QLatin1Char('"') + *file + QLatin1Char('"');
    }
    write(QStringLiteral("🔊 Found ") + QString::number(sounds.size()) + QStringLiteral(" sound files for ") +
          rawValue(category) + QStringLiteral(": [") + quotedNames.join(QStringLiteral(", ")) + QLatin1Char(']'));
    return sounds;
}

// Takes the first exact match on the displayed name and gives "No Sound" when there is none, so
// callers need no check for a missing file.
AlertSound SoundRegistry::soundNamed(const QString& name) const
{
    for (const AlertSound& sound : availableSounds_) {
        if (sound.name == name) return sound;
    }
    return AlertSound::noSound();
}

void SoundRegistry::write(const QString& line) const
{
    if (lineSink_) {
        lineSink_(line);
    } else {
        writeStdoutLine(line);
    }
}

} // namespace battery
