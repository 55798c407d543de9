#pragma once

#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

class QLocale;

namespace report {

// The report's labels. Stateless; any thread that may look texts up. Texts in the user's language come from
// localized(); numbers written "in the locale" use the locale handed in (the report window's).

struct WrappedEnergyText {
    double value = 0; // in `unit`
    QString unit;     // "MJ", "kJ" or "J"
    QString text;     // "31.4 MJ", "616 kJ", "999 J"
    bool operator==(const WrappedEnergyText&) const = default;
};
// The band is chosen before rounding (999,999 J reads "1000 kJ"); printf's rounding, "." whatever the locale. Not
// translated. A non-finite amount reads as 0 J.
WrappedEnergyText wrappedEnergyText(double joules);

// From 120 minutes on, whole hours (the remainder dropped) written with the locale's grouping, through the table's
// "wrapped_duration_hours"; below, the minutes through "wrapped_duration_minutes".
QString wrappedDurationText(int minutes, const QLocale& locale);

// "12 AM", "9 AM", "12 PM", "1 PM" in English: the 12-hour clock number and the localized suffix.
QString wrappedHourText(int hour);

// One sentence about the peak hour's band of the day; hours outside 0…23 are the night owl's.
QString wrappedPeakHourBlurb(int hour);

struct WrappedHealthCategory {
    QString title;
    kit::SymbolName symbol;
    kit::SystemColor color = kit::SystemColor::green;
    QString recommendation;
    bool operator==(const WrappedHealthCategory&) const = default;
};
// Bands of 90–100, 80–89, 70–79 and 60–69; everything else (below 60, above 100) asks for servicing.
WrappedHealthCategory wrappedHealthCategory(int healthPercent);

} // namespace report
