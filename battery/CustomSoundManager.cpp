/*
 * Copies sound files the user picks into a private folder and keeps a JSON list of them in the
 * defaults. Import writes the file before its record, and deletion removes the file before its
 * record, so a failure on the file leaves the list as it was. Each change to the list loads it,
 * edits it in memory and stores it whole. Listing and path lookup share one check of the file's
 * name, kind and size.
 */
#include "battery/CustomSoundManager.h"

#include "battery/StdoutLine.h"
#include "foundation/Localized.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace foundation;

namespace battery {

const QStringList& CustomSoundManager::supportedExtensions()
{
    static const QStringList extensions{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a"),
                                        QStringLiteral("aiff"), QStringLiteral("aif")};
    return extensions;
}

CustomSoundManager::CustomSoundManager(platform::UserDefaults& userDefaults, const platform::Paths& paths,
                                       LineSink lineSink)
    : userDefaults_(userDefaults), lineSink_(std::move(lineSink))
{
    // With an empty application-support path the folder would land directly under the root, so the
    // temporary path takes its place.
    const QString base = paths.applicationSupport().isEmpty() ? paths.temporary() : paths.applicationSupport();
    customSoundsDirectory_ = base + QStringLiteral("/Ambrel/CustomSounds");
    QDir().mkpath(customSoundsDirectory_);
    write(QStringLiteral("📂 Custom sounds directory: ") + customSoundsDirectory_);
}

platform::Result<AlertSound, SoundImportError> CustomSoundManager::importSound(const QString& sourcePath)
{
    using R = platform::Result<AlertSound, SoundImportError>;
    const QFileInfo source(sourcePath);
    // Only the part after the last dot counts: "Bell.MP3" passes as mp3, and a name without a dot
    // gives an empty extension, which is refused.
    const QString extension = source.suffix().toLower();
    if (!supportedExtensions().contains(extension)) {
        return R::failure({SoundImportError::Code::unsupportedFormat,
                           localized("Unsupported file format. Please use MP3, WAV, M4A, or AIFF files.",
                                     "Error when importing an unsupported sound file")});
    }

    // The shown name keeps inner dots: "My.Bell.mp3" becomes "My.Bell". It never enters the stored
    // file name, so odd characters in it cannot affect the path.
    const QString name = source.completeBaseName();
    const QString filename = canonicalUuidText(QUuid::createUuid()) + QLatin1Char('.') + extension;
    const QString destination = QDir(customSoundsDirectory_).filePath(filename);

    // Read whole, then written whole: only a regular file within the cap is taken (a
    // FIFO the user picked would hang a plain copy, a link to /dev/zero would fill the
    // disk), and a fresh UUID never names an existing file.
    auto bytes = platform::SafeFile::readAll(sourcePath, {.maxBytes = kMaxSoundFileBytes, .root = {}});
    // Collects the reason from either the read or the write; the write is attempted only when the
    // read succeeded.
    std::optional<QString> failure;
    if (!bytes)
        failure = bytes.error().describe();
    else if (auto written = platform::AtomicFile::write(destination, bytes.value(), {.mode = 0644, .root = {}});
             !written)
        failure = written.error().describe();
    if (failure) {
        write(QStringLiteral("❌ Failed to import sound: ") + *failure);
        return R::failure({SoundImportError::Code::fileSystem, *failure});
    }

    // The record's id is a second UUID, unrelated to the one in the file name, so neither can be
    // derived from the other.
    AlertSound sound{QUuid::createUuid(), name, filename, SoundCategory::custom};
    saveSoundMetadata(sound);
    write(QStringLiteral("✅ Imported custom sound: ") + name + QStringLiteral(" -> ") + filename);
    return R::success(std::move(sound));
}

bool CustomSoundManager::deleteSound(const AlertSound& sound)
{
    if (sound.category != SoundCategory::custom) {
        write(QStringLiteral("⚠️ Cannot delete non-custom sound"));
        return false;
    }
    // Must come before the path is built: QDir::filePath returns an absolute name unchanged and
    // keeps "../" parts, so remove() could otherwise reach outside the folder.
    if (!isPlainSoundFileName(sound.filename)) {
        write(QStringLiteral("❌ Failed to delete sound: \"") + sound.filename +
              QStringLiteral("\" is not a file name inside the sounds folder"));
        return false;
    }
    QFile file(QDir(customSoundsDirectory_).filePath(sound.filename));
    // Existence is enough here, so a file that fileInFolder turns down for its size can still be
    // deleted.
    if (!file.exists()) {
        write(QStringLiteral("❌ Failed to delete sound: ") + QStringLiteral("The file \"") + sound.filename +
              QStringLiteral("\" does not exist"));
        return false;
    }
    if (!file.remove()) {
        write(QStringLiteral("❌ Failed to delete sound: ") + file.errorString());
        return false;
    }
    removeSoundMetadata(sound);
    write(QStringLiteral("✅ Deleted custom sound: ") + sound.name);
    return true;
}

std::vector<AlertSound> CustomSoundManager::loadCustomSounds() const
{
    const auto data = userDefaults_.dataForKey(QString::fromLatin1(customSoundsMetadataKey));
    if (!data) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*data);
    // Bytes that do not parse give a null document, which is no array either, so both cases end
    // here.
    if (!doc.isArray()) {
        write(QStringLiteral("⚠️ Custom sounds metadata is not a JSON array; no imported sounds listed"));
        return {};
    }

