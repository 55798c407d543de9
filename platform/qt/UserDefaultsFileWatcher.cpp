#include "platform/qt/UserDefaultsFileWatcher.h"

#include "platform/SafeFile.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace platform {

namespace {

// The domain as UserDefaults writes it: each stored value in its tagged form.
QJsonObject taggedObject(const Value::Dictionary& values)
{
    QJsonObject object;
    for (const auto& [key, value] : values)
        object.insert(key, value.toTaggedJson());
    return object;
}

} // namespace

UserDefaultsFileWatcher::UserDefaultsFileWatcher(UserDefaults& defaults, Scheduler& scheduler, QObject* parent)
    : QObject(parent), defaults_(defaults), scheduler_(scheduler),
      folder_(QFileInfo(defaults.filePath()).absolutePath())
{
    // The folder is watched before the first write creates the file; UserDefaults creates it the same way.
    QDir().mkpath(folder_);
    watcher_.addPath(folder_);
    watchFile();
    lastSeen_ = seeOnDisk(nullptr);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &UserDefaultsFileWatcher::changed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &UserDefaultsFileWatcher::changed);
}

UserDefaultsFileWatcher::~UserDefaultsFileWatcher() = default;

void UserDefaultsFileWatcher::changed()
{
    watchFile();
    if (!pendingLook_.isActive()) pendingLook_ = scheduler_.schedule(kCoalesceInterval, [this] { look(); });
}

void UserDefaultsFileWatcher::look()
{
    std::optional<QByteArray> bytes;
    const Seen now = seeOnDisk(&bytes);
    if (now == lastSeen_) return;
    lastSeen_ = now;
    if (holdsWhatMemoryHolds(bytes)) return;
    defaults_.reload();
    // A corrupt file has been moved aside and memory maybe written back: that is not news.
    lastSeen_ = seeOnDisk(nullptr);
    Q_EMIT reloaded();
}

void UserDefaultsFileWatcher::watchFile()
{
    // After a rename over it the watch may still sit on the replaced file; start afresh on the name.
    const QString& path = defaults_.filePath();
    if (watcher_.files().contains(path)) watcher_.removePath(path);
    if (QFileInfo::exists(path)) watcher_.addPath(path);
}

UserDefaultsFileWatcher::Seen UserDefaultsFileWatcher::seeOnDisk(std::optional<QByteArray>* bytes) const
{
    Seen seen;
    const QFileInfo info(defaults_.filePath());
    if (!info.exists()) return seen;
    seen.exists = true;
    seen.size = info.size();
    seen.modified = info.lastModified();
    // Never blocks on a FIFO nor reads a runaway file: the same reader UserDefaults uses.
    auto read = SafeFile::readAll(defaults_.filePath());
    if (read) {
        seen.hash = QCryptographicHash::hash(read.value(), QCryptographicHash::Sha256);
        if (bytes) *bytes = std::move(read).value();
    }
    return seen;
}

bool UserDefaultsFileWatcher::holdsWhatMemoryHolds(const std::optional<QByteArray>& bytes) const
{
    const Value::Dictionary memory = defaults_.persistentDomain();
    if (!bytes) return memory.empty() && !QFileInfo::exists(defaults_.filePath());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    Value::Dictionary onDisk;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto value = Value::fromTaggedJson(it.value());
        if (!value) return false;
        if (!value->isNull()) onDisk.emplace(it.key(), std::move(*value));
    }
    return taggedObject(onDisk) == taggedObject(memory);
}

} // namespace platform
