/*
 * Posts HTTP requests by running the program again as a child process, and holds both the parent's
 * and the child's side. In the parent, post() starts a child, writes it one encoded request and
 * gathers its output; the child's exit, a failed start, too much output or the deadline then leads
 * to finish(), which settles the transfer once. In the child, runHttpPostProcess() decodes the
 * request, hands it to the module's poster and writes back one encoded reply. Both sides share the
 * encode and decode functions, so a field added to one must be added to its partner in the same
 * order.
 */
#include "foundation/ProcessHttpPoster.h"

#include "foundation/LazyHttpPoster.h"
#include "platform/Scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QProcess>

#include <algorithm>

namespace foundation {

namespace {

// Each encoding opens with this number and a kind byte, so stray output, or a request where a
// reply belongs, fails in opened() before its fields are read.
constexpr quint32 kMagic = 0x41485450; // "AHTP"
constexpr quint8 kRequest = 1;
constexpr quint8 kReply = 2;
// More headers than any request of ours carries.
constexpr quint32 kMaxHeaders = 256;
// A request the child reads: far more than any of ours (a feedback report with its attachment is some 100 KB).
constexpr qint64 kMaxRequestBytes = 32 * 1024 * 1024;
// What a reply carries beside its body: the status, the flags and the error text.
constexpr qsizetype kReplyOverhead = 64 * 1024;

QDataStream& started(QDataStream& stream, quint8 kind)
{
    // QDataStream otherwise uses the default format of the Qt it runs with; the version here and
    // in opened() must change together.
    stream.setVersion(QDataStream::Qt_6_4);
    return stream << kMagic << kind;
}

bool opened(QDataStream& stream, quint8 kind)
{
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint8 got = 0;
    stream >> magic >> got;
    return stream.status() == QDataStream::Ok && magic == kMagic && got == kind;
}

bool whole(const QDataStream& stream)
{
    // QDataStream keeps its first error, so one check after the last field covers the reads before
    // it; atEnd() also turns away leftover bytes.
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

HttpPostReply failedReply(const QString& errorText)
{
    HttpPostReply reply;
    reply.errorText = errorText;
    return reply;
}

} // namespace

QByteArray ProcessHttpPoster::encode(const HttpPostRequest& request)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    started(stream, kRequest) << request.url.toString(QUrl::FullyEncoded)
                              << static_cast<quint32>(request.headers.size());
    for (const auto& [name, value] : request.headers)
        stream << name << value;
    stream << request.body << static_cast<qint32>(request.timeoutMilliseconds)
           << static_cast<qint64>(request.maxReplyBytes);
    return bytes;
}

QByteArray ProcessHttpPoster::encode(const HttpPostReply& reply)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The flag keeps "no status" apart from a status of 0; the number is written either way, so
    // the layout stays fixed.
    started(stream, kReply) << reply.status.has_value() << static_cast<qint32>(reply.status.value_or(0)) << reply.body
                            << reply.bodyWasCut << reply.errorText;
    return bytes;
}

std::optional<HttpPostRequest> ProcessHttpPoster::decodeRequest(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    if (!opened(stream, kRequest)) return std::nullopt;
    HttpPostRequest request;
    QString url;
    quint32 headers = 0;
    stream >> url >> headers;
    // The count comes from the input, so it is bounded before the loop: a damaged one could
    // otherwise add billions of empty headers.
    if (stream.status() != QDataStream::Ok || headers > kMaxHeaders) return std::nullopt;
    for (quint32 i = 0; i < headers; ++i) {
        QByteArray name;
        QByteArray value;
        stream >> name >> value;
        request.headers.emplace_back(std::move(name), std::move(value));
    }
    qint32 timeout = 0;
    qint64 maxReply = 0;
    stream >> request.body >> timeout >> maxReply;
    if (!whole(stream)) return std::nullopt;
    request.url = QUrl(url, QUrl::StrictMode);
    request.timeoutMilliseconds = timeout;
    request.maxReplyBytes = static_cast<qsizetype>(maxReply);
    return request;
}

std::optional<HttpPostReply> ProcessHttpPoster::decodeReply(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    if (!opened(stream, kReply)) return std::nullopt;
    HttpPostReply reply;
    bool hasStatus = false;
    qint32 status = 0;
    stream >> hasStatus >> status >> reply.body >> reply.bodyWasCut >> reply.errorText;
    if (!whole(stream)) return std::nullopt;
    if (hasStatus) reply.status = status;
    return reply;
}

// One post in flight. The map holds it by pointer, so the raw pointer captured by the signal
// handlers stays good while ownership moves, until finish() destroys it.
struct ProcessHttpPoster::Transfer {
    std::unique_ptr<QProcess> process;
    std::function<void(HttpPostReply)> done;
    QByteArray output;
    qsizetype outputLimit = 0;
    platform::TimerHandle deadline;
};

ProcessHttpPoster::ProcessHttpPoster(QString program, platform::Scheduler& scheduler)
    : program_(std::move(program)), scheduler_(scheduler)
{
}

