/*
 * Plays sounds in a child process and holds both ends of the line protocol between them. In the
 * app, the players share one SoundProcessClient, which starts a child when a sound is played,
 * writes play and stop lines to it and reads failed and idle lines back. In the child,
 * runSoundServer() passes its input to a SoundServer, which does the playing and writes those
 * answers. An idle line carries the number of commands taken; if it equals the number sent, the
 * client closes the child's input, which ends the child, and the next sound starts a new one.
 */
#include "platform/qt/SoundProcess.h"

#include "platform/AudioFileFormat.h"
#include "platform/QtScheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSocketNotifier>
#include <QtCore/QUrl>

#include <cerrno>
#include <set>
#include <unistd.h>
#include <vector>

namespace platform {

namespace soundprocess {

namespace {

// encode() and decode() both take their words from here, so writing and reading cannot drift
// apart.
const char* word(Line::Kind kind)
{
    switch (kind) {
    case Line::Kind::play:
        return "play";
    case Line::Kind::stop:
        return "stop";
    case Line::Kind::failed:
        return "failed";
    case Line::Kind::idle:
        return "idle";
    }
    return "";
}

bool hasText(Line::Kind kind)
{
    return kind == Line::Kind::play || kind == Line::Kind::failed;
}

} // namespace

// Play number 7 of "/a b.wav" becomes "play 7 %2Fa%20b.wav". Percent-encoding leaves no space or
// newline in the text, so it can split neither the fields nor the line.
QByteArray encode(const Line& line)
{
    QByteArray out = QByteArray(word(line.kind)) + ' ' + QByteArray::number(line.number);
    if (hasText(line.kind)) out += ' ' + QUrl::toPercentEncoding(line.text);
    return out + '\n';
}

std::optional<Line> decode(const QByteArray& text)
{
    if (text.size() > kMaxLine) return std::nullopt;
    const QList<QByteArray> fields = text.split(' ');
    Line line;
    bool known = false;
    for (const Line::Kind kind : {Line::Kind::play, Line::Kind::stop, Line::Kind::failed, Line::Kind::idle}) {
        if (fields.value(0) == word(kind)) {
            line.kind = kind;
            known = true;
        }
    }
    // The number of fields must match the kind exactly. An empty text still passes, since "failed
    // 7 " splits into three fields, the last one empty.
    if (!known || fields.size() != (hasText(line.kind) ? 3 : 2)) return std::nullopt;
    bool ok = false;
    line.number = fields[1].toULongLong(&ok);
    // toULongLong() would read "+7" as 7; encode() never writes that form, so it is refused.
    if (!ok || fields[1].startsWith('+')) return std::nullopt;
    if (hasText(line.kind)) line.text = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
    return line;
}

} // namespace soundprocess

namespace {

using soundprocess::Line;

// Adds what arrived to pending and hands each whole line, without its newline, to line; a start of a line longer
// than any line of ours is dropped.
void takeLines(QByteArray& pending, const QByteArray& arrived, const std::function<void(const QByteArray&)>& line)
{
    // Reads may cut lines anywhere: "stop 3\npla" hands over "stop 3" and keeps "pla" until the
    // rest arrives.
    pending += arrived;
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray text = pending.left(end);
        pending.remove(0, end + 1);
        line(text);
    }
    if (pending.size() > soundprocess::kMaxLine) pending.clear();
}

// The app's side of the protocol. Several children can exist at once: closed ones on their way
// out, and at the end of the list the one that takes new sounds. Ids are unique across them all.
class SoundProcessClient {
public:
    SoundProcessClient(QString program, std::function<void(const QString&)> log)
        : program_(std::move(program)), log_(std::move(log))
    {
    }

    ~SoundProcessClient()
    {
        // The app is quitting: its sounds end with it.
        for (auto& child : children_) {
            // Disconnected before the kill, so that finished() cannot call ended() and change
            // children_ during this loop.
            child->process->disconnect();
            child->process->kill();
            child->process->waitForFinished(1000);
        }
    }

