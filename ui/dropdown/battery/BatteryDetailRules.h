#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace dropdownbattery {

// The rules of the dropdown's battery details: which verdict, colour, symbol and text each block shows for the
// battery service's current values. Plain functions, evaluated afresh on every redraw; the widgets only lay them out.
//
// Number texts are printed by the C library's printf under the "C" numeric locale (a full stop, no grouping) into a
// localized format; a translation whose format does not hold exactly the English key's one conversion is ignored in
// favour of the English format, so a faulty table never garbles a figure. A missing value is "—" (U+2014).

// A verdict of a detail block: the symbol, its semantic colour, the label and, where the block shows one, the advice.
struct DetailStatus {
    kit::SymbolName icon;
    kit::SystemColor color = kit::SystemColor::secondaryLabel;
    QString label;
    QString advice;

    friend bool operator==(const DetailStatus&, const DetailStatus&) = default;
};

// Plugged in, the battery losing charge, and not because the charging service discharges it on purpose. No
// thresholds of its own: the battery service's drain detection decides isDrainingOnAC.
bool isDrainingOnCharger(bool isCharging, bool isDrainingOnAC, bool isDischargingByUs);

// --- health block ---

// Without health data the grey question mark; else good from 80 %, fair from 60 %, service needed below.
DetailStatus healthStatus(bool hasHealthData, std::int64_t batteryHealth);
// "87%", or "—" without health data.
QString healthPercentText(bool hasHealthData, std::int64_t batteryHealth);
// "412/1000" for a count above 0, else "—"; counts above 1000 print as they are.
QString cycleCountText(std::int64_t cycleCount);
// The advice line under the bar: only for fair and service needed; empty otherwise, in every language.
QString healthAdviceLine(bool hasHealthData, std::int64_t batteryHealth);
// The bar's fill in points: health × width ÷ 100 (the product first), 0 without health data, never outside the track.
double healthFillWidth(bool hasHealthData, std::int64_t batteryHealth, double trackWidth);

// --- temperature block ---

// Normal up to 35 °C, warm up to 45, hot up to 55 (each bound inclusive), critical above; 0 (no reading) is normal.
DetailStatus temperatureStatus(double celsius);
// "30.0°C"; "—" for exactly 0, the service's value before its first reading.
QString celsiusText(double celsius);
// "86.0°F" (× 9 ÷ 5 + 32); none for exactly 0.
std::optional<QString> fahrenheitText(double celsius);

// --- electrical block ---

struct ChargeStateInputs {
    bool drainingOnCharger = false;
    double amperage = 0;    // A, positive into the battery
    bool pluggedIn = false; // the last live reading's powerTelemetry.isPluggedIn
};
// Draining on the charger first, then charging above +0.1 A, discharging below −0.1 A (both bounds strict), then
// "Not Charging" when plugged in and "Idle" otherwise. Only the first two are coloured. No advice.
DetailStatus chargeState(const ChargeStateInputs& in);
// Normal from 10.8 V, getting low from 10.2 V (inclusive), critical below. No advice.
DetailStatus voltageStatus(double volts);
// "12.3 W", "12.30 V", and the current's magnitude "1500 mA".
QString powerText(double watts);
QString voltageText(double volts);
QString currentText(double amperes);
// The arrow turns at 0 A, not at the charge state's ±0.1 A: up and green only while current flows in.
bool currentArrowUp(double amperes);
// Green on the adapter unless it drains there; orange on battery or while draining on the charger.
kit::SystemColor electricalTitleColor(bool isCharging, bool drainingOnCharger);

// --- capacity block ---

// "4382 mAh" for a value above 0, else "—" (not localized).
QString formatMAh(std::int64_t milliampHours);
// The refresh note under the capacities and the refresh row's tooltip: both name the battery service's own cadence
// of health-metrics refreshes, so neither can promise a rate the service does not keep.
QString capacityRefreshNote();
QString refreshRowTooltip();

// --- the info buttons' texts ---

QString healthPopoverText();
QString temperaturePopoverText();
QString electricalPopoverText();
QString capacityPopoverText();

// --- shared ---

// A localized format holding one printf conversion, filled with `value` by the C library under the "C" numeric
// locale. `englishFormat` is the table key; `conversion` is its one conversion ("%.1f", "%lld"). "%%" prints "%".
QString fillNumberFormat(const QString& localizedFormat, const char* englishFormat, const char* conversion,
                         double value);
QString fillNumberFormat(const QString& localizedFormat, const char* englishFormat, const char* conversion,
                         long long value);

} // namespace dropdownbattery
