#include "foundation/LogManager.h"

#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// " ⁝ ": space, U+205D TRICOLON, space.
QString dateSeparator()
{
    return QStringLiteral(" \u205D ");
}

// U+2501 BOX DRAWINGS HEAVY HORIZONTAL.
constexpr char16_t kRuleCharacter = u'\u2501';
constexpr int kRuleLength = 50;
// A model name is a few dozen bytes; anything far larger is not a real answer.
constexpr std::size_t kMaxModelBytes = 4096;
// How far the log may grow between the open and the end of an export's read.
constexpr qint64 kTailGrowthBytes = qint64(1) << 20;

// Two digits of value at out.
void putTwoDigits(char16_t* out, int value)
{
    out[0] = static_cast<char16_t>(u'0' + value / 10);
    out[1] = static_cast<char16_t>(u'0' + value % 10);
}

QString formatTimestamp(const QDateTime& timestamp)
{
    // Only the pattern is fixed: the current locale and time zone apply. A time the clock already gave in the local
    // zone is shown as it is, without asking the C library again.
    const QDateTime local = timestamp.timeSpec() == Qt::TimeZone ? timestamp : timestamp.toLocalTime();
    const QLocale locale;
    // Every line is stamped, and QLocale reads the pattern again and goes through the calendar each time. A locale
    // that writes ASCII digits gives a four-digit year the same text, so such a stamp is written here directly.
    if (local.isValid() && locale.zeroDigit() == QLatin1String("0")) {
        const QDate date = local.date();
        const QTime time = local.time();
        if (date.year() >= 1000 && date.year() <= 9999) {
            char16_t text[] = u"yyyy-MM-dd HH:mm:ss";
            putTwoDigits(text, date.year() / 100);
            putTwoDigits(text + 2, date.year() % 100);
            putTwoDigits(text + 5, date.month());
            putTwoDigits(text + 8, date.day());
            putTwoDigits(text + 11, time.hour());
            putTwoDigits(text + 14, time.minute());
            putTwoDigits(text + 17, time.second());
            return QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(std::size(text) - 1));
        }
    }
    return locale.toString(local, u"yyyy-MM-dd HH:mm:ss");
}

// Waits out signal interruptions, as every POSIX file call here may be interrupted.
template <typename Call> auto retryOnInterrupt(Call call)
{
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

LogManager::Environment withDefaults(LogManager::Environment environment)
{
    const bool complete = environment.applicationSupportFolder && environment.bundle && environment.systemInfo &&
                          environment.clock && environment.standardError;
    if (complete) return environment;
    LogManager::Environment defaults = LogManager::defaultEnvironment();
    if (!environment.applicationSupportFolder)
        environment.applicationSupportFolder = std::move(defaults.applicationSupportFolder);
    if (!environment.bundle) environment.bundle = defaults.bundle;
    if (!environment.systemInfo) environment.systemInfo = std::move(defaults.systemInfo);
    if (!environment.clock) environment.clock = std::move(defaults.clock);
    if (!environment.standardError) environment.standardError = std::move(defaults.standardError);
    return environment;
}

} // namespace

QString LogEntry::formattedLine() const
{
    return formatTimestamp(timestamp) + dateSeparator() + message;
}

LogManager::Environment LogManager::defaultEnvironment()
{
    Environment environment;
    environment.applicationSupportFolder = []() -> std::optional<QString> {
        const QString folder = platform::Paths::fromEnvironment().applicationSupport();
        if (folder.isEmpty()) return std::nullopt;
        return folder;
    };
    environment.bundle = &platform::BundleInfo::main();
    environment.systemInfo = std::make_shared<const platform::FixedSystemInfo>();
    environment.clock = [] { return QDateTime::currentDateTime(); };
    environment.standardError = [](const QString& line) {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    };
    return environment;
}

LogManager::LogManager(Environment environment)
    : environment_(withDefaults(std::move(environment))), queue_(QString::fromLatin1(kQueueLabel))
{
}

LogManager::~LogManager()
{
    // Queued behind every pending line, so they are all written before the close.
    queue_.sync([this] { closeHandle(); });
}

void LogManager::log(QString message, bool flush)
{
    enqueue(Pending{std::move(message), flush, false});
}

void LogManager::logSessionStart()
{
    enqueue(Pending{.message = {}, .flush = true, .sessionStart = true});
}

