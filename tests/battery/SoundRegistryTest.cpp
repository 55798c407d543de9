/*
 * Builds the registry from a sounds folder and the custom sound store, then checks its list, its
 * lookups, its defaults and the lines it logs. The folder is read while the registry is being
 * constructed, so files must be in place before that. Custom sounds are a snapshot as well: an
 * import or a delete in the store shows up only after a reload. The silent entry is part of the
 * list whatever the folder holds, and it is the answer when a default sound has no file.
 */
#include "battery/SoundRegistry.h"
#include "battery/CustomSoundManager.h"

#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace battery;

namespace {

class SoundRegistryTest : public ::testing::Test {
protected:
    SoundRegistryTest()
        : defaults(QStringLiteral("io.tarnwick.ambrel"), home.paths().preferences() + QStringLiteral("/prefs.json")),
          customSounds(defaults, home.paths(), [](const QString&) {})
    {
        QDir().mkpath(resources());
    }

    QString resources() const { return home.file(QStringLiteral("Resources/Sounds")); }
    // Creates an empty file, since the registry goes by file names here. Call it before
    // makeRegistry, or the new file is not seen.
    void addResource(const QString& fileName)
    {
        QFile file(resources() + QLatin1Char('/') + fileName);
        file.open(QIODevice::WriteOnly);
    }
    // Earlier lines are cleared so that index 0 is the registry's first message. The callback
    // holds the fixture, so the registry must not outlive the test.
    std::unique_ptr<SoundRegistry> makeRegistry(SoundResources from)
    {
        lines.clear();
        return std::make_unique<SoundRegistry>(std::move(from), customSounds,
                                               [this](const QString& line) { lines << line; });
    }
    static QStringList names(const std::vector<AlertSound>& sounds)
    {
        QStringList out;
        for (const AlertSound& s : sounds)
            out << s.name;
        return out;
    }

