/*
 * Checks what the logger keeps in memory, what it writes to its file, when it rotates that file
 * and what it exports. log() hands lines to the logger's queue, so a test first calls drain(),
 * reads the entries, exports through the queue or destroys the logger, and only then compares the
 * file with expected bytes. Those bytes are built by hand from a fixed clock and fixed version
 * information, so the format is tested to the byte. Other tests put folders, devices or unreadable
 * files in the log's place and check that logging goes on.
 */
#include "foundation/LogManager.h"

#include "support/HostilePath.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

using namespace foundation;

namespace {

using testing_support::HostileKind;
using testing_support::TempHome;

// UTF-8 bytes of the characters the log format uses.
constexpr const char* kTricolon = "\xE2\x81\x9D";   // U+205D
constexpr const char* kHeavyRule = "\xE2\x94\x81";  // U+2501
constexpr const char* kRocket = "\xF0\x9F\x9A\x80"; // U+1F680
constexpr const char* kEmDash = "\xE2\x80\x94";     // U+2014

// Given in local time because the stamp is written in local time; the text is then the same in
// whichever zone the tests run.
QDateTime fixedTime()
{
    return QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53)); // local time
}

// The text form of fixedTime(); the two have to be changed together.
const QByteArray kStamp = "2025-03-14 09:26:53";

platform::Value::Dictionary versionInfo()
{
    return {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.6.2")},
            {QStringLiteral("CFBundleVersion"), QStringLiteral("162")}};
}

// The file line the logger writes for message with version 1.6.2, build 162.
QByteArray lineFor(const QByteArray& message)
{
    // Put together here and not taken from the logger, so that a change of its format makes the
    // tests fail.
    return kStamp + " " + kTricolon + " [1.6.2 - 162] " + message + "\n";
}

// A message whose file line is exactly `bytes` long.
QByteArray messageForLineOf(qsizetype bytes)
{
    // The fixed part of a line is 39 bytes: 19 for the stamp, 3 for the separator character, 14
    // for the version prefix with its space, 2 more spaces and the line feed. A line of 100
    // therefore needs a message of 61, and bytes must not be below 39.
    return QByteArray(bytes - lineFor("").size(), 'm');
}

// A file that is missing or cannot be opened reads as empty. Where the difference matters, a test
// has to ask whether the file exists.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Creates the folders on the way, so a test can write a log before any logger has run. It returns
// nothing because the ASSERT_ macros need that, and a failed one leaves this function but not the
// calling test.
void putBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    putBytes(path, bytes, QIODevice::WriteOnly | QIODevice::Truncate);
}

void appendBytes(const QString& path, const QByteArray& bytes)
{
    putBytes(path, bytes, QIODevice::WriteOnly | QIODevice::Append);
}

