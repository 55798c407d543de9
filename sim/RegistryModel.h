#pragma once

#include "platform/Registry.h"
#include "platform/Value.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sim {

// The I/O registry's service plane: entries with stable ids, class names, children
// and property dictionaries. Properties come from a provider that is asked on every
// read, so they always agree with the machine model behind them.
class RegistryModel {
public:
    using PropertyProvider = std::function<platform::Value::Dictionary()>;

    // Forgets every entry and every failure switch.
    void clear()
    {
        entries_.clear();
        matchFailures_.clear();
        unreadable_.clear();
    }
    // Adds an entry under parent (0 for the root). Entries are added parents first,
    // so their order is the registry order of a walk from the root.
    void add(platform::RegistryEntryId id, const QString& className, platform::RegistryEntryId parent,
             PropertyProvider properties);
    // Removes the entry and its subtree, as when a device goes away; false when there is no such entry.
    bool remove(platform::RegistryEntryId id);
    bool contains(platform::RegistryEntryId id) const { return find(id) != nullptr; }

    // Entries of this class or of a subclass of it, in registry order; empty while a lookup of the class fails.
    std::vector<platform::RegistryEntryId> matching(const QString& className) const;
    // matching() with the reason when a lookup of the class fails.
    platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>
    lookup(const QString& className) const;
    // Failure switches: lookups of exactly this class name fail (none: they work again), and the entry's properties
    // cannot be read (every read answers nullopt).
    void setMatchFailure(const QString& className, std::optional<platform::RegistryMatchError> failure);
    void setUnreadable(platform::RegistryEntryId id, bool unreadable);
    std::optional<QString> className(platform::RegistryEntryId id) const;
    std::optional<platform::Value::Dictionary> properties(platform::RegistryEntryId id) const;
    std::optional<platform::Value> property(platform::RegistryEntryId id, const QString& key) const;
    // The root entry, 0 while the registry is empty.
    platform::RegistryEntryId root() const;
    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId id) const;

    // Whether an entry of className is matched by a search for wanted (the driver class
    // hierarchy the Mac has: an "AppleSmartBattery" is an "IOPMPowerSource", everything an "IOService").
    static bool conformsTo(const QString& className, const QString& wanted);

    // The tree from the root: {"id", "class", "properties" (readable JSON), "children"}.
    QJsonObject dump() const;

private:
    struct Entry {
        platform::RegistryEntryId id = 0;
        QString className;
        platform::RegistryEntryId parent = 0;
        std::vector<platform::RegistryEntryId> children;
        PropertyProvider properties;
    };
    const Entry* find(platform::RegistryEntryId id) const;
    Entry* find(platform::RegistryEntryId id);
    QJsonObject dump(const Entry& entry) const;

    std::vector<Entry> entries_;
    std::map<QString, platform::RegistryMatchError> matchFailures_;
    std::set<platform::RegistryEntryId> unreadable_;
};

} // namespace sim
