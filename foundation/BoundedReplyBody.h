#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

class QNetworkReply;

namespace foundation {

class LogManager;

// Reads the body of an outside service's reply up to kMaxBytes. A body that grows past
// the bound aborts the reply, so neither this object nor Qt's network thread keeps
// more, and logs one line. Qt's read buffer is held to the same bound: without it the
// network thread buffers whatever the server sends until memory runs out.
//
// Attach it right after the request starts, on the reply's thread; it is a child of the
// reply and goes with it. The reply's finished() still arrives, with
// QNetworkReply::OperationCanceledError when the body was cut.
class BoundedReplyBody : public QObject {
    Q_OBJECT

public:
    // More than either client ever quotes from a reply.
    static constexpr qsizetype kMaxBytes = 8 * 1024;

    // service names the reply in the log line ("LogSnag", "Analytics").
    static BoundedReplyBody* attach(QNetworkReply& reply, LogManager& logger, const QString& service);

    // The body read so far, at most kMaxBytes; first takes what the reply still buffers.
    QByteArray body();
    // Whether the body was longer than kMaxBytes and the reply was aborted.
    bool wasCut() const { return cut_; }

private:
    BoundedReplyBody(QNetworkReply& reply, LogManager& logger, const QString& service);
    void readAvailable();

    QNetworkReply& reply_;
    LogManager& logger_;
    const QString service_;
    QByteArray body_;
    bool cut_ = false;
};

} // namespace foundation
