#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class SerialQueue;

// One defaults domain (the standard domain or a named suite such as the app
// group's), stored as one JSON file written atomically after every change (or burst of changes).
//
// A key is absent, registered (a default from registerDefaults, never written
// to disk) or stored. Reads look at the stored value first, then the registered
// one. Values keep their type: a stored false reads back as a Boolean.
//
// The file is read only when it is a regular file of at most 64 MiB (a FIFO, a
// device, a directory or a runaway file in its place is never opened in a way that
// blocks, nor read without end). A file that was read and cannot be parsed, or is not
// such a file, is moved aside (kept beside the original as
// "<file>.corrupt-<yyyyMMdd-HHmmss>", with "-2", "-3", … when that name is taken;
// never overwritten) and reported through the log sink in one line. Memory
// keeps what it held (nothing on construction, so the domain starts empty) and a
// non-empty domain is written back. A file whose top level is an object but some
// of whose values fail to decode is handled the same way, except that its good
// keys are taken. When the bad file cannot be moved aside it is left untouched
// and changes stay in memory until a reload() finds a good file.
//
// A file whose read fails (out of descriptors, EIO, EACCES, ENOMEM, …) is not judged:
// it stays where it is and is not written, memory keeps what it held, one line is
// reported, and every later read or write of the domain tries the file again. The
// first read that works takes the file's values, with this object's changes since
// then laid over them and written.
//
// A link at the path is the user's: it is followed for reading and writing and
// kept. One whose target does not exist reads as an empty domain, reported in one
// line, and the first write creates the target when its folder exists.
//
// Writes go through AtomicFile (mode 0600): the file on disk holds either the old
// domain or the new one, also when the disk is full. Another process may write the
// same domain (the Mac's `defaults write`, the widget extension): a write takes an
// exclusive lock on the domain's folder, reads the file again and lays only this object's
// own changes since its last write over it, so a key the other process wrote is not
// lost. Reads of this object see the other process's keys after reload(). A failed write is reported
// through the log sink; the file keeps its old contents, the value stays in memory
// and the next change (or a set() of the same value) writes the whole domain again.
//
// With a write scheduler, changes are written in bursts: the first change after a write
// asks for one kCoalescedWriteDelay later, and every change until then goes into that
// same write. Reads of this object see each change at once; the file (and so every
// other process) has it once the burst is written. Nothing waiting is lost: reload()
// and flush() write it first, and so does the destructor. Without one, every change is
// written before set() returns.
//
// setWrittenLater() is for a value whose loss in a crash costs little and that no other process waits for (a
// sighting's time, a counter nobody reads back): with a later-write scheduler its write waits up to
// kLaterWriteDelay, and any earlier write (another change, flush(), reload(), the destructor) takes it along. Each
// write flushes the file and its folder to disk, which wakes the writing thread about ten times; a value refreshed
// every minute would otherwise pay that every minute.
//
// Main thread only.
class UserDefaults {
public:
    using LogSink = std::function<void(const QString&)>;
    // Called with the key and its new effective value (null when it went away).
    using KeyObserver = std::function<void(const QString& key, const Value& newValue)>;

    // How long after the first change of a burst its write waits: long enough to fold the writes of a start or of
    // a slider's drag into one (each write syncs the file and its folder to disk, milliseconds apiece), short
    // enough that another process reading the file sees the change at once to a person.
    static constexpr Duration kCoalescedWriteDelay{100};
    // The longest a setWrittenLater() change waits for its write.
    static constexpr Duration kLaterWriteDelay{10 * 60 * 1000};

