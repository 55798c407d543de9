/*
 * Checks the registry client from two sides. The fixture tests run a SimRegistry against a
 * simulator in the same process, where accessories are added, changed and made to fail by raw
 * channel calls and the effects are read back through the registry. The other tests mostly script
 * a FakeSimChannel or feed replies straight to the parsers, to pin down request counts, fallbacks
 * and the treatment of malformed answers. Notification requests and events cross a serial queue
 * and a manual scheduler, so nothing can be expected of a port until the test has settled both.
 */
#include "platform/sim/SimRegistry.h"

#include "FakeSimChannel.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/QueueSettling.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform;
namespace hp = platform::simproto::hid;

namespace {

// One delivered signal in a flat form, so that a whole sequence, order included, can be compared
// in a single expectation. An interest event carries exactly one entry, and its message number is
// kept apart in the fixture.
struct Event {
    QString kind;
    RegistryNotificationId id = 0;
    std::vector<RegistryEntryId> entries;

    // Compares kind, id and entries member by member, so the order of the entries counts too.
    bool operator==(const Event&) const = default;
};

// One process's registry with a notification port on a simulated Mac in this process; accessories come and go
// through the control requests, as `ambrel-sim hid …` sends them.
struct SimRegistryNotificationsTest : ::testing::Test {
    // Wires the three signals of a new port into the fixture's one event list, so events of
    // several ports appear there in the order of delivery. The lambdas capture the fixture, which
    // outlives the ports because tests hold those as locals. A null port is handed back
    // unconnected, for the test to assert on.
    std::unique_ptr<RegistryNotificationPort> openPort()
    {
        auto port = registry.createNotificationPort();
        if (!port) return port;
        QObject::connect(port.get(), &RegistryNotificationPort::servicesMatched,
                         [this](RegistryNotificationId id, const std::vector<RegistryEntryId>& entries) {
                             events.push_back({QStringLiteral("matched"), id, entries});
                         });
        QObject::connect(port.get(), &RegistryNotificationPort::servicesTerminated,
                         [this](RegistryNotificationId id, const std::vector<RegistryEntryId>& entries) {
                             events.push_back({QStringLiteral("terminated"), id, entries});
                         });
        QObject::connect(port.get(), &RegistryNotificationPort::generalInterest,
                         [this](RegistryNotificationId id, RegistryEntryId entry, quint32 message) {
                             events.push_back({QStringLiteral("interest"), id, {entry}});
                             lastMessage = message;
                         });
        return port;
    }

    // Talks to the simulator directly, past the registry under test. A failed call records a test
    // failure with the error text but does not stop the test: the null value returned turns into
    // an empty object, an empty string or 0 in the conversions the callers chain on.
    QJsonValue call(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply) << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value() : QJsonValue();
    }
    // Gives the simulator's device id, the string that later requests pass as "device". It is not
    // a registry entry id; serviceEntry() finds that one. The battery starts at 50 percent, which
    // a test must move away from to cause a real change.
    QString addMouse(const QString& cls = QStringLiteral("BNBMouseDevice"))
    {
        return call(hp::kAdd, {{"class", cls}, {"product", "Mouse"}, {"vid", 76}, {"pid", 0x269}, {"percent", 50}})
            .toObject()
            .value(QLatin1String(hp::kId))
            .toString();
    }
    // Looks the entry up afresh at each call and takes the first of the class, so it is meant for
    // tests with one such device. With no match it gives 0, which addInterestNotification()
    // refuses.
    RegistryEntryId serviceEntry(const QString& cls = QStringLiteral("BNBMouseDevice"))
    {
        const auto found = registry.matchingServices(cls);
        return found.empty() ? 0 : found.front();
    }

    // Lets the ports' requests reach the simulator and their answers and events come back.
    void settle() { testing_support::settle(*requests, scheduler); }
    // Counts what the simulator itself holds, not what the ports have handed out. Settling comes
    // first because an add still waiting on the queue would be missing from the count.
    int simNotifications()
    {
        settle();
        return call(platform::simproto::kStatus).toObject().value("hid").toObject().value("notifications").toInt();
    }

    // The registry below is built from the channel, the scheduler and the queue, so they must stay
    // declared before it; that order also destroys them after it.
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    ManualScheduler scheduler;
    std::shared_ptr<SerialQueue> requests = std::make_shared<SerialQueue>(QStringLiteral("test.registry"));
    SimRegistry registry{channel, scheduler, requests};
    std::vector<Event> events;
    // Overwritten by each interest event, so it tells only about the latest one.
    quint32 lastMessage = 0;
};

