/*
 * Exercises a machine identity that comes from the serial number in the registry or, failing that,
 * from an id stored in user defaults, plus the hashes made from that identity and from a customer
 * email. A fake registry plays the hardware and a temporary home holds the defaults file, so a
 * second defaults object over that file stands for a later launch. The registry and the stored
 * fallback must be set up before the identity is first asked, because the first answer is kept.
 */
#include "foundation/DeviceIdentity.h"

#include "fakes/FakeRegistry.h"
#include "support/TempHome.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

using namespace foundation;

namespace {

using platform::Value;
using testing_support::TempHome;

const QString kFallbackKey = QString::fromLatin1(DeviceIdentity::kFallbackId.name);

TEST(DeviceIdentity, Fnv1aHexMatchesKnownVectorsAndKeepsLeadingZeros)
{
    // Empty input gives the FNV-1a starting value itself. The last input hashes to a value whose
    // top byte is zero, so it fails if the number is printed without padding to 16 digits.
    const std::pair<QByteArray, const char*> vectors[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
        {"B5PA", "00e05aa6ab2aa4b3"},
    };
    for (const auto& [input, expected] : vectors)
        EXPECT_EQ(DeviceIdentity::fnv1aHex(input), QString::fromLatin1(expected)) << input.constData();
}

TEST(DeviceIdentity, CustomerEmailHashIgnoresCaseAndSurroundingSpacesButNotLineBreaks)
{
    const QString canonical = QStringLiteral("321ba197033e81286fedb719d60d4ed5cecaed170733cb4a92013811afc0e3b6");
    EXPECT_EQ(DeviceIdentity::customerEmailHash(QStringLiteral("foo@example.com")), canonical);
    // Tabs and Unicode spaces such as U+00A0 and U+3000 are trimmed from the ends, but a line feed
    // or carriage return stays and is hashed, hence the two inequalities below.
    for (const QString& variant : {QStringLiteral("Foo@Example.COM"), QStringLiteral("  foo@example.com\t"),
                                   QStringLiteral("\u00A0\u2003FOO@example.com\u3000")})
        EXPECT_EQ(DeviceIdentity::customerEmailHash(variant), canonical) << variant.toStdString();
    EXPECT_NE(DeviceIdentity::customerEmailHash(QStringLiteral("foo@example.com\n")), canonical);
    EXPECT_NE(DeviceIdentity::customerEmailHash(QStringLiteral("\rfoo@example.com")), canonical);
}

void addPlatformExpert(FakeRegistry& registry, std::optional<Value> serial)
{
    platform::Value::Dictionary properties;
    if (serial) properties[QString::fromLatin1(DeviceIdentity::kSerialNumberProperty)] = *serial;
    registry.add(QStringLiteral("IOPlatformExpertDevice"), properties);
}

// A fresh process on the same Mac: a new defaults object over the same file.
std::unique_ptr<platform::UserDefaults> launchDefaults(const TempHome& home)
{
    return std::make_unique<platform::UserDefaults>(QStringLiteral("io.tarnwick.ambrel"),
                                                    home.file(QStringLiteral("standard.json")));
}

class DeviceIdentityFixture : public testing::Test {
protected:
    std::unique_ptr<platform::UserDefaults> launchDefaults() { return ::launchDefaults(home); }
    void addPlatformExpert(std::optional<Value> serial) { ::addPlatformExpert(registry, std::move(serial)); }