// Lines of exactly 37 bytes ("<36 digits>\n"), then "end\n": 300,000 bytes in all.
constexpr qsizetype kNumberedLineBytes = 37;
QByteArray numberedLines300k()
{
    QByteArray content;
    content.reserve(300'000);
    // 8,108 lines of 37 bytes are 299,996, and "end\n" adds the last 4. Line i starts at byte i ×
    // 37, so the position of a cut can be worked out from the number on the line.
    for (int i = 0; i < 8108; ++i)
        content += QByteArray::number(i).rightJustified(36, '0') + '\n';
    content += "end\n";
    return content;
}

// The logger's environment points at bundle and at the list of error lines, so a logger must not
// outlive the fixture; the tests hold theirs in locals.
class LogManagerTest : public ::testing::Test {
protected:
    // With no folder given, the logger has no file to write and the entries in memory are all
    // there is to check.
    LogManager::Environment environment(std::optional<QString> applicationSupport)
    {
        LogManager::Environment env;
        env.applicationSupportFolder = [applicationSupport] { return applicationSupport; };
        env.bundle = &bundle;
        env.systemInfo = std::make_shared<const platform::FixedSystemInfo>();
        env.clock = [] { return fixedTime(); };
        // Called on the logger's queue; read after drain(), which orders the two.
        env.standardError = [this](const QString& line) { standardErrorLines << line; };
        return env;
    }
    std::unique_ptr<LogManager> makeLogger()
    {
        return std::make_unique<LogManager>(environment(home.paths().applicationSupport()));
    }

    QString logPath() const { return home.paths().applicationSupport() + QStringLiteral("/Ambrel/Logs/ambrel.log"); }
    QString rotatedPath() const { return logPath() + QStringLiteral(".1"); }

    // As the diagnostics report does it: open the file, then export, both on the queue.
    static QString exportText(LogManager& logger)
    {
        // Runs behind the lines already queued, so an export includes what was logged just before
        // it and needs no drain().
        return logger.queue().syncResult([&] {
            logger.openLogFile();
            return logger.exportLogText();
        });
    }

    TempHome home;
    platform::BundleInfo bundle{versionInfo(), QString()};
    QStringList standardErrorLines;
};

TEST_F(LogManagerTest, RingKeepsTheNewest2000Entries)
{
    LogManager logger(environment(std::nullopt));
    for (int i = 1; i <= 2001; ++i)
        logger.log(QStringLiteral("line %1").arg(i));

    const std::vector<LogEntry> entries = logger.entries();
    ASSERT_EQ(entries.size(), 2000u);
    EXPECT_EQ(entries.front().message, QStringLiteral("[1.6.2 - 162] line 2"));
    EXPECT_EQ(entries.back().message, QStringLiteral("[1.6.2 - 162] line 2001"));
    EXPECT_EQ(entries.back().timestamp, fixedTime());
}

// The entries are kept as UTF-8: text outside ASCII (two-, three- and four-byte sequences, a line break) comes back
// exactly, past the bound too, and the oldest ones still go first.
TEST_F(LogManagerTest, EntriesKeepTheirExactTextInAnyScriptPastTheBound)
{
    const QString samples[] = {QStringLiteral("BLE: caf\u00E9 \u2192 Kopfh\u00F6rer"),
                               QStringLiteral("\u30D8\u30C3\u30C9\u30D5\u30A9\u30F3 \U0001F3A7 20%"),
                               QStringLiteral("first\nsecond \u205D"), QString()};
    // The number at the end makes each message different, so a shift by a single entry is noticed.
    const auto messageFor = [&](int i) { return samples[i % 4] + QString::number(i); };
    LogManager logger(environment(std::nullopt));
    constexpr int total = LogManager::maxInMemoryEntries + 7;
    for (int i = 0; i < total; ++i)
        logger.log(messageFor(i));

    const std::vector<LogEntry> entries = logger.entries();
    ASSERT_EQ(entries.size(), std::size_t{LogManager::maxInMemoryEntries});
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // 2,007 messages are logged and 2,000 kept, so entry 0 is message 7, which is the empty
        // sample followed by "7".
        const int i = total - LogManager::maxInMemoryEntries + static_cast<int>(k);
        ASSERT_EQ(entries[k].message, QStringLiteral("[1.6.2 - 162] ") + messageFor(i)) << "entry " << k;
    }
}

