#include "widgets/host/ControlServer.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtNetwork/QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace widgethost {

ControlServer::ControlServer(WidgetHost& host, QString socketPath, std::function<void(const QString&)> log)
    : host_(host), path_(std::move(socketPath)), log_(std::move(log))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &ControlServer::accept);
}

bool ControlServer::listen()
{
    // A socket file left by a host that died is in the way; one that answers belongs to a live host.
    QLocalSocket probe;
    probe.connectToServer(path_);
    if (probe.waitForConnected(200)) {
        if (log_) log_(QStringLiteral("another host serves %1").arg(path_));
        return false;
    }
    QLocalServer::removeServer(path_);
    if (!server_.listen(path_)) {
        if (log_) log_(QStringLiteral("cannot listen on %1: %2").arg(path_, server_.errorString()));
        return false;
    }
    return true;
}

void ControlServer::accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Same user only: the socket's mode already says so; the peer's credentials confirm it.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            peer.uid != getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QPointer<QLocalSocket> guard(socket);
            auto respond = [guard](const QJsonObject& reply) {
                if (guard) guard->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            };
            while (socket->canReadLine() || socket->bytesAvailable() > kMaxControlLineBytes) {
                if (!socket->canReadLine()) {
                    // No line end within the bound: refuse, and drop what was sent.
                    socket->readAll();
                    respond({{QStringLiteral("ok"), false},
                             {QStringLiteral("error"), QStringLiteral("the line is too long")}});
                    return;
                }
                const QByteArray line = socket->readLine(kMaxControlLineBytes + 2).trimmed();
                auto command = parseControlLine(line);
                if (!command) {
                    respond({{QStringLiteral("ok"), false}, {QStringLiteral("error"), command.error()}});
                    continue;
                }
                host_.handle(command.value(), respond);
            }
        });
    }
}

} // namespace widgethost
