/*
 * Works out the sentence that tells the user which link, charger or cable, holds charging back,
 * and the titles of the two. The verdict is a chain of tests in a fixed order where the first
 * match returns, so a later test may rely on the earlier ones having failed. The titles go from
 * the most specific fact known down to a plain fallback and share one brand lookup. Watts are
 * rounded for the text, while ratings are compared unrounded.
 */
#include "foundation/Localized.h"
#include "power/ChargerCheckReader.h"
#include "power/ChargerCheckSnapshot.h"

using namespace foundation;

namespace power {

namespace {

using Case = ChargerCheckSnapshot::CableKind::Case;

// A cable is blamed only when the charger's rating clears what the cable carries by more than this (W), so a
// 65 W charger on a 60 W cable is not called capped.
constexpr double kCableCapMargin = 5;
// At or above this charge (%) a slow charge is the Mac's own top-off, not a small charger.
constexpr int kSlowChargePercentLimit = 95;

} // namespace

// No value means there is nothing to complain about; allGood is not returned from here. Each path
// through the draining block returns, so the cable and slow-charge tests after it see only a
// battery that is not draining.
std::optional<ChargerVerdict> ChargerCheckSnapshot::verdict(const ChargerVerdictInputs& inputs) const
{
    const long long rated = roundedWholeWatts(ratedWatts());

    // Our own forced discharge drains the battery on purpose; no link is to blame for it.
    if (inputs.isDischargingByUs) return std::nullopt;

    // Comes before the draining tests, which would otherwise blame the charger's size or the
    // cable. When the battery neither fills nor drains, this is passed over and only the cable
    // test further down can still give a verdict.
    if (charger.only5V && (inputs.isDraining || inputs.batteryCharging)) {
        return ChargerVerdict{ChargerWeakLink::charger,
                              localized(QStringLiteral("Only basic USB power on offer (15 W at most). Hubs and "
                                                       "monitors often do this."),
                                        "Charger Check verdict: port only offers 5 V USB power")};
    }

    if (inputs.isDraining) {
        // While the battery drains, this kind of cable is named before the charger, whatever the
        // charger's rating.
        if (cable.kind.is(Case::threeAmp)) {
            return ChargerVerdict{
                ChargerWeakLink::cable,
                localized(QStringLiteral("This setup tops out at 60 W. Cables without a 5 A chip carry 60 W at most, "
                                         "so try a 100 W or 240 W cable first."),
                          "Charger Check verdict: draining, unmarked cable may be the cap")};
        }
        // Rounded before the test so that the sentence never speaks of the other 0 W; an outflow
        // that rounds to 0 gets the sentence without a battery figure.
        const long long outflow = roundedWholeWatts(inputs.batteryOutflowWatts);
        if (outflow > 0) {
            return ChargerVerdict{
                ChargerWeakLink::charger,
                formatLocalized(
                    localized(QStringLiteral("The %1$lld W charger can't keep up, so the battery covers the other "
                                             "%2$lld W. A bigger charger keeps it topped up."),
                              "Charger Check verdict: plugged in but draining; %1$lld = charger watts, %2$lld = "
                              "watts the battery supplies"),
                    {rated, outflow})};
        }
        return ChargerVerdict{
            ChargerWeakLink::charger,
            formatLocalized(localized(QStringLiteral("The %lld W charger can't keep up with your Mac right now."),
                                      "Charger Check verdict: plugged in but draining; %lld = charger watts"),
                            {rated})};
    }

    const std::optional<double> cableLimit = cableWatts();
    const std::optional<double> nameplate = charger.nameplateWatts;
    // Both ratings must be known, and the Mac must be able to use more than the cable carries; an
    // unknown Mac maximum counts as able. With a 100 W charger, a 60 W cable and a 96 W Mac, 100 >
    // 65 and 65 < 96 blame the cable. With a Mac that takes 65 W, 65 < 65 fails and the cable is
    // not blamed.
    if (cableLimit && nameplate && *nameplate > *cableLimit + kCableCapMargin &&
        (!macMaxWatts || *cableLimit + kCableCapMargin < *macMaxWatts)) {
        return ChargerVerdict{
            ChargerWeakLink::cable,
            formatLocalized(
                localized(QStringLiteral("This cable tops out at %1$lld W. A 100 W or 240 W USB-C cable lets the "
                                         "charger give its full %2$lld W."),
                          "Charger Check verdict: cable caps the charger; %1$lld = cable watts, %2$lld = charger "
                          "watts"),
                {roundedWholeWatts(*cableLimit), roundedWholeWatts(*nameplate)})};
    }

    // Less than half of the Mac's maximum counts as small: for 96 W, a 45 W charger is reported
    // and a 48 W one is not. Without a known maximum there is nothing to compare with.
    if (inputs.batteryCharging && inputs.percent < kSlowChargePercentLimit && macMaxWatts &&
        ratedWatts() < *macMaxWatts / 2) {
        return ChargerVerdict{
            ChargerWeakLink::charger,
            formatLocalized(localized(QStringLiteral("Charging slowly. This %1$lld W charger is well under the "
                                                     "%2$lld W your Mac can take."),
                                      "Charger Check verdict: small charger; %1$lld = charger watts, %2$lld = Mac "
                                      "max watts"),
                            {rated, roundedWholeWatts(*macMaxWatts)})};
    }

    // Also reached when a figure the tests need is unknown, so no verdict does not prove a good
    // match.
    return std::nullopt;
}

QString ChargerCheckSnapshot::chargerTitle() const
{
    const long long rated = roundedWholeWatts(ratedWatts());
    if (charger.name) return *charger.name;
    // Must come before the brand: the branded title would give the watts offered through the cable
    // as if they were the full rating.
    if (ratingHidden()) {
        return formatLocalized(localized(QStringLiteral("%lld W+ USB-C charger"),
                                         "Charger Check: charger title when a basic cable hides its real rating; "
                                         "%lld = watts it offers through that cable"),
                               {rated});
    }
    if (charger.vendorID) {
        if (const std::optional<QString> brand = ChargerCheckReader::brandName(*charger.vendorID)) {
            return formatLocalized(localized(QStringLiteral("%1$@ %2$lld W charger"),
                                             "Charger Check: charger title; %1$@ = brand, %2$lld = watts"),
                                   {*brand, rated});
        }
    }
    if (connector == Connector::magSafe) {
        return formatLocalized(
            localized(QStringLiteral("%lld W MagSafe charger"), "Charger Check: charger title; %lld = watts"), {rated});
    }
    // An unknown connector gets this title too.
    return formatLocalized(
        localized(QStringLiteral("%lld W USB-C charger"), "Charger Check: charger title; %lld = watts"), {rated});
}

QString ChargerCheckSnapshot::cableTitle() const
{
    // Each kind except marked returns a fixed text inside the switch; only marked goes on to the
    // title made from watts and, if known, the brand.
    switch (cable.kind.value) {
    case Case::fiveAmp:
    case Case::notLimiting:
        return localized(QStringLiteral("USB-C cable"),
                         "Charger Check: cable title when its rating doesn't matter for this charger");
    case Case::threeAmp:
        return localized(QStringLiteral("60 W cable"), "Charger Check: cable title for a cable limited to 3 A");
    case Case::magSafe:
        return localized(QStringLiteral("MagSafe cable"), "Charger Check: cable title");
    case Case::unknown:
        return localized(QStringLiteral("Unknown cable"), "Charger Check: cable title");
    case Case::marked:
        break;
    }
    // A marked cable always has its watts.
    const long long watts = roundedWholeWatts(cableWatts().value_or(0));
    if (cable.vendorID) {
        if (const std::optional<QString> brand = ChargerCheckReader::brandName(*cable.vendorID)) {
            return formatLocalized(localized(QStringLiteral("%1$@ %2$lld W cable"),
                                             "Charger Check: cable title; %1$@ = brand, %2$lld = watts"),
                                   {*brand, watts});
        }
    }
    return formatLocalized(localized(QStringLiteral("%lld W cable"), "Charger Check: cable title; %lld = watts"),
                           {watts});
}

// An ID not listed gives no value, and both titles then leave the brand out. phoneVendor() in
// power/USBDeviceNames.cpp has a list of its own, so an ID added here is not known there.
std::optional<QString> ChargerCheckReader::brandName(int vendorID)
{
    switch (vendorID) {
    case 0x03F0:
        return QStringLiteral("HP");
    case 0x045E:
        return QStringLiteral("Microsoft");
    case 0x04E8:
        return QStringLiteral("Samsung");
    case 0x050D:
        return QStringLiteral("Belkin");
    case 0x054C:
        return QStringLiteral("Sony");
    case 0x05AC:
        return QStringLiteral("Apple");
    case 0x0B05:
        return QStringLiteral("ASUS");
    case 0x1004:
        return QStringLiteral("LG");
    case 0x12D1:
        return QStringLiteral("Huawei");
    case 0x17EF:
        return QStringLiteral("Lenovo");
    case 0x18D1:
        return QStringLiteral("Google");
    case 0x2717:
        return QStringLiteral("Xiaomi");
    case 0x291A:
        return QStringLiteral("Anker");
    case 0x413C:
        return QStringLiteral("Dell");
    default:
        return std::nullopt;
    }
}

} // namespace power