// Each class's part of a listing of several holds what the class's own listing holds, failure included.
void expectEachAsAlone(const std::vector<RegistryServiceListing>& listings, const QStringList& classes,
                       const std::function<RegistryServiceListing(const QString&)>& alone)
{
    // Guards the indexing below. A fatal assertion in a helper leaves the helper only, and the
    // calling test goes on.
    ASSERT_EQ(listings.size(), static_cast<std::size_t>(classes.size()));
    for (qsizetype i = 0; i < classes.size(); ++i) {
        // Names the class in any failure of this round, since the expectations are the same for
        // each class.
        SCOPED_TRACE(classes[i].toStdString());
        const RegistryServiceListing own = alone(classes[i]);
        const RegistryServiceListing& together = listings[static_cast<std::size_t>(i)];
        // Both must have succeeded or both failed before either value or error is read.
        ASSERT_EQ(together.ok(), own.ok());
        if (!own) {
            EXPECT_EQ(together.error(), own.error());
            continue;
        }
        ASSERT_EQ(together.value().size(), own.value().size());
        // Entries are matched by position, so the joint listing must also keep the order of the
        // class's own.
        for (std::size_t e = 0; e < own.value().size(); ++e) {
            EXPECT_EQ(together.value()[e].entry, own.value()[e].entry);
            EXPECT_EQ(together.value()[e].properties, own.value()[e].properties);
        }
    }
}

