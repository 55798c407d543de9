#pragma once

#include "platform/Result.h"
#include "platform/XpcListener.h"
#include "platform/XpcMessage.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <map>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace platform {

// XpcListener over a Unix domain socket (QLocalServer). Each new connection's peer is taken from the
// kernel (peerOfSocket) and put to acceptPeer before a byte of it is read; a refused or unidentifiable
// peer is closed at once with one log line. An accepted connection's calls are answered one frame
// each, with the call's id; a malformed frame (or a reply sent to us) closes that connection.
// Main thread.
class UnixXpcListener final : public QObject, public XpcListener {
    Q_OBJECT

public:
    explicit UnixXpcListener(Handlers handlers, QObject* parent = nullptr);
    ~UnixXpcListener() override;

    // Creates the socket at path with mode in an existing folder. A socket file nobody listens on is
    // replaced; anything else at path (a live listener, a regular file, a link) is an error.
    Result<void, QString> listen(const QString& path, mode_t mode = 0600);
    // Serves an already listening socket handed over by the service launcher (--listen-fd).
    Result<void, QString> adopt(int fd);

    // Interface: XpcListener
    int liveConnections() const override { return static_cast<int>(connections_.size()); }

private:
    struct Connection {
        XpcPeer peer;
        XpcFrameDecoder decoder;
    };

    Result<void, QString> startServing();
    void acceptPending();
    void onReadyRead(QLocalSocket* socket);
    void onDisconnected(QLocalSocket* socket);
    void close(QLocalSocket* socket, const QString& why);
    void log(const QString& line) const;

    Handlers handlers_;
    QLocalServer* server_ = nullptr;
    std::map<QLocalSocket*, Connection> connections_;
};

} // namespace platform
