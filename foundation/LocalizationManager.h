#pragma once

#include "foundation/AppLanguage.h"
#include "foundation/StringsTable.h"
#include "platform/Setting.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class UserDefaults;
}

namespace foundation {

class LogManager;

// The one holder of the language chosen in the application. It reads the choice
// from "appLanguage" (absent, not text, or naming no language: the system choice),
// stores it when it changes, follows a write of it from elsewhere (another process's
// included) as a choice of that language, and applies it: the application's own "AppleLanguages"
// becomes [effective code] for a concrete language and is removed for the system
// choice, and the table "<code>.lproj/Localizable.strings" of the effective language
// is attached, so every later localized() answers in it without a restart.
//
// A language without a table leaves none attached and lookups answer in English; a
// table that cannot be read or parsed does the same after one log line.
//
// The program's manager is the one installed as ProcessWide<LocalizationManager>, which
// localized() asks.
//
// Main thread only, except localizedString() and localized(), which any thread may call.
//
// Made with a way to run work elsewhere, the manager parses its first table there, beside the rest of the start-up;
// the first lookup waits for it (one parse, started when the manager was made). Later tables load at once.
class LocalizationManager : public QObject {
    Q_OBJECT

public:
    using PreferredLanguages = std::function<QStringList()>;
    // Runs the task on another thread, soon; the task owns all it touches.
    using StartElsewhere = std::function<void(std::function<void()> task)>;

    // The chosen language's raw value; only text counts, and text naming no language reads as the system's.
    static inline const platform::SettingKey<QString> kLanguage{"appLanguage", QString(),
                                                                platform::settingread::stringOnly};
    // The application's own preferred languages: [effective code] for a concrete language, absent for the system's.
    static inline const platform::SettingKey<QStringList> kAppleLanguages{"AppleLanguages", QStringList(),
                                                                          platform::settingread::textArrayOnly};
    static constexpr const char* kTableFileName = "Localizable.strings";
    // A table the build has compiled (StringsTable::compiled()), read in place of the text beside it.
    static constexpr const char* kCompiledTableFileName = "Localizable.stbl";
    // The tables built into the program, compiled: ":/ambrel/localization/<code>.lproj/Localizable.stbl".
    static constexpr const char* kBundledTablesFolder = ":/ambrel/localization";

    // defaults: the standard domain. preferredLanguages: the user's preferred languages,
    // most preferred first, asked each time the effective code is needed (empty: the
    // system's). tablesFolder holds the "<code>.lproj" folders. Reads and applies the
    // stored choice; the references must outlive the manager.
    LocalizationManager(platform::UserDefaults& defaults, LogManager& logger,
                        PreferredLanguages preferredLanguages = {},
                        QString tablesFolder = QString::fromLatin1(kBundledTablesFolder), QObject* parent = nullptr,
                        StartElsewhere loadFirstTableElsewhere = {});
    ~LocalizationManager() override;

    AppLanguage language() const { return language_; }
    // A different language is stored, applied, and then announced with languageChanged();
    // the same language again does nothing.
    void setLanguage(AppLanguage language);

    // Writes the raw value of language() ("system" included) under "appLanguage".
    void saveLanguage();
    // Sets or removes "AppleLanguages" and attaches the effective language's table.
    void applyLanguage();

    QString effectiveCode() const;
    // The locale views format numbers and dates with: the one named by effectiveCode().
    QLocale locale() const;

    // The text for key in the attached table; value when the table lacks it (the key
    // itself when value is empty). Callers pass the English text as value.
    QString localizedString(const QString& key, const QString& value) const;

Q_SIGNALS:
    // After a real change of language(), once the new table is attached.
    void languageChanged(AppLanguage language);
    // After any published change.
    void changed();

private:
    AppLanguage storedLanguage() const;
    // Takes a language written by someone else: applied and published, not stored again.
    void adopt(AppLanguage language);
    void applyAndPublish();
    QStringList preferredLanguages() const;
    // A table read and parsed, or none with the line that says why (empty when there is simply no table).
    struct LoadedTable {
        std::shared_ptr<const StringsTable> table;
        QString problem;
    };
    struct PendingTable;
    static LoadedTable loadTable(const QString& folder, const QString& code);
    // Takes the first table once its parse has ended; with tableMutex_ held. The problem, if any, to log.
    QString adoptPendingTable() const;

    platform::UserDefaults& defaults_;
    LogManager& logger_;
    PreferredLanguages preferredLanguages_;
    QString tablesFolder_;
    AppLanguage language_;

    mutable std::mutex tableMutex_;
    mutable std::shared_ptr<const StringsTable> table_; // guarded by tableMutex_
    mutable std::shared_ptr<PendingTable> pending_;     // guarded by tableMutex_; the first table, still parsing
    StartElsewhere loadFirstTableElsewhere_;
    // The language whose table is attached (none before the first apply): the bundled tables never change, so applying
    // the same language again keeps the parsed one.
    std::optional<QString> attachedCode_;

    platform::Setting<QString> languageSetting_;
    platform::ObserverToken languageObserver_;
};

} // namespace foundation
