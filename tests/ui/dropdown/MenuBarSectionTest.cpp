/*
 * Exercises the order of the dropdown's three sections on its way from stored text to display and
 * back. loadOrder turns a comma-separated string into a list holding each section once, and
 * hasCustomOrder tells from two keys whether the user has chosen an order. orderedVisible takes
 * both answers, filters the list and decides whether devices go first. mergedFullOrder puts a
 * reordered visible list back into the full one, and saveOrder writes the string together with the
 * flag.
 */
#include "ui/dropdown/MenuBarSection.h"

#include "platform/UserDefaults.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace dropdown;

namespace {

using S = MenuBarSection;
using Order = std::vector<MenuBarSection>;

constexpr S battery = S::batteryInfo;
constexpr S energy = S::energyApps;
constexpr S devices = S::connectedDevices;

const QString kOrderKey = QString::fromLatin1(kMenuBarSectionOrder.name);
const QString kReorderedKey = QString::fromLatin1(kMenuBarSectionOrderUserReordered.name);

class MenuBarSectionTest : public testing::Test {
protected:
    // Declared before defaults because defaults builds its path from it. Members are destroyed in
    // reverse, so the folder outlives the store whose file lies in it.
    QTemporaryDir dir;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), dir.filePath(QStringLiteral("d.json"))};
};