TEST_F(SimRegistryNotificationsTest, AppearingAndGoingServicesAreReportedOnTheMainThreadOnly)
{
    addMouse(); // present before the notification: armed, never reported as new
    auto port = openPort();
    ASSERT_TRUE(port);
    // The id is given at once, before the simulator has heard of the request.
    const auto matched = port->addMatchedNotification(QStringLiteral("BNBMouseDevice"));
    const auto terminated = port->addTerminatedNotification(QStringLiteral("BNBMouseDevice"));
    ASSERT_TRUE(matched && terminated);
    // Arms both notifications in the simulator before the next mouse arrives. Without this the
    // second mouse could already be there at arming time and, like the first, never be reported.
    settle();
    EXPECT_TRUE(events.empty());

    const QString second = addMouse();
    addMouse(QStringLiteral("BNBTrackpadDevice")); // another class
    EXPECT_TRUE(events.empty()) << "not on the channel's thread";
    settle();
    // Read while both mice are present: the second one's entry is gone from the listing after the
    // removal, yet the terminated event must still name it. The newer device is expected last,
    // hence entries[1].
    const auto entries = registry.matchingServices(QStringLiteral("BNBMouseDevice"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(events, (std::vector<Event>{{QStringLiteral("matched"), *matched, {entries[1]}}}));

    // Leaves only the removal's own events for the next comparison.
    events.clear();
    call(hp::kRemove, {{"device", second}});
    settle();
    EXPECT_EQ(events, (std::vector<Event>{{QStringLiteral("terminated"), *terminated, {entries[1]}}}));
}

TEST_F(SimRegistryNotificationsTest, InterestMessagesReachTheEntrysNotificationUntilReleased)
{
    const QString id = addMouse();
    auto port = openPort();
    auto other = openPort(); // another port of the process, with its own notification on the same entry
    const auto interest = port->addInterestNotification(serviceEntry());
    // Both ports watch the same entry, so a single change must give two events, one under each
    // port's id.
    const auto otherInterest = other->addInterestNotification(serviceEntry());
    ASSERT_TRUE(interest && otherInterest);
    // Zero is turned down locally, while an unknown but nonzero entry still gets an id, as the
    // next call shows.
    EXPECT_FALSE(port->addInterestNotification(0)) << "no entry";
    // An entry the simulator does not have: answered at once, and silent.
    EXPECT_TRUE(port->addInterestNotification(0x7777777));
    // The interest must be registered before the battery changes, or the message would have no
    // receiver.
    settle();

    call(hp::kSet, {{"device", id}, {"percent", 40}});
    settle();
    EXPECT_EQ(events, (std::vector<Event>{{QStringLiteral("interest"), *interest, {serviceEntry()}},
                                          {QStringLiteral("interest"), *otherInterest, {serviceEntry()}}}));
    EXPECT_EQ(lastMessage, sim::HidDeviceModel::kPropertyChangeMessage);
    // The message only says that something changed; the new value is read from the registry in a
    // separate call.
    EXPECT_EQ(registry.property(serviceEntry(), QStringLiteral("BatteryPercent")), Value(40));

    events.clear();
    // Covers both ways to let go: one id released on a port that lives on, and a whole port
    // destroyed with its notification unreleased.
    port->release(*interest);
    other.reset(); // destroying a port releases its notifications on the simulator
    settle();
    // A delivery count of 0 comes from the simulator, so the silence is due to the notifications
    // being gone there and not merely to the client dropping late events. The settle after it
    // would bring in any stray event before the list is checked.
    EXPECT_EQ(call(hp::kInterest, {{"device", id}}).toObject().value(QLatin1String(hp::kDelivered)).toInt(), 0);
    settle();
    EXPECT_TRUE(events.empty());
}

TEST_F(SimRegistryNotificationsTest, FailureSwitchesShowAsTheRegistryWouldFail)
{
    const QString id = addMouse();
    // The switches add up and stay in force together until "off". The first two act on a class,
    // the third on one device whatever class its entry is looked up by.
    call(hp::kFail, {{"failure", "matching"}, {"class", "BNBMouseDevice"}});
    call(hp::kFail, {{"failure", "listing"}, {"class", "BNBTrackpadDevice"}});
    call(hp::kFail, {{"failure", "properties"}, {"device", id}});

    // lookupServices() keeps the two failures apart, while matchingServices() below turns a
    // failure into an empty list.
    EXPECT_EQ(registry.lookupServices(QStringLiteral("BNBMouseDevice")).error(),
              RegistryMatchError::noMatchingDictionary);
    EXPECT_EQ(registry.lookupServices(QStringLiteral("BNBTrackpadDevice")).error(), RegistryMatchError::listingFailed);
    EXPECT_TRUE(registry.matchingServices(QStringLiteral("BNBMouseDevice")).empty());
    ASSERT_TRUE(registry.lookupServices(QStringLiteral("IOHIDDevice")));
    // The mouse also has an entry under this class, whose lookup was not made to fail. Its
    // properties still cannot be read, because that switch follows the device.
    const RegistryEntryId hidDevice = registry.lookupServices(QStringLiteral("IOHIDDevice")).value().at(0);
    EXPECT_FALSE(registry.properties(hidDevice)) << "the accessory's entries cannot be read";

    // Adds answer at once; the simulator takes only what it can match.
    auto port = openPort();
    ASSERT_TRUE(port);
    // A true result here means only that the port gave out an id. The simulator refuses this add
    // later, which shows in the count and not in the return value.
    EXPECT_TRUE(port->addMatchedNotification(QStringLiteral("BNBMouseDevice")));
    EXPECT_TRUE(port->addMatchedNotification(QStringLiteral("BNBTrackpadDevice")));
    EXPECT_EQ(simNotifications(), 1) << "no matching dictionary refuses; a listing failure only does not";

    // A refused port holds nothing there.
    call(hp::kFail, {{"failure", "notificationPort"}});
    // Creating the port succeeds on this side even though the simulator will refuse it, and so
    // does the add that follows.
    auto refused = openPort();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->addMatchedNotification(QStringLiteral("BNBTrackpadDevice")));
    // Counting also settles, so the refused requests run while the switch is still on. Were they
    // left waiting until after "off", the simulator would accept them.
    EXPECT_EQ(simNotifications(), 1);

    call(hp::kFail, {{"failure", "off"}});
    auto working = openPort();
    working->addMatchedNotification(QStringLiteral("BNBTrackpadDevice"));
    // One notification from the first port and one from the new port make 2. The adds refused
    // earlier are not tried again once the failures are lifted, or the count would be higher.
    EXPECT_EQ(simNotifications(), 2);
    EXPECT_EQ(registry.lookupServices(QStringLiteral("BNBMouseDevice")).value().size(), 1u);
    EXPECT_TRUE(registry.properties(hidDevice));
}

// Plain lookups need just the channel, but a port also needs a scheduler and a queue to bring
// events to the main thread, so a registry built without them gives null.
TEST(SimRegistryWithoutScheduler, GivesNoNotificationPort)
{
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    SimRegistry registry(channel);
    EXPECT_FALSE(registry.createNotificationPort());
}

TEST(SimRegistryLookupReplies, AnythingButAListOfIdsIsAFailedListing)
{
    EXPECT_EQ(toRegistryLookup(QJsonObject{{"failure", "noMatchingDictionary"}}).error(),
              RegistryMatchError::noMatchingDictionary);
    // Whatever is not a readable list counts as listingFailed: no reply at all, the named failure,
    // a list with one bad id, and entries that are no array. In {"12", "x"} the good id does not
    // save the rest; no partial result is given.
    for (const QJsonValue& reply :
         {QJsonValue(), QJsonValue(QJsonObject{{"failure", "listingFailed"}}),
          QJsonValue(QJsonObject{{"entries", QJsonArray{"12", "x"}}}), QJsonValue(QJsonObject{{"entries", "12"}})})
        EXPECT_EQ(toRegistryLookup(reply).error(), RegistryMatchError::listingFailed);
    // Ids travel as decimal strings and keep the order of the reply: "12", "7" becomes {12, 7},
    // unsorted.
    EXPECT_EQ(toRegistryLookup(QJsonObject{{"entries", QJsonArray{"12", "7"}}}).value(),
              (std::vector<RegistryEntryId>{12, 7}));
}

TEST(SimRegistryLookupReplies, AListingWithPropertiesNeedsAnIdAndADictionaryInEveryItem)
{
    // The tagged form wraps each value in an object whose single key names its type, so a
    // dictionary holding a string has two layers of tags.
    const QJsonObject dictionary{{"dict", QJsonObject{{"Product", QJsonObject{{"string", "Mouse"}}}}}};
    EXPECT_EQ(toRegistryServiceListing(QJsonObject{{"failure", "noMatchingDictionary"}}).error(),
              RegistryMatchError::noMatchingDictionary);
    // One faulty item fails the whole listing. The items tried are a bare id without an object,
    // entry "0", which is no valid id, an item without properties, and properties tagged as a bool
    // where a dictionary is required.
    for (const QJsonValue& reply :
         {QJsonValue(), QJsonValue(QJsonObject{{"failure", "listingFailed"}}),
          QJsonValue(QJsonObject{{"entries", QJsonArray{"12"}}}),
          QJsonValue(QJsonObject{{"entries", QJsonArray{QJsonObject{{"entry", "0"}, {"properties", dictionary}}}}}),
          QJsonValue(QJsonObject{{"entries", QJsonArray{QJsonObject{{"entry", "12"}}}}}),
          QJsonValue(QJsonObject{
              {"entries", QJsonArray{QJsonObject{{"entry", "12"}, {"properties", QJsonObject{{"bool", true}}}}}}})})
        EXPECT_EQ(toRegistryServiceListing(reply).error(), RegistryMatchError::listingFailed);
    const auto listing = toRegistryServiceListing(
        QJsonObject{{"entries", QJsonArray{QJsonObject{{"entry", "12"}, {"properties", dictionary}}}}});
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing.value().size(), 1u);
    EXPECT_EQ(listing.value().front().entry, 12u);
    EXPECT_EQ(listing.value().front().properties.at(QStringLiteral("Product")).asString(), QStringLiteral("Mouse"));
}

