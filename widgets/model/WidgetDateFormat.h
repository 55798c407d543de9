#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace widgetmodel {

// The snapshot's date form, RFC 3339 internet date-time, read and written by our own code: Qt's ISO parsing also
// takes shortened and zone-less forms that the file must reject.
//
// Reader: YYYY-MM-DDTHH:MM:SS, an optional fraction of one or more digits (kept to the millisecond), then Z or a
// numeric offset ±HH:MM; "T" and "Z" also in lower case (RFC 3339 §5.6). Years 0001–9999, calendar days, hours
// 00–23, minutes and seconds 00–59 (no leap second), and the moment in UTC must still fall in years 0001–9999, so
// that whatever it accepts the writer can write. Anything else (a date without a time, no zone, spaces,
// signs, other widths) is none. Any thread.
std::optional<QDateTime> parseWidgetDate(QStringView text);

// Writer: the moment in UTC with whole seconds (the fraction dropped) and Z, "2026-03-14T09:26:53Z". Never fails:
// a moment outside the years 0001–9999 is written as the nearest end of that range, an invalid one as the Unix
// epoch.
QString formatWidgetDate(const QDateTime& moment);

} // namespace widgetmodel
