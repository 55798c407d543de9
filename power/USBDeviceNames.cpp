/*
 * Finds an icon, a wattage and a fallback name for a USB device from its name key, class code or
 * vendor ID. Keys are searched for known words in tables where the first matching row wins, so the
 * order of rows is part of the logic. In the generic case the class code supplies the name and,
 * when no word matches, the icon and minimum watts too. Nothing here keeps state between calls.
 */
#include "foundation/Localized.h"
#include "power/USBPeripheralService.h"

#include <algorithm>
#include <array>
#include <initializer_list>

using namespace foundation;

namespace power {

namespace {

// The search is case-sensitive and the words are lower case, so the key must be lower-cased
// beforehand. A word also matches inside a longer one: "watch" is found in "smartwatch".
bool containsAny(const QString& key, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&key](const char* word) { return key.contains(QLatin1String(word)); });
}

// Any one of the words is enough for a match. The watts are a fixed figure, returned without
// regard to an estimate. The size in the array type below must go up with each row added, or the
// code does not compile.
struct AppleRow {
    std::initializer_list<const char*> words;
    const char* icon;
    double watts;
};

// Longer names come before the shorter ones they contain ("airpods max" before "airpods").
const std::array<AppleRow, 17> kAppleProducts{{
    {{"airpods max"}, "airpods.max", 3.0},
    {{"airpods pro"}, "airpodspro", 2.0},
    {{"airpods"}, "airpods", 2.0},
    {{"magsafe charging case", "charging case"}, "airpods.gen3.chargingcase.wireless.fill", 2.0},
    {{"beats"}, "beats.headphones", 2.5},
    {{"ipad pro"}, "ipad.gen2", 18.0},
    {{"ipad mini"}, "ipad", 10.0},
    {{"ipad air"}, "ipad", 12.0},
    {{"ipad"}, "ipad", 12.0},
    {{"iphone"}, "iphone", 15.0},
    {{"ipod touch"}, "ipodtouch", 3.5},
    {{"ipod"}, "ipod", 3.5},
    {{"apple watch"}, "applewatch", 3.0},
    {{"vision pro"}, "visionpro", 20.0},
    {{"homepod mini"}, "homepod.mini", 4.0},
    {{"homepod"}, "homepod", 5.0},
    {{"apple tv"}, "appletv", 6.0},
}};

// Here the watts are a lower bound: genericCategory() lets a larger estimate override them.
struct KindRow {
    std::initializer_list<const char*> words;
    const char* icon;
    double minimumWatts;
};

// The headphone row comes before the phone row, whose "phone" it would otherwise lose to.
const std::array<KindRow, 8> kKindsByName{{
    {{"earbud", "earphone", "headphone"}, "headphones", 2.0},
    {{"phone", "android"}, "iphone", 7.0},
    {{"tablet"}, "ipad", 10.0},
    {{"watch"}, "applewatch", 2.0},
    {{"speaker"}, "hifispeaker.fill", 3.0},
    {{"drive", "ssd"}, "externaldrive.fill", 2.0},
    {{"controller", "gamepad", "joystick"}, "gamecontroller.fill", 1.5},
    {{"power", "bank", "battery"}, "battery.100", 5.0},
}};

// Holds a finished QString, not a literal, because the name goes through localized(); classRow()
// therefore builds the row anew on each call.
struct ClassRow {
    const char* icon;
    QString name;
    double minimumWatts;
};

// Unlisted codes get the default row, so a caller always has a name, an icon and a minimum.
ClassRow classRow(std::int64_t deviceClass)
{
    switch (deviceClass) {
    case 1:
        return {"hifispeaker.fill", localized("Audio Device", "USBPeripheralService USB-class fallback name"), 2.0};
    case 6:
        return {"iphone", localized("Imaging Device", "USBPeripheralService USB-class fallback name (MTP/PTP)"), 10.0};
    case 8:
        return {"externaldrive.fill", localized("Storage", "USBPeripheralService USB-class fallback name"), 2.0};
    case 0xE0:
        return {"wifi", localized("Wireless Adapter", "USBPeripheralService USB-class fallback name"), 1.0};
    default:
        return {"cable.connector", localized("USB Device", "USBPeripheralService generic fallback name"), 1.0};
    }
}

} // namespace

