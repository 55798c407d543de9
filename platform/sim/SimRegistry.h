#pragma once

#include "platform/Registry.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <optional>
#include <vector>

namespace platform {

// Registry replies. Entry ids travel as decimal text (64 bits do not fit a JSON
// number); 0, negative, fractional or non-numeric ids are not ids.
std::optional<RegistryEntryId> toRegistryEntryId(const QJsonValue& reply);
// An array of ids; a reply that is not an array, or holds anything but ids, gives an empty list.
std::vector<RegistryEntryId> toRegistryEntryIds(const QJsonValue& reply);
// Text, else nullopt (the entry is gone).
std::optional<QString> toRegistryClassName(const QJsonValue& reply);
// A tagged value; null or an untagged value gives nullopt.
std::optional<Value> toRegistryValue(const QJsonValue& reply);
// A tagged dictionary, else nullopt.
std::optional<Value::Dictionary> toRegistryProperties(const QJsonValue& reply);

// The simulated Mac's I/O registry. Thread-safe as the channel is. A failed
// call reads as "gone": nullopt, an empty list, or 0 for the root.
class SimRegistry final : public Registry {
public:
    explicit SimRegistry(SimChannel& channel) : channel_(channel) {}

    // Interface: Registry
    std::vector<RegistryEntryId> matchingServices(const QString& className) override;
    std::optional<QString> className(RegistryEntryId entry) override;
    std::optional<Value::Dictionary> properties(RegistryEntryId entry) override;
    std::optional<Value> property(RegistryEntryId entry, const QString& key) override;
    RegistryEntryId serviceRoot() override;
    std::vector<RegistryEntryId> children(RegistryEntryId entry) override;

private:
    QJsonValue callOrNull(const char* op, const QJsonObject& arguments);

    SimChannel& channel_;
};

} // namespace platform
