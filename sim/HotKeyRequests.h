#pragma once

#include "platform/Result.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace sim {

class HotKeyModel;

// Answers the "hotkeys.*" requests of platform/sim/SimProtocol.h for the process pid; a press that reaches a
// registration is told through sendEvent. Empty for any other op.
std::optional<platform::Result<QJsonValue, QString>>
handleHotKeyRequest(HotKeyModel& model, const QString& op, const QJsonObject& arguments, qint64 pid,
                    const QDateTime& now, const std::function<void(const QString&, const QJsonObject&)>& sendEvent);

} // namespace sim