    TempHome home;
    FakeRegistry registry;
};

TEST(DeviceIdentityFallback, UnreadableSerialStoresOneUuidAndLaterLaunchesReuseIt)
{
    const std::pair<const char*, std::function<void(FakeRegistry&)>> machines[] = {
        {"no platform expert", [](FakeRegistry&) {}},
        {"no serial property", [](FakeRegistry& registry) { addPlatformExpert(registry, std::nullopt); }},
        {"serial not text", [](FakeRegistry& registry) { addPlatformExpert(registry, Value(12345)); }},
    };
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (const auto& [name, build] : machines) {
        SCOPED_TRACE(name);
        // Each case gets its own home; with a shared one the second case would find the first
        // case's id and no longer test creation.
        TempHome home;
        FakeRegistry registry;
        build(registry);

        const auto defaults = launchDefaults(home);
        DeviceIdentity identity(registry, *defaults);
        const QString id = identity.deviceSerialNumber();
        EXPECT_TRUE(uuid.match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(defaults->stringForKey(kFallbackKey), id);
        EXPECT_EQ(identity.fnv1aHex(), DeviceIdentity::fnv1aHex(id.toUtf8()));

        // The first defaults object is still alive here, so the id has to be in the file already,
        // not held back until that object is destroyed.
        const auto nextDefaults = launchDefaults(home);
        DeviceIdentity nextLaunch(registry, *nextDefaults);
        EXPECT_EQ(nextLaunch.deviceSerialNumber(), id);
    }
}

TEST_F(DeviceIdentityFixture, SerialNumberIsHashedAndReadOnceWithoutWritingAFallback)
{
    addPlatformExpert(Value("C02XK1ZJJGH5"));
    const auto defaults = launchDefaults();
    DeviceIdentity identity(registry, *defaults);

    EXPECT_EQ(identity.fnv1aHex(), QStringLiteral("30f7635c20e585fc"));
    EXPECT_EQ(identity.deviceSerialNumber(), QStringLiteral("C02XK1ZJJGH5"));
    // Two questions were asked, the hash and then the serial, yet the property was read once: both
    // answers come from one kept value.
    EXPECT_EQ(registry.propertyReads(), 1);
    EXPECT_EQ(registry.roundTrips(), 1) << "the match and its serial in one lookup";
    EXPECT_FALSE(defaults->contains(kFallbackKey));

    const auto nextDefaults = launchDefaults();
    DeviceIdentity nextLaunch(registry, *nextDefaults);
    EXPECT_EQ(nextLaunch.fnv1aHex(), QStringLiteral("30f7635c20e585fc"));
}

TEST_F(DeviceIdentityFixture, StoredFallbackIsUsedUnchangedWhateverItsForm)
{
    // The temporary is destroyed at the end of this statement, so the value reaches the next
    // object through the file alone. The registry stays empty, which forces the fallback path.
    launchDefaults()->set(kFallbackKey, Value("not-a-uuid"));
    const auto defaults = launchDefaults();
    DeviceIdentity identity(registry, *defaults);
    EXPECT_EQ(identity.deviceSerialNumber(), QStringLiteral("not-a-uuid"));
    EXPECT_EQ(identity.fnv1aHex(), DeviceIdentity::fnv1aHex("not-a-uuid"));
    EXPECT_EQ(defaults->stringForKey(kFallbackKey), QStringLiteral("not-a-uuid"));
}

TEST_F(DeviceIdentityFixture, EmptySerialHashesNoBytes)
{
    // An empty text still counts as a serial: the expected hash is that of zero bytes, not that of
    // a generated UUID.
    addPlatformExpert(Value(""));
    const auto defaults = launchDefaults();
    DeviceIdentity identity(registry, *defaults);
    EXPECT_EQ(identity.fnv1aHex(), QStringLiteral("cbf29ce484222325"));
}

TEST_F(DeviceIdentityFixture, SerialIsInitialisedOnceWhenFirstAskedFromManyThreads)
{
    addPlatformExpert(Value("C02XK1ZJJGH5"));
    const auto defaults = launchDefaults();
    DeviceIdentity identity(registry, *defaults);

    // Sized before any thread starts, so the references the threads hold stay valid and each one
    // writes its own element without a lock.
    std::vector<QString> answers(8);
    std::vector<std::thread> threads;
    for (QString& answer : answers)
        threads.emplace_back([&identity, &answer] { answer = identity.fnv1aHex(); });
    for (std::thread& thread : threads)
        thread.join();

    for (const QString& answer : answers)
        EXPECT_EQ(answer, QStringLiteral("30f7635c20e585fc"));
    EXPECT_EQ(registry.propertyReads(), 1);
}

TEST_F(DeviceIdentityFixture, CustomerHashNeedsAnAddress)
{
    const auto defaults = launchDefaults();
    EXPECT_EQ(DeviceIdentity(registry, *defaults).customerEmailHash(), std::nullopt);

    // Captured by reference and read at each call, so the assignments below change what the same
    // identity answers.
    std::optional<QString> held;
    DeviceIdentity identity(registry, *defaults, [&held] { return held; });
    EXPECT_EQ(identity.customerEmailHash(), std::nullopt);
    // An address that is blank after trimming counts as no address, instead of yielding the hash
    // of an empty text.
    held = QStringLiteral(" \t");
    EXPECT_EQ(identity.customerEmailHash(), std::nullopt);
    held = QStringLiteral("Foo@Example.com ");
    EXPECT_EQ(identity.customerEmailHash(), DeviceIdentity::customerEmailHash(QStringLiteral("foo@example.com")));
    EXPECT_EQ(identity.customerEmailHash()->size(), 64);
}

} // namespace
