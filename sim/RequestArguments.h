#pragma once

#include "platform/Registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace sim {

// Reads the arguments of one request. Each getter checks presence and type; the
// first problem is kept ("missing argument \"percent\"", "argument \"key\": expected
// text") and later getters answer harmless defaults, so a handler reads all it needs
// and then checks failed() once.
class RequestArguments {
public:
    explicit RequestArguments(QJsonObject object) : object_(std::move(object)) {}

    bool failed() const { return error_.has_value(); }
    QString error() const { return error_.value_or(QString()); }
    bool has(const char* name) const { return !raw(name).isUndefined(); }
    bool isNull(const char* name) const { return raw(name).isNull(); }
    QJsonValue raw(const char* name) const { return object_.value(QLatin1String(name)); }

    QString text(const char* name);
    double number(const char* name, double min, double max);
    // A JSON number with no fraction within [min, max].
    qint64 integer(const char* name, double min, double max);
    bool boolean(const char* name);
    // A registry entry id: non-zero, as decimal text (64-bit ids do not fit a JSON number).
    platform::RegistryEntryId entry(const char* name);
    QByteArray base64(const char* name);

private:
    QJsonValue value(const char* name);
    void reject(const char* name, const QString& what);

    QJsonObject object_;
    std::optional<QString> error_;
};

} // namespace sim