    SoundProcessClient(const SoundProcessClient&) = delete;
    SoundProcessClient& operator=(const SoundProcessClient&) = delete;

    quint64 newId() { return ++lastId_; }

    void play(quint64 id, const QString& path, std::shared_ptr<AudioPlayer::FailureHandler> handler)
    {
        // Stored before running(), so that fail() finds it if the child cannot start. The id joins
        // a child's sounds only after that, so a start failing at once is reported here and not by
        // ended() too.
        handlers_[id] = std::move(handler);
        Child* child = running();
        if (!child) {
            fail(id, QStringLiteral("the sound process could not start"));
            return;
        }
        child->sounds.insert(id);
        send(*child, {Line::Kind::play, id, path});
    }

    // Erasing the id first makes take() ignore a failure the child reports for it afterwards. A
    // closing child is sent nothing because its input is closed.
    void stop(quint64 id)
    {
        for (auto& child : children_) {
            if (child->sounds.erase(id) > 0 && !child->closing) send(*child, {Line::Kind::stop, id, {}});
        }
    }

    void forget(quint64 id)
    {
        stop(id);
        handlers_.erase(id);
    }

    // Answers from the client's own books: the child does not report single endings, so a sound
    // that has run out counts as playing until the idle line arrives.
    bool isPlaying(quint64 id) const
    {
        for (const auto& child : children_)
            if (child->sounds.count(id) > 0) return true;
        return false;
    }

private:
    // Held by unique_ptr so that its address stays the same when children_ grows; the signal
    // handlers keep a raw pointer to it.
    struct Child {
        std::unique_ptr<QProcess> process;
        QByteArray pending; // the start of a line still to come
        // Lines written to this child, plays and stops alike, to be compared with the number in
        // its idle line.
        quint64 sent = 0;
        bool closing = false;     // its input is closed: it ends once its sounds have
        std::set<quint64> sounds; // played on it, and neither stopped, failed nor ended
    };