void LogManager::enqueue(Pending call)
{
    {
        const std::lock_guard lock(pendingMutex_);
        pending_.push_back(std::move(call));
        // A task already on its way takes this call too: a burst of lines (an alert check logs a dozen at once)
        // costs the queue one task and the file one write, not one of each per line.
        if (std::exchange(pendingTaskQueued_, true)) return;
    }
    queue_.async([this] { appendPending(); });
}

void LogManager::appendPending()
{
    std::vector<Pending> calls;
    {
        const std::lock_guard lock(pendingMutex_);
        calls.swap(pending_);
        pendingTaskQueued_ = false;
    }
    openLogFile();
    // The calls taken together are built at one moment.
    const QDateTime now = environment_.clock();
    const QByteArray stamp = (formatTimestamp(now) + dateSeparator()).toUtf8();
    QByteArray lines;
    // The file's size before lines, while it is known: a line that would take the file past the bound is written
    // on its own, so the rotation falls between the same two lines as when each line is written alone.
    constexpr qint64 kUnknown = -1;
    qint64 fileBytes = kUnknown;
    const auto writeLines = [&](bool flush) {
        if (lines.isEmpty()) return;
        openLogFile();
        writeBytes(lines, flush);
        lines.clear();
        fileBytes = kUnknown;
    };
    for (const Pending& call : calls) {
        if (call.sessionStart) {
            writeLines(false);
            appendSessionStart(now);
            continue;
        }
        StoredEntry stored = StoredEntry::from(now, versionPrefix() + QLatin1Char(' ') + call.message);
        // The file line is the entry's formatted line; its text is already UTF-8, so it is not converted a second
        // time.
        QByteArray line;
        line.reserve(stamp.size() + stored.message.size() + 1);
        line += stamp;
        line += stored.message;
        line += '\n';
        const std::size_t countBefore = logEntries_.size();
        logEntries_.push_back(std::move(stored));
        constexpr std::size_t capacity = maxInMemoryEntries;
        if (countBefore >= capacity)
            logEntries_.erase(logEntries_.begin(),
                              logEntries_.begin() + static_cast<std::ptrdiff_t>(countBefore - (capacity - 1)));
        if (!lines.isEmpty()) {
            // A file whose size is unknown takes each line on its own, each with its own look at the path.
            if (fileBytes == kUnknown) fileBytes = openFileBytes().value_or(maxLogFileBytes);
            if (fileBytes + lines.size() + line.size() > maxLogFileBytes) writeLines(false);
        }
        lines += line;
        if (call.flush) writeLines(true);
    }
    writeLines(false);
}

void LogManager::appendSessionStart(const QDateTime& now)
{
    openLogFile();
    const QString prefix = versionPrefix();
    const QString rule = QLatin1Char('\n') + QString(kRuleLength, QChar(kRuleCharacter)) + QLatin1Char('\n');
    const QString sessionLine = formatTimestamp(now) + dateSeparator() + prefix +
                                QStringLiteral(" \U0001F680 SESSION START \u2014 macOS ") +
                                osVersionString(*environment_.systemInfo) + QStringLiteral(", model ") +
                                hardwareModel(*environment_.systemInfo);
    writeToFile(rule + sessionLine + rule, true);
    // Like the rest of the block, not trimmed: the next ordinary append restores the bound.
    logEntries_.push_back(StoredEntry::from(now, prefix + QStringLiteral(" \U0001F680 SESSION START")));
}

void LogManager::drain()
{
    queue_.sync([] {});
}

std::vector<LogEntry> LogManager::entries()
{
    return queue_.syncResult([this] {
        std::vector<LogEntry> out;
        out.reserve(logEntries_.size());
        for (const StoredEntry& stored : logEntries_)
            out.push_back(stored.entry());
        return out;
    });
}

LogManager::StoredEntry LogManager::StoredEntry::from(const QDateTime& timestamp, const QString& message)
{
    QByteArray bytes = message.toUtf8();
    // The conversion allocates three bytes per UTF-16 unit up front; only the bytes it wrote are kept.
    bytes.squeeze();
    return StoredEntry{timestamp, std::move(bytes)};
}

QString LogManager::exportLogText()
{
    if (std::optional<QString> tail = readLogTail(kMaxExportBytes)) return *tail;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(logEntries_.size()));
    for (const StoredEntry& stored : logEntries_)
        lines.append(stored.entry().formattedLine());
    return lines.join(QLatin1Char('\n'));
}

