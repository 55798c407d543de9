#pragma once

#include "platform/Registry.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

// A notification port of FakeRegistry: it remembers what was added and fires when the test says so.
class FakeRegistryNotificationPort final : public platform::RegistryNotificationPort {
public:
    struct Added {
        QString kind; // "matched" or "terminated"
        QString className;
        platform::RegistryNotificationId id;
    };

    FakeRegistryNotificationPort(std::set<QString> refusedClasses, QObject* parent)
        : RegistryNotificationPort(parent), refused_(std::move(refusedClasses))
    {
    }

    std::optional<platform::RegistryNotificationId> addMatchedNotification(const QString& className) override
    {
        return addOne(QStringLiteral("matched"), className);
    }
    std::optional<platform::RegistryNotificationId> addTerminatedNotification(const QString& className) override
    {
        return addOne(QStringLiteral("terminated"), className);
    }
    std::optional<platform::RegistryNotificationId> addInterestNotification(platform::RegistryEntryId) override
    {
        return std::nullopt;
    }
    void release(platform::RegistryNotificationId id) override
    {
        std::erase_if(added_, [id](const Added& a) { return a.id == id; });
    }

    // Fires every notification of that kind and class still added, as when such a device comes or goes.
    void fire(const QString& kind, const QString& className, const std::vector<platform::RegistryEntryId>& entries)
    {
        const std::vector<Added> now = added_;
        for (const Added& a : now) {
            if (a.kind != kind || a.className != className) continue;
            if (kind == QLatin1String("matched"))
                Q_EMIT servicesMatched(a.id, entries);
            else
                Q_EMIT servicesTerminated(a.id, entries);
        }
    }

    const std::vector<Added>& added() const { return added_; }

private:
    std::optional<platform::RegistryNotificationId> addOne(const QString& kind, const QString& className)
    {
        if (refused_.count(className)) return std::nullopt;
        added_.push_back(Added{kind, className, nextId_++});
        return added_.back().id;
    }

    std::set<QString> refused_;
    std::vector<Added> added_;
    platform::RegistryNotificationId nextId_ = 1;
};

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

    // From now on createNotificationPort() answers a FakeRegistryNotificationPort (none by default, as a registry
    // without notifications), which refuses notifications for the refused classes. Main thread only.
    void offerNotificationPorts(std::set<QString> refusedClasses = {})
    {
        offersPorts_ = true;
        refusedNotificationClasses_ = std::move(refusedClasses);
    }
    // The ports handed out and still alive.
    std::vector<FakeRegistryNotificationPort*> notificationPorts() const
    {
        std::vector<FakeRegistryNotificationPort*> alive;
        for (const auto& port : ports_)
            if (port) alive.push_back(port.data());
        return alive;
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
    // Lookups that asked for named keys only.
    int namedLookups() const
    {
        std::lock_guard lock(mutex_);
        return namedLookups_;
    }
    // Every call that would be a round trip to the registry, whatever it asked.
    int roundTrips() const
    {
        std::lock_guard lock(mutex_);
        return roundTrips_;
    }

    // Interface: platform::Registry
    std::vector<platform::RegistryEntryId> matchingServices(const QString& className) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        ++matchingCalls_;
        return matchingLocked(className);
    }

    // One lookup that reads every match's dictionary, as one round trip.
    platform::RegistryServiceListing servicesWithProperties(const QString& className) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        return listingLocked(className);
    }

    // The lookups of several classes, as one round trip.
    std::vector<platform::RegistryServiceListing>
    servicesWithPropertiesOfClasses(const QStringList& classNames) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        std::vector<platform::RegistryServiceListing> listings;
        for (const QString& className : classNames)
            listings.push_back(listingLocked(className));
        return listings;
    }

    // One lookup that copies only the named keys of every match, as one round trip.
    platform::RegistryServiceListing servicesWithPropertiesNamed(const QString& className,
                                                                 const QStringList& keys) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        return namedListingLocked(className, keys);
    }

    // The named lookups of several classes, as one round trip.
    std::vector<platform::RegistryServiceListing> servicesWithPropertiesNamedOfClasses(const QStringList& classNames,
                                                                                       const QStringList& keys) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        std::vector<platform::RegistryServiceListing> listings;
        for (const QString& className : classNames)
            listings.push_back(namedListingLocked(className, keys));
        return listings;
    }

    std::optional<QString> className(platform::RegistryEntryId id) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        const Entry* entry = readable(id);
        return entry ? std::optional<QString>(entry->className) : std::nullopt;
    }

    std::optional<platform::Value::Dictionary> properties(platform::RegistryEntryId id) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        ++propertyReads_;
        const Entry* entry = readable(id);
        return entry ? std::optional<platform::Value::Dictionary>(entry->properties) : std::nullopt;
    }

    std::optional<platform::Value> property(platform::RegistryEntryId id, const QString& key) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        ++propertyReads_;
        const Entry* entry = readable(id);
        if (!entry) return std::nullopt;
        const auto it = entry->properties.find(key);
        return it == entry->properties.end() ? std::nullopt : std::optional<platform::Value>(it->second);
    }

    platform::RegistryEntryId serviceRoot() override { return kRootId; }

    std::unique_ptr<platform::RegistryNotificationPort> createNotificationPort(QObject* parent = nullptr) override
    {
        if (!offersPorts_) return nullptr;
        auto port = std::make_unique<FakeRegistryNotificationPort>(refusedNotificationClasses_, parent);
        ports_.emplace_back(port.get());
        return port;
    }

    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId id) override
    {
        std::lock_guard lock(mutex_);
        ++roundTrips_;
        const Entry* entry = readable(id);
        return entry ? entry->children : std::vector<platform::RegistryEntryId>{};
    }

private:
    platform::RegistryServiceListing namedListingLocked(const QString& className, const QStringList& keys)
    {
        ++namedLookups_;
        ++matchingCalls_;
        std::vector<platform::RegistryService> services;
        for (const platform::RegistryEntryId id : matchingLocked(className)) {
            ++propertyReads_;
            const Entry* entry = readable(id);
            if (!entry) continue;
            platform::Value::Dictionary named;
            for (const QString& key : keys)
                if (const auto it = entry->properties.find(key); it != entry->properties.end()) named.insert(*it);
            services.push_back({id, std::move(named)});
        }
        return platform::RegistryServiceListing::success(std::move(services));
    }

    platform::RegistryServiceListing listingLocked(const QString& className)
    {
        ++matchingCalls_;
        std::vector<platform::RegistryService> services;
        for (const platform::RegistryEntryId id : matchingLocked(className)) {
            ++propertyReads_;
            if (const Entry* entry = readable(id)) services.push_back({id, entry->properties});
        }
        return platform::RegistryServiceListing::success(std::move(services));
    }

    struct Entry {
        QString className;
        QStringList alsoMatches;
        platform::Value::Dictionary properties;
        std::vector<platform::RegistryEntryId> children;
        platform::RegistryEntryId parent = 0;
    };

    std::vector<platform::RegistryEntryId> matchingLocked(const QString& className) const
    {
        std::vector<platform::RegistryEntryId> ids;
        for (const auto& [id, entry] : entries_) {
            if (id != kRootId && (entry.className == className || entry.alsoMatches.contains(className)))
                ids.push_back(id);
        }
        return ids;
    }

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
    int roundTrips_ = 0;
    int namedLookups_ = 0;
    bool offersPorts_ = false;
    std::set<QString> refusedNotificationClasses_;
    std::vector<QPointer<FakeRegistryNotificationPort>> ports_;
};