TEST_F(SimRegistryNotificationsTest, ServicesWithPropertiesIsOneCallThatAgreesWithLookupAndProperties)
{
    addMouse();
    const QString unreadable = addMouse();
    // The second mouse stays listed but cannot be read, so the plain lookup finds 2 entries and
    // the listing with properties only 1.
    call(hp::kFail, {{"failure", "properties"}, {"device", unreadable}});
    const QString mouse = QStringLiteral("BNBMouseDevice");

    const auto listing = registry.servicesWithProperties(mouse);
    ASSERT_TRUE(listing);
    // Rebuilds the listing the long way, one lookup and then one properties call for each entry,
    // skipping those that cannot be read. The single call must come to the same result.
    std::vector<RegistryService> expected;
    const auto lookup = registry.lookupServices(mouse);
    ASSERT_TRUE(lookup);
    ASSERT_EQ(lookup.value().size(), 2u);
    for (const RegistryEntryId entry : lookup.value())
        if (auto properties = registry.properties(entry)) expected.push_back({entry, std::move(*properties)});
    ASSERT_EQ(listing.value().size(), 1u) << "the unreadable entry is left out";
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(listing.value().front().entry, expected.front().entry);
    EXPECT_EQ(listing.value().front().properties, expected.front().properties);

    call(hp::kFail, {{"failure", "matching"}, {"class", mouse}});
    EXPECT_EQ(registry.servicesWithProperties(mouse).error(), RegistryMatchError::noMatchingDictionary);
    // Lifts the matching failure first, so that the error expected next can come only from the
    // listing switch.
    call(hp::kFail, {{"failure", "off"}});
    call(hp::kFail, {{"failure", "listing"}, {"class", mouse}});
    EXPECT_EQ(registry.servicesWithProperties(mouse).error(), RegistryMatchError::listingFailed);
}

