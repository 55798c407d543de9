#include "devices/GATTClassification.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace devices;

namespace {

using Dictionary = platform::Value::Dictionary;
using gatt::classifyKind;
using gatt::HIDInterfaceQuery;

Dictionary hidInterface(const platform::Value& product, const platform::Value& page, const platform::Value& usage)
{
    return {{QStringLiteral("Product"), product},
            {QStringLiteral("PrimaryUsagePage"), page},
            {QStringLiteral("PrimaryUsage"), usage}};
}

// A registry answer, counting how often it is asked.
struct Registry {
    std::optional<std::vector<Dictionary>> interfaces = std::vector<Dictionary>{};
    int queries = 0;

    HIDInterfaceQuery query()
    {
        return [this] {
            ++queries;
            return interfaces;
        };
    }
};

TEST(GATTClassification, RulesInOrderOverNameManufacturerAndModel)
{
    const struct {
        const char* name;
        const char* manufacturer;
        const char* model;
        DeviceKind expected;
    } cases[] = {
        {"Keychron K2", "", "", DeviceKind::keyboard},
        {"Logitech K380", "", "", DeviceKind::keyboard}, // model token k380
        {"Logi M650 L", "", "", DeviceKind::mouse},      // model token m650
        {"MX Anywhere 3S", "", "", DeviceKind::mouse},
        {"Pebble M350", "", "", DeviceKind::mouse}, // rule 5 before the token rule
        {"Galaxy Buds2 Pro", "", "", DeviceKind::headphones},
        {"Soundcore Life Q30", "", "", DeviceKind::headphones},
        {"Xbox Wireless Controller", "", "", DeviceKind::gameController},
        {"Magic Keyboard", "", "", DeviceKind::keyboard}, // never magicKeyboard from this source
        {"Smart Watch Band", "", "", DeviceKind::appleWatch},
        {"Office Phone", "Apple Inc.", "iPhone15,2", DeviceKind::iPhone}, // the model is part of the text
        {"iPad Keyboard Case", "", "", DeviceKind::iPad},                 // tablet before keyboard
        {"Watch Mouse", "", "", DeviceKind::appleWatch},                  // watch before mouse
        {"Clavier Bureau", "", "", DeviceKind::keyboard},                 // keyboard word list
        {"Rato Sem Fio", "", "", DeviceKind::mouse},                      // mouse word list, whole word
        {"Speaker Controller", "", "", DeviceKind::headphones},           // rule 6 before rule 7
        {"Desk", "Logitech", "M720", DeviceKind::mouse},                  // "logi" and the token from the other fields
        {"Logi Pad", "", "k1234", DeviceKind::keyboard},                  // five characters decide
        {"Logi Pad", "", "k12345", DeviceKind::other},                    // six do not
        {"Logi Pad", "", "k1", DeviceKind::other},                        // two do not
        {"Logi Pad", "", "kx12", DeviceKind::other},                      // a letter after the first does not
        {"Logi Pad", "", "g915 m1", DeviceKind::other},                   // m1 too short; g915 passed over
        {"Logi Pad", "", "a12 m500 k500", DeviceKind::mouse},             // the first deciding token wins
        {"M650", "", "", DeviceKind::other},                              // no "logi": the token rule does not run
        {"", "", "", DeviceKind::other},
    };
    for (const auto& c : cases) {
        Registry registry;
        EXPECT_EQ(classifyKind(QString::fromUtf8(c.name), QString::fromUtf8(c.manufacturer), QString::fromUtf8(c.model),
                               registry.query()),
                  c.expected)
            << c.name << " / " << c.manufacturer << " / " << c.model;
    }
}

TEST(GATTClassification, WordsThatDecideNeverAskTheRegistry)
{
    Registry registry;
    EXPECT_EQ(classifyKind(QStringLiteral("Keychron K2"), {}, {}, registry.query()), DeviceKind::keyboard);
    EXPECT_EQ(registry.queries, 0);
    // A blank name does not ask either.
    EXPECT_EQ(classifyKind(QStringLiteral(" \t "), {}, {}, registry.query()), DeviceKind::other);
    EXPECT_EQ(registry.queries, 0);
}

TEST(GATTClassification, HIDUsageOfTheInterfacesNamedLikeThePeripheral)
{
    const QString g915 = QStringLiteral("G915");
    const struct {
        const char* what;
        QString name;
        std::vector<Dictionary> interfaces;
        std::optional<DeviceKind> expected;
    } cases[] = {
        {"keyboard then mouse: mouse at once",
         g915,
         {hidInterface(g915, 1, 6), hidInterface(g915, 1, 2)},
         DeviceKind(DeviceKind::mouse)},
        {"keyboard then game pad: the first kept",
         g915,
         {hidInterface(g915, 1, 6), hidInterface(g915, 1, 5)},
         DeviceKind(DeviceKind::keyboard)},
        {"joystick", g915, {hidInterface(g915, 1, 4)}, DeviceKind(DeviceKind::gameController)},
        {"name trimmed of spaces and tabs only",
         QStringLiteral("\t G915  "),
         {hidInterface(g915, 1, 6)},
         DeviceKind(DeviceKind::keyboard)},
        {"a line break is not trimmed", QStringLiteral("G915\n"), {hidInterface(g915, 1, 6)}, std::nullopt},
        {"case counts", QStringLiteral("g915"), {hidInterface(g915, 1, 6)}, std::nullopt},
        {"another usage page", g915, {hidInterface(g915, 12, 2)}, std::nullopt},
        {"page as a string is no number", g915, {hidInterface(g915, "1", 2)}, std::nullopt},
        {"page 1.0 is the number 1", g915, {hidInterface(g915, 1.0, 2)}, DeviceKind(DeviceKind::mouse)},
        {"page 1.5 is not", g915, {hidInterface(g915, 1.5, 2)}, std::nullopt},
        {"unsigned page", g915, {hidInterface(g915, 1u, 6)}, DeviceKind(DeviceKind::keyboard)},
        {"another usage, then none",
         g915,
         {hidInterface(g915, 1, 1), hidInterface(g915, 1, platform::Value())},
         std::nullopt},
        {"product not a string", g915, {hidInterface(5, 1, 2)}, std::nullopt},
        {"no interfaces", g915, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        Registry registry;
        registry.interfaces = c.interfaces;
        EXPECT_EQ(gatt::kindFromHIDUsage(c.name, registry.query()), c.expected) << c.what;
    }
}

TEST(GATTClassification, TheHIDLookupUsesTheNameAloneAndAFailedQueryGivesOther)
{
    // "Logitech G915": no word decides and the token g915 passes over; the registry knows it as a keyboard under
    // its name alone, not the joined text.
    const QString name = QStringLiteral("Logitech G915");
    Registry registry;
    registry.interfaces = std::vector<Dictionary>{hidInterface(name, 1, 6)};
    EXPECT_EQ(classifyKind(name, QStringLiteral("Logitech"), QStringLiteral("G915"), registry.query()),
              DeviceKind::keyboard);
    EXPECT_EQ(registry.queries, 1);

    Registry failing;
    failing.interfaces = std::nullopt;
    EXPECT_EQ(classifyKind(name, {}, {}, failing.query()), DeviceKind::other);
    EXPECT_EQ(classifyKind(name, {}, {}, HIDInterfaceQuery()), DeviceKind::other);
}

} // namespace
