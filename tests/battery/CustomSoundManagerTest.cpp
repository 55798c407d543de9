/*
 * Runs CustomSoundManager against a temporary home, checking three things together after each
 * action: the files in the sounds folder, the metadata stored in the defaults, and the log lines.
 * Importing has to add a file and a record, deleting has to remove both, and a failure has to
 * leave both as they were. Later tests edit the stored JSON directly to see how loading, path
 * lookup and deletion treat records the manager did not write.
 */
#include "battery/CustomSoundManager.h"

#include "platform/UserDefaults.h"
#include "support/HostilePath.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace battery;

namespace {

using testing_support::HostileKind;

// Each test gets its own fixture, so no sounds, records or log lines carry over from another test.
class CustomSoundManagerTest : public ::testing::Test {
protected:
    CustomSoundManagerTest()
        : defaults(QStringLiteral("io.tarnwick.ambrel"), home.paths().preferences() + QStringLiteral("/prefs.json")),
          manager(defaults, home.paths(), [this](const QString& line) { lines << line; })
    {
    }

    // A file outside the sounds folder, as the user would pick it.
    QString source(const QString& name, const QByteArray& bytes = "RIFF....WAVE")
    {
        // A second call with the same name overwrites the file, so a test can pick the same source
        // twice.
        const QString path = home.file(QStringLiteral("Downloads/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // Reads the disk on each call instead of asking the manager, so it also shows files that have
    // no record.
    QStringList folderFiles() const { return QDir(manager.customSoundsDirectory()).entryList(QDir::Files); }
    // nullopt means nothing was stored under the key, which is different from a stored empty list.
    std::optional<QByteArray> metadata() const
    {
        return defaults.dataForKey(QString::fromLatin1(CustomSoundManager::customSoundsMetadataKey));
    }

    // The order of these members matters: defaults and manager are built from home's paths, and
    // manager already logs while it is being constructed, so lines has to exist before it.
    testing_support::TempHome home;
    platform::UserDefaults defaults;
    QStringList lines;
    CustomSoundManager manager;
};

TEST_F(CustomSoundManagerTest, ImportCopiesUnderAFreshUpperCaseUuidWithALowerCaseExtension)
{
    EXPECT_EQ(manager.customSoundsDirectory(), home.paths().applicationSupport() + "/Ambrel/CustomSounds");
    EXPECT_EQ(lines.value(0), "📂 Custom sounds directory: " + manager.customSoundsDirectory());

    const auto imported = manager.importSound(source(QStringLiteral("X.WAV")));
    ASSERT_TRUE(imported.ok());
    const AlertSound& sound = imported.value();
    // The UUID takes 36 characters (8-4-4-4-12) in upper case, and the source's .WAV has become
    // .wav.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.wav$"))
                    .match(sound.filename)
                    .hasMatch())
        << sound.filename.toStdString();
    EXPECT_EQ(sound.name, QStringLiteral("X"));
    EXPECT_EQ(sound.category, SoundCategory::custom);
    // The first 36 characters are the UUID in the file name; it is separate from the record's id,
    // so neither can be derived from the other.
    EXPECT_NE(sound.filename.left(36), canonicalUuidText(sound.id));
    EXPECT_EQ(folderFiles(), QStringList{sound.filename});
    EXPECT_EQ(lines.last(), "✅ Imported custom sound: X -> " + sound.filename);
    EXPECT_EQ(manager.loadCustomSounds(), std::vector<AlertSound>{sound});

    // The same file again is a second, independent sound.
    const auto again = manager.importSound(source(QStringLiteral("X.WAV")));
    ASSERT_TRUE(again.ok());
    EXPECT_NE(again.value().filename, sound.filename);
    EXPECT_EQ(manager.loadCustomSounds().size(), 2u);
}

TEST_F(CustomSoundManagerTest, RejectsWhatItCannotImport)
{
    const auto text = manager.importSound(source(QStringLiteral("notes.txt")));
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().code, SoundImportError::Code::unsupportedFormat);
    // The number itself is pinned too, so reordering the enumerators would fail here.
    EXPECT_EQ(static_cast<int>(text.error().code), 1);
    EXPECT_EQ(text.error().description,
              QStringLiteral("Unsupported file format. Please use MP3, WAV, M4A, or AIFF files."));

    // The mp3 extension is an accepted one, so this import gets as far as the file system and
    // fails there.
    const auto missing = manager.importSound(home.file(QStringLiteral("Downloads/gone.mp3")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, SoundImportError::Code::fileSystem);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("❌ Failed to import sound: ")));