TEST_F(LogManagerTest, FileLineAndEntryFollowTheLogFormat)
{
    struct Case {
        const char* name;
        platform::Value::Dictionary info;
        QString message;
        QByteArray expectedLine;
    };
    const QByteArray nowAndSeparator = kStamp + " " + kTricolon + " ";
    // A version or build that is missing, or present but not text, is written as N/A; the number
    // 162 is not converted.
    const Case cases[] = {
        {"plain", versionInfo(), QStringLiteral("Battery: level 80%"), lineFor("Battery: level 80%")},
        {"empty message ends with prefix and one space", versionInfo(), QString(), lineFor("")},
        {"line breaks stay", versionInfo(), QStringLiteral("first\nsecond"), lineFor("first\nsecond")},
        {"non-ASCII text as UTF-8", versionInfo(), QStringLiteral("BLE: caf\u00E9"), lineFor("BLE: caf\xC3\xA9")},
        {"missing version and build", {}, QStringLiteral("x"), nowAndSeparator + "[N/A - N/A] x\n"},
        {"version and build that are not text",
         {{QStringLiteral("CFBundleShortVersionString"), 162}, {QStringLiteral("CFBundleVersion"), true}},
         QStringLiteral("x"),
         nowAndSeparator + "[N/A - N/A] x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        // The environment holds only a pointer to it, so it has to be declared before the logger
        // and live longer.
        const platform::BundleInfo caseBundle(c.info, QString());
        LogManager::Environment env = environment(caseHome.paths().applicationSupport());
        env.bundle = &caseBundle;
        LogManager logger(std::move(env));

        logger.log(c.message);
        // Taken before the file is read: nothing else in this case waits for the queue after
        // log().
        const std::vector<LogEntry> entries = logger.entries();

        EXPECT_EQ(readBytes(caseHome.paths().applicationSupport() + QStringLiteral("/Ambrel/Logs/ambrel.log")),
                  c.expectedLine);
        ASSERT_EQ(entries.size(), 1u);
        // The entry formatted in memory and the line in the file must agree, apart from the
        // closing line feed.
        EXPECT_EQ((entries[0].formattedLine() + QLatin1Char('\n')).toUtf8(), c.expectedLine);
    }
}

// The stamp is the pattern in the current locale's digits and the time's own zone, for every year QDate holds.
TEST(LogEntryTimestamp, IsThePatternInTheLocaleAsQLocaleWritesIt)
{
    // The default locale belongs to the whole process, so it is saved here and put back at the
    // end. The checks in between are EXPECT_, which do not leave the test early and skip that.
    const QLocale before;
    // The values sit where a hand-written formatter could slip: milliseconds that must not round
    // up, years with fewer or more than four digits, a year before the common era and an invalid
    // time. In Tokyo the UTC evening of 31 December is already 08:30 on 1 January 2027, and the
    // New York time falls half an hour after the clocks go forward, at 03:30.
    const QDateTime times[] = {
        QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53)),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(1000, 1, 1), QTime(0, 0, 1)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 0)),
        QDateTime(QDate(999, 6, 1), QTime(8, 5, 7)),
        QDateTime(QDate(10000, 6, 1), QTime(8, 5, 7)),
        QDateTime(QDate(-44, 3, 15), QTime(11, 0)),
        QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC).toTimeZone(QTimeZone("Asia/Tokyo")),
        QDateTime(QDate(2026, 3, 8), QTime(7, 30), Qt::UTC).toTimeZone(QTimeZone("America/New_York")),
        QDateTime(),
    };
    // The locales are chosen for their digits as well as their languages: ar_EG and fa_IR do not
    // write ASCII digits.
    for (const char* name : {"C", "en_US", "de_DE", "ar_EG", "fa_IR", "hi_IN", "zh_CN"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        for (const QDateTime& time : times) {
            SCOPED_TRACE(std::string(name) + " " + time.toString(Qt::ISODate).toStdString());
            // A time with a zone of its own keeps it; the others are shown in local time.
            const QDateTime local = time.timeSpec() == Qt::TimeZone ? time : time.toLocalTime();
            const LogEntry entry{time, QStringLiteral("m")};
            EXPECT_EQ(entry.formattedLine(),
                      QLocale().toString(local, u"yyyy-MM-dd HH:mm:ss") + QStringLiteral(" \u205D m"));
        }
    }
    QLocale::setDefault(before);
}

