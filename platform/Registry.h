#pragma once

#include "platform/Result.h"
#include "platform/Value.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// An entry of the I/O registry, named by its registry entry id (never 0).
using RegistryEntryId = std::uint64_t;

// Why a lookup by class found nothing to list: IOServiceMatching gave no matching dictionary for the class name, or
// IOServiceGetMatchingServices failed.
enum class RegistryMatchError { noMatchingDictionary, listingFailed };

// A service found by a lookup, with its whole property dictionary.
struct RegistryService {
    RegistryEntryId entry = 0;
    Value::Dictionary properties;
};

// The services of a lookup with their properties, or why the lookup failed.
using RegistryServiceListing = Result<std::vector<RegistryService>, RegistryMatchError>;

// One notification added to a RegistryNotificationPort; never 0.
using RegistryNotificationId = std::uint64_t;

// An IONotificationPort bound to the main dispatch queue, with the notifications added to it. Destroying the port
// releases every notification still added. Main thread only; the signals are emitted on the main thread.
//
// Adding a matched or terminated notification arms it at once (its iterator is drained), so the services present at
// that moment never count as new. Each add answers none when the notification cannot be added: a class that yields
// no matching dictionary, an entry that is gone, a port the system has closed.
class RegistryNotificationPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RegistryNotificationPort() override = default;

    // "IOServiceMatched": servicesMatched() whenever services of className appear.
    virtual std::optional<RegistryNotificationId> addMatchedNotification(const QString& className) = 0;
    // "IOServiceTerminate": servicesTerminated() whenever services of className go.
    virtual std::optional<RegistryNotificationId> addTerminatedNotification(const QString& className) = 0;
    // "IOGeneralInterest": generalInterest() for every message the entry's driver sends.
    virtual std::optional<RegistryNotificationId> addInterestNotification(RegistryEntryId entry) = 0;
    // Unknown or already released ids are ignored.
    virtual void release(RegistryNotificationId id) = 0;

Q_SIGNALS:
    // The services the notification's iterator yielded, in registry order (already released, as after draining).
    void servicesMatched(platform::RegistryNotificationId id, const std::vector<platform::RegistryEntryId>& entries);
    void servicesTerminated(platform::RegistryNotificationId id, const std::vector<platform::RegistryEntryId>& entries);
    // messageType is the IOKit message (kIOMessageServicePropertyChange, …), as the driver sent it.
    void generalInterest(platform::RegistryNotificationId id, platform::RegistryEntryId entry, quint32 messageType);
};

// The I/O registry: services matched by class, their properties and the
// service plane. Entries can vanish between calls, so every read is optional.
// Thread-safe; callable from any thread.
class Registry {
public:
    virtual ~Registry() = default;

    // All services of exactly this class (or a subclass the Mac would match), in registry order; empty when the
    // lookup fails.
    virtual std::vector<RegistryEntryId> matchingServices(const QString& className) = 0;
    // matchingServices() telling a failed lookup from an empty one. The default cannot fail.
    virtual Result<std::vector<RegistryEntryId>, RegistryMatchError> lookupServices(const QString& className)
    {
        return Result<std::vector<RegistryEntryId>, RegistryMatchError>::success(matchingServices(className));
    }
    // lookupServices() with each service's property dictionary, in registry order; a service whose properties cannot
    // be read (it went between the two) is left out. A backend that can answers in one round trip, so a scan costs
    // one call however many entries it finds; the default asks lookupServices(), then properties() of each entry.
    virtual RegistryServiceListing servicesWithProperties(const QString& className)
    {
        auto services = lookupServices(className);
        if (!services) return RegistryServiceListing::failure(services.error());
        std::vector<RegistryService> found;
        for (const RegistryEntryId entry : services.value())
            if (auto properties = this->properties(entry)) found.push_back({entry, std::move(*properties)});
        return RegistryServiceListing::success(std::move(found));
    }
    // servicesWithProperties() of each class, answered in the order asked (one listing per class, each failing on its
    // own). A backend that can answers all of them in one round trip; the default asks servicesWithProperties() of
    // each class in turn.
    virtual std::vector<RegistryServiceListing> servicesWithPropertiesOfClasses(const QStringList& classNames)
    {
        std::vector<RegistryServiceListing> listings;
        listings.reserve(static_cast<std::size_t>(classNames.size()));
        for (const QString& className : classNames)
            listings.push_back(servicesWithProperties(className));
        return listings;
    }
    // servicesWithProperties() with each dictionary holding only the named keys it has (a missing key is absent, as
    // from the whole dictionary), for a reader that needs a few keys of a large entry on every poll. A backend that
    // can answers with only those keys, so the rest is neither sent nor copied; the default reads the whole
    // dictionaries and keeps the named keys.
    virtual RegistryServiceListing servicesWithPropertiesNamed(const QString& className, const QStringList& keys)
    {
        auto services = servicesWithProperties(className);
        if (!services) return services;
        std::vector<RegistryService> found = std::move(services).value();
        for (RegistryService& service : found) {
            Value::Dictionary named;
            for (const QString& key : keys)
                if (auto it = service.properties.find(key); it != service.properties.end())
                    named.insert(service.properties.extract(it));
            service.properties = std::move(named);
        }
        return RegistryServiceListing::success(std::move(found));
    }
    // servicesWithPropertiesNamed() of each class, answered in the order asked (one listing per class, each failing on
    // its own). A backend that can answers all of them in one round trip; the default asks class by class.
    virtual std::vector<RegistryServiceListing> servicesWithPropertiesNamedOfClasses(const QStringList& classNames,
                                                                                     const QStringList& keys)
    {
        std::vector<RegistryServiceListing> listings;
        listings.reserve(static_cast<std::size_t>(classNames.size()));
        for (const QString& className : classNames)
            listings.push_back(servicesWithPropertiesNamed(className, keys));
        return listings;
    }
    // The entry's class name, or nullopt when it is gone.
    virtual std::optional<QString> className(RegistryEntryId entry) = 0;
    // The whole property dictionary (IORegistryEntryCreateCFProperties), or nullopt.
    virtual std::optional<Value::Dictionary> properties(RegistryEntryId entry) = 0;
    // One property (IORegistryEntryCreateCFProperty), or nullopt when absent.
    virtual std::optional<Value> property(RegistryEntryId entry, const QString& key) = 0;
    // The service-plane root and the children of an entry, in registry order.
    virtual RegistryEntryId serviceRoot() = 0;
    virtual std::vector<RegistryEntryId> children(RegistryEntryId entry) = 0;

    // A notification port, created and used on the main thread; nullptr when none can be had (the default: a
    // registry without notifications, which its readers then poll).
    virtual std::unique_ptr<RegistryNotificationPort> createNotificationPort(QObject* parent = nullptr)
    {
        Q_UNUSED(parent);
        return nullptr;
    }
};

} // namespace platform
