#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QSocketNotifier;

namespace platform {

// A Unix stream socket on the main thread, driven by socket notifiers: connecting never blocks, writes are queued
// and sent as the peer takes them, and what arrives is buffered for readAll(). A menu-bar app needs nothing more of a
// local socket, and this keeps Qt Network (and the libraries it loads at every start) out of the processes that use it.
// Signals come from the event loop, never from inside a call, so a handler may destroy the socket with deleteLater().
class UnixStreamSocket final : public QObject {
    Q_OBJECT

public:
    enum class State { unconnected, connecting, connected };

    explicit UnixStreamSocket(QObject* parent = nullptr);
    ~UnixStreamSocket() override;
    UnixStreamSocket(const UnixStreamSocket&) = delete;
    UnixStreamSocket& operator=(const UnixStreamSocket&) = delete;

    // A non-blocking, close-on-exec socket connected to path; the errno of the failure otherwise (ENAMETOOLONG for a
    // path a socket address cannot hold). EAGAIN means the listener's backlog is full: try again. Any thread.
    static Result<int, int> connectDescriptor(const QString& path);

    // Starts connecting: connected() or disconnected() follows. A full backlog is tried again for a while.
    void connectTo(const QString& path);
    // Takes a connected, non-blocking descriptor (one accepted from a listener) and owns it from now on.
    void adopt(int fd);

    State state() const { return state_; }
    int descriptor() const { return fd_; }
    // Queues bytes for the peer and sends what the socket takes at once. Ignored unless connected.
    void write(const QByteArray& bytes);
    QByteArray readAll();
    qsizetype bytesAvailable() const { return input_.size(); }
    qsizetype bytesToWrite() const { return output_.size() - written_; }
    // Closes once the queued bytes are sent, then emits disconnected().
    void disconnectFromPeer();
    // Closes at once, dropping what was not sent; emits nothing.
    void abort();

Q_SIGNALS:
    void connected();
    void readyRead();
    // The connect failed, the peer closed or the connection broke; the socket is closed by then.
    void disconnected();

private:
    void tryConnect();
    void becomeConnected();
    void onReadable();
    void onWritable();
    void flush();
    // Closes and tells the owner from the event loop.
    void failLater();
    void closeDescriptor();

    State state_ = State::unconnected;
    int fd_ = -1;
    QString path_;
    int connectTries_ = 0;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QByteArray input_;
    QByteArray output_;
    qsizetype written_ = 0; // of output_, sent already
    bool closeWhenSent_ = false;
    // Guards what was posted to the event loop against running after the socket was destroyed or reused.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

} // namespace platform