    // The child that takes new sounds, started when there is none.
    Child* running()
    {
        // A new child is started only when the last one is closing, so at most one is open.
        if (!children_.empty() && !children_.back()->closing) return children_.back().get();
        auto child = std::make_unique<Child>();
        child->process = std::make_unique<QProcess>();
        QProcess* process = child->process.get();
        Child* raw = child.get();
        process->setProgram(program_);
        process->setArguments({QString::fromLatin1(soundprocess::kArgument)});
        // What the media backend prints is no line of the app's; failures come back as lines of their own.
        process->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this, raw] { read(*raw); });
        // A process that never started emits no finished(), so this is its one notice. A crash
        // does emit finished() and is left to the handler below.
        QObject::connect(process, &QProcess::errorOccurred, process, [this, raw](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                ended(*raw, QStringLiteral("the sound process could not start (%1)").arg(raw->process->errorString()));
        });
        QObject::connect(process, &QProcess::finished, process, [this, raw](int code, QProcess::ExitStatus status) {
            ended(*raw, QStringLiteral("the sound process stopped (%1)")
                            .arg(status == QProcess::CrashExit ? QStringLiteral("it crashed")
                                                               : QStringLiteral("it exited with %1").arg(code)));
        });
        // Listed before start(), so that ended() can find and remove it if the start fails inside
        // that call.
        children_.push_back(std::move(child));
        process->start(QIODevice::ReadWrite);
        // A start that fails at once may have been told, and the child let go, already.
        for (const auto& kept : children_)
            if (kept.get() == raw) return raw;
        return nullptr;
    }

    void send(Child& child, const Line& line)
    {
        child.process->write(soundprocess::encode(line));
        ++child.sent;
    }

    void read(Child& child)
    {
        takeLines(child.pending, child.process->readAllStandardOutput(), [this, &child](const QByteArray& text) {
            if (const std::optional<Line> line = soundprocess::decode(text)) take(child, *line);
        });
    }

    // A failure counts only for a sound still in the books. An idle line may cross a new command:
    // if 3 were sent and the child reports idle 2, the line is ignored, and the child reports idle
    // 3 once it has taken the third and fallen quiet.
    void take(Child& child, const Line& line)
    {
        if (line.kind == Line::Kind::failed) {
            if (child.sounds.erase(line.number) > 0) fail(line.number, line.text);
        } else if (line.kind == Line::Kind::idle) {
            // Nothing of what it was told plays: whatever is not stopped yet has ended.
            if (line.number != child.sent || child.closing) return;
            child.sounds.clear();
            child.closing = true;
            // The child sees the end of its input and leaves its event loop; finished() then leads
            // to ended().
            child.process->closeWriteChannel();
        }
    }

    // what: how it ended, for the log and the sounds it cuts off.
    void ended(Child& child, const QString& what)
    {
        // Ending after its input was closed, with no sounds left, is a child's normal course and
        // is not logged.
        if ((!child.closing || !child.sounds.empty()) && log_) log_(QStringLiteral("🔇 Sounds: ") + what);
        // The books are settled before any handler runs: a handler that asks finds its sound not
        // playing, and one that plays again gets a new child because this one is closing.
        const std::set<quint64> cut = std::move(child.sounds);
        child.sounds.clear();
        child.closing = true;
        for (const quint64 id : cut)
            fail(id, what);
        // Called from the process's own signal: it goes once that has returned.
        for (auto it = children_.begin(); it != children_.end(); ++it) {
            if (it->get() == &child) {
                // The Child is destroyed by the erase below, so no later signal may reach the
                // handlers that point to it.
                it->get()->process->disconnect();
                it->get()->process.release()->deleteLater();
                children_.erase(it);
                break;
            }
        }
    }

    void fail(quint64 id, const QString& description)
    {
        const auto it = handlers_.find(id);
        if (it == handlers_.end()) return;
        // This copy keeps the handler alive during the call, even if it destroys its player and
        // forget() erases the entry.
        const std::shared_ptr<AudioPlayer::FailureHandler> handler = it->second;
        if (*handler) (*handler)(description);
    }

    QString program_;
    std::function<void(const QString&)> log_;
    std::vector<std::unique_ptr<Child>> children_; // the last takes new sounds unless closing
    std::map<quint64, std::shared_ptr<AudioPlayer::FailureHandler>> handlers_;
    quint64 lastId_ = 0;
};

class SoundProcessAudioPlayer final : public AudioPlayer {
public:
    explicit SoundProcessAudioPlayer(std::shared_ptr<SoundProcessClient> client)
        : client_(std::move(client)), id_(client_->newId()), handler_(std::make_shared<FailureHandler>())
    {
    }
    ~SoundProcessAudioPlayer() override { client_->forget(id_); }

    Result<void, QString> load(const QString& filePath) override
    {
        // Cleared first, so that after a failed load play() does nothing instead of repeating the
        // earlier file.
        path_.clear();
        if (auto checked = checkAudioFile(filePath); !checked) return checked;
        // Made absolute so that the child opens the same file whatever its working directory is.
        path_ = QFileInfo(filePath).absoluteFilePath();
        return Result<void, QString>::success();
    }

    void play() override
    {
        if (path_.isEmpty()) return;
        client_->stop(id_);
        client_->play(id_, path_, handler_);
    }

    void stop() override { client_->stop(id_); }
    // Changes the content shared with the client, so a sound already playing reports to the new
    // handler.
    void setFailureHandler(FailureHandler handler) override { *handler_ = std::move(handler); }
    bool isPlaying() const override { return client_->isPlaying(id_); }

private:
    std::shared_ptr<SoundProcessClient> client_;
    quint64 id_;
    std::shared_ptr<FailureHandler> handler_;
    QString path_;
};

} // namespace

