/*
 * Checks the text of the video diagnostics block, the version test for Tahoe and the reading of a
 * file's facts. The text tests pass a filled struct with a fixed time to videoDiagnosticsText, so
 * neither the clock nor the disk affects them. They start from the inputs for a missing file and
 * replace the parts they are about. The last test alone touches real files, in a temporary folder.
 */
#include "ui/tutorial/VideoDiagnostics.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tutorial;

namespace {

const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Leaves the file and asset facts at their defaults, which stand for a file that does not exist
// and an asset that was not examined.
VideoDiagnosticsInputs missingFile()
{
    VideoDiagnosticsInputs in;
    in.reason = QStringLiteral("Video playback failed");
    in.systemVersion = {15, 2, 0};
    in.videoPath = QStringLiteral("/Bundle/Resources/ambrel-remove-battery.mp4");
    in.timestamp = kNow;
    return in;
}

TEST(VideoDiagnostics, MissingFileWritesNoFileOrAssetLines)
{
    // Compares the whole text, so an added, dropped or moved line fails. The last line has its own
    // corner mark and no line break after it.
    EXPECT_EQ(videoDiagnosticsText(missingFile()),
              QStringLiteral("📹 VIDEO DIAGNOSTICS\n"
                             "├─ Reason: Video playback failed\n"
                             "├─ macOS Version: 15.2.0\n"
                             "├─ Is Tahoe (26.0+): false\n"
                             "├─ Major Version: 15\n"
                             "├─ Video URL: /Bundle/Resources/ambrel-remove-battery.mp4\n"
                             "├─ File Exists: false\n"
                             "├─ AVKit Available: true\n"
                             "└─ Timestamp: 2026-01-05 09:00:00 +0000"));
}

TEST(VideoDiagnostics, PresentFileListsSizeDateAndAssetFacts)
{
    VideoDiagnosticsInputs in = missingFile();
    in.systemVersion = {26, 1, 3};
    // The facts are, in order, existence, size, modification time and attribute error. 27229 bytes
    // / 1024 = 26.59 KB.
    in.file = {true, 27229, QDateTime(QDate(2025, 12, 24), QTime(18, 30, 5), Qt::UTC), std::nullopt};
    // The third flag and the track counts differ from their neighbours, so swapping exportable
    // with readable, or audio with video, would show in the text.
    in.asset = VideoAssetFacts{true, true, false, 1, 0, 6.0};
    const QStringList lines = videoDiagnosticsText(in).split(u'\n');
    // Some lines, such as the reason and the path, are left out on purpose, as the search below
    // allows gaps between the listed ones.
    const QStringList expected{
        QStringLiteral("├─ macOS Version: 26.1.3"),
        QStringLiteral("├─ Is Tahoe (26.0+): true"),
        QStringLiteral("├─ File Exists: true"),
        QStringLiteral("├─ File Size: 26.59 KB"),
        QStringLiteral("├─ Modified: 2025-12-24 18:30:05 +0000"),
        QStringLiteral("├─ AVAsset Created: true"),
        QStringLiteral("├─ AVAsset Playable: true"),
        QStringLiteral("├─ AVAsset Readable: true"),
        QStringLiteral("├─ AVAsset Exportable: false"),
        QStringLiteral("├─ Video Tracks: 1"),
        QStringLiteral("├─ Audio Tracks: 0"),
        QStringLiteral("├─ Duration: 6.00s"),
        QStringLiteral("├─ AVKit Available: true"),
    };
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        // A search from at gives either a position not before it or -1, so this one check catches
        // both a missing line and one that comes too early.
        ASSERT_GE(found, at) << qPrintable(line) << " missing or out of order";
        // Moves past the match, so the next line has to come strictly later.
        at = found + 1;
    }
}

TEST(VideoDiagnostics, UnknownDurationAndAttributeErrors)
{
    struct Case {
        const char* name;
        VideoFileFacts file;
        std::optional<VideoAssetFacts> asset;
        QStringList present;
        QStringList absent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The sizes check the rounding: 10 bytes are 0.0098 KB, shown as 0.01, and 2048 bytes are
    // 2.00. In the last row the file exists but has no asset facts, so the text says the asset was
    // not created and leaves out its other lines, whereas a missing file gets no asset lines at
    // all.
    const Case cases[] = {
        {"duration not a number",
         {true, 10, std::nullopt, std::nullopt},
         VideoAssetFacts{false, false, false, 0, 0, nan},
         {QStringLiteral("├─ Duration: Unknown"), QStringLiteral("├─ File Size: 0.01 KB")},
         {QStringLiteral("├─ Modified: ")}},
        {"duration infinite",
         {true, 2048, std::nullopt, std::nullopt},
         VideoAssetFacts{true, true, false, 1, 1, inf},
         {QStringLiteral("├─ Duration: Unknown"), QStringLiteral("├─ File Size: 2.00 KB")},
         {}},
        {"attributes unreadable",
         {true, std::nullopt, std::nullopt, QStringLiteral("Permission denied")},
         std::nullopt,
         {QStringLiteral("├─ File Attributes Error: Permission denied"), QStringLiteral("├─ AVAsset Created: false")},
         {QStringLiteral("├─ File Size: "), QStringLiteral("├─ AVAsset Playable: ")}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no facts carry over from the row before.
        VideoDiagnosticsInputs in = missingFile();
        in.file = c.file;
        in.asset = c.asset;
        const QString text = videoDiagnosticsText(in);
        for (const QString& line : c.present)
            EXPECT_TRUE(text.contains(line)) << c.name << ": " << qPrintable(line);
        // These are line beginnings without a value, so finding the label fails the check whatever
        // follows it.
        for (const QString& line : c.absent)
            EXPECT_FALSE(text.contains(line)) << c.name << ": " << qPrintable(line);
    }
}

TEST(VideoDiagnostics, TahoeStartsAtMajorVersion26)
{
    EXPECT_FALSE(isTahoeOrLater({15, 7, 0}));
    // A high minor version does not make up for the major one: 25.99 is still before 26.
    EXPECT_FALSE(isTahoeOrLater({25, 99, 0}));
    EXPECT_TRUE(isTahoeOrLater({26, 0, 0}));
    EXPECT_TRUE(isTahoeOrLater({27, 1, 0}));
}

TEST(VideoDiagnostics, FileFactsOfMissingPresentAndFolderPaths)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("clip.mp4"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(3000, 'x'));
    // Closed by hand because the object lives until the end of the test, and bytes still in its
    // buffer would be missing from the size read below.
    out.close();

    EXPECT_EQ(readVideoFileFacts(QDir(dir.path()).filePath(QStringLiteral("gone.mp4"))), VideoFileFacts{});
    // An empty path gives the same facts as a missing file, with no error recorded.
    EXPECT_EQ(readVideoFileFacts(QString()), VideoFileFacts{});

    const VideoFileFacts present = readVideoFileFacts(file);
    EXPECT_TRUE(present.exists);
    // The size is kept in bytes. Turning it into KB is left to the text.
    EXPECT_EQ(present.size, 3000);
    EXPECT_TRUE(present.modified.has_value());

    const VideoFileFacts folder = readVideoFileFacts(dir.path());
    EXPECT_TRUE(folder.exists);
    // A folder exists but is not reported like a file: the attribute error is set and the size
    // stays empty, which is the combination that the "attributes unreadable" row turns into text.
    EXPECT_TRUE(folder.attributesError.has_value());
    EXPECT_FALSE(folder.size.has_value());
}

} // namespace