TEST_F(SimRegistryNotificationsTest, SeveralClassesAreListedTogetherEachWithTheOutcomeItHasAlone)
{
    addMouse();
    addMouse(QStringLiteral("AppleBluetoothHIDKeyboard"));
    addMouse(QStringLiteral("BNBTrackpadDevice"));
    call(hp::kFail, {{"failure", "matching"}, {"class", "BNBTrackpadDevice"}});
    call(hp::kFail, {{"failure", "listing"}, {"class", "AppleBluetoothHIDKeyboard"}});
    // The mouse class is named twice on purpose: results go by position, so a repeated class gets
    // its full listing both times. Working and failing classes are mixed to show that one failure
    // does not spread.
    const QStringList classes{"BNBMouseDevice", "BNBTrackpadDevice", "AppleBluetoothHIDKeyboard", "IOHIDDevice",
                              "BNBMouseDevice"};

    const auto listings = registry.servicesWithPropertiesOfClasses(classes);
    expectEachAsAlone(listings, classes, [&](const QString& cls) { return registry.servicesWithProperties(cls); });
    // Index 3 is IOHIDDevice. All three devices count there, including the two whose own class was
    // made to fail.
    EXPECT_EQ(listings[3].value().size(), 3u) << "each device's IOHIDDevice entry";
    EXPECT_TRUE(registry.servicesWithPropertiesOfClasses({}).empty());

    // The simulator bounds and checks the list.
    QJsonArray tooMany;
    // The <= appends one more than the limit, the shortest list that must be refused.
    for (int i = 0; i <= hp::kMaxLookupClasses; ++i)
        tooMany.append(QStringLiteral("IOHIDDevice"));
    // Sent on the channel directly, so the simulator's own check is what answers: a string in
    // place of a list, a list with a number in it, and a list that is too long.
    for (const QJsonValue& bad :
         {QJsonValue(QStringLiteral("IOHIDDevice")), QJsonValue(QJsonArray{"IOHIDDevice", 7}), QJsonValue(tooMany)})
        EXPECT_FALSE(channel.call(QString::fromLatin1(hp::kLookupProperties), {{"classes", bad}}));
}

TEST(SimRegistryClasses, OneRoundTripForAllClassesAndClassByClassWhenTheAnswerIsNoList)
{
    FakeSimChannel channel;
    SimRegistry registry(channel);
    const QString op = QString::fromLatin1(hp::kLookupProperties);
    // A scripted reply answers each later call of the same request until it is replaced, which the
    // fallback rounds below rely on.
    channel.reply(op, QJsonObject{{"listings", QJsonArray{QJsonObject{{"entries", QJsonArray{}}},
                                                          QJsonObject{{"failure", "noMatchingDictionary"}}}}});
    const auto listings = registry.servicesWithPropertiesOfClasses({"A", "B"});
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_TRUE(listings[0] && listings[0].value().empty());
    EXPECT_EQ(listings[1].error(), RegistryMatchError::noMatchingDictionary);
    // Two classes, one request: the joint answer must not be followed by single lookups.
    EXPECT_EQ(channel.callCount(op), 1);
    EXPECT_EQ(channel.lastCall().arguments.value("classes").toArray(), (QJsonArray{"A", "B"}));

    // A simulator that refuses the list, or answers it in another shape, is asked class by class.
    for (const bool refuses : {true, false}) {
        // The counter runs on from the earlier calls, so each round measures its own difference.
        const int before = channel.callCount(op);
        if (refuses)
            channel.fail(op, QStringLiteral("missing argument \"class\""));
        else
            channel.reply(op, QJsonObject{{"entries", QJsonArray{}}});
        const auto fallen = registry.servicesWithPropertiesOfClasses({"A", "B", "C"});
        ASSERT_EQ(fallen.size(), 3u);
        // One attempt with the list and one request for each of the three classes make 4. The
        // second round also starts with the list, so an earlier refusal is not remembered.
        EXPECT_EQ(channel.callCount(op), before + 4);
        EXPECT_EQ(channel.lastCall().arguments.value("class").toString(), QStringLiteral("C"));
        // The single requests meet the same scripted answer as the list did. A refusal therefore
        // fails each class, while an empty "entries" array is a valid lone reply and reads as a
        // listing with nothing in it.
        EXPECT_EQ(fallen[2].ok(), !refuses);
    }
}

