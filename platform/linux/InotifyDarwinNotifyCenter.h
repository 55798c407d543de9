#pragma once

#include "platform/DarwinNotifyCenter.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

// Darwin notices between the processes of one user as files in one folder (<runtime>/notify, mode 0700): a post
// creates an empty file named after the notice and removes it at once; every centre watches the folder with inotify,
// whose event carries the file's name even after the file is gone. No daemon, no buffering: a centre that is not
// watching at the moment of the post never hears of it, as on the Mac.
//
// File names are "<percent-encoded name>#<pid>-<sequence>", so two posts of one name never meet. A name whose
// encoded form does not fit a file name (kMaxEncodedNameLength) is not posted; the log says so.
//
// Thread-safe; post and addObserver never wait. Callbacks run on the centre's receive thread, one at a time.
// removeObserver waits for a running callback of its token, unless called from that callback.
class InotifyDarwinNotifyCenter final : public DarwinNotifyCenter {
public:
    using LogSink = std::function<void(const QString&)>;

    static constexpr const char* kFolderName = "notify";
    static constexpr qsizetype kMaxEncodedNameLength = 200;

    // Watches <runtimeFolder>/notify, creating it when missing. A folder that cannot be made or watched leaves a
    // centre whose posts and observers do nothing; log gets one line, from the calling thread.
    explicit InotifyDarwinNotifyCenter(const QString& runtimeFolder, LogSink log = {});
    ~InotifyDarwinNotifyCenter() override;
    InotifyDarwinNotifyCenter(const InotifyDarwinNotifyCenter&) = delete;
    InotifyDarwinNotifyCenter& operator=(const InotifyDarwinNotifyCenter&) = delete;

    // The file name a post of name uses before its "#" (tests, and other writers of the folder); none when too long.
    static std::optional<QString> encodedName(const QString& name);
    // The notice name of a file of the folder; none for a file that is no post.
    static std::optional<QString> nameOfFile(const QByteArray& fileName);

    // Interface: DarwinNotifyCenter
    void post(const QString& name) override;
    Token addObserver(const QString& name, Callback callback) override;
    void removeObserver(Token token) override;

    // False when the folder could not be watched (every post and observer is then inert).
    bool isWatching() const { return inotify_ >= 0; }

private:
    struct Observer {
        QString name;
        Callback callback;
    };

    void receiveLoop();
    void deliver(const QString& name);

    QString folder_;
    LogSink log_;
    int inotify_ = -1;
    int wake_ = -1;
    std::atomic<std::uint64_t> sequence_{0};

    std::mutex observersMutex_;
    std::map<Token, Observer> observers_;
    Token nextToken_ = 1;
    // Held while callbacks run, so removeObserver can wait for one that is running.
    std::mutex deliveryMutex_;
    std::thread receiver_;
};

} // namespace platform
