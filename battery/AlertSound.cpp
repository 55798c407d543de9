/*
 * Converts sound records to and from JSON, names their categories for storage and for display, and
 * screens sound file names. Stored text and shown text are kept apart: rawValue gives the fixed
 * word that goes into JSON, displayName the localized one. Decoding runs rawValue backwards by
 * searching the category list, so both directions share one table. Apart from the silence entry,
 * built once on first use, nothing here holds state.
 */
#include "battery/AlertSound.h"

#include "foundation/Localized.h"

using namespace foundation;

namespace battery {

QString rawValue(SoundCategory category)
{
    switch (category) {
    case SoundCategory::positive:
        return QStringLiteral("positive");
    case SoundCategory::negative:
        return QStringLiteral("negative");
    case SoundCategory::neutral:
        return QStringLiteral("neutral");
    case SoundCategory::custom:
        return QStringLiteral("custom");
    }
    return {};
}

// Compares against rawValue of each listed category, so a new category must also join
// allSoundCategories; otherwise it would be written but refused on reading.
std::optional<SoundCategory> soundCategoryFromRawValue(const QString& raw)
{
    for (const SoundCategory c : allSoundCategories) {
        if (rawValue(c) == raw) return c;
    }
    return std::nullopt;
}

QString displayName(SoundCategory category)
{
    switch (category) {
    case SoundCategory::positive:
        return localized("Success", "Sound category display name: positive sounds");
    case SoundCategory::negative:
        return localized("Alert", "Sound category display name: negative/alert sounds");
    case SoundCategory::neutral:
        return localized("No Sound", "Sound option / category: no sound");
    case SoundCategory::custom:
        return localized("Custom Sounds", "Sound category display name: custom sounds");
    }
    return {};
}

// A function-local static draws the random id once; a new id per call would make two copies of
// this entry unequal.
const AlertSound& AlertSound::noSound()
{
    // Not localized: the name is a plain literal.
    static const AlertSound sound{QUuid::createUuid(), QStringLiteral("No Sound"), QString(), SoundCategory::neutral};
    return sound;
}

QByteArray AlertSound::toJson() const
{
    return OrderedJsonObject()
        .add("id", canonicalUuidText(id))
        .add("name", name)
        .add("filename", filename)
        .add("category", rawValue(category))
        .toJson();
}

// Stops at the first key that fails and returns that error, so a half-filled sound never gets out.
// With the other keys valid, a category of "loud" fails under the key "category" with the problem:
// unknown value "loud".
platform::Result<AlertSound, DecodingError> AlertSound::fromJson(const QJsonObject& object)
{
    using R = platform::Result<AlertSound, DecodingError>;
    AlertSound s;
    auto id = JsonFields::requiredUuid(object, "id");
    if (!id) return R::failure(id.error());
    s.id = id.value();
    auto name = JsonFields::requiredString(object, "name");
    if (!name) return R::failure(name.error());
    s.name = name.value();
    auto filename = JsonFields::requiredString(object, "filename");
    if (!filename) return R::failure(filename.error());
    s.filename = filename.value();
    auto category = JsonFields::requiredString(object, "category");
    if (!category) return R::failure(category.error());
    auto c = soundCategoryFromRawValue(category.value());
    if (!c)
        return R::failure(
            {QStringLiteral("category"), QStringLiteral("unknown value \"") + category.value() + QLatin1Char('"')});
    s.category = *c;
    return R::success(std::move(s));
}

// Covers the same fields as the defaulted operator==, so equal sounds hash equally; a new field
// belongs here too.
size_t qHash(const AlertSound& sound, size_t seed) noexcept
{
    return qHashMulti(seed, sound.id, sound.name, sound.filename, static_cast<int>(sound.category));
}

bool isPlainSoundFileName(const QString& filename)
{
    // The two dots are refused anywhere in the name, not just as a whole path part: "a..b.wav"
    // fails, "a.b.wav" passes.
    if (filename.isEmpty() || filename.contains(QLatin1String(".."))) return false;
    for (const QChar c : filename) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    return true;
}

} // namespace battery
