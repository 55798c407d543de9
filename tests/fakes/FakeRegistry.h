#pragma once

#include "platform/Registry.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <map>
#include <mutex>

// An I/O registry held in memory: entries with a class, properties and children,
// built by the test. Entries match their own class and any extra classes given
// (standing in for superclasses). Thread-safe, like the real one.
class FakeRegistry final : public platform::Registry {
public:
    static constexpr platform::RegistryEntryId kRootId = 1;

    FakeRegistry() { entries_[kRootId] = Entry{QStringLiteral("IORegistryEntry"), {}, {}, {}, 0}; }

    // Adds an entry under parent (the service-plane root by default); returns its id.
    platform::RegistryEntryId add(const QString& className, platform::Value::Dictionary properties = {},
                                  platform::RegistryEntryId parent = kRootId, QStringList alsoMatches = {})
    {
        std::lock_guard lock(mutex_);
        const platform::RegistryEntryId id = nextId_++;
        entries_[id] = Entry{className, std::move(alsoMatches), std::move(properties), {}, parent};
        if (const auto it = entries_.find(parent); it != entries_.end()) it->second.children.push_back(id);
        return id;
    }

    void setProperties(platform::RegistryEntryId id, platform::Value::Dictionary properties)
    {
        std::lock_guard lock(mutex_);
        if (const auto it = entries_.find(id); it != entries_.end()) it->second.properties = std::move(properties);
    }

    void setProperty(platform::RegistryEntryId id, const QString& key, platform::Value value)
    {
        std::lock_guard lock(mutex_);
        if (const auto it = entries_.find(id); it != entries_.end()) it->second.properties[key] = std::move(value);
    }

    // Removes the entry and its subtree, as when a device goes away.
    void remove(platform::RegistryEntryId id)
    {
        std::lock_guard lock(mutex_);
        removeLocked(id);
    }

    // A service that a match still lists but whose reads fail, as for an entry
    // that vanishes between the match and the read.
    void makeUnreadable(platform::RegistryEntryId id)
    {
        std::lock_guard lock(mutex_);
        unreadable_.push_back(id);
    }

    int matchingCalls() const
    {
        std::lock_guard lock(mutex_);
        return matchingCalls_;
    }
    int propertyReads() const
    {
        std::lock_guard lock(mutex_);
        return propertyReads_;
    }

    // Interface: platform::Registry
    std::vector<platform::RegistryEntryId> matchingServices(const QString& className) override
    {
        std::lock_guard lock(mutex_);
        ++matchingCalls_;
        std::vector<platform::RegistryEntryId> ids;
        for (const auto& [id, entry] : entries_) {
            if (id != kRootId && (entry.className == className || entry.alsoMatches.contains(className)))
                ids.push_back(id);
        }
        return ids;
    }

    std::optional<QString> className(platform::RegistryEntryId id) override
    {
        std::lock_guard lock(mutex_);
        const Entry* entry = readable(id);
        return entry ? std::optional<QString>(entry->className) : std::nullopt;
    }

    std::optional<platform::Value::Dictionary> properties(platform::RegistryEntryId id) override
    {
        std::lock_guard lock(mutex_);
        ++propertyReads_;
        const Entry* entry = readable(id);
        return entry ? std::optional<platform::Value::Dictionary>(entry->properties) : std::nullopt;
    }

    std::optional<platform::Value> property(platform::RegistryEntryId id, const QString& key) override
    {
        std::lock_guard lock(mutex_);
        ++propertyReads_;
        const Entry* entry = readable(id);
        if (!entry) return std::nullopt;
        const auto it = entry->properties.find(key);
        return it == entry->properties.end() ? std::nullopt : std::optional<platform::Value>(it->second);
    }

    platform::RegistryEntryId serviceRoot() override { return kRootId; }

    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId id) override
    {
        std::lock_guard lock(mutex_);
        const Entry* entry = readable(id);
        return entry ? entry->children : std::vector<platform::RegistryEntryId>{};
    }

private:
    struct Entry {
        QString className;
        QStringList alsoMatches;
        platform::Value::Dictionary properties;
        std::vector<platform::RegistryEntryId> children;
        platform::RegistryEntryId parent = 0;
    };

    const Entry* readable(platform::RegistryEntryId id) const
    {
        if (std::find(unreadable_.begin(), unreadable_.end(), id) != unreadable_.end()) return nullptr;
        const auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : &it->second;
    }

    void removeLocked(platform::RegistryEntryId id)
    {
        const auto it = entries_.find(id);
        if (it == entries_.end() || id == kRootId) return;
        const Entry entry = it->second;
        for (const platform::RegistryEntryId child : entry.children)
            removeLocked(child);
        if (const auto parent = entries_.find(entry.parent); parent != entries_.end())
            std::erase(parent->second.children, id);
        entries_.erase(id);
    }

    mutable std::mutex mutex_;
    // Ordered by id, so matches come in the order the entries were added.
    std::map<platform::RegistryEntryId, Entry> entries_;
    std::vector<platform::RegistryEntryId> unreadable_;
    platform::RegistryEntryId nextId_ = 0x100000100;
    int matchingCalls_ = 0;
    int propertyReads_ = 0;
};
