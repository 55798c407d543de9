#include "battery/CustomSoundManager.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "fakes/FakeAudioPlayer.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// The shell builds windows and draws images, so its tests run under a QApplication on the offscreen
// platform, with the kit's font as in the program. AMBREL_HOME points into a temporary folder. The sound
// catalogue and player are process-wide, as in the program; they are installed once here, over a home
// that outlives every test and a player that plays nothing.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("AMBREL_HOME")) qputenv("AMBREL_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    applyApplicationFont();

    const auto quiet = [](const QString&) {};
    const QString root = qEnvironmentVariable("AMBREL_HOME");
    const QString sounds = QDir(root).filePath(QStringLiteral("Sounds"));
    QDir().mkpath(sounds);
    // Never destroyed: the process-wide sound objects keep referring to them until exit.
    auto* soundDefaults =
        new platform::UserDefaults(QStringLiteral("sounds"), QDir(root).filePath(QStringLiteral("sounds.json")));
    auto* paths = new platform::Paths(platform::Paths::underRoot(root));
    CustomSoundManager::installShared(std::make_unique<CustomSoundManager>(*soundDefaults, *paths, quiet));
    SoundRegistry::installShared(
        std::make_unique<SoundRegistry>(SoundResources(sounds), *CustomSoundManager::shared(), quiet));
    SoundPlayer::installShared(std::make_unique<SoundPlayer>(
        FakeAudioPlayer::factory(std::make_shared<FakeAudioPlayer::Journal>()), SoundResources(sounds),
        CustomSoundManager::shared(), quiet));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
