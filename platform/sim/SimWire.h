#pragma once

// The line format of the simulator's socket (SimProtocol.h): one compact JSON object a line.

#include "platform/sim/SimProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace platform::simwire {

inline QByteArray encodeRequest(qint64 id, const QString& op, const QJsonObject& arguments)
{
    QJsonObject request = arguments;
    request.insert(QLatin1String(simproto::kId), id);
    request.insert(QLatin1String(simproto::kOp), op);
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

// None for a line that is not a JSON object.
inline std::optional<QJsonObject> decodeObject(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

} // namespace platform::simwire
