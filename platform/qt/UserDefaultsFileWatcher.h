#pragma once

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace platform {

// Live reload of one defaults domain when another process writes its file (what cfprefsd does on
// the Mac, for `defaults write` or a second instance): the domain's folder is watched, since an
// atomic write replaces the file by rename and a watch on the old file would go with it, and so
// is the file itself, for writers that rewrite it in place.
//
// A change on disk is looked at 100 ms later (changes within that time fold into one look). The
// file is judged by its size, modification time and a hash of its bytes against what was last
// seen; a file whose values are those the domain already holds in memory is the process's own
// write (or no change at all) and is only noted. Anything else is handed to UserDefaults::reload(),
// which notifies the key observers of what changed (and deals with a corrupt file).
//
// Main thread only; defaults and scheduler must outlive the watcher.
class UserDefaultsFileWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr Duration kCoalesceInterval{100};

    UserDefaultsFileWatcher(UserDefaults& defaults, Scheduler& scheduler, QObject* parent = nullptr);
    ~UserDefaultsFileWatcher() override;

Q_SIGNALS:
    // After each reload() this watcher asked for.
    void reloaded();

private:
    struct Seen {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QByteArray hash;
        bool operator==(const Seen&) const = default;
    };

    void changed();
    void look();
    void watchFile();
    // What is on disk now; the bytes when the file could be read.
    Seen seeOnDisk(std::optional<QByteArray>* bytes) const;
    bool holdsWhatMemoryHolds(const std::optional<QByteArray>& bytes) const;

    UserDefaults& defaults_;
    Scheduler& scheduler_;
    QString folder_;
    QFileSystemWatcher watcher_;
    TimerHandle pendingLook_;
    Seen lastSeen_;
};

} // namespace platform
