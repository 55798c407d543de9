/*
 * Reads and writes one date form by character position. The reader takes the fields at fixed
 * offsets and checks the separators between them, then moves a cursor over the optional fraction
 * and the zone, and that cursor must land exactly on the end of the text. The writer brings a
 * moment to UTC and into the years 1 to 9999 before it formats. Both sides hold to the same year
 * range, so a moment the reader returns is written without clamping and loses only its
 * milliseconds.
 */
#include "widgets/model/WidgetDateFormat.h"

#include <QtCore/QTimeZone>

namespace widgetmodel {

namespace {

// The digits at text[from, from + count) as a number, or -1 when any of them is not an ASCII digit.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    // Tested before any character is read, so a text that is cut short gives -1 instead of an
    // access past its end.
    if (from + count > text.size()) return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool charAt(QStringView text, qsizetype at, char16_t expected)
{
    // False beyond the end, so callers can probe the next character without a length check of
    // their own.
    return at < text.size() && text[at].unicode() == expected;
}

bool inWritableRange(const QDate& date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QDateTime utc(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

std::optional<QDateTime> parseWidgetDate(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SS is 19 characters; the zone comes after it and any fraction.
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // Comparing the year with 1 rejects a failed read and the year 0000 together. For the other
    // fields 0 passes here; a month or day of 0 is turned away by the QDate check below.
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    if (!charAt(text, 4, u'-') || !charAt(text, 7, u'-') || !charAt(text, 13, u':') || !charAt(text, 16, u':'))
        return std::nullopt;
    if (!charAt(text, 10, u'T') && !charAt(text, 10, u't')) return std::nullopt;
    const QDate date(year, month, day);
    // QDate knows month lengths and leap years, so 2025-02-29 ends here.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;

    qsizetype at = 19;
    int milliseconds = 0;
    if (charAt(text, at, u'.')) {
        ++at;
        const qsizetype fractionStart = at;
        int scale = 100;
        while (at < text.size() && text[at].unicode() >= u'0' && text[at].unicode() <= u'9') {
            // The digits are worth 100, 10 and 1 ms; after the third, integer division leaves
            // scale at 0, so later digits are consumed but add nothing. For .1239 the sum is 100 +
            // 20 + 3 = 123, and it can't exceed 999, which QTime still takes.
            milliseconds += (text[at].unicode() - u'0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == fractionStart) return std::nullopt;
    }

    qint64 offsetSeconds = 0;
    if (charAt(text, at, u'Z') || charAt(text, at, u'z')) {
        ++at;
    } else if (charAt(text, at, u'+') || charAt(text, at, u'-')) {
        const int sign = text[at] == u'-' ? -1 : 1;
        const int offsetHours = digits(text, at + 1, 2);
        const int offsetMinutes = digits(text, at + 4, 2);
        if (offsetHours < 0 || offsetMinutes < 0 || !charAt(text, at + 3, u':')) return std::nullopt;
        if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        // For +02:30 this is 2 * 3600 + 30 * 60 = 9000 seconds, which are taken off the local time
        // below.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        // Sign, two digits, colon and two digits make six characters.
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    // Local time = UTC + offset, so UTC = local time − offset.
    const QDateTime moment = utc(date, QTime(hour, minute, second, milliseconds)).addSecs(-offsetSeconds);
    // The offset can push the moment out of range although the written year was inside it:
    // 0001-01-01T00:00:00+01:00 falls an hour before year 1 in UTC.
    if (!moment.isValid() || !inWritableRange(moment.date())) return std::nullopt;
    return moment;
}

QString formatWidgetDate(const QDateTime& moment)
{
    QDateTime value = moment.isValid() ? moment.toUTC() : QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    // Clamping has to follow the conversion to UTC, because the conversion itself can change the
    // year.
    if (value.date().year() < 1) value = utc(QDate(1, 1, 1), QTime(0, 0));
    if (value.date().year() > 9999) value = utc(QDate(9999, 12, 31), QTime(23, 59, 59));
    const QDate date = value.date();
    const QTime time = value.time();
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

} // namespace widgetmodel
