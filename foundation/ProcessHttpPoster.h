#pragma once

#include "foundation/HttpPoster.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

namespace platform {
class Scheduler;
}

namespace foundation {

class LogManager;

// Posts each request from a child of the program (`PROGRAM --post`), which loads the HTTP module (and with it Qt
// Network, TLS and Kerberos, about 1.2 MB of the app's resident memory once mapped) and ends with its one
// transfer. The app posts a handful of requests a day, so none of that stays in it for the rest of its life.
//
// The child reads the request from its standard input up to its end and writes the reply to its standard output
// (both encoded below); what goes across, the headers with their credentials included, stays in the pipe. A child
// that cannot start, is stopped or writes no reply completes its post with an error text, as a transfer that failed.
//
// Main thread only; done runs once, later on the main thread, never inside post(), and not at all once the poster
// is gone (which ends the children still posting).
class ProcessHttpPoster final : public HttpPoster {
public:
    // The first argument that makes the program the child.
    static constexpr const char* kArgument = "--post";
    // The child has this much longer than the request's own timeout before it is stopped.
    static constexpr int kGraceMilliseconds = 15'000;

    ProcessHttpPoster(QString program, platform::Scheduler& scheduler);
    ~ProcessHttpPoster() override;
    ProcessHttpPoster(const ProcessHttpPoster&) = delete;
    ProcessHttpPoster& operator=(const ProcessHttpPoster&) = delete;

    // Interface: HttpPoster
    void post(HttpPostRequest request, std::function<void(HttpPostReply)> done) override;

    // What crosses the pipe. decode gives nullopt for anything that is not a whole encoding.
    static QByteArray encode(const HttpPostRequest& request);
    static QByteArray encode(const HttpPostReply& reply);
    static std::optional<HttpPostRequest> decodeRequest(const QByteArray& bytes);
    static std::optional<HttpPostReply> decodeReply(const QByteArray& bytes);

private:
    struct Transfer;
    void finish(quint64 id, HttpPostReply reply);

    QString program_;
    platform::Scheduler& scheduler_;
    std::map<quint64, std::unique_ptr<Transfer>> transfers_;
    // Children whose transfer is over, until they have ended.
    std::vector<std::unique_ptr<QProcess>> ending_;
    quint64 lastId_ = 0;
    // Held while the poster lives; completions still queued check it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// `PROGRAM --post`: the child's main over standard input and output, with the poster of the HTTP module in
// moduleFolder (the program's own). Needs a QCoreApplication.
int runHttpPostProcess(const QString& moduleFolder);

} // namespace foundation