TEST_F(LogManagerTest, RotatesOnlyWhenTheLineWouldPassTheLimit)
{
    struct Case {
        const char* name;
        qsizetype existingBytes;
        bool rotates;
    };
    // The limit is 5,242,880 bytes. The first case would end at 5,242,900 and rotates before the
    // line is written; the second ends on the limit itself, which is still allowed.
    const Case cases[] = {
        {"5,242,800 + 100 passes the limit", 5'242'800, true},
        {"5,242,780 + 100 reaches it exactly", 5'242'780, false},
    };
    const QByteArray message = messageForLineOf(100);
    ASSERT_EQ(lineFor(message).size(), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        const QString log = caseHome.paths().applicationSupport() + QStringLiteral("/Ambrel/Logs/ambrel.log");
        // The closing line feed is counted, so the file has exactly the size the case names.
        const QByteArray existing = QByteArray(c.existingBytes - 1, 'a') + '\n';
        writeBytes(log, existing);
        LogManager logger(environment(caseHome.paths().applicationSupport()));

        logger.log(QString::fromLatin1(message));
        logger.drain();

        if (c.rotates) {
            // The line that did not fit must be whole in the new file, and the old file must be
            // moved unchanged.
            EXPECT_EQ(readBytes(log + QStringLiteral(".1")), existing);
            EXPECT_EQ(readBytes(log), lineFor(message));
        } else {
            EXPECT_FALSE(QFile::exists(log + QStringLiteral(".1")));
            EXPECT_EQ(readBytes(log), existing + lineFor(message));
        }
    }
}

// Lines logged while the queue is busy are taken together, built at one moment and written in one go; the rotation
// still falls between the same two lines, and a session block between them keeps its place.
TEST_F(LogManagerTest, LinesLoggedWhileTheQueueIsBusyAreTakenTogetherInOrderAndRotateAtTheSameLine)
{
    const QByteArray message = messageForLineOf(100);
    // The first line reaches the limit exactly; the second would pass it.
    const QByteArray existing = QByteArray(LogManager::maxLogFileBytes - 100 - 1, 'a') + '\n';
    writeBytes(logPath(), existing);
    LogManager::Environment env = environment(home.paths().applicationSupport());
    std::atomic<int> clockReads = 0;
    env.clock = [&clockReads] {
        ++clockReads;
        return fixedTime();
    };
    LogManager logger(std::move(env));
    std::promise<void> release;
    // Holds the queue on a future so that the calls below pile up behind it. The shared form of
    // the future can be copied, and so can the task that carries it.
    logger.queue().async([held = release.get_future().share()] { held.wait(); });

    // The digit replaces the first letter, so the line keeps its length of 100 and the two lines
    // can still be told apart.
    logger.log(QStringLiteral("1") + QString::fromLatin1(message).mid(1));
    logger.log(QStringLiteral("2") + QString::fromLatin1(message).mid(1));
    logger.logSessionStart();
    logger.log(QStringLiteral("after the block"), true);
    release.set_value();
    logger.drain();

    // The clock is read once for three lines and the session block, which shows that they were
    // taken as one batch.
    EXPECT_EQ(clockReads, 1);
    EXPECT_EQ(readBytes(rotatedPath()), existing + lineFor("1" + message.mid(1)));
    const QByteArray current = readBytes(logPath());
    // The line feed right after the second line is the one that opens the session block, so
    // nothing has come between them.
    EXPECT_TRUE(current.startsWith(lineFor("2" + message.mid(1)) + "\n")) << current.left(200).constData();
    EXPECT_TRUE(current.contains(" SESSION START ")) << current.constData();
    EXPECT_TRUE(current.endsWith("\n" + lineFor("after the block"))) << current.right(200).constData();
    const std::vector<LogEntry> entries = logger.entries();
    // The session block counts as a single entry, though it takes several lines in the file.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[2].message.endsWith(QStringLiteral(" SESSION START")));
    EXPECT_TRUE(entries[3].message.endsWith(QStringLiteral("after the block")));
}