AudioPlayerFactory soundProcessAudioPlayers(QString program, std::function<void(const QString&)> log)
{
    // Shared by the factory and the players it makes; when the last of them is gone, the client's
    // destructor kills what still runs. No process starts until a sound is played.
    const auto client = std::make_shared<SoundProcessClient>(std::move(program), std::move(log));
    return [client]() -> std::unique_ptr<AudioPlayer> { return std::make_unique<SoundProcessAudioPlayer>(client); };
}

SoundServer::SoundServer(AudioPlayerFactory makePlayer, std::function<QString()> mediaProblem, Scheduler& scheduler,
                         Writer write)
    : makePlayer_(std::move(makePlayer)), mediaProblem_(std::move(mediaProblem)), scheduler_(scheduler),
      write_(std::move(write))
{
}

SoundServer::~SoundServer() = default;

void SoundServer::receive(const QByteArray& text)
{
    const std::optional<Line> line = soundprocess::decode(text);
    if (!line) return;
    if (line->kind == Line::Kind::play) {
        play(line->number, line->text);
    } else if (line->kind == Line::Kind::stop) {
        if (const auto it = players_.find(line->number); it != players_.end()) {
            it->second->stop();
            players_.erase(it);
        }
    } else {
        return; // the child's own lines
    }
    // Counts a stop for an unknown sound and a play that failed as well, because the client counts
    // those lines too.
    ++commands_;
    quietLooks_ = 0;
    if (!idleLook_.isActive()) idleLook_ = scheduler_.scheduleRepeating(kIdleLook, [this] { lookWhetherIdle(); });
}

void SoundServer::play(quint64 id, const QString& path)
{
    const auto failed = [this, id](const QString& description) {
        write_(soundprocess::encode({Line::Kind::failed, id, description}));
    };
    // The earlier player under this id goes first, so it neither sounds on nor remains if the new
    // one cannot be made or loaded.
    players_.erase(id);
    std::unique_ptr<AudioPlayer> player = makePlayer_ ? makePlayer_() : nullptr;
    if (!player) {
        const QString problem = mediaProblem_ ? mediaProblem_() : QString();
        failed(problem.isEmpty() ? QStringLiteral("no audio output") : problem);
        return;
    }
    if (auto loaded = player->load(path); !loaded) {
        failed(loaded.error());
        return;
    }
    // Set before play(), so that a failure during the start is reported too.
    player->setFailureHandler(failed);
    player->play();
    players_[id] = std::move(player);
}

void SoundServer::lookWhetherIdle()
{
    for (const auto& [id, player] : players_) {
        if (player->isPlaying()) {
            quietLooks_ = 0;
            return;
        }
    }
    // The looks must be quiet in a row: a playing sound or a new command sets the count back to 0.
    if (++quietLooks_ < kIdleLooks) return;
    // Cancelled so that idle is reported once; the next command starts the looks again in
    // receive().
    idleLook_.cancel();
    players_.clear();
    write_(soundprocess::encode({Line::Kind::idle, commands_, {}}));
}

int runSoundServer(AudioPlayerFactory makePlayer, std::function<QString()> mediaProblem)
{
    QtScheduler scheduler;
    SoundServer server(std::move(makePlayer), std::move(mediaProblem), scheduler, [](const QByteArray& line) {
        const char* data = line.constData();
        qsizetype left = line.size();
        // A pipe may take part of a line, so the rest is written until none is left; an
        // interrupted write is tried again.
        while (left > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, data, static_cast<std::size_t>(left));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return; // the parent is gone; the end of the input follows
            data += written;
            left -= written;
        }
    });
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buffer[4096];
        // Reads at most one buffer per activation; the notifier fires again while more input
        // waits.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (got <= 0) {
            // An ended input stays readable, so without this the notifier would keep firing until
            // the event loop stops.
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        takeLines(pending, QByteArray(buffer, got), [&server](const QByteArray& line) { server.receive(line); });
    });
    return QCoreApplication::exec();
}

} // namespace platform
