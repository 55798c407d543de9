/*
 * Turns what is known of an iPhone or iPad into the figures its page shows and into a plain-text
 * report. IOSDevicePageState::of() gathers the service's state, selectedIOSDevice() picks a device
 * from a list, and iosMessageCards() decides from both which notices appear; once a battery has
 * been read, iosBatteryStats() and iosBatterySections() turn it into cards and rows. A missing
 * reading becomes a dash on a statistics card and an empty string in a section, where addRow()
 * drops it. Page text is localized, while the report has fixed English labels. IOSCopyFeedback
 * alone keeps state between calls: the value last copied and the timers that clear it.
 */
#include "ui/devices/IOSDevicePageRules.h"

#include "devices/mobile/IOSDeviceService.h"
#include "foundation/Localized.h"
#include "foundation/SupportMail.h"
#include "platform/UserDefaults.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <cmath>

using namespace kit;
using namespace foundation;
using namespace devices;

namespace devicesui {

namespace {

const QString kDash = QStringLiteral("—");

// A device that gives no name goes by its model, so that the pairing texts still have something to
// call it.
QString displayName(const IOSDevice& device)
{
    return device.name.isEmpty() ? device.marketingName : device.name;
}

// Groups digits the way the user's locale does: 3274 becomes "3,274" in US English and "3.274" in
// German.
QString grouped(std::int64_t value)
{
    return QLocale().toString(static_cast<qlonglong>(value));
}

QString milliampHours(std::int64_t value)
{
    return grouped(value) + QStringLiteral(" mAh");
}

QString milliamps(std::int64_t value)
{
    return grouped(value) + QStringLiteral(" mA");
}

// Takes volts, not millivolts. 3.8714 becomes "3.871 V" in US English and "3,871 V" in German.
QString volts(double value)
{
    return QLocale().toString(value, 'f', 3) + QStringLiteral(" V");
}

QString celsius(double value)
{
    return QLocale().toString(value, 'f', 1) + QStringLiteral("°C");
}

// Takes a number that is already rounded and writes it without locale rules, so the page and the
// report show a percentage alike.
QString percent(std::int64_t value)
{
    return QString::number(value) + u'%';
}

// Decimal units, as the device's own storage figure counts them.
QString storageText(std::int64_t bytes)
{
    // Dividing by 1e9 rather than by 2^30 makes 128,000,000,000 bytes come out as "128 GB".
    const double gigabytes = static_cast<double>(bytes) / 1e9;
    // Three significant digits without trailing zeros: 2,000,000,000,000 bytes are 2000 GB and
    // read "2 TB", while 1,024,000,000,000 read "1.02 TB" in US English.
    if (gigabytes >= 1000) return QLocale().toString(gigabytes / 1000, 'g', 3) + QStringLiteral(" TB");
    return QString::number(std::llround(gigabytes)) + QStringLiteral(" GB");
}

// Full charge against design, when both are known.
std::optional<std::int64_t> computedHealth(const IOSBattery& battery)
{
    // Zero or less counts as unknown, which also keeps the division away from zero. 2950 of 3274
    // mAh is 90.1 and gives 90. The result is not capped: a battery that holds 3350 of 3274 mAh
    // gives 102.
    if (battery.designCapacity <= 0 || battery.fullChargeCapacity <= 0) return std::nullopt;
    return std::llround(100.0 * static_cast<double>(battery.fullChargeCapacity) /
                        static_cast<double>(battery.designCapacity));
}

// Prefers the level in uiChargePercent and works one out from remaining over full charge only when
// there is none. Either way the result lies between 0 and 100.
std::optional<std::int64_t> chargePercent(const IOSBattery& battery)
{
    // llround() gives no defined result for NaN or infinity, so a level that is not finite is
    // treated as not reported.
    if (battery.uiChargePercent && std::isfinite(*battery.uiChargePercent))
        return std::clamp<std::int64_t>(std::llround(*battery.uiChargePercent), 0, 100);
    // A remaining charge of 0 is a valid reading of an empty battery, so only a negative one is
    // refused; a full charge of 0 would be a division by zero.
    if (battery.fullChargeCapacity <= 0 || battery.currentCapacity < 0) return std::nullopt;
    // 1480 of 2950 mAh is 50.2 and gives 50. The clamp matters when the remaining charge exceeds
    // the full charge: 3000 of 2950 mAh rounds to 102 and is shown as 100.
    return std::clamp<std::int64_t>(std::llround(100.0 * static_cast<double>(battery.currentCapacity) /
                                                 static_cast<double>(battery.fullChargeCapacity)),
                                    0, 100);
}

// Charging is tested first, because a charging device is normally plugged in too and would
// otherwise read "on power".
QString powerCaption(const IOSBattery& battery)
{
    if (battery.isCharging) return localized(QStringLiteral("charging"), "IOSDeviceView charge caption");
    if (battery.externalConnected)
        return localized(QStringLiteral("on power"), "IOSDeviceView charge caption: plugged in, not charging");
    return localized(QStringLiteral("on battery"), "IOSDeviceView charge caption");
}

// Product families count up by generation: "iPhone16,1" is the iPhone 15 Pro.
std::optional<int> iPhoneFamily(const QString& productType)
{
    // Compiled once and kept for later calls. The anchors make the whole text count, so "iPad14,1"
    // or a bare "iPhone" gives no family.
    static const QRegularExpression pattern(QStringLiteral("^iPhone(\\d+),\\d+$"));
    const QRegularExpressionMatch match = pattern.match(productType);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const int family = match.captured(1).toInt(&ok);
    // The pattern lets through a run of digits too long for an int; toInt() then reports failure
    // and the family is unknown.
    return ok ? std::optional(family) : std::nullopt;
}

// What a pairing card says for a state: its text is a format of the device's name and, for a failure, the error.
struct PairingCopy {
    SymbolName icon;
    SystemColor tint;
    QString title;
    QString format;
};

// Returns the text still holding its placeholders; pairingCard() fills them in. Title and text are
// translated here, so the result belongs to the language in use at the time of the call.
PairingCopy pairingCopy(IOSPairingState::Kind kind)
{
    const char* title = "IOSDeviceView pairing card title";
    switch (kind) {
    case IOSPairingState::Kind::awaitingTrust:
        return {"lock.shield.fill"_sym, SystemColor::blue, localized(QStringLiteral("Tap Trust on your device"), title),
                localized(QStringLiteral("Unlock %@ and tap Trust when it asks whether to trust this Mac."),
                          "IOSDeviceView pairing card text: awaiting Trust; %@ is the device name")};
    case IOSPairingState::Kind::awaitingPasscode:
        return {
            "key.fill"_sym, SystemColor::blue, localized(QStringLiteral("Unlock your device"), title),
            localized(QStringLiteral("%@ is locked. Enter its passcode and keep it unlocked while Ambrel reads it."),
                      "IOSDeviceView pairing card text: awaiting passcode; %@ is the device name")};
    case IOSPairingState::Kind::denied:
        return {"xmark.octagon.fill"_sym, SystemColor::red,
                localized(QStringLiteral("This Mac was not trusted"), title),
                localized(QStringLiteral("%@ declined the connection. Unplug it, plug it back in and tap Trust."),
                          "IOSDeviceView pairing card text: denied; %@ is the device name")};
    case IOSPairingState::Kind::notPaired:
        return {"lock.shield.fill"_sym, SystemColor::orange,
                localized(QStringLiteral("Not paired with this Mac"), title),
                localized(QStringLiteral("Connect %@ with a cable, unlock it and tap Trust."),
                          "IOSDeviceView pairing card text: not paired; %@ is the device name")};
    case IOSPairingState::Kind::unreachable:
        return {
            "antenna.radiowaves.left.and.right.slash"_sym, SystemColor::orange,
            localized(QStringLiteral("Device not reachable"), title),
            localized(QStringLiteral("%@ stopped answering. Check the cable, or keep it on the same Wi-Fi network."),
                      "IOSDeviceView pairing card text: unreachable; %@ is the device name")};
    // `ready` has no text of its own, as iosMessageCards() asks for a pairing card only for the
    // other kinds. With no default label a compiler can warn about a kind added later, which would
    // end up at the failure text below.
    case IOSPairingState::Kind::failed:
    case IOSPairingState::Kind::ready:
        break;
    }
    // The placeholders are numbered so that a translation may put the error before the name.
    return {"exclamationmark.circle.fill"_sym, SystemColor::red, localized(QStringLiteral("Pairing failed"), title),
            localized(QStringLiteral("%1$@ answered with “%2$@”. Unplug it, plug it back in and press Refresh."),
                      "IOSDeviceView pairing card text: failed; %1$@ is the device name, %2$@ the error")};
}

IOSMessageCard pairingCard(const IOSDevice& device)
{
    const PairingCopy copy = pairingCopy(device.pairing.kind());
    // Every format takes the name first; only the failure's goes on to the error.
    return {IOSMessageCard::Kind::pairing, copy.icon, copy.title,
            formatLocalized(copy.format, {displayName(device), device.pairing.text()}), copy.tint};
}

// An empty value means "nothing to show" and adds no row. Callers can therefore pass each reading
// along without testing it, and a section without any reading ends up with no rows.
void addRow(std::vector<IOSRowFigure>& rows, const QString& label, const QString& value, bool copyable)
{
    if (!value.isEmpty()) rows.push_back({label, value, copyable});
}

} // namespace

// The values are matched to the struct by position, so their order must follow its declaration.
// The rules below work on the result instead of asking the service again.
IOSDevicePageState IOSDevicePageState::of(const IOSDeviceService& service)
{
    return {service.devices(), service.lastError(), service.toolsAvailable(), service.isRefreshing(),
            service.connecting()};
}

// A selection that matches no device falls back to the first one, so the result is empty only when
// the list is. The device is returned as a copy and does not depend on the vector afterwards.
std::optional<IOSDevice> selectedIOSDevice(const std::vector<IOSDevice>& devices,
                                           const std::optional<QString>& selectedUDID)
{
    if (selectedUDID)
        for (const IOSDevice& device : devices)
            if (device.udid == *selectedUDID) return device;
    if (devices.empty()) return std::nullopt;
    return devices.front();
}

// Whatever is not exactly "iPadOS" gets the phone symbol, an empty system name included.
SymbolName iosDeviceSymbol(const IOSDevice& device)
{
    return device.osName == QLatin1String("iPadOS") ? "ipad"_sym : "iphone.gen3"_sym;
}

QString iosDeviceSystemLine(const IOSDevice& device)
{
    // trimmed() removes the joining space when the name or the version is missing, and leaves an
    // empty line when both are.
    QString line = (device.osName + u' ' + device.osVersion).trimmed();
    // The separator goes in only when something stands before it: a system line "iOS" becomes "iOS
    // · 128 GB", an empty one just "128 GB". A size of zero counts as unknown.
    if (device.storageBytes && *device.storageBytes > 0)
        line += (line.isEmpty() ? QString() : QStringLiteral(" · ")) + storageText(*device.storageBytes);
    return line;
}

// Shows the model's name, not the one its owner gave the device.
QString iosDevicePickerLabel(const std::optional<IOSDevice>& selected)
{
    if (selected) return selected->marketingName;
    return localized(QStringLiteral("Device"), "IOSDeviceView device picker fallback label");
}

QString iosPageSupportAddress(const platform::UserDefaults& defaults)
{
    return SupportMail::supportAddress(defaults);
}

// The subject is written percent-encoded, with %20 for each space, because it is part of the URL
// text that QUrl parses. The address goes in unchanged, so it must already be fit for a URL.
QUrl intelContactMailUrl(const QString& supportAddress)
{
    return QUrl(QStringLiteral("mailto:") + supportAddress + QStringLiteral("?subject=Ambrel%20on%20Intel"));
}

// Gives at most two cards: the error, which does not hold back what follows, and then one about
// connecting, a missing device, pairing or a missing battery. The early returns keep those four
// from appearing together. The list is empty when there is no error and a ready device has its
// battery.
std::vector<IOSMessageCard> iosMessageCards(const IOSDevicePageState& state, const std::optional<IOSDevice>& selected)
{
    std::vector<IOSMessageCard> cards;
    if (state.lastError)
        cards.push_back({IOSMessageCard::Kind::error, "exclamationmark.triangle.fill"_sym,
                         localized(QStringLiteral("Couldn't read your devices"), "IOSDeviceView error card title"),
                         *state.lastError, SystemColor::orange});
    // True while there is nothing to show yet. A device held up at pairing does not count, so its
    // card saying what to do stays in view while the service is connecting; nor does one whose
    // battery is already read, so no connecting card joins its figures.
    const bool waitingForBattery =
        !selected || (selected->pairing.kind() == IOSPairingState::Kind::ready && !selected->battery);
    if (state.connecting && waitingForBattery) {
        cards.push_back({IOSMessageCard::Kind::connecting, "cable.connector"_sym,
                         localized(QStringLiteral("Connecting…"), "IOSDeviceView connecting card title"),
                         localized(QStringLiteral("Reading the device. Keep it unlocked and connected."),
                                   "IOSDeviceView connecting card text"),
                         SystemColor::blue});
        return cards;
    }
    // Missing tools take precedence over the advice to connect a device, which would not help
    // without them.
    if (!selected) {
        if (!state.toolsAvailable)
            cards.push_back(
                {IOSMessageCard::Kind::noReader, "wrench.and.screwdriver.fill"_sym,
                 localized(QStringLiteral("No device reader found"), "IOSDeviceView no-reader card title"),
                 localized(QStringLiteral("Ambrel needs the libimobiledevice tools to read an iPhone or iPad on this "
                                          "Mac. Install them, then press Refresh."),
                           "IOSDeviceView no-reader card text"),
                 SystemColor::orange});
        else
            cards.push_back(
                {IOSMessageCard::Kind::noDevice, "ipad.and.iphone"_sym,
                 localized(QStringLiteral("No iPhone or iPad connected"), "IOSDeviceView empty card title"),
                 localized(QStringLiteral("Connect one with a cable and unlock it. Devices set up for Wi-Fi sync "
                                          "show up while they are on the same network."),
                           "IOSDeviceView empty card text"),
                 SystemColor::secondaryLabel});
        return cards;
    }
    // Pairing comes before the missing battery, as it is the step the user has to settle first.
    if (selected->pairing.kind() != IOSPairingState::Kind::ready) {
        cards.push_back(pairingCard(*selected));
    } else if (!selected->battery) {
        // The reason recorded for the failed read is more telling than the general text. An empty
        // reason counts as none, so the card is not left without an explanation.
        cards.push_back(
            {IOSMessageCard::Kind::noBattery, "battery.0"_sym,
             localized(QStringLiteral("Battery details unavailable"), "IOSDeviceView no-battery card title"),
             selected->batteryReadDetail && !selected->batteryReadDetail->isEmpty()
                 ? *selected->batteryReadDetail
                 : localized(QStringLiteral("The device did not report its battery. Keep it unlocked "
                                            "and press Refresh."),
                             "IOSDeviceView no-battery card text"),
             SystemColor::secondaryLabel});
    }
    return cards;
}

// The iPad test accepts either the system name or the product type, so one of them is enough. For
// a phone the number in the product type decides, not the one in its marketing name: "iPhone16,1"
// gives 1000 and "iPhone14,5" gives 500. A product type that cannot be parsed also gives 500.
int iosRatedCycleCount(const IOSDevice& device)
{
    if (device.osName == QLatin1String("iPadOS") || device.productType.startsWith(QLatin1String("iPad"))) return 1000;
    const std::optional<int> family = iPhoneFamily(device.productType);
    return family && *family >= 16 ? 1000 : 500;
}

// Returns four cards in a fixed order, whatever the battery reports. A missing reading changes the
// text and colour of its card but does not remove it, so the row keeps its shape.
std::vector<IOSStatFigure> iosBatteryStats(const IOSDevice& device, const IOSBattery& battery)
{
    std::vector<IOSStatFigure> stats;

    // The label is put in capitals after translation, so the translatable word stays in ordinary
    // case. The empty fields are filled in below.
    IOSStatFigure health{QStringLiteral("health"),
                         "heart.fill"_sym,
                         localized(QStringLiteral("Health"), "IOSDeviceView stat card label").toUpper(),
                         {},
                         {},
                         SystemColor::label,
                         {}};
    const std::optional<std::int64_t> computed = computedHealth(battery);
    // The figure worked out from the capacities leads; the system's own stands in only when one of
    // the capacities is unknown.
    const std::optional<std::int64_t> shown = computed ? computed : battery.appleHealthMetric;
    health.value = shown ? percent(*shown) : kDash;
    // The system's figure is quoted below only when it is not already the main value. With 90
    // computed and 92 reported the card reads "90%" over "Apple: 92%"; without a computed figure
    // it reads "92%" over "of design capacity".
    if (computed && battery.appleHealthMetric)
        health.caption = formatLocalized(
            localized(QStringLiteral("Apple: %@"), "IOSDeviceView health caption; %@ is the system's own figure"),
            {percent(*battery.appleHealthMetric)});
    else
        health.caption = localized(QStringLiteral("of design capacity"), "IOSDeviceView health caption");
    // The missing case has to come first, because the later tests read through `shown`. The bounds
    // belong to the better colour: 80 is green, 79 and 60 are orange, 59 is red.
    health.accent = !shown         ? SystemColor::secondaryLabel
                    : *shown >= 80 ? SystemColor::green
                    : *shown >= 60 ? SystemColor::orange
                                   : SystemColor::red;
    health.help = localized(QStringLiteral("Full-charge capacity against the capacity the battery was designed for. "
                                           "The system's own figure is smoothed over time and can differ."),
                            "IOSDeviceView health help");
    stats.push_back(health);

    // Help stays empty, so statCard() draws no info button on this card.
    IOSStatFigure charge{QStringLiteral("charge"),
                         "battery.75"_sym,
                         localized(QStringLiteral("Charge"), "IOSDeviceView stat card label").toUpper(),
                         {},
                         {},
                         SystemColor::label,
                         {}};
    const std::optional<std::int64_t> level = chargePercent(battery);
    charge.value = level ? percent(*level) : kDash;
    charge.caption = powerCaption(battery);
    charge.accent = battery.isCharging ? SystemColor::green : SystemColor::label;
    stats.push_back(charge);

    // Serves both as the number in the caption and as the bound for the colour: with 500 rated,
    // 499 cycles are orange and 500 are red.
    const int rated = iosRatedCycleCount(device);
    IOSStatFigure cycles{QStringLiteral("cycles"),
                         "arrow.triangle.2.circlepath"_sym,
                         localized(QStringLiteral("Cycles"), "IOSDeviceView stat card label").toUpper(),
                         grouped(battery.cycleCount),
                         formatLocalized(localized(QStringLiteral("of %d rated"),
                                                   "IOSDeviceView cycles caption; %d is the rated cycle count"),
                                         {rated}),
                         battery.cycleCount >= rated ? SystemColor::red : SystemColor::orange,
                         localized(QStringLiteral("A cycle is the battery's whole capacity used once, in one go or "
                                                  "over several charges. The battery keeps most of its capacity up "
                                                  "to its rated count."),
                                   "IOSDeviceView cycles help")};
    stats.push_back(cycles);

    IOSStatFigure temperature{QStringLiteral("temperature"),
                              "thermometer.medium"_sym,
                              localized(QStringLiteral("Temp"), "IOSDeviceView stat card label: temperature").toUpper(),
                              {},
                              {},
                              SystemColor::label,
                              {}};
    // The reading is optional, so 0 °C is a real temperature here and counts as normal.
    if (battery.temperatureC) {
        const double t = *battery.temperatureC;
        temperature.value = celsius(t);
        // Each upper bound belongs to the next step: 34.9 is normal, 35 is warm and 40 is hot.
        if (t < 35) {
            temperature.caption = localized(QStringLiteral("normal"), "IOSDeviceView temperature caption");
            temperature.accent = SystemColor::green;
        } else if (t < 40) {
            temperature.caption = localized(QStringLiteral("warm"), "IOSDeviceView temperature caption");
            temperature.accent = SystemColor::orange;
        } else {
            temperature.caption = localized(QStringLiteral("hot"), "IOSDeviceView temperature caption");
            temperature.accent = SystemColor::red;
        }
    } else {
        temperature.value = kDash;
        temperature.caption = localized(QStringLiteral("not reported"), "IOSDeviceView temperature caption");
        temperature.accent = SystemColor::secondaryLabel;
    }
    stats.push_back(temperature);
    return stats;
}

// Builds capacity, lifetime and details in that order. Readings without a value leave no row, and
// a section without rows is left out, so a caller cannot count on a section being at a fixed
// index.
std::vector<IOSSectionFigure> iosBatterySections(const IOSDevice& device, const IOSBattery& battery)
{
    // These figures are plain numbers without an optional, so zero or less is taken as not
    // reported and becomes the empty string that addRow() drops.
    const auto positive = [](std::int64_t value, const std::function<QString(std::int64_t)>& text) {
        return value > 0 ? text(value) : QString();
    };
    std::vector<IOSSectionFigure> sections;

    IOSSectionFigure capacity{QStringLiteral("capacity"),
                              "bolt.batteryblock.fill"_sym,
                              SystemColor::green,
                              localized(QStringLiteral("Capacity"), "IOSDeviceView section title"),
                              localized(QStringLiteral("Full charge is what the battery holds today, design what it "
                                                       "held when new. Nominal is the gauge's own estimate before "
                                                       "the system adjusts it."),
                                        "IOSDeviceView capacity explanation"),
                              {}};
    addRow(capacity.rows, localized(QStringLiteral("Full charge"), "IOSDeviceView capacity row"),
           positive(battery.fullChargeCapacity, milliampHours), true);
    addRow(capacity.rows, localized(QStringLiteral("Design"), "IOSDeviceView capacity row"),
           positive(battery.designCapacity, milliampHours), true);
    addRow(capacity.rows, localized(QStringLiteral("Nominal"), "IOSDeviceView capacity row"),
           positive(battery.nominalChargeCapacity, milliampHours), true);
    addRow(capacity.rows, localized(QStringLiteral("Remaining"), "IOSDeviceView capacity row: charge left now"),
           positive(battery.currentCapacity, milliampHours), true);
    addRow(capacity.rows, localized(QStringLiteral("Voltage"), "IOSDeviceView capacity row"),
           battery.voltage > 0 ? volts(battery.voltage) : QString(), true);
    // A current may be negative, so only zero is taken as not reported: -412 keeps its sign and
    // its row.
    addRow(capacity.rows, localized(QStringLiteral("Amperage"), "IOSDeviceView capacity row"),
           battery.amperageMA != 0 ? milliamps(battery.amperageMA) : QString(), true);
    if (!capacity.rows.empty()) sections.push_back(capacity);

    if (battery.lifetime) {
        const IOSBatteryLifetime& life = *battery.lifetime;
        IOSSectionFigure lifetime{QStringLiteral("lifetime"),
                                  "clock.arrow.circlepath"_sym,
                                  SystemColor::blue,
                                  localized(QStringLiteral("Lifetime"), "IOSDeviceView section title"),
                                  localized(QStringLiteral("Extremes and averages the battery has recorded since it "
                                                           "was made, whichever device it was in."),
                                            "IOSDeviceView lifetime explanation"),
                                  {}};
        // Temperatures can lie below zero, so -4.2 is kept and only exactly 0 counts as not
        // recorded. The voltage test is stricter and drops negative values too.
        const auto temperature = [](double value) { return value != 0 ? celsius(value) : QString(); };
        const auto voltage = [](double value) { return value > 0 ? volts(value) : QString(); };
        addRow(lifetime.rows, localized(QStringLiteral("Average temperature"), "IOSDeviceView lifetime row"),
               temperature(life.averageTemperatureC), true);
        addRow(lifetime.rows, localized(QStringLiteral("Lowest temperature"), "IOSDeviceView lifetime row"),
               temperature(life.minTemperatureC), true);
        addRow(lifetime.rows, localized(QStringLiteral("Highest temperature"), "IOSDeviceView lifetime row"),
               temperature(life.maxTemperatureC), true);
        addRow(lifetime.rows, localized(QStringLiteral("Highest charge current"), "IOSDeviceView lifetime row"),
               positive(life.maxChargeCurrentMA, milliamps), true);
        // The label already names the direction, so the sign is taken off: -2150 is shown as 2150
        // mA, grouped by the locale. The report prints the same figure with its sign.
        addRow(lifetime.rows, localized(QStringLiteral("Highest discharge current"), "IOSDeviceView lifetime row"),
               life.maxDischargeCurrentMA != 0 ? milliamps(std::abs(life.maxDischargeCurrentMA)) : QString(), true);
        addRow(lifetime.rows, localized(QStringLiteral("Lowest pack voltage"), "IOSDeviceView lifetime row"),
               voltage(life.minPackVoltage), true);
        addRow(lifetime.rows, localized(QStringLiteral("Highest pack voltage"), "IOSDeviceView lifetime row"),
               voltage(life.maxPackVoltage), true);
        addRow(lifetime.rows, localized(QStringLiteral("Operating time"), "IOSDeviceView lifetime row"),
               life.totalOperatingHours > 0
                   ? formatLocalized(localized(QStringLiteral("%@ h"), "IOSDeviceView operating hours; %@ is a number"),
                                     {grouped(life.totalOperatingHours)})
                   : QString(),
               true);
        if (!lifetime.rows.empty()) sections.push_back(lifetime);
    }

    IOSSectionFigure details{QStringLiteral("details"),
                             "info.circle"_sym,
                             SystemColor::secondaryLabel,
                             localized(QStringLiteral("Details"), "IOSDeviceView section title"),
                             {},
                             {}};
    addRow(details.rows, localized(QStringLiteral("Battery serial"), "IOSDeviceView details row"),
           battery.serial.value_or(QString()), true);
    QString maker = battery.manufacturer.value_or(QString());
    // The code is only an addition to the name: a maker with a code reads "name (code)", and a
    // code alone makes no row.
    if (!maker.isEmpty() && battery.manufacturerCode) maker += QStringLiteral(" (") + *battery.manufacturerCode + u')';
    addRow(details.rows, localized(QStringLiteral("Manufacturer"), "IOSDeviceView details row"), maker, false);
    if (battery.dateOfFirstUse) {
        // The time of day is left out. The age is appended to the date when it is known, as in " ·
        // 210 days"; without a date of first use this section does not show the age, though the
        // report still does.
        QString firstUse = QLocale().toString(battery.dateOfFirstUse->date(), QLocale::ShortFormat);
        if (battery.ageDays)
            firstUse += QStringLiteral(" · ") + formatLocalized(localized(QStringLiteral("%d days"),
                                                                          "IOSDeviceView battery age; %d is a count"),
                                                                {static_cast<long long>(*battery.ageDays)});
        addRow(details.rows, localized(QStringLiteral("First use"), "IOSDeviceView details row"), firstUse, false);
    }
    QString adapter = battery.adapterDescription.value_or(QString());
    // Joins what is known: a description and 20 watts read "description · 20 W", the watts alone
    // "20 W", the description alone stays as it is. With neither, the text is empty and addRow()
    // leaves the row out.
    if (battery.adapterWatts)
        adapter = adapter.isEmpty()
                      ? QString::number(*battery.adapterWatts) + QStringLiteral(" W")
                      : adapter + QStringLiteral(" · ") + QString::number(*battery.adapterWatts) + QStringLiteral(" W");
    addRow(details.rows, localized(QStringLiteral("Adapter"), "IOSDeviceView details row"), adapter, false);
    addRow(details.rows, localized(QStringLiteral("Serial number"), "IOSDeviceView details row: the device's"),
           device.serialNumber.value_or(QString()), true);
    addRow(details.rows, QStringLiteral("UDID"), device.udid, true);
    if (!details.rows.empty()) sections.push_back(details);
    return sections;
}

// Writes one "Label: value" line per reading below a heading, with a line break at the very end.
// Labels are fixed English, whatever language the page is in. The text holds the UDID and any
// serial numbers that are known, so it identifies the device to whoever receives it.
QString iosDeviceReport(const IOSDevice& device)
{
    // The C locale writes a point for decimals and does not group digits: 3274 stays "3274", where
    // the page shows "3,274" in US English.
    const QLocale c = QLocale::c();
    QStringList lines;
    // Drops empty values, as addRow() does for the page. Labels are read as Latin-1, so they must
    // not hold other characters.
    const auto line = [&lines](const char* label, const QString& value) {
        if (!value.isEmpty()) lines << QString::fromLatin1(label) + QStringLiteral(": ") + value;
    };
    lines << QStringLiteral("Ambrel iPhone & iPad report");
    line("Device", device.name);
    line("Model", device.marketingName + QStringLiteral(" (") + device.productType + u')');
    line("System", (device.osName + u' ' + device.osVersion).trimmed());
    if (device.storageBytes) line("Storage", storageText(*device.storageBytes));
    line("Connection", IOSDevice::rawValue(device.connection));
    line("Pairing", device.pairing.text());
    line("UDID", device.udid);
    if (device.serialNumber) line("Serial", *device.serialNumber);
    // Without a battery the report ends here, with the reason in brackets when there is one. The
    // code after this block relies on the battery being set.
    if (!device.battery) {
        line("Battery",
             QStringLiteral("not read") +
                 (device.batteryReadDetail ? QStringLiteral(" (") + *device.batteryReadDetail + u')' : QString()));
        return lines.join(u'\n') + u'\n';
    }
    const IOSBattery& b = *device.battery;
    const auto number = [&c](std::int64_t value) { return c.toString(static_cast<qlonglong>(value)); };
    // Both health figures get a line of their own when known, where the statistics card has to
    // choose one as its main value.
    if (const auto health = computedHealth(b)) line("Health", percent(*health));
    if (b.appleHealthMetric) line("Health (system)", percent(*b.appleHealthMetric));
    if (const auto level = chargePercent(b)) line("Charge", percent(*level));
    line("Charging", b.isCharging ? QStringLiteral("yes") : QStringLiteral("no"));
    line("External power", b.externalConnected ? QStringLiteral("yes") : QStringLiteral("no"));
    line("Cycles",
         number(b.cycleCount) + QStringLiteral(" of ") + number(iosRatedCycleCount(device)) + QStringLiteral(" rated"));
    if (b.temperatureC) line("Temperature", c.toString(*b.temperatureC, 'f', 1) + QStringLiteral(" °C"));
    // Unlike the rows of iosBatterySections(), these lines are written for zero too, so a capacity
    // that was not reported stands as "0 mAh".
    line("Full charge", number(b.fullChargeCapacity) + QStringLiteral(" mAh"));
    line("Design", number(b.designCapacity) + QStringLiteral(" mAh"));
    line("Nominal", number(b.nominalChargeCapacity) + QStringLiteral(" mAh"));
    line("Remaining", number(b.currentCapacity) + QStringLiteral(" mAh"));
    line("Voltage", c.toString(b.voltage, 'f', 3) + QStringLiteral(" V"));
    line("Amperage", number(b.amperageMA) + QStringLiteral(" mA"));
    if (b.serial) line("Battery serial", *b.serial);
    if (b.manufacturer)
        line("Manufacturer",
             *b.manufacturer + (b.manufacturerCode ? QStringLiteral(" (") + *b.manufacturerCode + u')' : QString()));
    // The ISO form, year-month-day, reads the same in every locale, unlike the short date on the
    // page.
    if (b.dateOfFirstUse) line("First use", b.dateOfFirstUse->date().toString(Qt::ISODate));
    if (b.ageDays) line("Age", number(*b.ageDays) + QStringLiteral(" days"));
    if (b.adapterWatts) line("Adapter", number(*b.adapterWatts) + QStringLiteral(" W"));
    if (b.adapterDescription) line("Adapter description", *b.adapterDescription);
    if (b.lifetime) {
        const IOSBatteryLifetime& l = *b.lifetime;
        line("Lifetime temperature (avg/min/max)", c.toString(l.averageTemperatureC, 'f', 1) + u'/' +
                                                       c.toString(l.minTemperatureC, 'f', 1) + u'/' +
                                                       c.toString(l.maxTemperatureC, 'f', 1) + QStringLiteral(" °C"));
        // Both currents are printed as recorded, so a discharge current stored as negative keeps
        // its minus sign here.
        line("Lifetime max charge/discharge current",
             number(l.maxChargeCurrentMA) + u'/' + number(l.maxDischargeCurrentMA) + QStringLiteral(" mA"));
        line("Lifetime pack voltage (min/max)",
             c.toString(l.minPackVoltage, 'f', 3) + u'/' + c.toString(l.maxPackVoltage, 'f', 3) + QStringLiteral(" V"));
        line("Operating hours", number(l.totalOperatingHours));
    }
    return lines.join(u'\n') + u'\n';
}

// `onChange` may be empty, as it is tested before each call. It takes no argument, so a listener
// has to ask this object for the current value.
IOSCopyFeedback::IOSCopyFeedback(platform::Scheduler& scheduler, std::function<void()> onChange)
    : scheduler_(scheduler), onChange_(std::move(onChange))
{
}

// Makes `value` the one that counts as copied and plans its reset after kDuration. Listeners hear
// of it when the value changes and again when it is cleared.
void IOSCopyFeedback::copied(const QString& value)
{
    // Handles of timers that are no longer active are dropped on each copy, so the list does not
    // grow with every press.
    std::erase_if(resets_, [](const platform::TimerHandle& handle) { return !handle.isActive(); });
    // Compared before the assignment below overwrites the old value. Copying the same value again
    // changes nothing on screen, so it does not call `onChange`.
    const bool changed = value_ != value;
    value_ = value;
    // The timer holds its own copy of the value, as the reference is only good for this call. Copy
    // A and then B before A's time is up: A's timer finds B and leaves it alone, and B's own timer
    // clears it later.
    resets_.push_back(scheduler_.schedule(kDuration, [this, value] {
        // A later copy of another value keeps its own feedback.
        if (value_ != value) return;
        // Cleared before the callback, so a listener that asks finds no copied value and can
        // restore its button.
        value_.reset();
        if (onChange_) onChange_();
    }));
    // Comes last, when the new value and its timer are both in place, so the listener meets a
    // finished state.
    if (changed && onChange_) onChange_();
}

} // namespace devicesui
