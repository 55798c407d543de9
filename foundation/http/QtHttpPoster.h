#pragma once

#include "foundation/HttpPoster.h"

#include <QtCore/QObject>

#include <memory>

class QNetworkAccessManager;

namespace foundation {

// HttpPoster over Qt Network. Redirects are answered as their status (manual redirect policy). The reply body is
// read only up to the request's bound, with Qt's read buffer held to the same bound: without that, Qt's network
// thread buffers whatever the server sends until memory runs out. A body that goes past the bound is cut there
// and the transfer aborted, so neither side keeps more.
//
// Lives on the network manager's thread (the main thread), which runs done. Destroying the poster ends the
// transfers still running, without their completions.
class QtHttpPoster final : public HttpPoster {
public:
    // Over a network manager of its own.
    QtHttpPoster();
    // Over network, which must outlive the poster.
    explicit QtHttpPoster(QNetworkAccessManager& network);
    ~QtHttpPoster() override;
    QtHttpPoster(const QtHttpPoster&) = delete;
    QtHttpPoster& operator=(const QtHttpPoster&) = delete;

    // Interface: HttpPoster
    void post(HttpPostRequest request, std::function<void(HttpPostReply)> done) override;

private:
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    QNetworkAccessManager& network_;
    // The context of the replies' handlers: gone before the network manager, and with it every completion.
    QObject handlers_;
};

} // namespace foundation