TEST_F(SimRegistryNotificationsTest, ANamedLookupAnswersTheWholeListingWithOnlyTheNamedKeys)
{
    addMouse();
    const QString unreadable = addMouse();
    call(hp::kFail, {{"failure", "properties"}, {"device", unreadable}});
    const QString mouse = QStringLiteral("BNBMouseDevice");
    // Two keys the device has and one it lacks; the missing key must simply be absent from the
    // result and not fail the lookup.
    const QStringList keys{"Product", "BatteryPercent", "NoSuchKey"};

    const auto whole = registry.servicesWithProperties(mouse);
    const auto named = registry.servicesWithPropertiesNamed(mouse, keys);
    ASSERT_TRUE(whole && named);
    ASSERT_EQ(named.value().size(), 1u) << "the unreadable entry is left out, as from the whole lookup";
    EXPECT_EQ(named.value().front().entry, whole.value().front().entry);
    Value::Dictionary expected = whole.value().front().properties;
    // With more than two properties in the whole dictionary and at most two of them named, the
    // filter must really drop something for the comparison to hold.
    ASSERT_GT(expected.size(), 2u);
    std::erase_if(expected, [&](const auto& item) { return !keys.contains(item.first); });
    // Two empty dictionaries would compare equal and prove nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(named.value().front().properties, expected);
    // Naming no keys still lists the entry, with an empty dictionary; it does not mean all keys.
    EXPECT_TRUE(registry.servicesWithPropertiesNamed(mouse, {}).value().front().properties.empty());

    call(hp::kFail, {{"failure", "matching"}, {"class", mouse}});
    EXPECT_EQ(registry.servicesWithPropertiesNamed(mouse, keys).error(), RegistryMatchError::noMatchingDictionary);
    // Clears the matching failure, and the unreadable device with it, before the listing failure
    // is tried alone.
    call(hp::kFail, {{"failure", "off"}});
    call(hp::kFail, {{"failure", "listing"}, {"class", mouse}});
    EXPECT_EQ(registry.servicesWithPropertiesNamed(mouse, keys).error(), RegistryMatchError::listingFailed);

    // The simulator bounds and checks the keys.
    QJsonArray tooMany;
    for (int i = 0; i <= hp::kMaxPropertyKeys; ++i)
        tooMany.append(QStringLiteral("Product"));
    // Here a missing key list, sent as null, is refused along with the wrong type, the mixed list
    // and the list one over the limit.
    for (const QJsonValue& bad : {QJsonValue(), QJsonValue(QStringLiteral("Product")),
                                  QJsonValue(QJsonArray{"Product", 7}), QJsonValue(tooMany)})
        EXPECT_FALSE(channel.call(QString::fromLatin1(hp::kLookupNamedProperties), {{"class", mouse}, {"keys", bad}}));
}

TEST_F(SimRegistryNotificationsTest, ANamedLookupOfSeveralClassesAnswersEachAsItsOwnNamedLookup)
{
    addMouse();
    addMouse(QStringLiteral("AppleBluetoothHIDKeyboard"));
    call(hp::kFail, {{"failure", "listing"}, {"class", "AppleBluetoothHIDKeyboard"}});
    const QStringList classes{"BNBMouseDevice", "AppleBluetoothHIDKeyboard", "IOHIDDevice", "BNBMouseDevice"};
    const QStringList keys{"Product", "BatteryPercent", "NoSuchKey"};

    // Class by class the result must equal that of the single named lookup, for the repeated mouse
    // class and the failing keyboard class alike.
    const auto listings = registry.servicesWithPropertiesNamedOfClasses(classes, keys);
    expectEachAsAlone(listings, classes,
                      [&](const QString& cls) { return registry.servicesWithPropertiesNamed(cls, keys); });
    EXPECT_FALSE(listings[1]) << "the failing class fails alone";
    // Stops the test before front() could be called on a failed or empty listing.
    ASSERT_TRUE(listings[0] && !listings[0].value().empty());
    EXPECT_TRUE(listings[0].value().front().properties.contains(QStringLiteral("Product")));
    EXPECT_TRUE(registry.servicesWithPropertiesNamedOfClasses({}, keys).empty());

    // The simulator bounds and checks both lists.
    QJsonArray tooManyClasses;
    for (int i = 0; i <= hp::kMaxLookupClasses; ++i)
        tooManyClasses.append(QStringLiteral("IOHIDDevice"));
    QJsonArray tooManyKeys;
    for (int i = 0; i <= hp::kMaxPropertyKeys; ++i)
        tooManyKeys.append(QStringLiteral("Product"));
    const QJsonArray goodClasses{"BNBMouseDevice"};
    const QJsonArray goodKeys{"Product"};
    const QString op = QString::fromLatin1(hp::kLookupNamedProperties);
    // One list is spoiled at a time while the other stays good, so a refusal can be put down to
    // the list being tested.
    for (const QJsonValue& bad : {QJsonValue(QStringLiteral("IOHIDDevice")), QJsonValue(QJsonArray{"IOHIDDevice", 7}),
                                  QJsonValue(tooManyClasses)})
        EXPECT_FALSE(channel.call(op, {{"classes", bad}, {"keys", goodKeys}}));
    for (const QJsonValue& bad : {QJsonValue(), QJsonValue(QStringLiteral("Product")),
                                  QJsonValue(QJsonArray{"Product", 7}), QJsonValue(tooManyKeys)})
        EXPECT_FALSE(channel.call(op, {{"classes", goodClasses}, {"keys", bad}}));
    // The same request with both lists good is accepted, which shows that the refusals above were
    // not caused by the request as such.
    EXPECT_TRUE(channel.call(op, {{"classes", goodClasses}, {"keys", goodKeys}}));
}

