#pragma once

#include "platform/Scheduler.h"
#include "platform/XpcConnection.h"
#include "platform/XpcMessage.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <vector>

namespace platform {

class UnixStreamSocket;

// XpcConnection over a Unix domain socket, never blocking the main thread.
// Connects on resume() or the first call. Calls made while connecting are queued and sent once
// connected. A connect that fails fails the pending calls with connectionInvalid; a drop of an
// established connection fails them with connectionInterrupted and emits interrupted() once.
// Timeouts run on the injected scheduler. Destroying the connection drops pending handlers
// without calling them (call invalidate() first to have them told).
class UnixXpcConnection final : public XpcConnection {
    Q_OBJECT

public:
    UnixXpcConnection(QString socketPath, Scheduler& scheduler, QObject* parent = nullptr);
    ~UnixXpcConnection() override;

    // Interface: XpcConnection
    void call(std::int32_t method, Value::Array arguments, XpcReplyHandler handler,
              Duration timeout = std::chrono::seconds(5)) override;
    void resume() override;
    void invalidate() override;

    const QString& socketPath() const { return socketPath_; }
    // Calls whose handler has not run yet.
    std::size_t pendingCalls() const { return pending_.size(); }

private:
    enum class State { idle, connecting, connected, invalidated };
    struct Pending {
        XpcReplyHandler handler;
        TimerHandle timeout;
    };

    void connectNow();
    void onConnected();
    void onReadyRead();
    void onDropped();
    // Closes the socket and fails every pending call with error; emits interrupted when it had connected.
    void dropConnection(XpcError error, bool emitInterrupted);
    void complete(std::uint64_t id, Result<Value::Array, XpcError> result);
    void failLater(XpcReplyHandler handler, XpcError error);
    void discardSocket();

    QString socketPath_;
    Scheduler& scheduler_;
    State state_ = State::idle;
    UnixStreamSocket* socket_ = nullptr;
    XpcFrameDecoder decoder_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Pending> pending_;
    std::vector<QByteArray> outbox_; // frames of calls made while connecting
    // Guards posted failures against running after the connection was destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
