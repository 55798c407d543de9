#pragma once

#include "platform/BundleInfo.h"
#include "platform/Result.h"
#include "platform/SerialQueue.h"
#include "platform/SystemInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace foundation {

// One entry of the in-memory log.
struct LogEntry {
    // When the entry was built on the logger's queue, not when log() was called.
    QDateTime timestamp;
    // "[<version> - <build>] " followed by the caller's text.
    QString message;

    // "yyyy-MM-dd HH:mm:ss ⁝ " + message, in the current locale and time zone.
    // The file line is this text followed by "\n".
    QString formattedLine() const;

    bool operator==(const LogEntry&) const = default;
};

// The application's one logger. Keeps the newest 2,000 entries in memory (as UTF-8: a message that is not valid
// UTF-16 reads back as its file line has it) and
// appends every line to "ambrel.log" under "<Application Support>/Ambrel/Logs",
// rotated at 5 MiB into a single older generation "ambrel.log.1".
//
// log() and logSessionStart() may be called from any thread and never wait:
// all work runs on the logger's own serial queue, in the order the calls reached
// it. Lines that arrive before the queue has taken the earlier ones reach the
// file with them, in one write. A failed open, write or rotation leaves the file
// side quiet until the next line tries again, while the in-memory entries go on;
// the logger says so once on standard error ("ambrel: cannot write the log at
// <path>: <reason>") and again only after a line has reached the file in between.
//
// Only a regular file is written or read: the file is opened without blocking and
// checked after the open, so a FIFO, a device or a directory in its place never
// stops the start-up. A link at its path is the user's and is followed.
class LogManager {
public:
    // What the logger reads from the process. Members left empty fall back to
    // those of defaultEnvironment().
    struct Environment {
        // The user's Application Support folder; nullopt when there is none.
        // Asked again each time the log file has to be opened.
        std::function<std::optional<QString>()> applicationSupportFolder;
        // Source of "CFBundleShortVersionString" and "CFBundleVersion"; must outlive the logger.
        const platform::BundleInfo* bundle = nullptr;
        std::shared_ptr<const platform::SystemInfo> systemInfo;
        // Wall-clock time for timestamps; called on the logger's queue.
        std::function<QDateTime()> clock;
        // Where the logger tells that it cannot write its file: one line, without
        // its "\n". Standard error by default; called on the logger's queue.
        std::function<void(const QString&)> standardError;
    };

    static constexpr const char* kQueueLabel = "com.ambrel.logmanager.queue";
    static constexpr const char* kLogFileName = "ambrel.log";
    static constexpr const char* kRotatedLogFileName = "ambrel.log.1";
    static constexpr const char* kRotatedLogSeparator =
        "\n--- end of rotated log (ambrel.log.1); current log follows ---\n";
    static constexpr qint64 maxLogFileBytes = 5'242'880;
    static constexpr int maxInMemoryEntries = 2'000;
    // Upper bound on the file text that exportLogText() takes from the two files.
    static constexpr qint64 kMaxExportBytes = 256'000;

    // The process's Paths, BundleInfo::main(), FixedSystemInfo and the system clock.
    static Environment defaultEnvironment();

    explicit LogManager(Environment environment = defaultEnvironment());
    // Runs every queued line, then closes the file.
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // Queues one entry and one file line. flush = true makes the line reach
    // permanent storage (fsync) before the next queued task runs.
    void log(QString message, bool flush = false);
    // Queues the session block: an empty line, a rule, the session line with the
    // OS version and model, a rule; written flushed. Called once per launch.
    void logSessionStart();

    // The serial queue every file and list operation runs on, labelled
    // "com.ambrel.logmanager.queue". Callers that need a synchronous answer (the
    // diagnostics report) enter it with sync() or syncResult().
    platform::SerialQueue& queue() { return queue_; }
    // Waits until every task queued so far has run.
    void drain();
    // A copy of the in-memory entries, oldest first. Waits for the queue.
    std::vector<LogEntry> entries();

    // The following run on queue() only.