TEST_F(LogManagerTest, SecondRotationReplacesTheOnlyOlderGeneration)
{
    const QByteArray first = messageForLineOf(100);
    // The same length as the first but other letters, so the files show which line went where.
    const QByteArray second = QByteArray(first).replace('m', 'n');
    writeBytes(logPath(), QByteArray(5'242'800, 'a'));
    auto logger = makeLogger();

    logger->log(QString::fromLatin1(first));
    logger->drain();
    // Grow the new file back to the edge directly instead of logging 5 MiB of lines.
    const QByteArray filler(5'242'800 - 100, 'b');
    // These bytes do not come from the logger. The second rotation happens only if it goes by the
    // real size of the file and not by a count of its own writes.
    appendBytes(logPath(), filler);
    logger->log(QString::fromLatin1(second));
    logger->drain();

    EXPECT_EQ(readBytes(rotatedPath()), lineFor(first) + filler);
    EXPECT_EQ(readBytes(logPath()), lineFor(second));
    // The first old log must be gone: a second rotation overwrites the one older file and does not
    // start a numbered series.
    EXPECT_THAT(QDir(QFileInfo(logPath()).path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                ::testing::ElementsAre(QStringLiteral("ambrel.log"), QStringLiteral("ambrel.log.1")));
}

TEST_F(LogManagerTest, FailedRotationMoveKeepsTheCurrentLog)
{
    // A non-empty folder named "ambrel.log.1" can be neither removed nor replaced by a file.
    writeBytes(rotatedPath() + QStringLiteral("/keep"), "x");
    const QByteArray existing(5'242'800, 'a');
    writeBytes(logPath(), existing);
    auto logger = makeLogger();

    logger->log(QString::fromLatin1(messageForLineOf(100)));
    logger->log(QStringLiteral("next"));
    logger->drain();

    // When the move fails, both lines go on to the current file although it is then over the
    // limit; going past the limit costs less than losing the log.
    EXPECT_EQ(readBytes(logPath()), existing + lineFor(messageForLineOf(100)) + lineFor("next"));
    EXPECT_TRUE(QFileInfo(rotatedPath()).isDir());
}

TEST_F(LogManagerTest, ExportOfALargeLogIsItsTailWithoutThePartialFirstLine)
{
    const QByteArray content = numberedLines300k();
    ASSERT_EQ(content.size(), 300'000);
    writeBytes(logPath(), content);
    auto logger = makeLogger();

    // The last 256,000 bytes start at 44,000, inside the line that starts at 1,189 × 37 = 43,993.
    EXPECT_EQ(exportText(*logger).toUtf8(), content.mid(1190 * kNumberedLineBytes));
}

TEST_F(LogManagerTest, ExportJoinsTheRotatedTailTheSeparatorAndTheCurrentLog)
{
    // The current log is 1,000 bytes and is exported whole; the rotated one gets only what is left
    // of the bound.
    const QByteArray current = QByteArray(999, 'c') + '\n';
    const QByteArray rotated = numberedLines300k() + "\n\n";
    writeBytes(logPath(), current);
    writeBytes(rotatedPath(), rotated);
    auto logger = makeLogger();

    // 256,000 − 1,000 = 255,000 bytes of the rotated file start at 45,002, inside the line
    // that starts at 1,216 × 37 = 44,992; its trailing newlines are removed.
    const QByteArray rotatedTail = rotated.mid(1217 * kNumberedLineBytes).chopped(3);
    // Three line feeds are cut from the rotated tail: the one after "end" and the two added. The
    // separator brings its own to start on a new line.
    EXPECT_EQ(exportText(*logger).toUtf8(),
              rotatedTail + "\n--- end of rotated log (ambrel.log.1); current log follows ---\n" + current);
}

TEST_F(LogManagerTest, EmptyRotatedLogAddsNoSeparator)
{
    writeBytes(logPath(), "current\n");
    // Creates the file with nothing in it, which is a different case from having no rotated file.
    writeBytes(rotatedPath(), "");
    auto logger = makeLogger();

    EXPECT_EQ(exportText(*logger), QStringLiteral("current\n"));
}

TEST_F(LogManagerTest, EmptyCurrentLogExportsEmptyTextNotTheEntries)
{
    auto logger = makeLogger();
    logger->log(QStringLiteral("in memory and in the file"));
    logger->drain();
    // Emptied behind the logger's back. A log that can be read but is empty counts as an answer,
    // so the export must not fall back on the entry still in memory.
    ASSERT_TRUE(QFile::resize(logPath(), 0));

    EXPECT_EQ(exportText(*logger), QString());
    EXPECT_EQ(logger->entries().size(), 1u);
}

TEST_F(LogManagerTest, InvalidUtf8InTheFileExportsAsReplacementCharacters)
{
    writeBytes(logPath(), "ok \xFF\xFE end\n");
    auto logger = makeLogger();

    // Each of the two invalid bytes becomes one replacement character, and the text around them is
    // kept.
    EXPECT_EQ(exportText(*logger), QStringLiteral("ok \uFFFD\uFFFD end\n"));
}

TEST_F(LogManagerTest, WithoutALogFolderExportUsesTheEntriesAndLaterLinesRetry)
{
    // Application Support is a regular file, so "Ambrel/Logs" cannot be created under it.
    const QString blocker = home.file(QStringLiteral("not-a-folder"));
    writeBytes(blocker, "x");
    auto logger = std::make_unique<LogManager>(environment(blocker));

    logger->log(QStringLiteral("one"));
    logger->log(QStringLiteral("two"));
    // The entries are joined with line feeds between them and none at the end, which is why the
    // last one is chopped.
    EXPECT_EQ(exportText(*logger).toUtf8(), lineFor("one") + lineFor("two").chopped(1));

    ASSERT_TRUE(QFile::remove(blocker));
    logger->log(QStringLiteral("three"));
    // The file can be made now, so the export comes from it again. It holds "three" alone: lines
    // logged while there was no file are not written afterwards.
    EXPECT_EQ(exportText(*logger).toUtf8(), lineFor("three"));
    EXPECT_EQ(readBytes(blocker + QStringLiteral("/Ambrel/Logs/ambrel.log")), lineFor("three"));
    // Several attempts to write failed, but the error is reported once.
    EXPECT_EQ(standardErrorLines,
              QStringList{QStringLiteral("ambrel: cannot write the log at %1/Ambrel/Logs/ambrel.log: cannot create the "
                                         "folder %1/Ambrel/Logs")
                              .arg(blocker)});
}

// Whatever sits in place of the log neither blocks the logger nor receives a line;
// the program says so once and logs on in memory, and the file log resumes once a
// regular file can be made there.
TEST_F(LogManagerTest, ANonRegularLogIsRefusedOnceOnStandardErrorAndTheLoggerGoesOn)
{
    struct Row {
        HostileKind kind;
        const char* reason;
    };
    // The reason is matched word for word, so the message has to say what was found in the log's
    // place, or pass on the system's own error.
    const Row rows[] = {
        {HostileKind::fifo, "it is a FIFO, not a regular file"},
        {HostileKind::devZero, "it is a character device, not a regular file"},
        {HostileKind::directory, "it is a directory, not a regular file"},
        {HostileKind::danglingLink, "No such file or directory"},
        {HostileKind::unreadable, "Permission denied"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing_support::hostileKindName(row.kind));
        if (row.kind == HostileKind::unreadable && !testing_support::permissionBitsBindUs()) {
            std::printf("note: unwritable row left out: running as root, whom permission bits do not stop\n");
            continue;
        }
        // The previous row's logger was destroyed at the end of its turn, so no queue is still
        // adding to this list.
        standardErrorLines.clear();
        testing_support::makeHostile(logPath(), row.kind);
        auto logger = makeLogger();

        logger->logSessionStart();
        logger->log(QStringLiteral("one"));
        logger->log(QStringLiteral("two"), true);
        // Only the end is compared, since the session entry comes before the two lines. The last
        // entry has no line feed when the text comes from memory.
        EXPECT_TRUE(exportText(*logger).toUtf8().endsWith(lineFor("one") + lineFor("two").chopped(1)));
        ASSERT_EQ(standardErrorLines.size(), 1);
        EXPECT_EQ(standardErrorLines[0],
                  QStringLiteral("ambrel: cannot write the log at ") + logPath() + ": " + row.reason);
        // The session start and both lines are in memory although none of them reached a file.
        EXPECT_EQ(logger->entries().size(), 3u);

        // Removed (a directory with what it holds, a link as the link), the next line reaches a new file.
        if (QFileInfo(logPath()).isDir() && !QFileInfo(logPath()).isSymLink())
            ASSERT_TRUE(QDir(logPath()).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(logPath()));
        logger->log(QStringLiteral("three"));
        logger->drain();
        // Only the line logged after the obstacle was removed is in the file, and the recovery
        // adds nothing to standard error.
        EXPECT_EQ(readBytes(logPath()), lineFor("three"));
        EXPECT_EQ(standardErrorLines.size(), 1);
        // Ended before its file is removed, so that nothing writes there while the next row sets
        // up its obstacle.
        logger.reset();
        ASSERT_TRUE(QFile::remove(logPath()));
    }
}

TEST_F(LogManagerTest, ReadFileTailRules)
{
    struct Case {
        const char* name;
        QByteArray content;
        qint64 maxBytes;
        QString expected;
    };
    // The last 9 bytes of "first\nsecond\n" are "t\nsecond\n", and the piece up to the first line
    // feed is dropped. The last 5 of "abc\ndefghij" have no line feed, so they stay, or nothing
    // would be left.
    const Case cases[] = {
        {"whole file when it fits, first line kept", "first\nsecond\n", 100, QStringLiteral("first\nsecond\n")},
        {"partial first line dropped", "first\nsecond\n", 9, QStringLiteral("second\n")},
        {"tail without a line feed stays whole", "abc\ndefghij", 5, QStringLiteral("fghij")},
        {"zero bytes asked", "abc\n", 0, QString()},
        {"empty file", "", 100, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.file(QStringLiteral("tail.txt"));
        writeBytes(path, c.content);
        const std::optional<QString> tail = LogManager::readFileTail(path, c.maxBytes);
        ASSERT_TRUE(tail.has_value());
        EXPECT_EQ(*tail, c.expected);
    }
    // No value means that the file could not be read; an empty text means that it was read and
    // held nothing.
    EXPECT_EQ(LogManager::readFileTail(home.file(QStringLiteral("absent.txt")), 100), std::nullopt);
}

TEST_F(LogManagerTest, SessionStartWritesItsBlockFlushedAfterEarlierLines)
{
    auto logger = makeLogger();
    logger->log(QStringLiteral("early start-up line"));
    logger->logSessionStart();

    // The rule has a line feed on both sides. The one in front of the closing rule also ends the
    // session line, which has none of its own.
    QByteArray rule = "\n";
    for (int i = 0; i < 50; ++i)
        rule += kHeavyRule;
    rule += "\n";
    const QByteArray sessionLine = kStamp + " " + kTricolon + " [1.6.2 - 162] " + kRocket + " SESSION START " +
                                   kEmDash + " macOS 15.2.0, model Mac15,6";
    const std::vector<LogEntry> entries = logger->entries();
    // The file has the system version and the model as well; the entry in memory stops after
    // SESSION START.
    EXPECT_EQ(readBytes(logPath()), lineFor("early start-up line") + rule + sessionLine + rule);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].message.toUtf8(), QByteArray("[1.6.2 - 162] ") + kRocket + " SESSION START");
    EXPECT_EQ(entries[1].timestamp, fixedTime());
}

// Answers "hw.model" with the given raw bytes (its terminating zero included), or not at all.
class ModelSystemInfo final : public platform::SystemInfo {
public:
    ModelSystemInfo(platform::OperatingSystemVersion version, std::optional<QByteArray> model)
        : version_(version), model_(std::move(model))
    {
    }
    platform::OperatingSystemVersion operatingSystemVersion() const override { return version_; }
    QString operatingSystemVersionString() const override { return {}; }
    bool isLowPowerModeEnabled() const override { return false; }
    // Follows the two-step use of sysctlbyname: a call without a buffer reports the size needed,
    // and a call with one copies no more than the caller's size and reports how much was copied.
    // Other names, or no model set, answer false.
    bool sysctlByName(const char* name, char* buffer, std::size_t* size) const override
    {
        if (!model_ || std::strcmp(name, "hw.model") != 0) return false;
        const std::size_t available = static_cast<std::size_t>(model_->size());
        if (!buffer) {
            *size = available;
            return true;
        }
        *size = std::min(*size, available);
        std::memcpy(buffer, model_->constData(), *size);
        return true;
    }

private:
    platform::OperatingSystemVersion version_;
    std::optional<QByteArray> model_;
};

TEST(LogManagerSystemText, OsVersionAndHardwareModel)
{
    struct Case {
        const char* name;
        platform::OperatingSystemVersion version;
        std::optional<QByteArray> model;
        QString expectedVersion;
        QString expectedModel;
    };
    // The lengths are given because the bytes hold zeros, at which a plain C string would end. The
    // text stops at the first zero, so "junk" is ignored, and a lone zero is an empty name, shown
    // as Unknown like a missing one.
    const Case cases[] = {
        {"ordinary", {15, 2, 0}, QByteArray("Mac15,6\0", 8), QStringLiteral("15.2.0"), QStringLiteral("Mac15,6")},
        {"text ends at the first zero",
         {26, 10, 3},
         QByteArray("Mac14,2\0junk\0", 13),
         QStringLiteral("26.10.3"),
         QStringLiteral("Mac14,2")},
        {"no value", {15, 0, 0}, std::nullopt, QStringLiteral("15.0.0"), QStringLiteral("Unknown")},
        {"empty value", {15, 0, 0}, QByteArray("\0", 1), QStringLiteral("15.0.0"), QStringLiteral("Unknown")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelSystemInfo system(c.version, c.model);
        EXPECT_EQ(LogManager::osVersionString(system), c.expectedVersion);
        EXPECT_EQ(LogManager::hardwareModel(system), c.expectedModel);
    }
}

TEST_F(LogManagerTest, LinesFromManyThreadsStayWholeAndInCallOrder)
{
    auto logger = makeLogger();
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 300;
    std::vector<std::thread> threads;
    // Each thread numbers its own lines from 0, so the order within a thread can be checked while
    // the threads may mix freely.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLinesEach; ++i)
                logger->log(QStringLiteral("t%1 %2").arg(t).arg(i));
        });
    for (std::thread& thread : threads)
        thread.join();
    logger->drain();

    const QList<QByteArray> lines = readBytes(logPath()).split('\n');
    // Splitting 1,200 lines, each ended by a line feed, gives 1,201 pieces, the last of them
    // empty; the loop below stops before it.
    ASSERT_EQ(lines.size(), kThreads * kLinesEach + 1); // the text ends with "\n"
    const QByteArray prefix = lineFor("").chopped(1);
    // Holds the index expected next from each thread. A line lost, doubled or out of order within
    // its thread breaks the count.
    std::vector<int> next(kThreads, 0);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].startsWith(prefix)) << lines[i].constData();
        const QList<QByteArray> words = lines[i].mid(prefix.size()).split(' '); // "t<thread>", "<index>"
        ASSERT_EQ(words.size(), 2) << lines[i].constData();
        const int thread = words[0].mid(1).toInt();
        // The range is checked before the number is used as an index into next.
        ASSERT_TRUE(words[0].startsWith('t') && thread >= 0 && thread < kThreads) << lines[i].constData();
        ASSERT_EQ(words[1].toInt(), next[thread]++) << lines[i].constData();
    }
    EXPECT_THAT(next, ::testing::Each(kLinesEach));
}

TEST_F(LogManagerTest, DestroyingTheLoggerWritesEveryQueuedLine)
{
    auto logger = makeLogger();
    QByteArray expected;
    for (int i = 0; i < 100; ++i) {
        // Every tenth line passes true as the second argument, so both kinds of call are mixed and
        // must still come out in order.
        logger->log(QStringLiteral("line %1").arg(i), i % 10 == 0);
        expected += lineFor("line " + QByteArray::number(i));
    }
    // There is no drain() here: destroying the logger must itself write what is still queued, or
    // the last lines before a program ends would be lost.
    logger.reset();

    EXPECT_EQ(readBytes(logPath()), expected);
}

} // namespace
