/*
 * Reads the updater's stored settings as text lines and removes them again. Both directions work
 * straight on the defaults passed in and keep no copy, so lines built after a reset reflect
 * whatever is stored at that moment.
 */
#include "ui/developer/DeveloperDataRules.h"

#include "foundation/LogManager.h"
#include "platform/UpdaterSettingKeys.h"
#include "platform/UserDefaults.h"

using namespace foundation;

namespace developer {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// The updater's own reading of the key, so the line says what the updater does.
QString automaticSetting(const platform::UserDefaults& defaults, const platform::SettingKey<bool>& key)
{
    // Presence is asked first because the bool from readFrom() cannot tell an absent key from a
    // stored false.
    if (!defaults.object(key.key())) return QStringLiteral("NOT SET");
    return yesNo(key.readFrom(defaults));
}

} // namespace

QString formatLastCheckTime(const QDateTime& time, const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The short format has no seconds in most locales: they follow the minutes.
    if (!format.contains(QLatin1Char('s'))) {
        // With "h:mm AP" the minutes start at 2, so the insertion at 4 gives "h:mm:ss AP" and the
        // marker stays last. A format without "mm" is used unchanged.
        const qsizetype minutes = format.lastIndexOf(QLatin1String("mm"));
        if (minutes >= 0) format.insert(minutes + 2, QStringLiteral(":ss"));
    }
    // The conversion comes before time(), which drops the date and the zone.
    return locale.toString(time.toLocalTime().time(), format);
}

QStringList updateStateLines(const platform::UserDefaults& defaults, const QLocale& locale)
{
    namespace keys = platform::updatersettings;
    // An empty optional and an invalid date both end as "never" below.
    const std::optional<QDateTime> checkedAt = keys::kLastCheckTime.storedIn(defaults);
    return {
        QStringLiteral("HasLaunchedBefore: ") + yesNo(keys::kHasLaunchedBefore.readFrom(defaults)),
        QStringLiteral("AutoCheckEnabled: ") + automaticSetting(defaults, keys::kAutomaticChecks),
        QStringLiteral("AutoDownload: ") + automaticSetting(defaults, keys::kAutomaticDownload),
        QStringLiteral("LastCheck: ") +
            (checkedAt && checkedAt->isValid() ? formatLastCheckTime(*checkedAt, locale) : QStringLiteral("never")),
    };
}

void resetUpdateFrameworkState(platform::UserDefaults& defaults, LogManager& log)
{
    // The list comes from allKeys(), so a key added there is cleared here too.
    for (const QString& key : platform::updatersettings::allKeys())
        defaults.removeObject(key);
    log.log(QStringLiteral("🔧 Ambrel Updater state reset — relaunch to see its permission prompt again"));
}

} // namespace developer