    testing_support::TempHome home;
    platform::UserDefaults defaults;
    CustomSoundManager customSounds;
    QStringList lines;
};

// The sounds the build synthesises beside the test program.
TEST_F(SoundRegistryTest, TheBuiltInSoundsAreAllThereInCatalogueOrder)
{
    const auto registry = makeRegistry(SoundResources::bundled());
    const auto& sounds = registry->availableSounds();
    // The 19 are the silent entry and 18 catalogue sounds. A wrong size ends the test here, before
    // the loop indexes both lists.
    ASSERT_EQ(sounds.size(), 19u);
    EXPECT_EQ(sounds[0], AlertSound::noSound());
    for (std::size_t i = 1; i < sounds.size(); ++i) {
        // The silent entry at index 0 is not in the catalogue, so sound 1 matches entry 0 and
        // sound 18 matches entry 17.
        const auto& entry = SoundRegistry::catalogue()[i - 1];
        EXPECT_EQ(sounds[i].name, QString::fromUtf8(entry.displayName));
        EXPECT_EQ(sounds[i].filename, QString::fromUtf8(entry.resourceName) + QStringLiteral(".wav"));
        EXPECT_EQ(sounds[i].category, entry.category);
    }
    EXPECT_EQ(lines.first(), QStringLiteral("🎵 Initializing SoundRegistry..."));
    // The scanned categories log two lines each after the opening one, which puts the neutral pair
    // at 5 and 6. Custom sounds log a single line at 7. The silent entry is not counted in the
    // neutral 0, but it is in the total of 19.
    EXPECT_EQ(lines.at(5), QStringLiteral("🔊 Found 0 sound files for neutral: []"));
    EXPECT_EQ(lines.at(6), QStringLiteral("📁 Category No Sound: loaded 0 sounds"));
    EXPECT_EQ(lines.at(7), QStringLiteral("📁 Category Custom Sounds: loaded 0 sounds"));
    EXPECT_EQ(lines.last(), QStringLiteral("✅ SoundRegistry initialized with 19 total sounds"));
}

TEST_F(SoundRegistryTest, BuildsFromWhatTheResourcesHold)
{
    // Two files with one base name give one sound, and the mp3 goes before the wav. "stranger.wav"
    // is not in the catalogue, so it is left out.
    addResource(QStringLiteral("ambrel-success.wav"));
    addResource(QStringLiteral("ambrel-success.mp3"));
    addResource(QStringLiteral("ambrel-warning.wav"));
    addResource(QStringLiteral("ambrel-critical.WAV")); // not the extension a bundle lookup asks for
    addResource(QStringLiteral("stranger.wav"));

    const auto registry = makeRegistry(SoundResources(resources()));
    EXPECT_EQ(names(registry->availableSounds()), (QStringList{"No Sound", "Ambrel Success", "Ambrel Warning"}));
    EXPECT_EQ(registry->availableSounds()[1].filename, QStringLiteral("ambrel-success.mp3"));
    EXPECT_EQ(lines.at(1), QStringLiteral("🔊 Found 1 sound files for positive: [\"ambrel-success.mp3\"]"));
    EXPECT_EQ(lines.at(2), QStringLiteral("📁 Category Success: loaded 1 sounds"));

    // The level picks the default sound. Where that has no file, the silent entry is returned, so
    // callers get a sound they can use in either case.
    EXPECT_EQ(registry->defaultLowBatterySound(5).name, QStringLiteral("Ambrel Warning"));
    EXPECT_EQ(registry->defaultLowBatterySound(3), AlertSound::noSound()); // its file is missing
    EXPECT_EQ(registry->defaultLowBatterySound(15), AlertSound::noSound());
    EXPECT_EQ(registry->defaultLowBatterySound(10), AlertSound::noSound());
    EXPECT_EQ(registry->defaultPositiveSound(AlertType::charged).name, QStringLiteral("Ambrel Success"));
    EXPECT_EQ(registry->defaultPositiveSound(AlertType::lowBattery), AlertSound::noSound());
    EXPECT_EQ(registry->defaultChargingSound(AlertType::charged), AlertSound::noSound());

    // An empty name means silence and finds the silent entry, while an unknown name finds nothing.
    // The comparison is case-sensitive, as the last of these lookups shows.
    EXPECT_EQ(registry->soundForFilename(QString()), AlertSound::noSound());
    EXPECT_EQ(registry->soundForFilename(QStringLiteral("ambrel-warning.wav"))->name, QStringLiteral("Ambrel Warning"));
    EXPECT_EQ(registry->soundForFilename(QStringLiteral("Ambrel-Warning.wav")), std::nullopt);

    const auto byCategory = registry->soundsByCategory();
    // Only categories that hold a sound get a key. Code that uses at() for custom sounds has to
    // check first, because a missing key throws.
    EXPECT_EQ(byCategory.size(), 3u);
    EXPECT_EQ(names(byCategory.at(SoundCategory::neutral)), QStringList{"No Sound"});
    EXPECT_EQ(names(byCategory.at(SoundCategory::negative)), QStringList{"Ambrel Warning"});
    EXPECT_FALSE(byCategory.contains(SoundCategory::custom));
}

TEST_F(SoundRegistryTest, FollowsImportsAndDeletesOnReload)
{
    const auto registry = makeRegistry(SoundResources(resources()));
    const QString source = home.file(QStringLiteral("beep.wav"));
    QFile(source).open(QIODevice::WriteOnly);

    const AlertSound imported = customSounds.importSound(source).value();
    // The import has changed the store, but the registry still answers from its old list.
    EXPECT_EQ(registry->soundForFilename(imported.filename), std::nullopt);
    registry->reloadCustomSounds();
    EXPECT_EQ(lines.last(), QStringLiteral("🔄 Reloaded custom sounds: 1 found"));
    EXPECT_EQ(registry->soundForFilename(imported.filename), imported);
    EXPECT_EQ(names(registry->soundsByCategory().at(SoundCategory::custom)), QStringList{"beep"});

    ASSERT_TRUE(customSounds.deleteSound(imported));
    registry->reloadCustomSounds();
    EXPECT_EQ(registry->soundForFilename(imported.filename), std::nullopt);
    // Reloading replaces the custom sounds and does not add to them, so only the silent entry is
    // left.
    EXPECT_EQ(registry->availableSounds().size(), 1u);
}

} // namespace