    // Neither failure may leave a copy behind or create the metadata key.
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_FALSE(metadata().has_value());
}

// A plain copy would hang on a FIFO and fill the disk from /dev/zero.
TEST_F(CustomSoundManagerTest, OnlyARegularFileWithinTheCapIsImported)
{
    struct Row {
        HostileKind kind;
        const char* reason;
    };
    const Row rows[] = {
        {HostileKind::fifo, "is a FIFO, not a regular file"},
        {HostileKind::devZero, "is a character device, not a regular file"},
        {HostileKind::directory, "is a directory, not a regular file"},
        {HostileKind::oversize, "is too large"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing_support::hostileKindName(row.kind));
        // Each row ends in .wav so that the extension check lets it through and the kind or size
        // of the file decides.
        const QString picked =
            home.file(QStringLiteral("Downloads/%1.wav").arg(testing_support::hostileKindName(row.kind)));
        testing_support::makeHostile(picked, row.kind);

        const auto imported = manager.importSound(picked);
        ASSERT_FALSE(imported.ok());
        EXPECT_EQ(imported.error().code, SoundImportError::Code::fileSystem);
        EXPECT_EQ(lines.last(), QStringLiteral("❌ Failed to import sound: ") + imported.error().description);
        EXPECT_TRUE(imported.error().description.contains(QString::fromUtf8(row.reason)))
            << imported.error().description.toStdString();
    }
    // Hidden entries and directories count as well, so a partial copy left under a dot name would
    // be noticed.
    EXPECT_TRUE(QDir(manager.customSoundsDirectory()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(metadata().has_value());
}

TEST_F(CustomSoundManagerTest, DeleteRemovesFileAndRecordOrNothing)
{
    const AlertSound kept = manager.importSound(source(QStringLiteral("a.mp3"))).value();
    const AlertSound doomed = manager.importSound(source(QStringLiteral("b.aif"))).value();

    EXPECT_TRUE(manager.deleteSound(doomed));
    EXPECT_EQ(lines.last(), QStringLiteral("✅ Deleted custom sound: b"));
    EXPECT_EQ(folderFiles(), QStringList{kept.filename});
    EXPECT_EQ(manager.loadCustomSounds(), std::vector<AlertSound>{kept});

    // A file removed by hand: the delete fails and the record stays stored, though hidden.
    QFile::remove(QDir(manager.customSoundsDirectory()).filePath(kept.filename));
    // Holds a value because the record of kept is still stored; the bytes are compared after the
    // failed delete.
    const QByteArray before = *metadata();
    EXPECT_FALSE(manager.deleteSound(kept));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("❌ Failed to delete sound: ")));
    EXPECT_EQ(*metadata(), before);
    // Loading leaves out a record whose file is gone, without taking it out of the stored
    // metadata.
    EXPECT_TRUE(manager.loadCustomSounds().empty());

    // The category is negative rather than custom, and the refusal is logged as a warning, not as
    // a failed delete.
    AlertSound builtIn{QUuid::createUuid(), QStringLiteral("Ambrel Alarm"), QStringLiteral("ambrel-alarm.wav"),
                       SoundCategory::negative};
    EXPECT_FALSE(manager.deleteSound(builtIn));
    EXPECT_EQ(lines.last(), QStringLiteral("⚠️ Cannot delete non-custom sound"));
}

TEST_F(CustomSoundManagerTest, StoredRecordsAreReadOneByOneAndOnlyAsPlainNames)
{
    const AlertSound good = manager.importSound(source(QStringLiteral("good.m4a"))).value();
    // Something the user must not reach through an edited record: a file beside the folder.
    const QString outside = home.paths().applicationSupport() + QStringLiteral("/Ambrel/secret.wav");
    // Opening for writing creates the file, and the temporary closes it at once. It has to exist,
    // or the escaping record could be dropped merely because its file is missing.
    QFile(outside).open(QIODevice::WriteOnly);
    // From Ambrel/CustomSounds this name resolves to Ambrel/secret.wav, the file just created.
    const AlertSound escaping{QUuid::createUuid(), QStringLiteral("escape"), QStringLiteral("../secret.wav"),
                              SoundCategory::custom};

    // The stored order becomes: no category, good, escaping. The broken record is therefore number
    // 0 in the log line, and good has to load although a bad record stands on either side of it.
    QJsonArray records = QJsonDocument::fromJson(*metadata()).array();
    records.prepend(QJsonObject{
        {"id", canonicalUuidText(QUuid::createUuid())}, {"name", "no category"}, {"filename", good.filename}});
    records.append(QJsonDocument::fromJson(escaping.toJson()).object());
    const QByteArray stored = QJsonDocument(records).toJson(QJsonDocument::Compact);
    defaults.set(QString::fromLatin1(CustomSoundManager::customSoundsMetadataKey), stored);

    EXPECT_EQ(manager.loadCustomSounds(), std::vector<AlertSound>{good});
    EXPECT_TRUE(
        lines.contains(QStringLiteral("⚠️ Skipped custom sound record 0: category: required key is missing")));
    // Skipping records while loading must not write the shortened list back.
    EXPECT_EQ(*metadata(), stored);

    // The record is handed over directly here, so the lookup and the delete have to refuse the
    // path themselves, without relying on the filtering done by loading.
    EXPECT_EQ(manager.soundFileURL(escaping), std::nullopt);
    EXPECT_FALSE(manager.deleteSound(escaping));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(manager.soundFileURL(good), QDir(manager.customSoundsDirectory()).filePath(good.filename));
}

} // namespace