TEST(SimRegistryNamedKeys, SeveralClassesGoInOneRoundTripAndClassByClassWhenTheAnswerIsNoList)
{
    FakeSimChannel channel;
    SimRegistry registry(channel);
    const QString named = QString::fromLatin1(hp::kLookupNamedProperties);
    // Built with the real encoder, so the scripted reply has the tagged form the parser reads.
    const QJsonObject tagged = Value(Value::Dictionary{{"A", 1}}).toTaggedJson().toObject();
    channel.reply(named, QJsonObject{{"listings",
                                      QJsonArray{QJsonObject{{"entries", QJsonArray{QJsonObject{
                                                                             {"entry", "7"}, {"properties", tagged}}}}},
                                                 QJsonObject{{"failure", "noMatchingDictionary"}}}}});
    const auto listings = registry.servicesWithPropertiesNamedOfClasses({"X", "Y"}, {"A"});
    ASSERT_EQ(listings.size(), 2u);
    ASSERT_TRUE(listings[0] && listings[0].value().size() == 1u);
    EXPECT_EQ(listings[0].value().front().entry, 7u);
    EXPECT_EQ(listings[0].value().front().properties, (Value::Dictionary{{"A", 1}}));
    EXPECT_EQ(listings[1].error(), RegistryMatchError::noMatchingDictionary);
    // The classes and the keys go out together in a single request, and the second class's failure
    // comes back inside that one answer.
    EXPECT_EQ(channel.callCount(named), 1);
    EXPECT_EQ(channel.lastCall().arguments.value("classes").toArray(), (QJsonArray{"X", "Y"}));
    EXPECT_EQ(channel.lastCall().arguments.value("keys").toArray(), (QJsonArray{"A"}));

    // A list of another length, or a lone class's reply (from a simulator older than the list), is asked class by
    // class.
    for (const QJsonObject& odd : {QJsonObject{{"listings", QJsonArray{QJsonObject{{"entries", QJsonArray{}}}}}},
                                   QJsonObject{{"entries", QJsonArray{}}}}) {
        // The first shape has one listing for three classes; pairing it by position would leave
        // two classes without an answer, so the length must match before it is used.
        channel.reply(named, odd);
        const int before = channel.callCount(named);
        const auto fallen = registry.servicesWithPropertiesNamedOfClasses({"X", "Y", "Z"}, {"A"});
        ASSERT_EQ(fallen.size(), 3u);
        // Again 1 attempt with the list plus 3 single requests, the last of them for "Z".
        EXPECT_EQ(channel.callCount(named), before + 4);
        EXPECT_EQ(channel.lastCall().arguments.value("class").toString(), QStringLiteral("Z"));
    }
}

