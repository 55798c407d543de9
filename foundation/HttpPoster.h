#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace foundation {

// More than any client quotes from an outside service's reply.
inline constexpr qsizetype kDefaultMaxReplyBytes = 8 * 1024;

// One POST to an outside service.
struct HttpPostRequest {
    QUrl url;
    // Raw header lines (Content-Type, Authorization, …), sent as given.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The longest the transfer may stall before it is given up, in ms.
    int timeoutMilliseconds = 60'000;
    // The most reply body kept; a longer body is cut there and the rest never read.
    qsizetype maxReplyBytes = kDefaultMaxReplyBytes;
};

// How a POST ended.
struct HttpPostReply {
    // The server's status (a redirect included: it is never followed); none when no answer came.
    std::optional<int> status;
    // The body, at most the request's maxReplyBytes.
    QByteArray body;
    // The body went past maxReplyBytes: the transfer was stopped there and the rest not read.
    bool bodyWasCut = false;
    // Why the transfer failed, in the transport's words (refused, timed out, reset); empty when the answer came
    // whole or was cut at the bound, whatever its status.
    QString errorText;
};

// Posts to outside services. The Qt Network implementation lives in a module of its own
// (foundation/http), so a program that makes no request never loads Qt Network.
//
// Main thread only. done runs exactly once, always later on the main thread and never inside post(), unless the
// poster is destroyed first: then it never runs. A redirect is never followed, so what the request carries (a
// bearer token) reaches only the URL it names.
class HttpPoster {
public:
    virtual ~HttpPoster() = default;

    virtual void post(HttpPostRequest request, std::function<void(HttpPostReply)> done) = 0;
};

} // namespace foundation