    // filePath: the domain's JSON file. logSink may be empty. clock, when given, must
    // outlive this object; it dates the name of a file moved aside (without it the
    // bad file's own modification time is used). writeScheduler, when given, must
    // outlive this object too; it times the coalesced writes (see above). laterWrites, when given, must outlive
    // this object; it times the writes setWrittenLater() puts off (without it they are made as set() makes them).
    // writeQueue, when given with a writeScheduler, must outlive this object: the file is then read, merged and
    // written there, never on the calling thread (its folder's lock, the rename and the syncs can wait for another
    // process or the disk), and each write's outcome comes back through writeScheduler. The destructor waits for
    // what is queued.
    UserDefaults(QString domain, QString filePath, LogSink logSink = {}, const Scheduler* clock = nullptr,
                 Scheduler* writeScheduler = nullptr, Scheduler* laterWrites = nullptr,
                 SerialQueue* writeQueue = nullptr);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The read-only mode, for a process that may look at a domain another process owns (the widget extension and
    // the app group's widgetBackgroundStyle): every get reads the file anew, under the same rules as above, but a
    // bad file is never moved aside and nothing is ever written; a file that cannot be read or parsed reads as an
    // empty domain. No state besides the path: any thread, several at once.
    class ReadOnly {
    public:
        explicit ReadOnly(QString filePath) : filePath_(std::move(filePath)) {}
        std::optional<Value> object(const QString& key) const;
        std::optional<QString> stringForKey(const QString& key) const;

    private:
        QString filePath_;
    };

    const QString& domain() const { return domain_; }
    const QString& filePath() const { return filePath_; }

    // Effective value (stored, else registered), or nullopt when absent.
    std::optional<Value> object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).has_value(); }
    // True only for a value written with set(), not for a registered default.
    bool hasStoredValue(const QString& key) const;

    // Typed reads in the Mac's manner: a missing or mistyped key gives the zero value.
    // Numbers convert between integer and double; Booleans read as 0/1 numbers.
    // boolForKey: a number is true when non-zero; a string when it is "YES" or "true"
    //   (any case) or a non-zero number.
    // integerForKey: a double truncates toward zero when finite and in range, else 0;
    //   an unsigned value beyond the int64 range gives 0; a numeric string is parsed.
    // doubleForKey: a numeric string is parsed.
    // stringForKey: a number reads as its decimal text (a Boolean as "1" or "0").
    // dataForKey, arrayForKey, dictionaryForKey: that type only.
    bool boolForKey(const QString& key) const;
    std::int64_t integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    std::optional<Value::Array> arrayForKey(const QString& key) const;
    std::optional<Value::Dictionary> dictionaryForKey(const QString& key) const;
    // The conversions of boolForKey, integerForKey, doubleForKey and stringForKey, for a value that is present.
    static bool boolFromValue(const Value& value);
    static std::int64_t integerFromValue(const Value& value);
    static double doubleFromValue(const Value& value);
    static std::optional<QString> stringFromValue(const Value& value);

    // Stores value (a null Value removes the key) and writes the file.
    void set(const QString& key, const Value& value);
    // set(), with the file written later (see above); observers are told at once all the same.
    void setWrittenLater(const QString& key, const Value& value);
    void removeObject(const QString& key);
    // Removes every stored value in one write, as removing the Mac's persistent domain does; registered defaults
    // stay. Observers of each key whose effective value changed are told.
    void removePersistentDomain();
    // Merges into the registration domain (kept in memory only); a null value drops
    // that key's registered default.
    void registerDefaults(const Value::Dictionary& defaults);

    // Registered defaults overlaid by stored values.
    Value::Dictionary dictionaryRepresentation() const;
    // Stored values only, as written to the file.
    Value::Dictionary persistentDomain() const;

    // Re-reads the file (another process may have written it) and notifies
    // observers of keys whose effective value changed. Changes still waiting to be written go first.
    void reload();
    // Writes the changes still waiting for their coalesced write now; nothing when none wait.
    void flush();

    // Calls observer after each change of key's effective value (set, removeObject,
    // registerDefaults, reload), never for a write of the value it already has.
    // Observers of one key run in the order they were added; one added during a
    // delivery waits for the next change. An observer may remove itself or change
    // keys; when it changes the key being delivered, the observers after it get the
    // newer value only. The token removes the observer, also after this object died.
    [[nodiscard]] ObserverToken observe(const QString& key, KeyObserver observer);
    // Calls observer after each change of any key's effective value, after that key's own observers (the Mac's
    // NSUserDefaultsDidChangeNotification for this domain). The same rules as observe().
    [[nodiscard]] ObserverToken observeAll(KeyObserver observer);

    // Reports message through the log sink for key holding value, once: again only after the key's effective value
    // changed. For a value its readers cannot use, which they read on every use.
    void reportUnusableValue(const QString& key, const Value& value, const QString& message) const;

    // How one write of the file went.
    struct WriteOutcome {
        enum class State { written, unreadable, failed };
        State state = State::written;
        QString problem;
    };

private:
    struct Observers;
    using Changes = std::map<QString, std::optional<Value>>;

    void load();
    void write();
    // A queued write's outcome, back on the main thread.
    void landWrite(const WriteOutcome& outcome);
    void settleWrite(const WriteOutcome& outcome);
    // write() now, or once the burst ends with a write scheduler.
    void writeSoon();
    // write() within kLaterWriteDelay, unless a write comes sooner.
    void writeLater();
    void store(const QString& key, const Value& value, bool later);
    // The file could not be read (it may well be good): it stays as it is and is not written until a read works.
    void holdAfterReadFailure(const QString& problem);
    void retryFailedRead() const;
    // readBytes: the bad file as read, when it could be read (the copy taken when a rename fails).
    void keepAside(const QString& problem, const QStringList& droppedKeys, const std::optional<QByteArray>& readBytes);
    QString asideName() const;
    void notifyIfChanged(const QString& key, const std::optional<Value>& before);
    void report(const QString& message) const;

    QString domain_;
    QString filePath_;
    LogSink log_;
    const Scheduler* clock_;
    Scheduler* writeScheduler_;
    Scheduler* laterWrites_;
    // The coalesced write asked for and not yet made.
    TimerHandle pendingWrite_;
    // The put-off write asked for and not yet made.
    TimerHandle laterWrite_;
    Value::Dictionary stored_;
    SerialQueue* writeQueue_;
    // The keys this object set (a value) or removed (none) since its last good write.
    Changes changed_;
    // The changes of each write queued and not yet landed, oldest first.
    std::deque<Changes> inFlight_;
    Value::Dictionary registered_;
    std::shared_ptr<Observers> observers_;
    bool writePending_ = false; // the last write failed; memory is ahead of the file
    bool writesHeld_ = false;   // a bad file could not be moved aside; leave it alone
    bool readFailed_ = false;   // the last read of the file failed; it is tried again at the next use
    // Out of descriptors, reads fail and work by turns: one episode of failures, logged once, lasts until reads have
    // worked for kReadFailureQuiet (with a clock; without one, until the next read that works).
    static constexpr std::chrono::milliseconds kReadFailureQuiet{60'000};
    std::optional<std::chrono::milliseconds> lastReadFailure_;
    bool writeFailureReported_ = false; // until a write works again
    mutable std::map<QString, Value> reportedUnusable_;
    // Followed weakly by the queued writes' outcomes.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace platform
