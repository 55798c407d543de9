#pragma once

#include "battery/JsonCoding.h"
#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QHashFunctions>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <array>
#include <optional>
#include <vector>

namespace battery {

enum class SoundCategory { positive, negative, neutral, custom };

inline constexpr std::array<SoundCategory, 4> allSoundCategories{SoundCategory::positive, SoundCategory::negative,
                                                                 SoundCategory::neutral, SoundCategory::custom};

QString rawValue(SoundCategory category);
std::optional<SoundCategory> soundCategoryFromRawValue(const QString& raw);
QString displayName(SoundCategory category);

// One sound an alert may play. Alerts store only its filename: built-in sounds and
// "No Sound" get fresh ids at every launch, imported sounds keep theirs.
struct AlertSound {
    QUuid id;
    QString name;
    // Built-in: the resource file name with its extension. Imported: "<UUID>.<ext>".
    // "No Sound": empty.
    QString filename;
    SoundCategory category = SoundCategory::neutral;

    // The one silence entry, created at first use and kept for the process.
    static const AlertSound& noSound();
    bool isSilent() const { return id == noSound().id || filename.isEmpty(); }

    QByteArray toJson() const;
    static platform::Result<AlertSound, DecodingError> fromJson(const QJsonObject& object);

    bool operator==(const AlertSound&) const = default;
};

size_t qHash(const AlertSound& sound, size_t seed = 0) noexcept;

// Sound file names come from editable settings; only a plain name may be joined to
// a sounds folder: not empty, no path separator, no "..", no control characters.
bool isPlainSoundFileName(const QString& filename);

} // namespace battery
