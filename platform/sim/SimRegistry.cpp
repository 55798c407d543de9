/*
 * Turns registry questions into calls on the simulator's channel and reads the JSON replies back
 * into ids, values, listings and notifications. Free parsing functions check each reply's shape,
 * and the query methods pair one channel call with one parser, so a failed call and a malformed
 * reply end on the same path. Lookups that cover several classes or named keys go out as one
 * request where the limits allow, with the base class as fallback. The notification port splits
 * its work: requests run in order on a serial queue, while its notification table is touched on
 * the main thread. A shared port number and a per-notification attempt counter tie the two sides
 * together.
 */
#include "platform/sim/SimRegistry.h"

#include "platform/BackgroundWork.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include <algorithm>

namespace platform {

namespace {

QString idText(RegistryEntryId entry)
{
    return QString::number(entry);
}

QJsonObject entryArguments(RegistryEntryId entry)
{
    return {{QLatin1String(simproto::arg::kEntry), idText(entry)}};
}

} // namespace

// Digits alone do not make an id. The largest 64-bit value, 18446744073709551615, has 20 digits,
// so longer text is refused at once, while 99999999999999999999 passes the length test and is
// refused by the conversion. The test against 128 is needed because isDigit() also accepts digits
// of other scripts.
std::optional<RegistryEntryId> toRegistryEntryId(const QJsonValue& reply)
{
    if (!reply.isString()) return std::nullopt;
    const QString text = reply.toString();
    // toULongLong accepts a leading sign and surrounding spaces; an id is digits only.
    if (text.isEmpty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const RegistryEntryId id = text.toULongLong(&ok);
    // Zero is refused because this code uses it for "no entry": serviceRoot() returns it on
    // failure and the per-entry queries turn it away.
    if (!ok || id == 0) return std::nullopt;
    return id;
}

std::vector<RegistryEntryId> toRegistryEntryIds(const QJsonValue& reply)
{
    std::vector<RegistryEntryId> ids;
    if (!reply.isArray()) return ids;
    for (const QJsonValue& item : reply.toArray()) {
        const auto id = toRegistryEntryId(item);
        // One bad item discards the ids already read: "5" followed by "x" gives an empty list, not
        // {5}. A caller who must tell that from a truly empty array has to look at the array
        // itself, as toRegistryLookup() does.
        if (!id) return {};
        ids.push_back(*id);
    }
    return ids;
}

std::optional<QString> toRegistryClassName(const QJsonValue& reply)
{
    // An empty string still counts as a name here; only a reply that is not text reads as a
    // missing entry.
    if (!reply.isString()) return std::nullopt;
    return reply.toString();
}

std::optional<Value> toRegistryValue(const QJsonValue& reply)
{
    if (reply.isNull() || reply.isUndefined()) return std::nullopt;
    auto value = Value::fromTaggedJson(reply);
    // A well-formed tagged value that decodes to null is treated like no reply, so callers never
    // receive a null Value inside the optional.
    if (!value || value->isNull()) return std::nullopt;
    return value;
}

std::optional<Value::Dictionary> toRegistryProperties(const QJsonValue& reply)
{
    const auto value = toRegistryValue(reply);
    if (!value || !value->isDictionary()) return std::nullopt;
    return *value->asDictionary();
}

// Folds a failed call into a JSON null, which every parser here already reads as its own failure
// result. That is why the callers have no error branch; a new parser used with this must handle
// null as well.
QJsonValue SimRegistry::callOrNull(const char* op, const QJsonObject& arguments)
{
    auto reply = channel_.call(QString::fromLatin1(op), arguments);
    return reply ? reply.value() : QJsonValue();
}

// The reason for an empty result is lost here: no match, a failed call and a malformed reply look
// alike. lookupServices() keeps them apart.
std::vector<RegistryEntryId> SimRegistry::matchingServices(const QString& className)
{
    return toRegistryEntryIds(
        callOrNull(simproto::kRegistryMatching, {{QLatin1String(simproto::arg::kClass), className}}));
}

std::optional<QString> SimRegistry::className(RegistryEntryId entry)
{
    // Entry 0 is answered locally, without a round trip to the simulator; the other per-entry
    // queries do the same.
    if (entry == 0) return std::nullopt;
    return toRegistryClassName(callOrNull(simproto::kRegistryClassName, entryArguments(entry)));
}

std::optional<Value::Dictionary> SimRegistry::properties(RegistryEntryId entry)
{
    if (entry == 0) return std::nullopt;
    return toRegistryProperties(callOrNull(simproto::kRegistryProperties, entryArguments(entry)));
}

std::optional<Value> SimRegistry::property(RegistryEntryId entry, const QString& key)
{
    if (entry == 0) return std::nullopt;
    QJsonObject arguments = entryArguments(entry);
    arguments.insert(QLatin1String(simproto::arg::kKey), key);
    return toRegistryValue(callOrNull(simproto::kRegistryProperty, arguments));
}

RegistryEntryId SimRegistry::serviceRoot()
{
    return toRegistryEntryId(callOrNull(simproto::kRegistryRoot, {})).value_or(0);
}

std::vector<RegistryEntryId> SimRegistry::children(RegistryEntryId entry)
{
    if (entry == 0) return {};
    return toRegistryEntryIds(callOrNull(simproto::kRegistryChildren, entryArguments(entry)));
}

} // namespace platform

namespace platform {

namespace hp = simproto::hid;

// The named failure is tested before the entries, so it wins even if a list is also present. A
// null reply from callOrNull() becomes an empty object, has no entries array and therefore ends as
// listingFailed.
Result<std::vector<RegistryEntryId>, RegistryMatchError> toRegistryLookup(const QJsonValue& reply)
{
    using R = Result<std::vector<RegistryEntryId>, RegistryMatchError>;
    const QJsonObject object = reply.toObject();
    if (object.value(QLatin1String(hp::kFailure)) == QLatin1String(hp::kNoMatchingDictionary))
        return R::failure(RegistryMatchError::noMatchingDictionary);
    const QJsonValue entries = object.value(QLatin1String(hp::kEntries));
    if (!entries.isArray()) return R::failure(RegistryMatchError::listingFailed);
    // Anything but ids in the list is a listing that went wrong, not an empty one.
    std::vector<RegistryEntryId> ids = toRegistryEntryIds(entries);
    // The parsed list alone cannot tell the two cases apart: [] gives no ids and is a success with
    // nothing found, while ["5", "x"] also gives no ids but came from a non-empty array and fails.
    if (ids.empty() && !entries.toArray().isEmpty()) return R::failure(RegistryMatchError::listingFailed);
    return R::success(std::move(ids));
}

Result<std::vector<RegistryEntryId>, RegistryMatchError> SimRegistry::lookupServices(const QString& className)
{
    return toRegistryLookup(callOrNull(hp::kLookup, {{QLatin1String(hp::kClass), className}}));
}

RegistryServiceListing toRegistryServiceListing(const QJsonValue& reply)
{
    const QJsonObject object = reply.toObject();
    if (object.value(QLatin1String(hp::kFailure)) == QLatin1String(hp::kNoMatchingDictionary))
        return RegistryServiceListing::failure(RegistryMatchError::noMatchingDictionary);
    const QJsonValue entries = object.value(QLatin1String(hp::kEntries));
    if (!entries.isArray()) return RegistryServiceListing::failure(RegistryMatchError::listingFailed);
    std::vector<RegistryService> services;
    for (const QJsonValue& item : entries.toArray()) {
        const QJsonObject fields = item.toObject();
        const auto entry = toRegistryEntryId(fields.value(QLatin1String(hp::kEntry)));
        auto properties = toRegistryProperties(fields.value(QLatin1String(hp::kProperties)));
        // An item that is not an object reads as an empty one, so it has no id and fails the
        // listing here. Entries read before it are dropped too; a partial listing is never
        // returned.
        if (!entry || !properties) return RegistryServiceListing::failure(RegistryMatchError::listingFailed);
        services.push_back({*entry, std::move(*properties)});
    }
    return RegistryServiceListing::success(std::move(services));
}

RegistryServiceListing SimRegistry::servicesWithProperties(const QString& className)
{
    return toRegistryServiceListing(callOrNull(hp::kLookupProperties, {{QLatin1String(hp::kClass), className}}));
}

// There are two levels of failure. A class whose own listing went wrong keeps its slot as a failed
// listing, while nullopt means the reply as a whole cannot be used and sends the caller to its
// fallback.
std::optional<std::vector<RegistryServiceListing>> toRegistryServiceListings(const QJsonValue& reply,
                                                                             qsizetype classCount)
{
    const QJsonValue listings = reply.toObject().value(QLatin1String(hp::kListings));
    // No class name is read from the listings, so results are paired with classes by position
    // alone. Three listings for four classes could not be assigned, hence the exact count.
    if (!listings.isArray() || listings.toArray().size() != classCount) return std::nullopt;
    std::vector<RegistryServiceListing> out;
    out.reserve(static_cast<std::size_t>(classCount));
    for (const QJsonValue& listing : listings.toArray())
        out.push_back(toRegistryServiceListing(listing));
    return out;
}

// Holds one set of arguments, the latest. Asking with lists A, B and A again builds three times,
// which is why each kind of lookup has its own instance. The result is returned by value, so a
// later rebuild on another thread does not change what a caller already holds.
QJsonObject SimRegistry::LookupArguments::of(const QString& className, const QStringList& classNames,
                                             const QStringList& keys, const std::function<QJsonObject()>& build)
{
    // The lock is held while build() runs, so build must not call back into the same instance; the
    // mutex is not recursive.
    const std::lock_guard lock(mutex_);
    // All three lists are compared, and callers pass an empty one for the part they do not use. A
    // new argument that affects the request must join both this comparison and the stored copies,
    // or a stale request would be returned.
    if (!arguments_ || className != className_ || classNames != classNames_ || keys != keys_) {
        arguments_ = build();
        className_ = className;
        classNames_ = classNames;
        keys_ = keys;
    }
    return *arguments_;
}

// The result holds one listing per class in the order of classNames on the batched path, since the
// count is checked before it is accepted.
std::vector<RegistryServiceListing> SimRegistry::servicesWithPropertiesOfClasses(const QStringList& classNames)
{
    if (classNames.isEmpty()) return {};
    if (classNames.size() <= hp::kMaxLookupClasses) {
        const auto reply =
            channel_.call(QString::fromLatin1(hp::kLookupProperties), ofClasses_.of({}, classNames, {}, [&] {
                return QJsonObject{{QLatin1String(hp::kClasses), QJsonArray::fromStringList(classNames)}};
            }));
        // Both a failed call and a reply of the wrong shape or count fall through to the base
        // class. A listing that failed for a single class does not, as it is a valid answer for
        // that class.
        if (reply)
            if (auto listings = toRegistryServiceListings(reply.value(), classNames.size())) return *listings;
    }
    // A simulator that refuses the list (one older than it, or too many classes) still answers class by class.
    return Registry::servicesWithPropertiesOfClasses(classNames);
}

RegistryServiceListing SimRegistry::servicesWithPropertiesNamed(const QString& className, const QStringList& keys)
{
    if (keys.size() <= hp::kMaxPropertyKeys) {
        const auto reply =
            channel_.call(QString::fromLatin1(hp::kLookupNamedProperties), named_.of(className, {}, keys, [&] {
                return QJsonObject{{QLatin1String(hp::kClass), className},
                                   {QLatin1String(hp::kKeys), QJsonArray::fromStringList(keys)}};
            }));
        // Only a refused call falls through. Once a reply has come, a malformed one is returned as
        // a failed listing rather than asked for again.
        if (reply) return toRegistryServiceListing(reply.value());
    }
    // A simulator that refuses it (one older than it, or too many keys) still answers with the whole dictionaries.
    return Registry::servicesWithPropertiesNamed(className, keys);
}

std::vector<RegistryServiceListing> SimRegistry::servicesWithPropertiesNamedOfClasses(const QStringList& classNames,
                                                                                      const QStringList& keys)
{
    if (classNames.isEmpty()) return {};
    // Both limits must hold, because the one request carries both lists; exceeding either takes
    // the fallback.
    if (classNames.size() <= hp::kMaxLookupClasses && keys.size() <= hp::kMaxPropertyKeys) {
        const auto reply = channel_.call(
            QString::fromLatin1(hp::kLookupNamedProperties), namedOfClasses_.of({}, classNames, keys, [&] {
                return QJsonObject{{QLatin1String(hp::kClasses), QJsonArray::fromStringList(classNames)},
                                   {QLatin1String(hp::kKeys), QJsonArray::fromStringList(keys)}};
            }));
        if (reply)
            if (auto listings = toRegistryServiceListings(reply.value(), classNames.size())) return *listings;
    }
    // A simulator that refuses the list (one older than it, or too many classes or keys) still answers class by class.
    return Registry::servicesWithPropertiesNamedOfClasses(classNames, keys);
}

// Every port created from this registry shares the one queue, so their requests run in a single
// order, even between ports.
SimRegistry::SimRegistry(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue)
    : channel_(channel), scheduler_(&scheduler),
      queue_(queue ? std::move(queue) : std::make_shared<SerialQueue>(QStringLiteral("io.tarnwick.ambrel.registry")))
{
}

std::unique_ptr<RegistryNotificationPort> SimRegistry::createNotificationPort(QObject* parent)
{
    // Testing the scheduler is enough: the constructor without one leaves the queue null too, and
    // the other sets both. A non-null result does not mean that the simulator accepted the port,
    // as the opening is only queued by then.
    if (!scheduler_) return nullptr;
    return SimRegistryNotificationPort::open(channel_, *scheduler_, queue_, parent);
}

namespace {

// Reduces everything that is not a positive whole number to 0, which stands for "none" throughout
// the port code: 7 gives 7, while -1, 2.5 and the text "7" all give 0.
quint64 positiveInteger(const QJsonValue& value)
{
    const qint64 number = value.toInteger();
    return number > 0 ? static_cast<quint64>(number) : 0;
}

// Blocks on the channel call, so it belongs on the queue and not on the main thread.
std::optional<quint64> openPort(SimChannel& channel)
{
    const auto reply = channel.call(QString::fromLatin1(hp::kCreatePort));
    if (!reply) return std::nullopt;
    const quint64 port = positiveInteger(reply.value().toObject().value(QLatin1String(hp::kPort)));
    if (port == 0) return std::nullopt;
    return port;
}

} // namespace

SimRegistryNotificationPort::SimRegistryNotificationPort(SimChannel& channel, Scheduler& scheduler,
                                                         std::shared_ptr<SerialQueue> queue, QObject* parent)
    : RegistryNotificationPort(parent), channel_(channel), scheduler_(scheduler), queue_(std::move(queue))
{
}

std::unique_ptr<SimRegistryNotificationPort> SimRegistryNotificationPort::open(SimChannel& channel,
                                                                               Scheduler& scheduler,
                                                                               std::shared_ptr<SerialQueue> queue,
                                                                               QObject* parent)
{
    if (!queue) return nullptr;
    std::unique_ptr<SimRegistryNotificationPort> port(
        new SimRegistryNotificationPort(channel, scheduler, std::move(queue), parent));
    // Queuing the opening first places it ahead of every add, since adds can only come once open()
    // has returned. The subscription is in place by then as well, so no add is sent before its
    // events can be received.
    port->openOnSimulator();
    port->subscribe();
    return port;
}

void SimRegistryNotificationPort::openOnSimulator()
{
    // The job holds the shared Remote and a reference to the channel, not this object, because it
    // may run after the port is gone. A refused opening stores 0, which also clears the number of
    // an earlier simulator.
    queue_->async([&channel = channel_, remote = remote_] { remote->port = openPort(channel).value_or(0); });
}

void SimRegistryNotificationPort::subscribe()
{
    // Events arrive on the channel's thread; the QPointer is checked on the main thread, where this object lives.
    QPointer<SimRegistryNotificationPort> self(this);
    subscription_ =
        channel_.subscribe({QString::fromLatin1(hp::kEventMatched), QString::fromLatin1(hp::kEventTerminated),
                            QString::fromLatin1(hp::kEventInterest)},
                           [self, &scheduler = scheduler_](const QString& event, const QJsonObject& fields) {
                               // The event and its fields are captured by copy, since the posted
                               // work runs after this callback has returned.
                               scheduler.post([self, event, fields] {
                                   if (!self) return;
                                   if (event == QLatin1String(SimChannel::kReattachedEvent))
                                       self->reattach();
                                   else
                                       self->handleEvent(event, fields);
                               });
                           });
}

SimRegistryNotificationPort::~SimRegistryNotificationPort()
{
    // The subscription goes first, so no event is handled by a half-destroyed object. Queued behind every add, so a
    // port given up before its answers is destroyed on the simulator too.
    subscription_.reset();
    // The port number is read when the job runs, not when it is queued. If the port is given up
    // right after open(), the number may still be 0 here, but by the job's turn the opening has
    // stored, say, 4, and 4 is destroyed.
    queue_->async([&channel = channel_, remote = remote_] {
        const quint64 port = remote->port.exchange(0);
        if (port != 0)
            (void)channel.call(QString::fromLatin1(hp::kDestroyPort),
                               {{QLatin1String(hp::kPort), static_cast<qint64>(port)}});
    });
}

// Used for a first add and again after a reattach. The id must already be in notifications_, as
// at() throws otherwise.
void SimRegistryNotificationPort::sendAdd(RegistryNotificationId id)
{
    Notification& notification = notifications_.at(id);
    // Forgets the former simulator's id before asking for a new one. A new simulator may hand out
    // the same number for something else, and an event naming it must not reach this notification.
    notification.simId = 0;
    // Marks which request an answer belongs to. If a reattach raises the count from 1 to 2 while
    // the first add is under way, the answer carrying 1 is ignored and only the one carrying 2
    // sets simId.
    const int attempt = ++notification.attempt;
    QJsonObject arguments;
    QString op;
    if (notification.kind == Kind::interest) {
        op = QString::fromLatin1(hp::kAddInterest);
        arguments.insert(QLatin1String(hp::kEntry), QString::number(notification.entry));
    } else {
        op = QString::fromLatin1(hp::kAddNotification);
        arguments.insert(
            QLatin1String(hp::kType),
            QString::fromLatin1(notification.kind == Kind::matched ? hp::kMatchedType : hp::kTerminatedType));
        arguments.insert(QLatin1String(hp::kClass), notification.className);
    }
    // The first function runs on the queue and works on captured copies, leaving notifications_
    // alone. The second receives its result and does touch the table, so it has to run on the main
    // thread.
    runThenDeliver(
        *queue_, scheduler_, this,
        [&channel = channel_, remote = remote_, op, arguments]() mutable -> quint64 {
            // Read at the job's turn, after the opening queued earlier has stored its answer. With
            // no port, the add yields 0 without a call and the notification stays silent.
            const quint64 port = remote->port;
            if (port == 0) return 0;
            arguments.insert(QLatin1String(hp::kPort), static_cast<qint64>(port));
            const auto reply = channel.call(op, arguments);
            if (!reply) return 0;
            return positiveInteger(reply.value().toObject().value(QLatin1String(hp::kNotification)));
        },
        [this, id, attempt](quint64 simId) {
            // Looked up afresh by id, because the caller may have released the notification since,
            // which would leave a captured reference dangling.
            const auto it = notifications_.find(id);
            if (it == notifications_.end()) {
                // Released while the add was on its way: let it go on the simulator too.
                if (simId != 0) releaseOnSimulator(simId);
                return;
            }
            if (it->second.attempt == attempt) it->second.simId = simId;
        });
}

void SimRegistryNotificationPort::releaseOnSimulator(quint64 simId)
{
    // Goes through the same queue as the adds and ignores the outcome; the local entry does not
    // depend on it.
    queue_->async([&channel = channel_, simId] {
        (void)channel.call(QString::fromLatin1(hp::kRelease),
                           {{QLatin1String(hp::kNotification), static_cast<qint64>(simId)}});
    });
}

std::optional<RegistryNotificationId> SimRegistryNotificationPort::add(Notification notification)
{
    const RegistryNotificationId id = nextId_++;
    // Stored before sending, because sendAdd() finds the notification by its id. The id is
    // returned whatever the simulator later answers, and counting upwards keeps a released id from
    // being handed out again.
    notifications_.emplace(id, std::move(notification));
    sendAdd(id);
    return id;
}

std::optional<RegistryNotificationId> SimRegistryNotificationPort::addMatchedNotification(const QString& className)
{
    // The zeros are the entry, the simulator's id and the attempt; sendAdd() raises the attempt to
    // 1.
    return add({Kind::matched, className, 0, 0, 0});
}

std::optional<RegistryNotificationId> SimRegistryNotificationPort::addTerminatedNotification(const QString& className)
{
    return add({Kind::terminated, className, 0, 0, 0});
}

std::optional<RegistryNotificationId> SimRegistryNotificationPort::addInterestNotification(RegistryEntryId entry)
{
    // The one case in which adding is refused at once; a refusal by the simulator shows only as
    // silence.
    if (entry == 0) return std::nullopt;
    return add({Kind::interest, QString(), entry, 0, 0});
}

void SimRegistryNotificationPort::release(RegistryNotificationId id)
{
    const auto it = notifications_.find(id);
    if (it == notifications_.end()) return;
    // With simId still 0 there is nothing to name to the simulator yet. If an add is under way,
    // its answer will find the id missing from the table and release it then.
    if (it->second.simId != 0) releaseOnSimulator(it->second.simId);
    notifications_.erase(it);
}

void SimRegistryNotificationPort::handleEvent(const QString& event, const QJsonObject& fields)
{
    const quint64 simId = positiveInteger(fields.value(QLatin1String(hp::kNotification)));
    // Notifications still waiting for an answer hold simId 0, so an event without a valid id would
    // otherwise match the first of them.
    if (simId == 0) return;
    for (const auto& [id, notification] : notifications_) {
        if (notification.simId != simId) continue;
        // The event must also fit the notification's kind; a mismatch emits nothing, and the
        // search still ends at this notification.
        if (event == QLatin1String(hp::kEventInterest) && notification.kind == Kind::interest) {
            const auto entry = toRegistryEntryId(fields.value(QLatin1String(hp::kEntry)));
            const qint64 message = fields.value(QLatin1String(hp::kMessageType)).toInteger();
            // An event without a readable entry id falls back to the entry the interest was added
            // for. The message type is read as 64 bits and then narrowed, so values above
            // 2147483647, such as 4294967295, keep their bits.
            Q_EMIT generalInterest(id, entry.value_or(notification.entry), static_cast<quint32>(message));
        } else if (event == QLatin1String(hp::kEventMatched) && notification.kind == Kind::matched) {
            Q_EMIT servicesMatched(id, toRegistryEntryIds(fields.value(QLatin1String(hp::kEntries))));
        } else if (event == QLatin1String(hp::kEventTerminated) && notification.kind == Kind::terminated) {
            Q_EMIT servicesTerminated(id, toRegistryEntryIds(fields.value(QLatin1String(hp::kEntries))));
        }
        // Besides ending the search, leaving here keeps the loop from advancing after the emit,
        // when a slot may have called release() and erased the element it stands on.
        return;
    }
}

void SimRegistryNotificationPort::reattach()
{
    // A restarted Mac knows no port of ours; its entries may carry other ids, so an interest on a vanished entry
    // stays silent until the caller's next scan releases it. The adds queue behind the new port.
    openOnSimulator();
    // sendAdd() changes entries in place and neither inserts nor erases, so the iteration stays
    // valid. Each add picks up the new port number when its job runs.
    for (const auto& [id, notification] : notifications_)
        sendAdd(id);
}

} // namespace platform