std::optional<USBPeripheralService::ProductMatch> USBPeripheralService::appleProductMatch(const QString& key)
{
    for (const AppleRow& row : kAppleProducts) {
        if (containsAny(key, row.words)) return ProductMatch{QString::fromLatin1(row.icon), row.watts};
    }
    return std::nullopt;
}

// Goes by the ID alone and does not tell a phone from another device of the same vendor; a caller
// that needs a phone must check that by other means.
USBPeripheralService::PhoneVendor USBPeripheralService::phoneVendor(std::int64_t vendorID)
{
    switch (vendorID) {
    case 0x04E8:
        return PhoneVendor::samsung;
    case 0x18D1:
        return PhoneVendor::google;
    case 0x12D1:
        return PhoneVendor::huawei;
    case 0x2717:
        return PhoneVendor::xiaomi;
    case 0x1004:
        return PhoneVendor::lg;
    case 0x2A70:
        return PhoneVendor::onePlus;
    case 0x054C:
        return PhoneVendor::sony;
    case 0x22B8:
        return PhoneVendor::motorola;
    case 0x0BB4:
        return PhoneVendor::htc;
    case 0x0B05:
        return PhoneVendor::asus;
    case 0x22D9:
        return PhoneVendor::oppo;
    default:
        return PhoneVendor::none;
    }
}

// PhoneVendor::none gives a null string, so a caller has to allow for an empty name.
QString USBPeripheralService::phoneVendorName(PhoneVendor vendor)
{
    switch (vendor) {
    case PhoneVendor::samsung:
        return localized("Samsung Phone", "USBPeripheralService vendor name");
    case PhoneVendor::google:
        return localized("Pixel", "USBPeripheralService vendor name (Google)");
    case PhoneVendor::huawei:
        return localized("Huawei Phone", "USBPeripheralService vendor name");
    case PhoneVendor::xiaomi:
        return localized("Xiaomi Phone", "USBPeripheralService vendor name");
    case PhoneVendor::lg:
        return localized("LG Phone", "USBPeripheralService vendor name");
    case PhoneVendor::onePlus:
        return localized("OnePlus Phone", "USBPeripheralService vendor name");
    case PhoneVendor::sony:
        return localized("Sony Phone", "USBPeripheralService vendor name");
    case PhoneVendor::motorola:
        return localized("Motorola Phone", "USBPeripheralService vendor name");
    case PhoneVendor::htc:
        return localized("HTC Phone", "USBPeripheralService vendor name");
    case PhoneVendor::asus:
        return localized("Asus Phone", "USBPeripheralService vendor name");
    case PhoneVendor::oppo:
        return localized("Oppo Phone", "USBPeripheralService vendor name");
    case PhoneVendor::none:
        break;
    }
    return {};
}

USBPeripheralService::GenericCategory USBPeripheralService::genericCategory(const QString& key,
                                                                            std::int64_t deviceClass, double estimate)
{
    // The name always comes from the class: an unnamed device has an empty key, which no kind by name matches.
    ClassRow byClass = classRow(deviceClass);
    const char* icon = byClass.icon;
    double minimumWatts = byClass.minimumWatts;
    if (!key.isEmpty()) {
        // The first row wins: "phone power bank" is taken for a phone with at least 7 W, though
        // the last row matches too.
        const auto kind = std::find_if(kKindsByName.begin(), kKindsByName.end(),
                                       [&key](const KindRow& row) { return containsAny(key, row.words); });
        if (kind != kKindsByName.end()) {
            // The row replaces the class values even when its minimum is lower: class 6 asks for
            // 10 W, but "watch" brings that down to 2 W.
            icon = kind->icon;
            minimumWatts = kind->minimumWatts;
        }
    }
    // Equal values give the row's minimum; the two are the same number then.
    const double watts = estimate > minimumWatts ? estimate : minimumWatts;
    return GenericCategory{QString::fromLatin1(icon), std::move(byClass.name), watts};
}

QString USBPeripheralService::appleFallbackName()
{
    return localized("Apple Device", "USBPeripheralService generic Apple fallback name");
}

} // namespace power
