#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Value.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// One defaults domain (the standard domain or a named suite such as the app
// group's), stored as one JSON file written atomically on every change.
//
// A key is absent, registered (a default from registerDefaults, never written
// to disk) or stored. Reads look at the stored value first, then the registered
// one. Values keep their type: a stored false reads back as a Boolean.
//
// A file that cannot be read or parsed is moved aside (kept beside the original
// with a ".corrupt-<time>" suffix, never overwritten), reported through the log
// sink, and the domain starts empty.
//
// Main thread only.
class UserDefaults {
public:
    using LogSink = std::function<void(const QString&)>;
    // Called with the key and its new effective value (null when it went away).
    using KeyObserver = std::function<void(const QString& key, const Value& newValue)>;

    // filePath: the domain's JSON file. logSink may be empty.
    UserDefaults(QString domain, QString filePath, LogSink logSink = {});
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const QString& domain() const { return domain_; }
    const QString& filePath() const { return filePath_; }

    // Effective value (stored, else registered), or nullopt when absent.
    std::optional<Value> object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).has_value(); }
    // True only for a value written with set(), not for a registered default.
    bool hasStoredValue(const QString& key) const;

    // Typed reads in the Mac's manner: a missing or mistyped key gives the zero value.
    // Numbers convert between integer and double; Booleans read as 0/1 numbers.
    bool boolForKey(const QString& key) const;
    std::int64_t integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    std::optional<Value::Array> arrayForKey(const QString& key) const;
    std::optional<Value::Dictionary> dictionaryForKey(const QString& key) const;

    // Stores value (a null Value removes the key) and writes the file.
    void set(const QString& key, const Value& value);
    void removeObject(const QString& key);
    // Merges into the registration domain (kept in memory only).
    void registerDefaults(const Value::Dictionary& defaults);

    // Registered defaults overlaid by stored values.
    Value::Dictionary dictionaryRepresentation() const;
    // Stored values only, as written to the file.
    Value::Dictionary persistentDomain() const;

    // Re-reads the file (another process may have written it) and notifies
    // observers of keys whose effective value changed.
    void reload();

    [[nodiscard]] ObserverToken observe(const QString& key, KeyObserver observer);

private:
    struct Observers;

    void load();
    bool write();
    void notifyIfChanged(const QString& key, const std::optional<Value>& before);

    QString domain_;
    QString filePath_;
    LogSink log_;
    Value::Dictionary stored_;
    Value::Dictionary registered_;
    std::shared_ptr<Observers> observers_;
};

} // namespace platform