    // The log text for export: the tail of both files (at most kMaxExportBytes of
    // file text, the rotated generation first), or, when "ambrel.log" cannot be
    // read, the in-memory entries joined by "\n".
    QString exportLogText();
    // Opens "ambrel.log" for appending, creating the folder and the file if needed;
    // refuses anything but a regular file there. Does nothing when the file is already open.
    void openLogFile();
    // Location of "ambrel.log"; unset until the file was first opened.
    std::optional<QString> persistentLogFileURL() const;
    // Appends text, rotating first when it would push the file past maxLogFileBytes.
    void writeToFile(const QString& text, bool flush);
    // Rotates when current size + incomingBytes > maxLogFileBytes.
    void rotateIfNeeded(qint64 incomingBytes);
    // The tail of "ambrel.log" (at most maxBytes), preceded by the tail of
    // "ambrel.log.1" that fits in the rest and the separator line. Unset when
    // "ambrel.log" cannot be read.
    std::optional<QString> readLogTail(qint64 maxBytes);

    // The last maxBytes bytes of a file as text (invalid UTF-8 becomes U+FFFD); a
    // partial first line is dropped when the read starts inside the file. Unset when
    // the file cannot be opened or read, or is not a regular file.
    static std::optional<QString> readFileTail(const QString& path, qint64 maxBytes);

    // Callable from any thread.
    QString appVersion() const;
    QString buildNumber() const;
    // "major.minor.patch", always three numbers.
    static QString osVersionString(const platform::SystemInfo& system);
    // The kernel's "hw.model", or "Unknown" when the system gives no value.
    static QString hardwareModel(const platform::SystemInfo& system);

private:
    // errno of a failed system call.
    using Errno = int;

    // An in-memory entry as it is kept: the message as UTF-8 (about half the bytes of its QString, and what the
    // file holds), its storage squeezed to its length; entries() turns it back into a LogEntry.
    struct StoredEntry {
        QDateTime timestamp;
        QByteArray message;

        static StoredEntry from(const QDateTime& timestamp, const QString& message);
        LogEntry entry() const { return LogEntry{timestamp, QString::fromUtf8(message)}; }
    };

    // A call of log() or logSessionStart() not yet taken by the queue.
    struct Pending {
        QString message;
        bool flush = false;
        // The session block in place of a line; it is always written flushed.
        bool sessionStart = false;
    };
    // Adds call to the pending ones, queueing their task when none is on its way.
    void enqueue(Pending call);
    // Takes every pending call and appends them in order, their lines in as few writes as the flushes and the
    // rotation allow.
    void appendPending();
    void appendSessionStart(const QDateTime& now);
    // "[version - build]", made once.
    const QString& versionPrefix();
    QString infoOrNotAvailable(const char* key) const;
    QString logFolder() const;
    void closeHandle();
    // The size of the open file, when one is open and is a regular file.
    std::optional<qint64> openFileBytes() const;

    // Tells once, until a line reaches the file again, why the log cannot be written.
    void reportFileProblem(const QString& path, const QString& reason);

    // The descriptor, or why the file cannot be appended to.
    static platform::Result<int, QString> openForAppending(const QString& path, bool truncate);
    static platform::Result<void, Errno> writeAll(int fd, const QByteArray& bytes);
    // writeToFile's bytes, already UTF-8.
    void writeBytes(const QByteArray& bytes, bool flush);

    const Environment environment_;

    std::mutex pendingMutex_;
    std::vector<Pending> pending_;   // guarded by pendingMutex_
    bool pendingTaskQueued_ = false; // guarded by pendingMutex_; whether an appendPending() is on its way

    // Touched only on queue_.
    std::deque<StoredEntry> logEntries_;
    std::optional<QString> persistentLogFileURL_;
    int persistentLogFileHandle_ = -1;
    bool fileProblemReported_ = false;
    std::optional<QString> versionPrefix_;

    // Declared last so it is destroyed first: its worker runs the queued tasks
    // while the state above still exists.
    platform::SerialQueue queue_;
};

} // namespace foundation
