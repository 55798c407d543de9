/*
 * Holds the chosen language, keeps the matching strings table attached and answers lookups from
 * it. A choice arrives through setLanguage() or, when written elsewhere, through the settings
 * observer and adopt(); both end in applyAndPublish(), which attaches the table before it emits
 * the signals. The first table may be parsed on another thread, and the first lookup then waits
 * for it and takes it over. tableMutex_ guards the table and the pending parse, the state shared
 * with lookups from other threads.
 */
#include "foundation/LocalizationManager.h"

#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"

#include <QtCore/QFile>

#include <condition_variable>
#include <utility>

namespace foundation {

// The hand-over point between the thread that parses the first table and the lookup that takes it.
// Both sides own it through a shared_ptr, so it lasts until the later of them is finished.
struct LocalizationManager::PendingTable {
    std::mutex mutex;
    std::condition_variable parsed;
    bool done = false;  // guarded by mutex
    LoadedTable loaded; // guarded by mutex
};

LocalizationManager::LocalizationManager(platform::UserDefaults& defaults, LogManager& logger,
                                         PreferredLanguages preferredLanguages, QString tablesFolder, QObject* parent,
                                         StartElsewhere loadFirstTableElsewhere)
    : QObject(parent), defaults_(defaults), logger_(logger), preferredLanguages_(std::move(preferredLanguages)),
      tablesFolder_(std::move(tablesFolder)), loadFirstTableElsewhere_(std::move(loadFirstTableElsewhere)),
      languageSetting_(defaults, kLanguage)
{
    // A damaged choice reads as the system one and stays stored until the user chooses again.
    language_ = storedLanguage();
    // Called directly rather than through applyAndPublish(), so construction emits no signals.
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
    // Must be set before saving: the write can call the observer, and adopt() would otherwise see
    // a new language and publish the change a second time.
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
    // Done before the early return below, because the choice can change while the code does not:
    // going from the system choice that resolves to "de" to an explicit "de" keeps the table but
    // must still write the list.
    if (language_ == AppLanguage::system)
        kAppleLanguages.removeFrom(defaults_);
    else
        kAppleLanguages.writeTo(defaults_, {code});

    if (attachedCode_ == code) return;
    attachedCode_ = code;
    // The exchange empties the member, so only the first table is loaded elsewhere; each later
    // call finds nothing here and loads directly.
    if (StartElsewhere elsewhere = std::exchange(loadFirstTableElsewhere_, {})) {
        auto pending = std::make_shared<PendingTable>();
        {
            std::lock_guard lock(tableMutex_);
            table_.reset();
            // Published before the task starts, so a lookup from now on waits for the parse
            // instead of answering without a table.
            pending_ = pending;
        }
        // Captures copies and the shared state, never this, so the task may still be running after
        // the manager is gone.
        elsewhere([pending, folder = tablesFolder_, code] {
            LoadedTable loaded = loadTable(folder, code);
            {
                std::lock_guard lock(pending->mutex);
                pending->loaded = std::move(loaded);
                pending->done = true;
            }
            pending->parsed.notify_all();
        });
        return;
    }
    // Reading and parsing happen before tableMutex_ is taken, so lookups on other threads go on
    // with the old table meanwhile.
    LoadedTable loaded = loadTable(tablesFolder_, code);
    if (!loaded.problem.isEmpty()) logger_.log(loaded.problem);
    std::lock_guard lock(tableMutex_);
    // A first table still parsing is for a language no longer in effect.
    pending_.reset();
    table_ = std::move(loaded.table);
}

QString LocalizationManager::adoptPendingTable() const
{
    std::unique_lock lock(pending_->mutex);
    // The done flag covers a parse that ended before this wait began; its notification is already
    // past, and the wait returns at once. The parsing thread takes only this inner mutex, so
    // waiting with tableMutex_ held cannot deadlock with it.
    pending_->parsed.wait(lock, [this] { return pending_->done; });
    table_ = std::move(pending_->loaded.table);
    QString problem = std::move(pending_->loaded.problem);
    // Unlocked before the reset, which may drop the last reference and destroy the mutex; a held
    // mutex must not be destroyed.
    lock.unlock();
    pending_.reset();
    return problem;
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
    QString problem;
    {
        std::lock_guard lock(tableMutex_);
        if (pending_) problem = adoptPendingTable();
        // This copy keeps the table alive through the search below, even if a language change
        // replaces table_ once the lock is released.
        table = table_;
    }
    // Logged after the lock is released, so the logger never runs under tableMutex_. Only the
    // lookup that adopted the table has a problem to report.
    if (!problem.isEmpty()) logger_.log(problem);
    if (table) {
        if (std::optional<QString> text = table->value(key)) return *text;
    }
    // With key "menu.quit" missing from the table, value "Quit" gives "Quit" and an empty value
    // gives "menu.quit".
    return value.isEmpty() ? key : value;
}

QStringList LocalizationManager::preferredLanguages() const
{
    return preferredLanguages_ ? preferredLanguages_() : AppLanguage::systemPreferredLanguages();
}

// Static and free of member access because it may run on another thread; a problem is returned for
// the caller to log.
LocalizationManager::LoadedTable LocalizationManager::loadTable(const QString& folder, const QString& code)
{
    const QString directory = code + QStringLiteral(".lproj/");
    // The program's own tables, compiled by the build: read without parsing, and shared, since they cannot change.
    if (const QString compiled = directory + QString::fromLatin1(kCompiledTableFileName);
        folder.startsWith(u':') && QFile::exists(folder + u'/' + compiled)) {
        // Reached only for a folder in Qt's resource system, whose paths start with a colon, such
        // as ":/ambrel/localization/de.lproj/Localizable.stbl". A malformed compiled table ends
        // the load here; the text table beside it is not tried.
        auto read = StringsTable::compiledResource(folder + u'/' + compiled);
        if (!read)
            return {nullptr, QStringLiteral("⚠️ Localization: %1 is malformed (%2); showing English")
                                 .arg(compiled, read.error().describe())};
        return {std::move(read).value(), {}};
    }
    const QString relative = directory + QString::fromLatin1(kTableFileName);
    QFile file(folder + u'/' + relative);
    // No folder for the language is not a fault: lookups answer in English.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        return {nullptr, QStringLiteral("⚠️ Localization: cannot open %1 (%2); showing English")
                             .arg(relative, file.errorString())};
    auto parsed = StringsTable::parseShared(file.readAll());
    if (!parsed)
        return {nullptr, QStringLiteral("⚠️ Localization: %1 is malformed (%2); showing English")
                             .arg(relative, parsed.error().describe())};
    return {std::move(parsed).value(), {}};
}

} // namespace foundation