    // One record at a time, so a bad record hides only itself.
    std::vector<AlertSound> sounds;
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto sound =
            array[i].isObject()
                ? AlertSound::fromJson(array[i].toObject())
                : platform::Result<AlertSound, DecodingError>::failure({QString(), QStringLiteral("not an object")});
        if (!sound) {
            // The number logged is the record's zero-based position in the stored array.
            write(QStringLiteral("⚠️ Skipped custom sound record ") + QString::number(i) + QStringLiteral(": ") +
                  sound.error().description());
            continue;
        }
        // A record whose file is missing or unusable is left out without a log line.
        if (fileInFolder(sound.value().filename)) sounds.push_back(std::move(sound).value());
    }
    return sounds;
}

std::optional<QString> CustomSoundManager::soundFileURL(const AlertSound& sound) const
{
    if (sound.category != SoundCategory::custom) return std::nullopt;
    return fileInFolder(sound.filename);
}

void CustomSoundManager::saveSoundMetadata(const AlertSound& sound)
{
    // Starts from the filtered list, so what is written back holds the records that decode and
    // have a usable file, with the new one last.
    std::vector<AlertSound> sounds = loadCustomSounds();
    sounds.push_back(sound);
    storeMetadata(sounds);
}

void CustomSoundManager::removeSoundMetadata(const AlertSound& sound)
{
    std::vector<AlertSound> sounds = loadCustomSounds();
    // Matches by id, so a second import of the same file, which has its own id, stays listed.
    std::erase_if(sounds, [&](const AlertSound& s) { return s.id == sound.id; });
    storeMetadata(sounds);
}

void CustomSoundManager::storeMetadata(const std::vector<AlertSound>& sounds)
{
    std::vector<QByteArray> elements;
    elements.reserve(sounds.size());
    for (const AlertSound& s : sounds)
        elements.push_back(s.toJson());
    userDefaults_.set(QString::fromLatin1(customSoundsMetadataKey), jsonArray(elements));
}

std::optional<QString> CustomSoundManager::fileInFolder(const QString& filename) const
{
    if (!isPlainSoundFileName(filename)) return std::nullopt;
    // The size is tested again at each lookup because the file can change after its import.
    const QFileInfo info(QDir(customSoundsDirectory_).filePath(filename));
    // isFile() is true for regular files only (or links to one), never a FIFO or a device.
    if (!info.isFile() || info.size() > kMaxSoundFileBytes) return std::nullopt;
    return info.filePath();
}

void CustomSoundManager::write(const QString& line) const
{
    if (lineSink_) {
        lineSink_(line);
    } else {
        writeStdoutLine(line);
    }
}

} // namespace battery
