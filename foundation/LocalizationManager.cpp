#include "foundation/LocalizationManager.h"

#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"

#include <QtCore/QFile>

namespace foundation {

LocalizationManager::LocalizationManager(platform::UserDefaults& defaults, LogManager& logger,
                                         PreferredLanguages preferredLanguages, QString tablesFolder, QObject* parent)
    : QObject(parent), defaults_(defaults), logger_(logger), preferredLanguages_(std::move(preferredLanguages)),
      tablesFolder_(std::move(tablesFolder)), languageSetting_(defaults, kLanguage)
{
    // A damaged choice reads as the system one and stays stored until the user chooses again.
    language_ = storedLanguage();
    applyLanguage();
    // Our own write finds the language already in effect and changes nothing here.
    languageObserver_ = languageSetting_.onChange([this](const QString&, const QString&) { adopt(storedLanguage()); });
}

AppLanguage LocalizationManager::storedLanguage() const
{
    const std::optional<QString> text = languageSetting_.stored();
    return text ? AppLanguage::fromRawValue(*text).value_or(AppLanguage::system) : AppLanguage::system;
}

LocalizationManager::~LocalizationManager() = default;

void LocalizationManager::setLanguage(AppLanguage language)
{
    if (language == language_) return;
    language_ = language;
    saveLanguage();
    applyAndPublish();
}

void LocalizationManager::adopt(AppLanguage language)
{
    if (language == language_) return;
    language_ = language;
    applyAndPublish();
}

void LocalizationManager::applyAndPublish()
{
    applyLanguage();
    Q_EMIT languageChanged(language_);
    Q_EMIT changed();
}

void LocalizationManager::saveLanguage()
{
    kLanguage.writeTo(defaults_, language_.rawValue());
}

void LocalizationManager::applyLanguage()
{
    const QString code = effectiveCode();
    if (language_ == AppLanguage::system)
        kAppleLanguages.removeFrom(defaults_);
    else
        kAppleLanguages.writeTo(defaults_, {code});

    if (attachedCode_ == code) return;
    std::shared_ptr<const StringsTable> table = loadTable(code);
    attachedCode_ = code;
    std::lock_guard lock(tableMutex_);
    table_ = std::move(table);
}

QString LocalizationManager::effectiveCode() const
{
    return language_.effectiveCode(preferredLanguages());
}

QLocale LocalizationManager::locale() const
{
    return QLocale(effectiveCode());
}

QString LocalizationManager::localizedString(const QString& key, const QString& value) const
{
    std::shared_ptr<const StringsTable> table;
    {
        std::lock_guard lock(tableMutex_);
        table = table_;
    }
    if (table) {
        if (std::optional<QString> text = table->value(key)) return *text;
    }
    return value.isEmpty() ? key : value;
}

QStringList LocalizationManager::preferredLanguages() const
{
    return preferredLanguages_ ? preferredLanguages_() : AppLanguage::systemPreferredLanguages();
}

std::shared_ptr<const StringsTable> LocalizationManager::loadTable(const QString& code) const
{
    const QString relative = code + QStringLiteral(".lproj/") + QString::fromLatin1(kTableFileName);
    QFile file(tablesFolder_ + u'/' + relative);
    // No folder for the language is not a fault: lookups answer in English.
    if (!file.exists()) return nullptr;
    if (!file.open(QIODevice::ReadOnly)) {
        logger_.log(QStringLiteral("⚠️ Localization: cannot open %1 (%2); showing English")
                        .arg(relative, file.errorString()));
        return nullptr;
    }
    auto parsed = StringsTable::parseShared(file.readAll());
    if (!parsed) {
        logger_.log(QStringLiteral("⚠️ Localization: %1 is malformed (%2); showing English")
                        .arg(relative, parsed.error().describe()));
        return nullptr;
    }
    return std::move(parsed).value();
}

} // namespace foundation
