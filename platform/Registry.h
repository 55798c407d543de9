#pragma once

#include "platform/Value.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// An entry of the I/O registry, named by its registry entry id (never 0).
using RegistryEntryId = std::uint64_t;

// The I/O registry: services matched by class, their properties and the
// service plane. Entries can vanish between calls, so every read is optional.
// Thread-safe; callable from any thread.
class Registry {
public:
    virtual ~Registry() = default;

    // All services of exactly this class (or a subclass the Mac would match), in registry order.
    virtual std::vector<RegistryEntryId> matchingServices(const QString& className) = 0;
    // The entry's class name, or nullopt when it is gone.
    virtual std::optional<QString> className(RegistryEntryId entry) = 0;
    // The whole property dictionary (IORegistryEntryCreateCFProperties), or nullopt.
    virtual std::optional<Value::Dictionary> properties(RegistryEntryId entry) = 0;
    // One property (IORegistryEntryCreateCFProperty), or nullopt when absent.
    virtual std::optional<Value> property(RegistryEntryId entry, const QString& key) = 0;
    // The service-plane root and the children of an entry, in registry order.
    virtual RegistryEntryId serviceRoot() = 0;
    virtual std::vector<RegistryEntryId> children(RegistryEntryId entry) = 0;
};

} // namespace platform