TEST(MenuBarSectionRawTest, RawValuesMatchExactly)
{
    EXPECT_EQ(rawValue(battery), QStringLiteral("battery"));
    EXPECT_EQ(rawValue(energy), QStringLiteral("energy"));
    EXPECT_EQ(rawValue(devices), QStringLiteral("devices"));
    EXPECT_EQ(menuBarSectionFromRaw(QStringLiteral("devices")), devices);
    // Matching is exact: a capital, a space on either side or a missing last letter gives nullopt,
    // with no attempt at repair.
    for (const char* other : {"Devices", " devices", "devices ", "", "device"})
        EXPECT_EQ(menuBarSectionFromRaw(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST_F(MenuBarSectionTest, StoredStringsReadAsEverySectionOnce)
{
    struct Case {
        const char* name;
        // nullopt stands for an absent key and "" for a key that is present but empty. Both read
        // as the default order here, though hasCustomOrder tells them apart.
        std::optional<const char*> stored;
        Order expected;
    };
    // Unusable pieces are dropped, repeats keep their first place, and missing sections follow in
    // default order. For "wifi,energy", wifi goes, energy stays, then battery and devices are
    // appended, giving energy, battery, devices.
    const Case cases[] = {
        {"nothing stored", std::nullopt, {battery, energy, devices}},
        {"empty string", "", {battery, energy, devices}},
        {"two names, the third appended", "devices,battery", {devices, battery, energy}},
        {"a capitalised name matches nothing", "Energy,battery", {battery, energy, devices}},
        {"a space after the comma is part of the name", "battery, energy", {battery, energy, devices}},
        {"empty pieces dropped", ",,devices,,", {devices, battery, energy}},
        {"unknown names dropped", "wifi,energy", {energy, battery, devices}},
        {"a repeat counts where it first appears", "energy,devices,energy,battery,devices", {energy, devices, battery}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so a case without a string has to remove what the case before
        // it wrote.
        if (c.stored)
            defaults.set(kOrderKey, QString::fromLatin1(*c.stored));
        else
            defaults.removeObject(kOrderKey);
        EXPECT_EQ(loadOrder(defaults), c.expected);
    }
}

TEST_F(MenuBarSectionTest, ReadingAHandEditedOrderLeavesItStored)
{
    defaults.set(kOrderKey, QStringLiteral("energy,energy,Battery"));
    EXPECT_EQ(loadOrder(defaults), (Order{energy, battery, devices}));
    EXPECT_EQ(defaults.stringForKey(kOrderKey), QStringLiteral("energy,energy,Battery"));
    EXPECT_FALSE(defaults.contains(kReorderedKey));
}

TEST_F(MenuBarSectionTest, CustomOrderIsTheFlagOrAnyStoredString)
{
    struct Case {
        const char* name;
        std::optional<QString> order;
        std::optional<bool> reordered;
        bool expected;
    };
    // A stored string decides by its presence alone, so it outweighs a false flag. Without a
    // string the flag's value counts, and a stored false is the same as no flag.
    const Case cases[] = {
        {"neither key", std::nullopt, std::nullopt, false},
        {"the empty string", QString(""), std::nullopt, true},
        {"a string, flag false", QStringLiteral("energy"), false, true},
        {"flag true alone", std::nullopt, true, true},
        {"flag false alone", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.removeObject(kOrderKey);
        defaults.removeObject(kReorderedKey);
        if (c.order) defaults.set(kOrderKey, *c.order);
        if (c.reordered) defaults.set(kReorderedKey, *c.reordered);
        EXPECT_EQ(hasCustomOrder(defaults), c.expected);
    }
}

TEST_F(MenuBarSectionTest, SaveWritesTheJoinedOrderAndTheFlag)
{
    saveOrder(defaults, {energy, battery, devices});
    EXPECT_EQ(defaults.stringForKey(kOrderKey), QStringLiteral("energy,battery,devices"));
    EXPECT_EQ(defaults.object(kReorderedKey), platform::Value(true));
    EXPECT_EQ(loadOrder(defaults), (Order{energy, battery, devices}));
}

TEST(MenuBarSectionOrderTest, VisibleSectionsInDisplayOrder)
{
    struct Case {
        const char* name;
        Order full;
        std::set<S> visible;
        bool devicesFirst;
        bool custom;
        Order expected;
    };
    // Devices move to the front only if they are visible, devicesFirst is set and the order is not
    // custom. From energy, battery, devices the result is devices, energy, battery: the other two
    // keep their relative order.
    const Case cases[] = {
        {"the full order filtered", {battery, energy, devices}, {battery, devices}, false, false, {battery, devices}},
        {"devices first without a custom order",
         {battery, energy, devices},
         {energy, devices},
         true,
         false,
         {devices, energy}},
        {"devices first keeps the others' order",
         {energy, battery, devices},
         {battery, energy, devices},
         true,
         false,
         {devices, energy, battery}},
        {"a custom order wins over devices first",
         {battery, energy, devices},
         {energy, devices},
         true,
         true,
         {energy, devices}},
        {"devices first without devices",
         {energy, battery, devices},
         {battery, energy},
         true,
         false,
         {energy, battery}},
        {"nothing visible", {battery, energy, devices}, {}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderedVisible(c.full, c.visible, c.devicesFirst, c.custom), c.expected);
    }
}

TEST_F(MenuBarSectionTest, DevicesComeFirstUntilTheUserReorders)
{
    // A Mac without a battery: energy and devices shown, nothing stored.
    const std::set<S> visible{energy, devices};
    EXPECT_EQ(orderedVisible(loadOrder(defaults), visible, true, hasCustomOrder(defaults)), (Order{devices, energy}));
    // The order saved here equals the default one. The result still changes, because saving sets
    // the flag and a custom order switches off the devices-first rule.
    saveOrder(defaults, {battery, energy, devices});
    EXPECT_EQ(orderedVisible(loadOrder(defaults), visible, true, hasCustomOrder(defaults)), (Order{energy, devices}));
    // An empty stored string counts as custom too.
    defaults.removeObject(kReorderedKey);
    // With the flag removed above, the string key alone has to make the order custom. It holds no
    // names, so the default order is filtered to energy, devices.
    defaults.set(kOrderKey, QString());
    EXPECT_EQ(orderedVisible(loadOrder(defaults), visible, true, hasCustomOrder(defaults)), (Order{energy, devices}));
}

TEST(MenuBarSectionOrderTest, MergeKeepsHiddenSectionsInTheirPlaces)
{
    struct Case {
        const char* name;
        Order full;
        std::set<S> visible;
        Order newVisible;
        Order expected;
    };
    // Visible sections give up their slots and newVisible refills them from the front. In "hidden
    // between", battery and energy hold slots one and three; energy then battery go in, and
    // devices stays in slot two.
    const Case cases[] = {
        {"hidden last", {battery, energy, devices}, {battery, energy}, {energy, battery}, {energy, battery, devices}},
        {"hidden between",
         {battery, devices, energy},
         {battery, energy},
         {energy, battery},
         {energy, devices, battery}},
        {"hidden first", {devices, battery, energy}, {battery, energy}, {energy, battery}, {devices, energy, battery}},
        {"all visible",
         {battery, energy, devices},
         {battery, energy, devices},
         {devices, battery, energy},
         {devices, battery, energy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergedFullOrder(c.full, c.visible, c.newVisible), c.expected);
    }
}

} // namespace
