#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

class LogManager;
class QLocalServer;
class QLocalSocket;

// One running application per home: the first process listens on a local socket in the runtime folder,
// and a later one hands it what it was started for (URLs to open, or a plain reopen) and exits. Both
// ends check that the other runs as the same user. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSocketName = "io.tarnwick.ambrel.app";
    // Longest request accepted; a peer that sends more is cut off.
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;
    static constexpr int kMaxURLs = 16;

    // What a second start asks of the running instance.
    struct Request {
        QList<QUrl> urls; // empty: the user opened the application again
        bool operator==(const Request&) const = default;
    };

    // One line of JSON: {"urls": ["ambrel://widget/devices"]}.
    static QByteArray encode(const Request& request);
    // None for anything but an object with an array of at most kMaxURLs texts under "urls".
    static std::optional<Request> decode(const QByteArray& line);
    static QString socketPath(const QString& runtimeFolder);
    // Whether the process at the other end of a connected local socket runs as this process's user.
    static bool peerIsSameUser(qintptr socketDescriptor);

    // Hands request to a running instance; success once it confirmed. Fails with the reason when none
    // listens (or it did not answer within timeoutMs), so the caller becomes the instance itself.
    static platform::Result<void, QString> forward(const QString& runtimeFolder, const Request& request,
                                                   int timeoutMs = 3000);

    // log may be null; it must outlive this object.
    explicit SingleInstance(QString runtimeFolder, LogManager* log = nullptr, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening, replacing a socket file that no process serves any more.
    platform::Result<void, QString> listen();
    void stopListening();
    bool isListening() const;

Q_SIGNALS:
    void requestReceived(const SingleInstance::Request& request);

private:
    void accept();
    void readFrom(QLocalSocket* socket);
    void warn(const QString& message) const;

    QString runtimeFolder_;
    LogManager* log_;
    QLocalServer* server_ = nullptr;
};