TEST(SimRegistryNamedKeys, ASimulatorThatRefusesTheNamedLookupIsAskedForTheWholeDictionaries)
{
    FakeSimChannel channel;
    SimRegistry registry(channel);
    const QString named = QString::fromLatin1(hp::kLookupNamedProperties);
    const QString whole = QString::fromLatin1(hp::kLookupProperties);
    const QJsonObject tagged = Value(Value::Dictionary{{"A", 1}, {"B", 2}, {"C", 3}}).toTaggedJson().toObject();
    // The two requests are scripted and counted apart, so the test can tell which one the registry
    // used.
    channel.reply(named, QJsonObject{{"entries", QJsonArray{QJsonObject{{"entry", "7"}, {"properties", tagged}}}}});
    channel.reply(whole, QJsonObject{{"entries", QJsonArray{QJsonObject{{"entry", "7"}, {"properties", tagged}}}}});

    const auto answered = registry.servicesWithPropertiesNamed(QStringLiteral("X"), {"A", "C"});
    ASSERT_TRUE(answered);
    EXPECT_EQ(channel.callCount(named), 1);
    // An answered named lookup must not cost a second request for the whole dictionaries.
    EXPECT_EQ(channel.callCount(whole), 0);
    EXPECT_EQ(channel.lastCall().arguments.value("keys").toArray(), (QJsonArray{"A", "C"}));

    // From here on the named request is refused, while the whole lookup keeps its scripted reply.
    channel.fail(named, QStringLiteral("unknown request"));
    const auto fallen = registry.servicesWithPropertiesNamed(QStringLiteral("X"), {"A", "C"});
    ASSERT_TRUE(fallen);
    EXPECT_EQ(channel.callCount(whole), 1);
    // The whole reply holds A, B and C; the registry drops B itself, so the caller gets the same
    // kind of result whichever request was answered.
    EXPECT_EQ(fallen.value().front().properties, (Value::Dictionary{{"A", 1}, {"C", 3}}));
}

TEST(SimRegistryReattach, ARestartedSimulatorGetsThePortAndItsNotificationsAgainUnderTheSameIds)
{
    FakeSimChannel channel;
    ManualScheduler scheduler;
    auto requests = std::make_shared<SerialQueue>(QStringLiteral("test.registry"));
    SimRegistry registry(channel, scheduler, requests);
    const auto settle = [&] { testing_support::settle(*requests, scheduler); };
    // Scripted before the port exists, because its requests go out as soon as the queue is
    // settled.
    channel.reply(QString::fromLatin1(hp::kCreatePort), QJsonObject{{"port", 1}});
    channel.reply(QString::fromLatin1(hp::kAddNotification), QJsonObject{{"notification", 10}});
    auto port = registry.createNotificationPort();
    ASSERT_TRUE(port);
    const auto matched = port->addMatchedNotification(QStringLiteral("BNBMouseDevice"));
    ASSERT_TRUE(matched);
    // Makes the first simulator's numbers, port 1 and notification 10, known to the client before
    // the restart replaces them.
    settle();
    std::vector<RegistryNotificationId> seen;
    QObject::connect(port.get(), &RegistryNotificationPort::servicesMatched,
                     [&](RegistryNotificationId id, const std::vector<RegistryEntryId>&) { seen.push_back(id); });

    // The new simulator numbers its port and notification afresh.
    channel.reply(QString::fromLatin1(hp::kCreatePort), QJsonObject{{"port", 5}});
    // Both new replies must be in place before the reattach event, which is what sets off the
    // repeated requests.
    channel.reply(QString::fromLatin1(hp::kAddNotification), QJsonObject{{"notification", 99}});
    channel.emitEvent(QString::fromLatin1(SimChannel::kReattachedEvent));
    settle();
    // The add comes last and names port 5, so the port was created anew first and its fresh number
    // was used for the notification.
    EXPECT_EQ(channel.lastCall().op, QString::fromLatin1(hp::kAddNotification));
    EXPECT_EQ(channel.lastCall().arguments.value("port").toInt(), 5);
    EXPECT_EQ(channel.lastCall().arguments.value("class").toString(), QStringLiteral("BNBMouseDevice"));

    // Number 10 belongs to the simulator that is gone and must be ignored; 99 must be translated
    // back to the id the caller got at the start. Just one signal may therefore arrive.
    channel.emitEvent(QString::fromLatin1(hp::kEventMatched), {{"notification", 10}, {"entries", QJsonArray{"3"}}});
    channel.emitEvent(QString::fromLatin1(hp::kEventMatched), {{"notification", 99}, {"entries", QJsonArray{"3"}}});
    settle();
    EXPECT_EQ(seen, std::vector<RegistryNotificationId>{*matched}) << "only the new simulator's id is ours now";
}

} // namespace
