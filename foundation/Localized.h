#pragma once

#include <QtCore/QString>

class QLocale;

#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

namespace foundation {

// The user-visible text for an English key in the language chosen in the
// application, looked up through the installed ProcessWide<LocalizationManager>; the
// key itself when no manager is installed or the language's table lacks the key.
// The comment is the translator's note that goes with the key in the tables; it is
// not part of the key. Callable from any thread.
QString localized(const QString& englishKey, const char* comment);

// One argument of a localized format: an integer, a real number or a text.
class FormatArgument {
public:
    FormatArgument(int value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArgument(long value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArgument(long long value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArgument(unsigned value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArgument(double value) : value_(value) {}
    FormatArgument(QString value) : value_(std::move(value)) {}
    FormatArgument(const char* utf8) : value_(QString::fromUtf8(utf8)) {}

    const std::variant<std::int64_t, double, QString>& value() const { return value_; }

private:
    std::variant<std::int64_t, double, QString> value_;
};

// Fills a printf-style format as the Mac's string formatting does, for the
// conversions the tables use: %@ and %s (text; a number gives its decimal text),
// %d %i %u with the length modifiers l ll q h hh z t j (integers), %x %X %o, %f %F
// %e %E %g %G (real numbers), %c, and %%. Flags "-", "+", " ", "0", "#", a width and
// a precision are honoured; "%2$@" takes the second argument, so a translation may
// reorder them. Numbers are written without grouping, as printf does. A specifier
// without a matching argument, or one that is not understood, is copied as it stands,
// so a faulty translation shows its mistake instead of failing.
QString formatLocalized(const QString& format, std::initializer_list<FormatArgument> arguments);
QString formatLocalized(const QString& format, const std::vector<FormatArgument>& arguments);

// The locale's short time of day with the hour and the minute only: "h:mm AP" and "HH:mm" as they are, the seconds
// of a format that shows them (the C locale's "HH:mm:ss") taken out.
QString hourMinuteFormat(const QLocale& locale);

} // namespace foundation
