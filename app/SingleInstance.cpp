#include "app/SingleInstance.h"

#include "foundation/LogManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kConfirmation = "ok\n";

} // namespace

QByteArray SingleInstance::encode(const Request& request)
{
    QJsonArray urls;
    for (const QUrl& url : request.urls) urls.append(url.toString(QUrl::FullyEncoded));
    return QJsonDocument(QJsonObject{{QStringLiteral("urls"), urls}}).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<SingleInstance::Request> SingleInstance::decode(const QByteArray& line)
{
    if (line.size() > kMaxRequestBytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue urls = document.object().value(QStringLiteral("urls"));
    if (!urls.isArray() || urls.toArray().size() > kMaxURLs) return std::nullopt;
    Request request;
    for (const QJsonValue& item : urls.toArray()) {
        if (!item.isString()) return std::nullopt;
        request.urls.append(QUrl(item.toString()));
    }
    return request;
}

QString SingleInstance::socketPath(const QString& runtimeFolder)
{
    return QDir(runtimeFolder).filePath(QString::fromLatin1(kSocketName));
}

bool SingleInstance::peerIsSameUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0) return false;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return length == sizeof(credentials) && credentials.uid == geteuid();
}

platform::Result<void, QString> SingleInstance::forward(const QString& runtimeFolder, const Request& request,
                                                        int timeoutMs)
{
    using Outcome = platform::Result<void, QString>;
    QLocalSocket socket;
    socket.connectToServer(socketPath(runtimeFolder));
    if (!socket.waitForConnected(timeoutMs)) return Outcome::failure(socket.errorString());
    // Whoever listens in our runtime folder must be us; never hand a URL to anyone else.
    if (!peerIsSameUser(socket.socketDescriptor()))
        return Outcome::failure(QStringLiteral("the running instance belongs to another user"));
    socket.write(encode(request));
    if (!socket.waitForBytesWritten(timeoutMs)) return Outcome::failure(socket.errorString());
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < 16) {
        if (!socket.waitForReadyRead(timeoutMs)) return Outcome::failure(QStringLiteral("no answer"));
        reply += socket.readAll();
    }
    if (reply != kConfirmation) return Outcome::failure(QStringLiteral("unexpected answer"));
    socket.disconnectFromServer();
    return Outcome::success();
}

SingleInstance::SingleInstance(QString runtimeFolder, LogManager* log, QObject* parent)
    : QObject(parent), runtimeFolder_(std::move(runtimeFolder)), log_(log)
{
}

SingleInstance::~SingleInstance()
{
    stopListening();
}

platform::Result<void, QString> SingleInstance::listen()
{
    using Outcome = platform::Result<void, QString>;
    if (server_) return Outcome::success();
    if (!QDir().mkpath(runtimeFolder_)) return Outcome::failure(QStringLiteral("cannot create ") + runtimeFolder_);
    QFile::setPermissions(runtimeFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(4);
    const QString path = socketPath(runtimeFolder_);
    if (!server->listen(path)) {
        // A socket file left by a process that no longer runs: nobody answered forward(), so take it over.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            const QString reason = server->errorString();
            delete server;
            return Outcome::failure(reason);
        }
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    server_ = server;
    return Outcome::success();
}

void SingleInstance::stopListening()
{
    if (!server_) return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor())) {
            warn(QStringLiteral("⚠️ Single instance: refused a connection from another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("ambrelBuffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > kMaxRequestBytes) {
            warn(QStringLiteral("⚠️ Single instance: request too long, connection closed"));
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->setProperty("ambrelBuffer", buffer);
        return;
    }
    socket->setProperty("ambrelBuffer", QByteArray());
    const auto request = decode(buffer.left(end));
    if (!request) {
        warn(QStringLiteral("⚠️ Single instance: malformed request ignored"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(kConfirmation);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT requestReceived(*request);
}

void SingleInstance::warn(const QString& message) const
{
    if (log_) log_->log(message);
}
