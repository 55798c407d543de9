/*
 * Checks that the media plug-in is loaded on the first request for a player and not before, and
 * that an unusable plug-in yields null factories and a single log line. Loading is observed from
 * outside, through the list of files mapped into the process, and the log through a callback that
 * collects lines. The refusals cover a missing file, a wrong digest, a file that is no library and
 * a library of another kind.
 */
#include "platform/qt/MediaModuleLoader.h"
#include "platform/media/MediaModule.h"

#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

bool mapped(const char* library)
{
    // Linux lists the path of each file mapped into this process here, so part of a library's name
    // is enough to find it.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

const QString kPlugin = QStringLiteral(AMBREL_BIN_DIR "/") + QString::fromLatin1(platform::media::kFileName);

// Gives the SHA-256 as lower-case hex, or an empty array when the file cannot be opened.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                                          : QByteArray();
}

// This test program links no Qt Multimedia, as the application does not: the plug-in brings it.
TEST(MediaModuleLoaderTest, LoadsThePlugInOnlyWhenTheFirstPlayerIsAskedFor)
{
    ASSERT_TRUE(QFile::exists(kPlugin)) << "built beside the programs";
    EXPECT_EQ(digestOf(kPlugin), QByteArray(platform::media::kBuiltDigest)) << "the digest of the plug-in built";
    QStringList lines;
    const auto factories = platform::MediaPlayerFactories::loadingOnFirstUse(
        kPlugin, QByteArray(platform::media::kBuiltDigest), [&lines](const QString& line) { lines << line; });
    // Has to stand before the first call of audio(), which brings the library into the process.
    EXPECT_FALSE(mapped("libQt6Multimedia")) << "nothing is loaded before a player is asked for";

    EXPECT_NE(factories.audio(), nullptr);
    EXPECT_TRUE(mapped("libQt6Multimedia"));
    EXPECT_NE(factories.video(), nullptr);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(MediaModuleLoaderTest, APlugInThatCannotBeUsedStandsTheMediaDownWithOneLine)
{
    testing_support::TempHome home;
    const QString notALibrary = home.file(QStringLiteral("libAmbrelMedia.so"));
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a shared object");
    text.close();

    // The plug-in with one byte more: what a swapped file looks like.
    const QString changed = home.file(QStringLiteral("changed/libAmbrelMedia.so"));
    // QFile::copy creates no folders, so the target's folder must exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(changed).path()));
    ASSERT_TRUE(QFile::copy(kPlugin, changed));
    QFile grown(changed);
    // Append keeps the copied content. A trailing byte does not stop a shared object from loading,
    // so the digest is what tells this file from the real one.
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("x");
    grown.close();
    // A genuine shared object that can be loaded but is no plug-in of ours. The case needs it at
    // this path, where Debian-like x86-64 systems keep it.
    const QString zlib = QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1");

    struct Case {
        const char* name;
        QString path;
        QByteArray digest;
        const char* line;
    };
    const QByteArray built(platform::media::kBuiltDigest);
    // The last two cases pass the file's own digest, so they get past the digest check and fail at
    // the later step each is about.
    const Case cases[] = {
        {"missing", home.file(QStringLiteral("gone/libAmbrelMedia.so")), built, "cannot load the media plug-in"},
        {"changed since the build", changed, built, "is not the one this program was built with"},
        {"not a library", notALibrary, digestOf(notALibrary), "cannot load the media plug-in"},
        {"a library without our entry", zlib, digestOf(zlib), "is no media plug-in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        const auto factories = platform::MediaPlayerFactories::loadingOnFirstUse(
            c.path, c.digest, [&lines](const QString& line) { lines << line; });
        // Two rounds of both kinds make four requests, which must share one failure and one line.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(factories.audio(), nullptr);
            EXPECT_EQ(factories.video(), nullptr);
        }
        // An ASSERT, because the checks below read lines[0].
        ASSERT_EQ(lines.size(), 1) << "told once, however often a player is asked for";
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("🔇 Media: "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromLatin1(c.line))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("; sounds and the tutorial video are off in this run")));
    }
}

} // namespace
