#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace platform::simwire {

// The requests a channel sends and the replies it hears, kept as they were last built. A poll of a state that has
// not changed sends the same request and gets the same reply back, but for the request's number; encoding the one
// and decoding the other again would build the same text and the same object, which at rest was most of what a
// poll cost. Thread-safe: the channel's callers share it. At rest it holds a few kilobytes; the limits below (and
// at most 64 requests) bound it.
class Repeats {
public:
    // The line of request id: the compact JSON object of arguments with "id" and "op" set, as encodeRequest()
    // gives it but for the order of the members, which the simulator does not read.
    QByteArray request(qint64 id, const QString& op, const QJsonObject& arguments);

    struct Reply {
        QJsonObject object;
        // The line answers request id. A repeat's object is the one decoded first, "id" and all.
        bool answersRequest = false;
    };
    // The reply in line, a reply line to request id; none when the line is not a JSON object.
    std::optional<Reply> reply(qint64 id, const QByteArray& line);

    // Replies and encodings longer than this are built each time: their repeats are rare, and they would crowd out
    // the polls'.
    static constexpr qsizetype kMaxKeptBytes = 32 * 1024;
    // All kept replies together; past it they are dropped and kept afresh.
    static constexpr qsizetype kMaxKeptReplyBytes = 256 * 1024;
    static constexpr qsizetype kMaxKeptReplies = 32;

private:
    struct Encoded {
        QJsonObject arguments;
        // The line after `{"id":N,`.
        QByteArray tail;
    };

    std::mutex mutex_;
    // By op: the arguments it was last sent with.
    QHash<QString, Encoded> requests_;
    // By the text after `{"id":N,`.
    QHash<QByteArray, QJsonObject> replies_;
    qsizetype replyBytes_ = 0;
};

} // namespace platform::simwire
