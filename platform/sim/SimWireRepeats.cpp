#include "platform/sim/SimWireRepeats.h"

#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimWire.h"

#include <QtCore/QJsonDocument>

namespace platform::simwire {

namespace {

constexpr qsizetype kMaxKeptRequests = 64;

// How a line numbered id begins: the simulator writes its members in order, "id" first but for an error reply
// ("error" sorts before it).
QByteArray idPrefix(qint64 id)
{
    return QByteArrayLiteral("{\"id\":") + QByteArray::number(id) + ',';
}

// Whether the text after the number could name "id" again: a later member of that name would win over the first,
// and the repeat would then not answer as its first did. The name appears as itself or through \u escapes.
bool mayNameTheIdAgain(const QByteArray& tail)
{
    return tail.contains("\"id\"") || tail.contains("\\u");
}

} // namespace

QByteArray Repeats::request(qint64 id, const QString& op, const QJsonObject& arguments)
{
    QByteArray tail;
    {
        const std::lock_guard lock(mutex_);
        if (const auto it = requests_.constFind(op); it != requests_.constEnd() && it->arguments == arguments)
            tail = it->tail;
    }
    if (tail.isEmpty()) {
        QJsonObject members = arguments;
        members.remove(QLatin1String(simproto::kId));
        members.insert(QLatin1String(simproto::kOp), op);
        // Never empty: it holds "op" at least, so it is "{…}" and the id goes in front of its first member.
        tail = QJsonDocument(members).toJson(QJsonDocument::Compact).mid(1);
        if (tail.size() <= kMaxKeptBytes) {
            const std::lock_guard lock(mutex_);
            if (requests_.size() >= kMaxKeptRequests && !requests_.contains(op)) requests_.clear();
            requests_.insert(op, Encoded{arguments, tail});
        }
    }
    return idPrefix(id) + tail;
}

std::optional<Repeats::Reply> Repeats::reply(qint64 id, const QByteArray& line)
{
    // The same text after the number decodes to the same object but for "id", so a repeat answers this request as
    // its first answered its own.
    const QByteArray prefix = idPrefix(id);
    QByteArray tail;
    if (line.startsWith(prefix) && line.size() - prefix.size() <= kMaxKeptBytes) {
        tail = line.mid(prefix.size());
        if (mayNameTheIdAgain(tail)) tail.clear();
    }
    if (!tail.isEmpty()) {
        const std::lock_guard lock(mutex_);
        if (const auto it = replies_.constFind(tail); it != replies_.constEnd()) return Reply{*it, true};
    }
    std::optional<QJsonObject> object = decodeObject(line);
    if (!object) return std::nullopt;
    const bool answers = object->value(QLatin1String(simproto::kId)).toInteger(-1) == id;
    if (answers && !tail.isEmpty()) {
        const std::lock_guard lock(mutex_);
        if (replies_.size() >= kMaxKeptReplies || replyBytes_ + tail.size() > kMaxKeptReplyBytes) {
            replies_.clear();
            replyBytes_ = 0;
        }
        replyBytes_ += tail.size();
        replies_.insert(tail, *object);
    }
    return Reply{std::move(*object), answers};
}

} // namespace platform::simwire