ProcessHttpPoster::~ProcessHttpPoster()
{
    // Children still posting join those already ending, so one loop stops both. Their signals are
    // cut first, because waitForFinished() could otherwise deliver finished() into a poster being
    // destroyed. The callbacks of open transfers are dropped uncalled.
    for (auto& [id, transfer] : transfers_)
        ending_.push_back(std::move(transfer->process));
    for (const auto& process : ending_) {
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

void ProcessHttpPoster::post(HttpPostRequest request, std::function<void(HttpPostReply)> done)
{
    const quint64 id = ++lastId_;
    auto transfer = std::make_unique<Transfer>();
    transfer->done = std::move(done);
    // A negative maxReplyBytes counts as 0. With 1,000,000 the limit is 1,065,536 bytes.
    transfer->outputLimit = std::max<qsizetype>(request.maxReplyBytes, 0) + kReplyOverhead;
    transfer->process = std::make_unique<QProcess>();
    QProcess* process = transfer->process.get();
    process->setProgram(program_);
    process->setArguments({QString::fromLatin1(kArgument)});
    process->setStandardErrorFile(QProcess::nullDevice());
    Transfer* raw = transfer.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this, id, raw] {
        raw->output += raw->process->readAllStandardOutput();
        // finish() destroys the transfer, so nothing may touch raw after it.
        if (raw->output.size() > raw->outputLimit)
            finish(id, failedReply(QStringLiteral("the request process wrote more than a reply")));
    });
    QObject::connect(process, &QProcess::finished, process, [this, id, raw](int code, QProcess::ExitStatus status) {
        // Output can still be buffered when the child ends. A whole reply counts whatever the exit
        // code: a child that could not read its request answers with an error text and then exits
        // with 1.
        raw->output += raw->process->readAllStandardOutput();
        if (auto reply = decodeReply(raw->output)) {
            finish(id, std::move(*reply));
            return;
        }
        finish(id,
               failedReply(QStringLiteral("the request process stopped (%1)")
                               .arg(status == QProcess::CrashExit ? QStringLiteral("it crashed")
                                                                  : QStringLiteral("it exited with %1").arg(code))));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, id, raw](QProcess::ProcessError error) {
        // Only a failed start is settled here; after a crash finished() follows and reports it.
        if (error == QProcess::FailedToStart)
            finish(id,
                   failedReply(
                       QStringLiteral("the request process could not start (%1)").arg(raw->process->errorString())));
    });
    // A timeout of 30,000 ms gives the child 45,000 ms, so its own timeout can normally be
    // reported first.
    transfer->deadline = scheduler_.schedule(
        platform::Duration(std::max(request.timeoutMilliseconds, 0) + kGraceMilliseconds),
        [this, id] { finish(id, failedReply(QStringLiteral("the request process did not answer"))); });
    const QByteArray bytes = encode(request);
    // The entry must be there before start(), which can report a failed start before it returns;
    // finish() ignores an id it does not find.
    transfers_[id] = std::move(transfer);
    process->start(QIODevice::ReadWrite);
    if (transfers_.count(id) == 0) return; // it could not start, and has been told so
    process->write(bytes);
    // The child reads to the end of its input, so without this it would wait until the deadline.
    process->closeWriteChannel();
}

void ProcessHttpPoster::finish(quint64 id, HttpPostReply reply)
{
    const auto it = transfers_.find(id);
    // Several outcomes can arrive for one transfer, such as the deadline after a reply; the first
    // takes the entry and later ones end here.
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);
    // Called from the process's own signals: it goes once they have returned and it has ended, and with the poster
    // at the latest.
    QProcess* process = transfer->process.get();
    ending_.push_back(std::move(transfer->process));
    // Cuts the handlers that hold the raw transfer pointer. The connection to finished() below
    // must come after this, or it would be cut too.
    process->disconnect();
    const auto letGo = [this, process, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        std::erase_if(ending_, [process](const std::unique_ptr<QProcess>& kept) { return kept.get() == process; });
    };
    if (process->state() == QProcess::NotRunning) {
        scheduler_.post(letGo);
    } else {
        QObject::connect(process, &QProcess::finished, process, [this, letGo] { scheduler_.post(letGo); });
        process->kill();
    }
    // Later, as a transfer's completion always is, and not once the poster has gone.
    scheduler_.post(
        [done = std::move(transfer->done), reply = std::move(reply), alive = std::weak_ptr<int>(alive_)]() mutable {
            if (alive.expired()) return;
            done(std::move(reply));
        });
}

int runHttpPostProcess(const QString& moduleFolder)
{
    QFile output;
    const auto answer = [&output](const HttpPostReply& reply) {
        if (output.isOpen() || output.open(stdout, QIODevice::WriteOnly)) {
            output.write(ProcessHttpPoster::encode(reply));
            output.flush();
        }
    };
    QFile input;
    QByteArray bytes;
    if (input.open(stdin, QIODevice::ReadOnly)) {
        // To the end of the input, which the parent closes after the request.
        while (bytes.size() <= kMaxRequestBytes) {
            // An empty chunk is the end of the input or a read error; decoding then tells whether
            // the request is whole. The loop can pass the limit by at most one chunk, and such
            // input is refused below.
            const QByteArray chunk = input.read(64 * 1024);
            if (chunk.isEmpty()) break;
            bytes += chunk;
        }
    }
    const std::optional<HttpPostRequest> request =
        bytes.size() > kMaxRequestBytes ? std::nullopt : ProcessHttpPoster::decodeRequest(bytes);
    if (!request) {
        answer(failedReply(QStringLiteral("the request did not reach the request process whole")));
        return 1;
    }
    QString problem;
    const std::unique_ptr<HttpPoster> poster =
        LazyHttpPoster::loadModule(LazyHttpPoster::modulePathIn(moduleFolder), problem);
    if (!poster) {
        answer(failedReply(QString::fromLatin1(LazyHttpPoster::kUnavailableError) + QStringLiteral(": ") + problem));
        return 0;
    }
    // The callback refers to answer, and through it to output; both stay alive because exec() runs
    // in this same function until quit().
    poster->post(*request, [&answer](HttpPostReply reply) {
        answer(reply);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

} // namespace foundation
