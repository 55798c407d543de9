#pragma once

#include "platform/Registry.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// A lookup's reply: the ids, or why the lookup failed. A reply of another shape reads as a failed listing.
Result<std::vector<RegistryEntryId>, RegistryMatchError> toRegistryLookup(const QJsonValue& reply);
// A lookup's reply with properties: each entry's id and tagged dictionary, or why the lookup failed. A reply of
// another shape, or an item without a valid id or a dictionary, reads as a failed listing.
RegistryServiceListing toRegistryServiceListing(const QJsonValue& reply);
// The reply to a lookup of several classes: one listing per class, each read as toRegistryServiceListing() reads one;
// none when the reply holds no list of exactly classCount listings.
std::optional<std::vector<RegistryServiceListing>> toRegistryServiceListings(const QJsonValue& reply,
                                                                             qsizetype classCount);

// The simulated Mac's notification port. Nothing of it waits on the main thread: opening the port, adding and
// releasing notifications and destroying the port are sent in order from a queue; an add answers at once under this
// port's own id, and the simulator's id it gets there is what its events name. The simulator's matched, terminated
// and interest events arrive on the channel's thread and are emitted on the main thread through the scheduler, for
// this port's own notifications only. A port the simulator refuses, and a notification it cannot add, stay silent.
// When the channel reaches a new simulator after losing one, a port is opened there and every notification is added
// again (armed, so the services present are not new) under the ids the caller holds. Main thread only, but for the
// channel's thread and the queue.
class SimRegistryNotificationPort final : public RegistryNotificationPort {
    Q_OBJECT
public:
    // The channel and the scheduler outlive the port; the queue is shared with whoever else sends from it.
    static std::unique_ptr<SimRegistryNotificationPort>
    open(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue, QObject* parent = nullptr);
    // Destroys the port on the simulator (from the queue), releasing what is still added.
    ~SimRegistryNotificationPort() override;

    // Interface: RegistryNotificationPort
    std::optional<RegistryNotificationId> addMatchedNotification(const QString& className) override;
    std::optional<RegistryNotificationId> addTerminatedNotification(const QString& className) override;
    std::optional<RegistryNotificationId> addInterestNotification(RegistryEntryId entry) override;
    void release(RegistryNotificationId id) override;

    // The port on the current simulator as the queue knows it: set there by the opening's answer, read there by
    // every later request. 0: none.
    struct Remote {
        std::atomic<quint64> port{0};
    };

private:
    enum class Kind { matched, terminated, interest };
    struct Notification {
        Kind kind = Kind::matched;
        QString className;
        RegistryEntryId entry = 0;
        quint64 simId = 0; // 0: not (yet) held on the current simulator
        int attempt = 0;   // which add on the simulator an answer belongs to
    };

    SimRegistryNotificationPort(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue,
                                QObject* parent);
    void subscribe();
    void openOnSimulator();
    void sendAdd(RegistryNotificationId id);
    void releaseOnSimulator(quint64 simId);
    std::optional<RegistryNotificationId> add(Notification notification);
    void handleEvent(const QString& event, const QJsonObject& fields);
    void reattach();

    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<Remote> remote_ = std::make_shared<Remote>();
    // By the id handed out, which is this object's own and outlives a change of simulator.
    std::map<RegistryNotificationId, Notification> notifications_;
    RegistryNotificationId nextId_ = 1;
    SimSubscription subscription_;
};

// The simulated Mac's I/O registry. Thread-safe as the channel is. A failed
// call reads as "gone": nullopt, an empty list, or 0 for the root.
class SimRegistry final : public Registry {
public:
    // Without a scheduler there are no notification ports. queue: where the ports send from (one of its own when
    // null); tests hand in one they can drain.
    explicit SimRegistry(SimChannel& channel) : channel_(channel) {}
    SimRegistry(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue = nullptr);

    // Interface: Registry
    std::vector<RegistryEntryId> matchingServices(const QString& className) override;
    Result<std::vector<RegistryEntryId>, RegistryMatchError> lookupServices(const QString& className) override;
    RegistryServiceListing servicesWithProperties(const QString& className) override;
    std::vector<RegistryServiceListing> servicesWithPropertiesOfClasses(const QStringList& classNames) override;
    RegistryServiceListing servicesWithPropertiesNamed(const QString& className, const QStringList& keys) override;
    std::vector<RegistryServiceListing> servicesWithPropertiesNamedOfClasses(const QStringList& classNames,
                                                                             const QStringList& keys) override;
    std::unique_ptr<RegistryNotificationPort> createNotificationPort(QObject* parent = nullptr) override;
    std::optional<QString> className(RegistryEntryId entry) override;
    std::optional<Value::Dictionary> properties(RegistryEntryId entry) override;
    std::optional<Value> property(RegistryEntryId entry, const QString& key) override;
    RegistryEntryId serviceRoot() override;
    std::vector<RegistryEntryId> children(RegistryEntryId entry) override;

private:
    // A lookup's arguments, built again only when its lists change: a poll asks with the same lists each time, and
    // the channel then finds the request it encoded the time before. Any thread.
    class LookupArguments {
    public:
        QJsonObject of(const QString& className, const QStringList& classNames, const QStringList& keys,
                       const std::function<QJsonObject()>& build);

    private:
        std::mutex mutex_;
        QString className_;
        QStringList classNames_;
        QStringList keys_;
        std::optional<QJsonObject> arguments_;
    };

    QJsonValue callOrNull(const char* op, const QJsonObject& arguments);

    SimChannel& channel_;
    Scheduler* scheduler_ = nullptr;
    std::shared_ptr<SerialQueue> queue_;
    LookupArguments ofClasses_;
    LookupArguments named_;
    LookupArguments namedOfClasses_;
};

} // namespace platform