void LogManager::openLogFile()
{
    if (persistentLogFileURL_ && persistentLogFileHandle_ >= 0) return;
    const std::optional<QString> support = environment_.applicationSupportFolder();
    if (!support || support->isEmpty()) return;
    const QString folder = *support + QStringLiteral("/Ambrel/Logs");
    const QString path = folder + QLatin1Char('/') + QLatin1String(kLogFileName);
    if (!QDir().mkpath(folder)) {
        reportFileProblem(path, QStringLiteral("cannot create the folder ") + folder);
        return;
    }
    persistentLogFileURL_ = path;
    const auto handle = openForAppending(path, false);
    if (handle)
        persistentLogFileHandle_ = handle.value();
    else
        reportFileProblem(path, handle.error());
}

std::optional<QString> LogManager::persistentLogFileURL() const
{
    return persistentLogFileURL_;
}

void LogManager::writeToFile(const QString& text, bool flush)
{
    writeBytes(text.toUtf8(), flush);
}

void LogManager::writeBytes(const QByteArray& bytes, bool flush)
{
    rotateIfNeeded(bytes.size());
    if (persistentLogFileHandle_ < 0) return;
    auto written = writeAll(persistentLogFileHandle_, bytes);
    if (written && flush && retryOnInterrupt([this] { return ::fsync(persistentLogFileHandle_); }) != 0)
        written = platform::Result<void, Errno>::failure(errno);
    if (!written) {
        closeHandle();
        reportFileProblem(*persistentLogFileURL_, QString::fromLocal8Bit(std::strerror(written.error())));
        return;
    }
    fileProblemReported_ = false;
}

std::optional<qint64> LogManager::openFileBytes() const
{
    struct stat attributes {};
    if (persistentLogFileHandle_ < 0 || ::fstat(persistentLogFileHandle_, &attributes) != 0 ||
        !S_ISREG(attributes.st_mode))
        return std::nullopt;
    return static_cast<qint64>(attributes.st_size);
}

void LogManager::rotateIfNeeded(qint64 incomingBytes)
{
    if (!persistentLogFileURL_) return;
    // The open file's own size answers nearly every line without walking the path; only a line that would take it
    // past the bound looks at what sits at the path.
    if (const std::optional<qint64> open = openFileBytes(); open && *open + incomingBytes <= maxLogFileBytes) return;
    struct stat attributes {};
    const QByteArray current = QFile::encodeName(*persistentLogFileURL_);
    // Only a regular file grows; whatever else sits at the path is never moved.
    if (::stat(current.constData(), &attributes) != 0 || !S_ISREG(attributes.st_mode)) return;
    if (static_cast<qint64>(attributes.st_size) + incomingBytes <= maxLogFileBytes) return;

    closeHandle();
    const QByteArray rotated = QFile::encodeName(logFolder() + QLatin1Char('/') + QLatin1String(kRotatedLogFileName));
    ::unlink(rotated.constData());
    // Emptying "ambrel.log" after a failed move would lose its lines: it is kept as it
    // stands and the next line tries the rotation again.
    const bool moved = ::rename(current.constData(), rotated.constData()) == 0;
    const auto handle = openForAppending(*persistentLogFileURL_, moved);
    if (handle) persistentLogFileHandle_ = handle.value();
}

std::optional<QString> LogManager::readLogTail(qint64 maxBytes)
{
    if (!persistentLogFileURL_) return std::nullopt;
    std::optional<QString> current = readFileTail(*persistentLogFileURL_, maxBytes);
    if (!current) return std::nullopt;
    const qint64 remaining = maxBytes - current->toUtf8().size();
    if (remaining <= 0) return current;
    std::optional<QString> rotated =
        readFileTail(logFolder() + QLatin1Char('/') + QLatin1String(kRotatedLogFileName), remaining);
    if (!rotated || rotated->isEmpty()) return current;
    while (rotated->endsWith(QLatin1Char('\n')))
        rotated->chop(1);
    return *rotated + QLatin1String(kRotatedLogSeparator) + *current;
}

std::optional<QString> LogManager::readFileTail(const QString& path, qint64 maxBytes)
{
    // No cap on the file's size: only its tail is read.
    auto opened = platform::SafeFile::open(path, {.maxBytes = std::numeric_limits<qint64>::max(), .root = {}});
    if (!opened) return std::nullopt;
    platform::SafeFile file = std::move(opened).value();
    const qint64 size = file.size();
    const qint64 n = std::min(size, maxBytes);
    if (n <= 0) return QString();
    if (::lseek(file.descriptor(), static_cast<off_t>(size - n), SEEK_SET) < 0) return std::nullopt;

    // To the end of the file, which may have grown since it was opened, within a bound.
    auto read = file.read(n + kTailGrowthBytes);
    if (!read) return std::nullopt;
    QByteArray data = std::move(read).value();

    if (n < size) {
        // The read began inside the file: drop its partial first line.
        const qsizetype newline = data.indexOf('\n');
        if (newline >= 0) data.remove(0, newline + 1);
    }
    // Invalid sequences decode to U+FFFD, so decoding never fails.
    return QString::fromUtf8(data);
}

