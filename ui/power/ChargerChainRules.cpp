/*
 * Turns one ChargerChainInputs into the texts of the charger, cable and Mac chain: short values
 * for the chips, and title, icon, facts and an explanation for the detail of a chosen link. The
 * functions keep no state; they read the charger snapshot together with the live figures and the
 * weak link that the caller supplies. Chip and detail functions read the same inputs
 * independently, so a change to one case usually needs its counterpart changed too. Missing
 * figures travel as NaN and come out as a dash in wattsText.
 */
#include "ui/power/ChargerChainRules.h"

#include "foundation/Localized.h"
#include "power/ChargerCheckReader.h"
#include "ui/kit/RawEnum.h"
#include "ui/kit/SymbolName.h"

#include <QtCore/QStringList>

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

using namespace kit;
using namespace foundation;
using namespace power;

namespace powerui {

namespace {

using Case = ChargerCheckSnapshot::CableKind::Case;

// Both conversions below use this one table, so a link turned into its string comes back as the
// same link. Changing a string breaks values already written with it.
constexpr std::array<RawCase<ChargerChainLink>, 3> kLinkCases{{
    {ChargerChainLink::charger, "charger"},
    {ChargerChainLink::cable, "cable"},
    {ChargerChainLink::mac, "mac"},
}};

const QString kDash = QStringLiteral("\u2014");

// The not-looked-up number texts: always a decimal point, whatever the locale.
QString printed(const char* format, double a)
{
    // snprintf never writes past the buffer: a longer result is cut to 63 characters and still
    // ends in a terminator. `format` must hold exactly one conversion for a double, as the
    // compiler cannot check it through this parameter.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return QString::fromUtf8(buffer);
}

// The same for a format with two double conversions, filled in the order `a`, `b`.
QString printed(const char* format, double a, double b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return QString::fromUtf8(buffer);
}

QString ratedLabel()
{
    return localized(QStringLiteral("Rated"), "Charger Check detail row: rated power");
}

// Whole voltages on offer, ascending, when the charger offers more than one after rounding.
std::optional<QString> offeredVoltages(const ChargerCheckSnapshot::Charger& charger)
{
    // The set does both jobs, sorting and removing duplicates: offers of 20, 5, 9 and 9 volts
    // become "5 V, 9 V, 20 V". The rounding helper is named for watts but serves for volts here.
    std::set<long long> volts;
    for (const ChargerCheckSnapshot::PDOption& option : charger.options) {
        volts.insert(roundedWholeWatts(option.volts));
    }
    // A single voltage, or an empty offer list, gives no text, and chargerDetail then leaves the
    // whole row out.
    if (volts.size() < 2) return std::nullopt;
    QStringList texts;
    for (long long v : volts) {
        texts << QString::number(v) + QStringLiteral(" V");
    }
    return texts.join(QStringLiteral(", "));
}

// Picks one explanation, and the order decides when several conditions hold. A hidden rating comes
// first: a Mac that drains its battery on a basic cable is told about the cable, not to buy a
// bigger charger.
QString chargerWhy(const ChargerChainInputs& inputs)
{
    const ChargerCheckSnapshot& snapshot = inputs.snapshot;
    if (snapshot.ratingHidden()) {
        return localized(QStringLiteral("This cable carries 60 W at most, so the charger holds back and hides its full "
                                        "rating. With a 100 W or 240 W cable, Ambrel can show what it can really do."),
                         "Charger Check charger detail: basic cable hides the real rating");
    }
    if (inputs.isDraining) {
        return formatLocalized(
            localized(QStringLiteral("Your Mac is using more power than this charger can give, so the battery makes up "
                                     "the other %lld W. A bigger charger keeps it topped up."),
                      "Charger Check charger detail: draining explanation; %lld = watts from battery"),
            {roundedWholeWatts(inputs.batteryOutflowWatts)});
    }
    if (snapshot.charger.only5V) {
        return localized(QStringLiteral("This port only offers basic 5 V USB power. Hubs, monitors and phone chargers "
                                        "often do this."),
                         "Charger Check charger detail: 5 V only explanation");
    }
    const double rated = snapshot.ratedWatts();
    // The gap of 3 W allows for normal loss. With a 96 W rating, 60 W delivered is below 93 and
    // gets the "only takes what it needs" text, while 94 W falls through to the one about running
    // close to the rating.
    if (inputs.deliveringWatts > 0.5 && inputs.deliveringWatts < rated - 3) {
        return formatLocalized(
            localized(QStringLiteral("Your Mac only takes what it needs. A %lld W charger runs near its rating only "
                                     "when the battery is low and the Mac is busy, and a little is always lost as "
                                     "heat."),
                      "Charger Check charger detail: why delivery is below rating; %lld = rated watts"),
            {roundedWholeWatts(rated)});
    }
    return localized(QStringLiteral("This charger is running close to its rating. A watt or two always goes to heat in "
                                    "the charger and cable, so you'll rarely see the exact number."),
                     "Charger Check charger detail: running near rating");
}

} // namespace

QString chargerChainLinkRawValue(ChargerChainLink link)
{
    return rawOfCase(kLinkCases, link);
}

std::optional<ChargerChainLink> chargerChainLinkFromRawValue(const QString& raw)
{
    return caseFromRaw(kLinkCases, raw);
}

namespace ChargerChainRules {

QString wattsText(double watts)
{
    // NaN and infinity have no whole number to round to, so they must be caught before the
    // conversion. Callers rely on this and pass NAN for a figure they lack.
    if (!std::isfinite(watts)) return kDash;
    return formatLocalized(localized(QStringLiteral("%lld W"), "Watts value, e.g. '96 W'"), {roundedWholeWatts(watts)});
}

QString dataSpeedText(int code)
{
    // Speeds that are just a number and a unit are not localized; the one with a name is. A code
    // outside the list gives a dash rather than a guess, and cableDetail still shows its row.
    switch (code) {
    case 0:
        return localized(QStringLiteral("USB 2 (480 Mbps)"), "Cable data speed");
    case 1:
        return QStringLiteral("5 Gbps");
    case 2:
        return QStringLiteral("10 Gbps");
    case 3:
        return QStringLiteral("40 Gbps");
    case 4:
        return QStringLiteral("80 Gbps");
    default:
        return kDash;
    }
}

QString chipTitle(ChargerChainLink link)
{
    switch (link) {
    case ChargerChainLink::charger:
        return localized(QStringLiteral("Charger"), "Charger Check chain chip: the power brick");
    case ChargerChainLink::cable:
        return localized(QStringLiteral("Cable"), "Charger Check chain chip: the charging cable");
    case ChargerChainLink::mac:
        return localized(QStringLiteral("Mac takes"), "Charger Check chain chip: most power this Mac accepts");
    }
    // Reached only by a value that is none of the named links, which an enum can hold after a
    // cast; the chip then has an empty title.
    return {};
}

QString chargerValue(const ChargerChainInputs& inputs)
{
    const ChargerCheckSnapshot& snapshot = inputs.snapshot;
    // The 5 V test comes before the hidden rating here, while chargerWhy tests them the other way
    // round. If both hold, the chip says "5 V only" and the detail explains the cable.
    if (snapshot.charger.only5V) {
        return localized(QStringLiteral("5 V only"), "Charger Check chain chip value: plain USB power");
    }
    if (snapshot.ratingHidden()) {
        // The plus sign marks a lower bound: a known 60 W with the real rating hidden reads "60
        // W+", which matches the "At least 60 W" row in chargerDetail.
        return formatLocalized(
            localized(QStringLiteral("%lld W+"), "Charger Check chip value: at least this many watts, e.g. '60 W+'"),
            {roundedWholeWatts(snapshot.ratedWatts())});
    }
    return wattsText(snapshot.ratedWatts());
}

QString cableValue(const ChargerChainInputs& inputs)
{
    // The weak link overrides the kind, so a marked or MagSafe cable also reads "Limiting" when it
    // is the one that slows charging.
    if (inputs.weakLink == ChargerWeakLink::cable) {
        return localized(QStringLiteral("Limiting"),
                         "Charger Check cable chip value: the cable is slowing charging down");
    }
    switch (inputs.snapshot.cable.kind.value) {
    case Case::threeAmp:
        return localized(QStringLiteral("Up to 60 W"),
                         "Charger Check cable chip value: basic cable, carries 60 W at most");
    case Case::magSafe:
        return QStringLiteral("MagSafe");
    case Case::unknown:
        // While the reading settles, the ellipsis says that an answer may still come; afterwards
        // the dash says there is none. cableDetail splits its explanation on the same flag.
        return inputs.isSettling ? QStringLiteral("\u2026") : kDash;
    // These three kinds share the "OK" below the switch: once the weak-link test has passed, none
    // of them holds the charger back, and their differences are left to the detail.
    case Case::marked:
    case Case::fiveAmp:
    case Case::notLimiting:
        break;
    }
    return localized(QStringLiteral("OK"), "Charger Check cable chip value: cable is not limiting this charger");
}

QString macValue(const ChargerChainInputs& inputs)
{
    // An unset maximum becomes NAN and so a dash, which lets macDetail use this without asking
    // showsMacChip first.
    return wattsText(inputs.snapshot.macMaxWatts.value_or(NAN));
}

bool showsMacChip(const ChargerChainInputs& inputs)
{
    return inputs.snapshot.macMaxWatts.has_value();
}

bool isWeak(const ChargerChainInputs& inputs, ChargerChainLink link)
{
    switch (link) {
    case ChargerChainLink::charger:
        return inputs.weakLink == ChargerWeakLink::charger;
    case ChargerChainLink::cable:
        return inputs.weakLink == ChargerWeakLink::cable;
    case ChargerChainLink::mac:
        // The Mac sets the upper limit of the chain but is never marked as its weak link.
        return false;
    }
    return false;
}

bool isConnectorWeak(const ChargerChainInputs& inputs, ChargerChainLink before)
{
    // True for one link only: a weak cable marks the connector identified by the cable as well as
    // the cable's own chip. A weak charger marks its chip and no connector.
    return before == ChargerChainLink::cable && inputs.weakLink == ChargerWeakLink::cable;
}

// The rated row is always present; the others appear only when there is something to report, so
// the number of facts varies between one and four. The order of the calls is the order of the
// rows.
ChargerLinkContent chargerDetail(const ChargerChainInputs& inputs)
{
    const ChargerCheckSnapshot& snapshot = inputs.snapshot;
    const ChargerCheckSnapshot::Charger& charger = snapshot.charger;
    ChargerLinkContent content;
    content.icon = ("powerplug.fill"_sym).toString();
    content.title = snapshot.chargerTitle();
    content.weak = inputs.weakLink == ChargerWeakLink::charger;

    const double rated = snapshot.ratedWatts();
    content.facts.emplace_back(
        ratedLabel(), snapshot.ratingHidden()
                          ? formatLocalized(localized(QStringLiteral("At least %lld W"),
                                                      "Charger Check rated value when a basic cable hides the real "
                                                      "rating"),
                                            {roundedWholeWatts(rated)})
                          : wattsText(rated));
    // The same threshold as in chargerWhy: a reading of 0.5 W or less counts as no delivery, so
    // 0.4 W adds no row instead of one that shows a rounded value near zero.
    if (inputs.deliveringWatts > 0.5) {
        content.facts.emplace_back(
            localized(QStringLiteral("Giving now"), "Charger Check detail row: power delivered right now"),
            wattsText(inputs.deliveringWatts));
    }
    // The system's index is not checked against the offers, so one beyond them shows no row.
    if (charger.activeOptionIndex && *charger.activeOptionIndex >= 0 &&
        static_cast<std::size_t>(*charger.activeOptionIndex) < charger.options.size()) {
        // Bounds are settled at this point, so the access cannot run past the offers. An option of
        // 20 V and 4.7 A reads "20 V · 4.7 A": volts without decimals, amps with one.
        const ChargerCheckSnapshot::PDOption& option = charger.options[*charger.activeOptionIndex];
        content.facts.emplace_back(
            localized(QStringLiteral("Connected at"), "Charger Check detail row: negotiated voltage and current"),
            printed("%.0f V \u00B7 %.1f A", option.volts, option.amps));
    }
    // These are all the voltages on offer, whereas the row before it shows the one in use.
    if (const std::optional<QString> offers = offeredVoltages(charger)) {
        content.facts.emplace_back(
            localized(QStringLiteral("Offers"), "Charger Check detail row: voltages the charger offers"), *offers);
    }
    content.why = chargerWhy(inputs);
    return content;
}

// How much can be said depends on how the cable is known: a marked cable has figures of its own,
// the 3 A and 5 A kinds get a fixed rating text, and the rest have an explanation without facts.
// The weak flag is set from the inputs before the switch, whatever the kind.
ChargerLinkContent cableDetail(const ChargerChainInputs& inputs)
{
    const ChargerCheckSnapshot& snapshot = inputs.snapshot;
    const ChargerCheckSnapshot::CableKind& kind = snapshot.cable.kind;
    ChargerLinkContent content;
    content.icon = ("cable.connector"_sym).toString();
    content.title = snapshot.cableTitle();
    content.weak = inputs.weakLink == ChargerWeakLink::cable;

    switch (kind.value) {
    case Case::marked: {
        // A marked cable whose wattage cannot be worked out still gets its row, with a dash as the
        // value.
        content.facts.emplace_back(ratedLabel(), wattsText(snapshot.cableWatts().value_or(NAN)));
        // Amps, volts, speed and the active flag are read in this case only; other kinds must not
        // be assumed to fill them in.
        content.facts.emplace_back(localized(QStringLiteral("Current"), "Charger Check cable detail row: max current"),
                                   printed("%.0f A", kind.maxAmps));
        content.facts.emplace_back(localized(QStringLiteral("Voltage"), "Charger Check cable detail row: max voltage"),
                                   printed("%.0f V", kind.maxVolts));
        content.facts.emplace_back(localized(QStringLiteral("Data"), "Charger Check cable detail row: data speed"),
                                   dataSpeedText(kind.usbSpeed));
        // Only an active cable gets a type row; a passive one has none, rather than a row that
        // says so.
        if (kind.active) {
            content.facts.emplace_back(localized(QStringLiteral("Type"), "Charger Check cable detail row: cable type"),
                                       localized(QStringLiteral("Active cable"), "Charger Check cable type value"));
        }
        if (snapshot.cable.vendorID) {
            // The maker's row needs both a vendor ID and a brand name known for it. An ID without
            // a name is left out, so no bare number reaches the user.
            if (const std::optional<QString> brand = ChargerCheckReader::brandName(*snapshot.cable.vendorID)) {
                content.facts.emplace_back(
                    localized(QStringLiteral("Made by"), "Charger Check cable detail row: manufacturer"), *brand);
            }
        }
        content.why = localized(QStringLiteral("Cables that carry more than 60 W have a tiny chip with their rating. "
                                               "Your Mac read this one directly."),
                                "Charger Check cable detail: e-marker explanation");
        break;
    }
    case Case::fiveAmp:
        // The rating is a wording, not a figure, because this kind rests on what the charger does
        // and not on values read from the cable. It therefore bypasses wattsText.
        content.facts.emplace_back(ratedLabel(),
                                   localized(QStringLiteral("100 W or more"), "Charger Check cable rating: 5 A cable"));
        content.why = localized(QStringLiteral("Your charger read this cable's chip itself, so your Mac can't see its "
                                               "brand or exact rating. The charger is sending full power through it, "
                                               "so the cable isn't slowing you down."),
                                "Charger Check cable detail: charger read the cable chip, rating at least 100 W");
        break;
    case Case::threeAmp:
        // "About" fits here because the limit is inferred from the charger holding itself to 3 A:
        // 20 V × 3 A makes the 60 W. The chip states the same limit as "Up to 60 W".
        content.facts.emplace_back(ratedLabel(),
                                   localized(QStringLiteral("About 60 W"), "Charger Check cable rating: 3 A cable"));
        content.why = localized(QStringLiteral("The charger capped itself at 3 A, the limit for cables without a 5 A "
                                               "chip. If your charger is rated higher, a 100 W or 240 W cable lets it "
                                               "charge faster."),
                                "Charger Check cable detail: 3 A limited cable");
        break;
    // No facts are added, since a charger this small says nothing about what the cable could
    // carry.
    case Case::notLimiting:
        content.why = localized(QStringLiteral("This charger doesn't need a high-power cable, so any USB-C cable "
                                               "carries its full power. Ambrel can see a cable's rating once a charger "
                                               "asks for more."),
                                "Charger Check cable detail: cable not limiting a small charger");
        break;
    case Case::magSafe:
        content.why = localized(QStringLiteral("MagSafe cables are made for their charger and carry its full power."),
                                "Charger Check cable detail: MagSafe");
        break;
    case Case::unknown:
        // Settling and an unknown port have the same kind and differ only by this flag, so it must
        // go false once reading ends, or the text keeps promising a result.
        content.why =
            inputs.isSettling
                ? localized(QStringLiteral("Checking the cable. This takes a few seconds after plugging in."),
                            "Charger Check cable detail: still reading")
                : localized(QStringLiteral("Ambrel can't tell which port is charging your Mac right now, so it can't "
                                           "check the cable."),
                            "Charger Check cable detail: unknown port");
        break;
    }
    return content;
}

// The weak flag is not touched here, in keeping with isWeak, which answers false for the Mac.
ChargerLinkContent macDetail(const ChargerChainInputs& inputs)
{
    ChargerLinkContent content;
    content.icon = ("laptopcomputer"_sym).toString();
    content.title = localized(QStringLiteral("Your Mac"), "Charger Check Mac detail title");
    // This row is added even when the maximum is unknown and then shows a dash; showsMacChip lets
    // a caller leave the whole link out in that case.
    content.facts.emplace_back(
        localized(QStringLiteral("Takes up to"), "Charger Check Mac detail row: max charging power"), macValue(inputs));
    content.why = localized(QStringLiteral("The most power this Mac accepts, and what it pulls when the battery is low "
                                           "and the Mac is busy. A bigger charger is safe: your Mac only takes what "
                                           "it can use. A smaller one charges slower, or can't keep up under load."),
                            "Charger Check Mac detail explanation");
    return content;
}

ChargerLinkContent detail(const ChargerChainInputs& inputs, ChargerChainLink link)
{
    // Each link's content is built anew on every call, so a caller asks again after the inputs
    // change. A value outside the three links gives empty content instead of undefined behaviour
    // from a missing return.
    switch (link) {
    case ChargerChainLink::charger:
        return chargerDetail(inputs);
    case ChargerChainLink::cable:
        return cableDetail(inputs);
    case ChargerChainLink::mac:
        return macDetail(inputs);
    }
    return {};
}

} // namespace ChargerChainRules

} // namespace powerui
