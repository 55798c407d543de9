#include "platform/qt/MediaModuleLoader.h"
#include "platform/media/MediaModule.h"

#include "support/TempHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

const QString kPlugin = QStringLiteral(AMBREL_BIN_DIR "/") + QString::fromLatin1(platform::media::kFileName);

// This test program links no Qt Multimedia, as the application does not: the plug-in brings it.
TEST(MediaModuleLoaderTest, LoadsThePlugInOnlyWhenTheFirstPlayerIsAskedFor)
{
    ASSERT_TRUE(QFile::exists(kPlugin)) << "built beside the programs";
    QStringList lines;
    const auto factories =
        platform::MediaPlayerFactories::loadingOnFirstUse(kPlugin, [&lines](const QString& line) { lines << line; });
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

    struct Case {
        const char* name;
        QString path;
        const char* line;
    };
    const Case cases[] = {
        {"missing", home.file(QStringLiteral("gone/libAmbrelMedia.so")), "cannot load the media plug-in"},
        {"not a library", notALibrary, "cannot load the media plug-in"},
        {"a library without our entry", QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1"), "is no media plug-in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        const auto factories =
            platform::MediaPlayerFactories::loadingOnFirstUse(c.path, [&lines](const QString& line) { lines << line; });
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(factories.audio(), nullptr);
            EXPECT_EQ(factories.video(), nullptr);
        }
        ASSERT_EQ(lines.size(), 1) << "told once, however often a player is asked for";
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("🔇 Media: "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromLatin1(c.line))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("; sounds and the tutorial video are off in this run")));
    }
}

} // namespace
