#pragma once

#include "platform/AudioPlayer.h"
#include "platform/Scheduler.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

// Sounds play in a child of the program (`PROGRAM --play-sounds`): Qt Multimedia and the libraries of its backend
// are mapped there, and leave with it a few seconds after the last sound ends, rather than staying in the app for
// the rest of its life once a first alert has sounded (some 3.6 MB of its resident memory).
//
// The two speak in lines over the child's standard input and output, every field after the first percent-encoded:
//   to the child     "play ID PATH", "stop ID"
//   from the child   "failed ID DESCRIPTION"   the sound ID cannot play, or stopped on an error
//                    "idle COUNT"              nothing plays; COUNT commands read so far
// The parent closes the child's input on an idle that counts every command it sent, and the child ends at the end
// of its input, as it does when the parent is gone.
namespace soundprocess {

// The first argument that makes the program the child.
inline constexpr const char* kArgument = "--play-sounds";
// No line of ours comes near it (a path is at most PATH_MAX, three times that encoded); a longer one is dropped.
inline constexpr qsizetype kMaxLine = 64 * 1024;

struct Line {
    enum class Kind { play, stop, failed, idle };
    Kind kind = Kind::play;
    quint64 number = 0; // the sound's ID, or the count of an idle
    QString text;       // the path of a play, the description of a failed
};

// One line, with its newline.
QByteArray encode(const Line& line);
// A line without its newline; nullopt for anything else.
std::optional<Line> decode(const QByteArray& line);

} // namespace soundprocess

// The parent's side: makes players whose sounds play in the child, started on the first sound played and again
// after it has ended. The local checks of AudioPlayer::load() happen here (the file is there, readable and of a
// known container); what the child finds (no audio output, a decoder's error) arrives through the failure handler.
// A child that cannot start or ends while sounds play tells their failure handlers; the log hears it once a child.
// Main thread only.
AudioPlayerFactory soundProcessAudioPlayers(QString program, std::function<void(const QString&)> log);

// The child's side, without its input and output: plays what the lines ask for with players of makePlayer. The
// failure description for a player it cannot make is mediaProblem (the media plug-in's, when that failed).
class SoundServer {
public:
    using Writer = std::function<void(const QByteArray& line)>;
    // How often the child looks whether anything plays, and how many looks in a row find nothing before it says idle.
    static constexpr Duration kIdleLook{1000};
    static constexpr int kIdleLooks = 3;

    SoundServer(AudioPlayerFactory makePlayer, std::function<QString()> mediaProblem, Scheduler& scheduler,
                Writer write);
    ~SoundServer();

    // One line, without its newline. Lines that are not commands are ignored.
    void receive(const QByteArray& line);

private:
    void play(quint64 id, const QString& path);
    void lookWhetherIdle();

    AudioPlayerFactory makePlayer_;
    std::function<QString()> mediaProblem_;
    Scheduler& scheduler_;
    Writer write_;
    std::map<quint64, std::unique_ptr<AudioPlayer>> players_;
    quint64 commands_ = 0;
    int quietLooks_ = 0;
    TimerHandle idleLook_;
};

// `PROGRAM --play-sounds`: the child's main, over standard input and output, until its input ends. Needs a
// QCoreApplication.
int runSoundServer(AudioPlayerFactory makePlayer, std::function<QString()> mediaProblem);

} // namespace platform
