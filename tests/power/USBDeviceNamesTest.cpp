/*
 * Pins the static lookups that USBPeripheralService builds its list from: lower-case Apple product
 * names, phone makers by vendor ID, and the generic kind of any other device. Nothing here needs a
 * registry or a running service; literals go in, and icon, name and watts are compared exactly.
 * The first matching row of a lookup decides, so many keys are chosen to fit two rows and fail if
 * those rows change places.
 */
#include "power/USBPeripheralService.h"

#include <gtest/gtest.h>

using namespace power;

namespace {

using Service = USBPeripheralService;
using Vendor = USBPeripheralService::PhoneVendor;

// With a null icon the watts are not looked at, since the test ends once it has seen that nothing
// matched.
struct AppleCase {
    const char* key;
    const char* icon; // nullptr: no row
    double watts;
};

// Each AppleCase becomes a test of its own, so one wrong row does not hide the results of the
// others.
class AppleProducts : public testing::TestWithParam<AppleCase> {};

// A match must carry both the icon and the watts of the same row: "ipad pro" gives 18 W, while
// "ipad mini" and plain "ipad" share an icon and differ in watts, 10 against 12.
TEST_P(AppleProducts, FirstMatchingRowWins)
{
    const AppleCase& c = GetParam();
    const auto match = Service::appleProductMatch(QString::fromUtf8(c.key));
    if (!c.icon) {
        // The message reads through the optional, which is fine because it is evaluated only when
        // the expectation fails, and then there is a match to read.
        EXPECT_FALSE(match) << match->icon.toStdString();
        return;
    }
    // Must stop the test here, because the next two lines dereference the match.
    ASSERT_TRUE(match);
    EXPECT_EQ(match->icon.toStdString(), c.icon);
    EXPECT_EQ(match->watts, c.watts);
}

// The longer names win over the shorter ones they contain; substring tests match anywhere in the key.
INSTANTIATE_TEST_SUITE_P(
    Table, AppleProducts,
    testing::Values(AppleCase{"airpods max", "airpods.max", 3.0}, AppleCase{"airpods pro", "airpodspro", 2.0},
                    AppleCase{"airpods", "airpods", 2.0}, AppleCase{"my airpods (3rd gen)", "airpods", 2.0},
                    // "airpods" comes before the case rows, so a case named after its buds is the buds.
                    AppleCase{"airpods charging case", "airpods", 2.0},
                    AppleCase{"magsafe charging case", "airpods.gen3.chargingcase.wireless.fill", 2.0},
                    AppleCase{"charging case", "airpods.gen3.chargingcase.wireless.fill", 2.0},
                    AppleCase{"beats studio", "beats.headphones", 2.5}, AppleCase{"ipad pro", "ipad.gen2", 18.0},
                    AppleCase{"ipad mini", "ipad", 10.0}, AppleCase{"ipad air", "ipad", 12.0},
                    AppleCase{"ipad", "ipad", 12.0}, AppleCase{"iphone", "iphone", 15.0},
                    AppleCase{"ipod touch", "ipodtouch", 3.5}, AppleCase{"ipod", "ipod", 3.5},
                    AppleCase{"apple watch magnetic charger", "applewatch", 3.0},
                    AppleCase{"vision pro", "visionpro", 20.0}, AppleCase{"homepod mini", "homepod.mini", 4.0},
                    AppleCase{"homepod", "homepod", 5.0}, AppleCase{"apple tv", "appletv", 6.0},
                    AppleCase{"magic keyboard", nullptr, 0}, AppleCase{"", nullptr, 0},
                    // Keys are lowercased by the caller; the tests are case-sensitive.
                    AppleCase{"iPhone", nullptr, 0}));

// Goes both ways through the enum: the ID must give the maker, and the maker must give the name
// used when a phone reports none. A new maker needs an entry in both lookups and a row here.
TEST(PhoneVendors, EveryMakerByVendorIDWithItsFallbackName)
{
    struct Case {
        std::int64_t vendorID;
        Vendor vendor;
        const char* name;
    };
    const Case cases[] = {
        {0x04E8, Vendor::samsung, "Samsung Phone"}, {0x18D1, Vendor::google, "Pixel"},
        {0x12D1, Vendor::huawei, "Huawei Phone"},   {0x2717, Vendor::xiaomi, "Xiaomi Phone"},
        {0x1004, Vendor::lg, "LG Phone"},           {0x2A70, Vendor::onePlus, "OnePlus Phone"},
        {0x054C, Vendor::sony, "Sony Phone"},       {0x22B8, Vendor::motorola, "Motorola Phone"},
        {0x0BB4, Vendor::htc, "HTC Phone"},         {0x0B05, Vendor::asus, "Asus Phone"},
        {0x22D9, Vendor::oppo, "Oppo Phone"},
    };
    for (const Case& c : cases) {
        // The trace prints the ID in decimal, so a failure for 0x04E8 is reported under 1256.
        SCOPED_TRACE(c.vendorID);
        EXPECT_EQ(Service::phoneVendor(c.vendorID), c.vendor);
        EXPECT_EQ(Service::phoneVendorName(c.vendor).toStdString(), c.name);
    }
}

// Apple is left out of the phone makers because its devices go through the product table instead.
// 0x04E9 is one above Samsung's ID, and 0x1004 + 0x10000 keeps LG's ID in its low 16 bits, so the
// lookup must compare the full 64-bit number.
TEST(PhoneVendors, AppleAndUnknownVendorsAreNone)
{
    for (const std::int64_t vendorID : {std::int64_t{0x05AC}, std::int64_t{0}, std::int64_t{-1}, std::int64_t{0x04E9},
                                        std::int64_t{0x1004} + 0x10000})
        EXPECT_EQ(Service::phoneVendor(vendorID), Vendor::none) << vendorID;
    // An empty name, not a placeholder, is what stands for "no maker".
    EXPECT_TRUE(Service::phoneVendorName(Vendor::none).isEmpty());
}

// The icon and the name come from different sources. A kind word in the key picks the icon, while
// the name follows the device class: "usb microphone" with class 1 gets the phone icon but is
// called "Audio Device". The class decides both when the key holds no kind word.
struct CategoryCase {
    const char* key;
    std::int64_t deviceClass;
    double estimate;
    const char* icon;
    const char* name;
    double watts;
};

class GenericCategories : public testing::TestWithParam<CategoryCase> {};

// The watts are the larger of the estimate and the minimum of the matching row. A power bank
// estimated at 4.9 W is raised to the row's 5.0, while a battery estimated at 7.5 W keeps its 7.5.
TEST_P(GenericCategories, KindByNameThenByClassWithTheRowMinimum)
{
    const CategoryCase& c = GetParam();
    const auto category = Service::genericCategory(QString::fromUtf8(c.key), c.deviceClass, c.estimate);
    EXPECT_EQ(category.icon.toStdString(), c.icon);
    EXPECT_EQ(category.name.toStdString(), c.name);
    EXPECT_EQ(category.watts, c.watts);
}

// Several keys hold two kind words to fix which row is tried first. "controller battery pack" gets
// 1.5 W from the controller row; the battery row would have made it 5.0.
INSTANTIATE_TEST_SUITE_P(ByName, GenericCategories,
                         testing::Values(
                             // The headphone row is tried before the phone row it also matches.
                             CategoryCase{"usb headphones", 0, 0.5, "headphones", "USB Device", 2.0},
                             CategoryCase{"earphone", 1, 0.5, "headphones", "Audio Device", 2.0},
                             CategoryCase{"earbuds case", 0, 0.5, "headphones", "USB Device", 2.0},
                             // Any other "phone", a microphone too, is the phone row, whatever the class says.
                             CategoryCase{"usb microphone", 1, 0.5, "iphone", "Audio Device", 7.0},
                             CategoryCase{"android", 0, 0.5, "iphone", "USB Device", 7.0},
                             CategoryCase{"drawing tablet", 3, 0.5, "ipad", "USB Device", 10.0},
                             CategoryCase{"smartwatch cradle", 0, 0.5, "applewatch", "USB Device", 2.0},
                             CategoryCase{"desk speaker", 0, 0.5, "hifispeaker.fill", "USB Device", 3.0},
                             CategoryCase{"portable ssd", 0, 0.5, "externaldrive.fill", "USB Device", 2.0},
                             CategoryCase{"flash drive", 8, 0.5, "externaldrive.fill", "Storage", 2.0},
                             // A controller word beats the power row; a larger estimate beats the minimum.
                             CategoryCase{"wireless controller", 0, 2.5, "gamecontroller.fill", "USB Device", 2.5},
                             CategoryCase{"controller battery pack", 0, 0.5, "gamecontroller.fill", "USB Device", 1.5},
                             CategoryCase{"joystick", 0, 1.5, "gamecontroller.fill", "USB Device", 1.5},
                             CategoryCase{"power bank", 0, 4.9, "battery.100", "USB Device", 5.0},
                             CategoryCase{"battery", 0, 7.5, "battery.100", "USB Device", 7.5}));

// With no kind word, classes 1, 6, 8 and 0xE0 have rows of their own. Class 3 has none and ends in
// the default row with class 0, whose minimum is 1 W: an estimate of 0.5 W becomes 1.0, and one of
// 4.0 W stays.
INSTANTIATE_TEST_SUITE_P(ByClass, GenericCategories,
                         testing::Values(CategoryCase{"", 1, 0.5, "hifispeaker.fill", "Audio Device", 2.0},
                                         CategoryCase{"", 6, 0.5, "iphone", "Imaging Device", 10.0},
                                         CategoryCase{"", 8, 0.9, "externaldrive.fill", "Storage", 2.0},
                                         CategoryCase{"", 0xE0, 0.5, "wifi", "Wireless Adapter", 1.0},
                                         CategoryCase{"", 3, 4.0, "cable.connector", "USB Device", 4.0},
                                         CategoryCase{"", 0, 0.5, "cable.connector", "USB Device", 1.0},
                                         // A name that holds no kind word falls through to the class.
                                         CategoryCase{"acme gizmo", 8, 12.5, "externaldrive.fill", "Storage", 12.5},
                                         // An estimate equal to the minimum gives the minimum itself.
                                         CategoryCase{"", 6, 10.0, "iphone", "Imaging Device", 10.0}));

} // namespace