QString LogManager::appVersion() const
{
    return infoOrNotAvailable("CFBundleShortVersionString");
}

QString LogManager::buildNumber() const
{
    return infoOrNotAvailable("CFBundleVersion");
}

QString LogManager::osVersionString(const platform::SystemInfo& system)
{
    const platform::OperatingSystemVersion version = system.operatingSystemVersion();
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
}

QString LogManager::hardwareModel(const platform::SystemInfo& system)
{
    const QString unknown = QStringLiteral("Unknown");
    std::size_t size = 0;
    if (!system.sysctlByName("hw.model", nullptr, &size) || size == 0 || size > kMaxModelBytes) return unknown;
    std::vector<char> buffer(size, '\0');
    if (!system.sysctlByName("hw.model", buffer.data(), &size)) return unknown;
    const std::size_t length = ::strnlen(buffer.data(), buffer.size());
    if (length == 0) return unknown;
    return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(length));
}

const QString& LogManager::versionPrefix()
{
    // The bundle's version does not change while the app runs; every line carries it.
    if (!versionPrefix_)
        versionPrefix_ = QLatin1Char('[') + appVersion() + QStringLiteral(" - ") + buildNumber() + QLatin1Char(']');
    return *versionPrefix_;
}

QString LogManager::infoOrNotAvailable(const char* key) const
{
    return environment_.bundle->infoString(QString::fromLatin1(key)).value_or(QStringLiteral("N/A"));
}

QString LogManager::logFolder() const
{
    return persistentLogFileURL_ ? QFileInfo(*persistentLogFileURL_).path() : QString();
}

void LogManager::closeHandle()
{
    if (persistentLogFileHandle_ < 0) return;
    // A failed close still releases the descriptor (POSIX leaves its state
    // unspecified, Linux always frees it), so it is never retried.
    ::close(persistentLogFileHandle_);
    persistentLogFileHandle_ = -1;
}

void LogManager::reportFileProblem(const QString& path, const QString& reason)
{
    if (fileProblemReported_) return;
    fileProblemReported_ = true;
    environment_.standardError(QStringLiteral("ambrel: cannot write the log at ") + path + QStringLiteral(": ") +
                               reason);
}

platform::Result<int, QString> LogManager::openForAppending(const QString& path, bool truncate)
{
    using R = platform::Result<int, QString>;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO at the path would otherwise hold open() until a reader came.
    // It changes nothing for a regular file, the only kind kept.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (truncate ? O_TRUNC : 0);
    const int fd = retryOnInterrupt([&] { return ::open(native.constData(), flags, 0644); });
    if (fd < 0) {
        const int error = errno;
        struct stat attributes {};
        // A FIFO without a reader gives ENXIO and a directory EISDIR: name what is there.
        if ((error == ENXIO || error == EISDIR) && ::stat(native.constData(), &attributes) == 0 &&
            !S_ISREG(attributes.st_mode))
            return R::failure(
                QStringLiteral("it is %1, not a regular file").arg(platform::fileKindName(attributes.st_mode)));
        return R::failure(QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat attributes {};
    QString problem;
    if (::fstat(fd, &attributes) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(attributes.st_mode))
        problem = QStringLiteral("it is %1, not a regular file").arg(platform::fileKindName(attributes.st_mode));
    else if (::lseek(fd, 0, SEEK_END) < 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    if (!problem.isEmpty()) {
        ::close(fd);
        return R::failure(problem);
    }
    return R::success(fd);
}

platform::Result<void, LogManager::Errno> LogManager::writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = retryOnInterrupt([&] { return ::write(fd, next, static_cast<std::size_t>(left)); });
        if (written < 0) return platform::Result<void, Errno>::failure(errno);
        if (written == 0) return platform::Result<void, Errno>::failure(ENOSPC);
        next += written;
        left -= static_cast<qsizetype>(written);
    }
    return platform::Result<void, Errno>::success();
}

} // namespace foundation
