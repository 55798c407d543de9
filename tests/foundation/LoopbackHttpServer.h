#pragma once

#include "foundation/HttpPoster.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// A one-purpose HTTP/1.1 server on 127.0.0.1 for the outside-reporting tests: it
// records each request and answers every one with the same status and body (and
// extraHeaders, whole "Name: value\r\n" lines).
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        std::map<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    explicit LoopbackHttpServer(int status = 200, QByteArray responseBody = {}, QByteArray extraHeaders = {})
        : status_(status), responseBody_(std::move(responseBody)), extraHeaders_(std::move(extraHeaders))
    {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)) << server_.errorString().toStdString();
    }

    // "http://127.0.0.1:<port>"
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    const std::vector<Request>& requests() const { return requests_; }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (std::optional<Request> request = complete(*buffer)) {
                    requests_.push_back(std::move(*request));
                    buffer->clear();
                    socket->write("HTTP/1.1 " + QByteArray::number(status_) + " Test\r\nContent-Type: text/plain\r\n" +
                                  extraHeaders_ + "Content-Length: " + QByteArray::number(responseBody_.size()) +
                                  "\r\nConnection: close\r\n\r\n" + responseBody_);
                    socket->disconnectFromHost();
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // The request in buffer once its head and its Content-Length bytes of body are in.
    static std::optional<Request> complete(const QByteArray& buffer)
    {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) return std::nullopt;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers[QByteArray("content-length")].toLongLong();
        if (buffer.size() < headEnd + 4 + length) return std::nullopt;
        request.body = buffer.mid(headEnd + 4, length);
        return request;
    }

    QTcpServer server_;
    int status_;
    QByteArray responseBody_;
    QByteArray extraHeaders_;
    std::vector<Request> requests_;
};

// A hostile HTTP/1.1 server on 127.0.0.1: it answers every request with status and a body
// without a length that repeats pattern, written as fast as the client takes it, until
// the client goes away or limit bytes are out (so a client that reads without bound
// fails its test instead of exhausting memory).
class FloodingHttpServer {
public:
    FloodingHttpServer(int status, QByteArray pattern, qint64 limit = 64 * 1024 * 1024) : status_(status), limit_(limit)
    {
        while (chunk_.size() < 64 * 1024)
            chunk_ += pattern;
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)) << server_.errorString().toStdString();
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // Body bytes handed to the socket so far.
    qint64 bodyBytesWritten() const { return written_; }
    qint64 limit() const { return limit_; }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto head = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                if (head->contains("\r\n\r\n")) {
                    socket->readAll();
                    return;
                }
                *head += socket->readAll();
                if (!head->contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 " + QByteArray::number(status_) +
                              " Test\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(*socket); });
                pump(*socket);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Keeps at most 256 KiB queued on the socket, so the server writes only as fast as the client takes it.
    void pump(QTcpSocket& socket)
    {
        while (socket.state() == QAbstractSocket::ConnectedState && socket.bytesToWrite() < 256 * 1024) {
            if (written_ >= limit_) {
                socket.disconnectFromHost();
                return;
            }
            written_ += socket.write(chunk_);
        }
    }

    QTcpServer server_;
    int status_;
    qint64 limit_;
    QByteArray chunk_;
    qint64 written_ = 0;
};

// Runs the event loop until network has finished count replies. The clients' own
// handlers run inside the same emission, so they are done when this returns. Fails
// the test after a 30 s deadline (ample on a loaded machine) instead of hanging.
inline void runUntilRepliesFinished(QNetworkAccessManager& network, int count = 1)
{
    QEventLoop loop;
    int finished = 0;
    bool timedOut = false;
    QObject::connect(&network, &QNetworkAccessManager::finished, &loop, [&] {
        if (++finished >= count) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(30'000);
    loop.exec();
    EXPECT_FALSE(timedOut) << "only " << finished << " of " << count << " replies finished before the deadline";
}

// Posts request through poster and runs the event loop until its reply comes back; fails the test when the reply
// comes inside post() or not before a 30 s deadline.
inline foundation::HttpPostReply postAndWait(foundation::HttpPoster& poster, foundation::HttpPostRequest request)
{
    QEventLoop loop;
    std::optional<foundation::HttpPostReply> answer;
    bool returned = false;
    poster.post(std::move(request), [&](foundation::HttpPostReply reply) {
        EXPECT_TRUE(returned) << "the reply came inside post()";
        answer = std::move(reply);
        loop.quit();
    });
    returned = true;
    if (!answer) {
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(answer.has_value()) << "no reply before the deadline";
    return answer.value_or(foundation::HttpPostReply{});
}

// A loopback port with nothing listening: connections to it are refused at once.
inline quint16 closedLoopbackPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A network manager that also keeps every request it was asked to start, with its
// body, so a test can tell synchronously whether (and what) a client sent.
class RecordingNetworkAccessManager : public QNetworkAccessManager {
public:
    struct Started {
        QNetworkRequest request;
        QByteArray body;
    };
    std::vector<Started> started;
    // How each finished reply ended, in the order they finished.
    std::vector<QNetworkReply::NetworkError> finishedErrors;
    // The most body bytes any reply took in from Qt's network thread.
    qint64 mostBytesReceived = 0;

    RecordingNetworkAccessManager()
    {
        connect(this, &QNetworkAccessManager::finished, this,
                [this](QNetworkReply* reply) { finishedErrors.push_back(reply->error()); });
    }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        started.push_back(Started{request, data ? data->peek(data->size()) : QByteArray()});
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64) { mostBytesReceived = std::max(mostBytesReceived, received); });
        return reply;
    }
};
