/*
 * Works out what a reading means in watts and in text: rated, cable and capable power, the log
 * summary, and the key under which the history remembers the pair. Rated power feeds both the
 * capable figure and the key, while the cable's limit feeds the capable figure for marked cables.
 * Nothing here changes a snapshot or keeps state, so calls may come in any order. The key's
 * wording serves as a history entry's id, so altering it would part remembered entries from new
 * readings.
 */
#include "power/ChargerCheckSnapshot.h"

#include "platform/LogEscaping.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>

namespace power {

namespace {

using Case = ChargerCheckSnapshot::CableKind::Case;

// e-marked cables rated 50 V are held to 48 V in practice (the EPR ceiling), so a 5 A, 50 V cable carries 240 W.
constexpr double kMarkedCableVoltCap = 48;
// Both inferred limits are the current at 20 V: 5 A × 20 V = 100 W and 3 A × 20 V = 60 W.
constexpr double kFiveAmpCableWatts = 100;
constexpr double kThreeAmpCableWatts = 60;

// 2^63: the first double beyond long long's range; every double below it converts exactly.
constexpr double kLongLongLimit = 9223372036854775808.0;

long long wholeOrZero(double value)
{
    // Converting a double outside long long's range is undefined behaviour, so this test must come
    // before the cast. The bounds are uneven because -2^63 fits and 2^63 does not.
    if (!std::isfinite(value) || value >= kLongLongLimit || value < -kLongLongLimit) return 0;
    return static_cast<long long>(value);
}

// The shortest text that reads back as the same value, with at least one fractional digit ("5.0", "3.25").
QString decimalText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The shortest form of a whole number has no point, so 20 comes out as "20" and gains ".0";
    // "inf" and "nan" are left as they are.
    if (std::isfinite(value) && !text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

QString wattsOrDash(std::optional<double> watts, const QString& absent)
{
    return watts ? QString::number(truncatedWholeWatts(*watts)) + u'W' : absent;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString idOrMinusOne(std::optional<int> id)
{
    // -1 marks a missing id in the log; the pair key uses 0 for the same case.
    return QString::number(id.value_or(-1));
}

QString cableSummary(const ChargerCheckSnapshot::Cable& cable)
{
    const auto& kind = cable.kind;
    switch (kind.value) {
    case Case::marked:
        return QStringLiteral("marked ") + decimalText(kind.maxAmps) + QStringLiteral("A/") +
               decimalText(kind.maxVolts) + QStringLiteral("V active=") + boolText(kind.active) +
               QStringLiteral(" speed=") + QString::number(kind.usbSpeed) + QStringLiteral(" vid=") +
               idOrMinusOne(cable.vendorID) + QStringLiteral(" pid=") + idOrMinusOne(cable.productID);
    case Case::fiveAmp:
        return QStringLiteral("5A (inferred from charger offer)");
    case Case::threeAmp:
        return QStringLiteral("3A (charger capped)");
    case Case::notLimiting:
        return QStringLiteral("not limiting (no chip seen)");
    case Case::magSafe:
        return QStringLiteral("magsafe");
    case Case::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Marked cables are told apart by their ids alone, so two with equal ids but different ratings
// share this part. notLimiting and unknown both give "?", so a reading that moves between those
// two keeps its key.
QString cableKeyPart(const ChargerCheckSnapshot::Cable& cable)
{
    switch (cable.kind.value) {
    case Case::marked:
        return u'm' + QString::number(cable.vendorID.value_or(0)) + u':' + QString::number(cable.productID.value_or(0));
    case Case::fiveAmp:
        return QStringLiteral("5a");
    case Case::threeAmp:
        return QStringLiteral("3a");
    case Case::magSafe:
        return QStringLiteral("magsafe");
    case Case::notLimiting:
    case Case::unknown:
        break;
    }
    return QStringLiteral("?");
}

} // namespace

double ChargerCheckSnapshot::ratedWatts() const
{
    double rated = std::max({0.0, charger.menuMaxWatts, charger.negotiatedWatts});
    if (charger.nameplateWatts) rated = std::max(rated, *charger.nameplateWatts);
    return rated;
}

bool ChargerCheckSnapshot::ratingHidden() const
{
    return cable.kind.is(Case::threeAmp) && !charger.nameplateWatts;
}

std::optional<double> ChargerCheckSnapshot::cableWatts() const
{
    switch (cable.kind.value) {
    case Case::marked:
        // A 3 A, 20 V cable gives 20 × 3 = 60 W; the cap matters only for voltages above 48.
        return std::min(cable.kind.maxVolts, kMarkedCableVoltCap) * cable.kind.maxAmps;
    case Case::fiveAmp:
        return kFiveAmpCableWatts;
    case Case::threeAmp:
        return kThreeAmpCableWatts;
    case Case::notLimiting:
    case Case::magSafe:
    case Case::unknown:
        break;
    }
    // None means the cable's limit cannot be told; capableWatts then applies no cable limit.
    return std::nullopt;
}

double ChargerCheckSnapshot::capableWatts() const
{
    const double rated = ratedWatts();
    double capable = rated;
    switch (cable.kind.value) {
    // With offers up to 45 W, 45 W negotiated and a 96 W nameplate, rated is 96 but the result is
    // min(60, 96, 45) = 45.
    case Case::threeAmp:
        // What flows through the cable, not the name's rating: the cable hides the rest.
        capable = std::min({kThreeAmpCableWatts, rated, std::max(charger.menuMaxWatts, charger.negotiatedWatts)});
        break;
    case Case::fiveAmp:
        capable = std::min(kFiveAmpCableWatts, rated);
        break;
    case Case::marked:
        // cableWatts has a value whenever the kind is marked, so this dereference never meets an
        // empty optional.
        capable = std::min(*cableWatts(), rated);
        break;
    case Case::notLimiting:
    case Case::magSafe:
    case Case::unknown:
        break;
    }
    // Applied last, so the Mac's limit holds for every cable kind: a 140 W charger on a 240 W
    // cable gives 100 W on a Mac that takes 100. An unknown Mac leaves the figure uncapped.
    if (macMaxWatts) capable = std::min(capable, *macMaxWatts);
    return capable;
}

QString ChargerCheckSnapshot::summary() const
{
    const QString dash = QStringLiteral("-");
    QString line = QStringLiteral("connector=") + connectorRawValue(connector);
    line += QStringLiteral(" charger menuMax=") + QString::number(truncatedWholeWatts(charger.menuMaxWatts)) +
            QStringLiteral("W negotiated=") + QString::number(truncatedWholeWatts(charger.negotiatedWatts)) +
            QStringLiteral("W nameplate=") + wattsOrDash(charger.nameplateWatts, dash);
    line += QStringLiteral(" only5V=") + boolText(charger.only5V);
    line += QStringLiteral(" vid=") + idOrMinusOne(charger.vendorID) + QStringLiteral(" pid=") +
            idOrMinusOne(charger.productID);
    // The name is free text from the adapter, so it is escaped; the other fields are built from
    // numbers and fixed words.
    line += QStringLiteral(" name=") + (charger.name ? platform::escapedForLog(*charger.name) : dash);
    line += QStringLiteral(" | cable ") + cableSummary(cable);
    line += QStringLiteral(" | mac=") + wattsOrDash(macMaxWatts, QStringLiteral("?"));
    return line;
}

QString ChargerCheckSnapshot::pairKey() const
{
    // Ids 10 and 20, a rating of 95.6 W and a fiveAmp cable on USB-C give "usbC|10:20:96|5a". The
    // rating is rounded here but cut in the summary, which may show 95W for the same reading. A
    // reading whose rounded rating changes gets a new key, which recordSession has to reconcile.
    return connectorRawValue(connector) + u'|' + QString::number(charger.vendorID.value_or(0)) + u':' +
           QString::number(charger.productID.value_or(0)) + u':' + QString::number(roundedWholeWatts(ratedWatts())) +
           u'|' + cableKeyPart(cable);
}

QString connectorRawValue(ChargerCheckSnapshot::Connector connector)
{
    switch (connector) {
    case ChargerCheckSnapshot::Connector::magSafe:
        return QStringLiteral("magSafe");
    case ChargerCheckSnapshot::Connector::usbC:
        return QStringLiteral("usbC");
    case ChargerCheckSnapshot::Connector::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

std::optional<ChargerCheckSnapshot::Connector> connectorFromRawValue(const QString& raw)
{
    using Connector = ChargerCheckSnapshot::Connector;
    // Comparing with connectorRawValue keeps both directions in step, but a new enumerator must
    // also be added to this list. The match is exact: "unknown" gives Connector::unknown, while
    // unrecognised text gives none.
    for (Connector connector : {Connector::magSafe, Connector::usbC, Connector::unknown})
        if (raw == connectorRawValue(connector)) return connector;
    return std::nullopt;
}

long long roundedWholeWatts(double watts)
{
    // std::round takes halves away from zero; the guard comes after it, since 2^63 - 0.5 rounds out of range.
    return wholeOrZero(std::round(watts));
}

long long truncatedWholeWatts(double watts)
{
    return wholeOrZero(std::trunc(watts));
}

} // namespace power
