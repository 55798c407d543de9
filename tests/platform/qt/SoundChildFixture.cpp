#include "platform/qt/SoundProcess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <csignal>
#include <unistd.h>

// A stand-in for `ambrel --play-sounds`: the real server over standard input and output, with players that play
// nothing. Every start adds a line to the file $AMBREL_SOUND_CHILD_STARTS; "long.wav" plays until it is stopped,
// "fails.wav" fails to load and "crash.wav" kills the process.
namespace {

class SilentPlayer final : public platform::AudioPlayer {
public:
    platform::Result<void, QString> load(const QString& filePath) override
    {
        name_ = QFileInfo(filePath).fileName();
        if (name_ == QLatin1String("crash.wav")) ::kill(::getpid(), SIGKILL);
        if (name_ == QLatin1String("fails.wav"))
            return platform::Result<void, QString>::failure(QStringLiteral("decoder rejected the file"));
        return platform::Result<void, QString>::success();
    }
    void play() override { playing_ = name_ == QLatin1String("long.wav"); }
    void stop() override { playing_ = false; }
    void setFailureHandler(FailureHandler) override {}
    bool isPlaying() const override { return playing_; }

private:
    QString name_;
    bool playing_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (QCoreApplication::arguments().value(1) != QLatin1String(platform::soundprocess::kArgument)) return 2;
    QFile starts(qEnvironmentVariable("AMBREL_SOUND_CHILD_STARTS"));
    if (starts.open(QIODevice::Append)) starts.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    starts.close();
    return platform::runSoundServer([] { return std::make_unique<SilentPlayer>(); }, {});
}
