/*
 * Looks up interface text by its English key and fills printf-style formats with typed arguments.
 * formatLocalized walks the format once: plain characters are copied, and each specifier is parsed
 * into a FormatSpecifier and handed to render with its argument. render converts the argument
 * through asInteger, asReal or asText, whatever type it holds, and padded lays out the result. The
 * formatting code works on its parameters and locals alone, while localized depends on the
 * installed manager.
 */
#include "foundation/Localized.h"

#include "foundation/LocalizationManager.h"
#include "foundation/ProcessWide.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace foundation {

QString localized(const QString& englishKey, const char* comment)
{
    static_cast<void>(comment);
    if (const LocalizationManager* manager = ProcessWide<LocalizationManager>::get())
        return manager->localizedString(englishKey, englishKey);
    return englishKey;
}

namespace {

struct FormatSpecifier {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    int width = 0;
    // -1 means no precision was written, which differs from 0: 2.0 gives "2.000000" with "%f" but
    // "2" with "%.0f".
    int precision = -1;
    QChar conversion;
};

// A conversion that doesn't match the argument's type converts the value instead of misreading it;
// text that is not a number gives 0.
std::int64_t asInteger(const FormatArgument& argument)
{
    const auto& value = argument.value();
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
    if (const auto* real = std::get_if<double>(&value)) {
        // Out-of-range conversions are undefined in C++; printf would print garbage.
        constexpr double limit = 9.2e18;
        // The limit lies just under 2^63, about 9.22e18, so the cast below stays in range. NaN and
        // the infinities also give 0.
        if (!std::isfinite(*real) || *real >= limit || *real <= -limit) return 0;
        return static_cast<std::int64_t>(*real);
    }
    return std::get<QString>(value).toLongLong();
}

double asReal(const FormatArgument& argument)
{
    const auto& value = argument.value();
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
    if (const auto* real = std::get_if<double>(&value)) return *real;
    return std::get<QString>(value).toDouble();
}

QString asText(const FormatArgument& argument)
{
    const auto& value = argument.value();
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return QString::number(*integer);
    // Seventeen significant digits identify every double exactly, at the price of 0.1 appearing as
    // 0.10000000000000001.
    if (const auto* real = std::get_if<double>(&value)) return QString::number(*real, 'g', 17);
    return std::get<QString>(value);
}

// Sign, then digits: padding goes between them when zero-padding.
QString padded(QString sign, QString digits, const FormatSpecifier& specifier, bool numeric)
{
    const qsizetype length = sign.size() + digits.size();
    if (specifier.width <= length) return sign + digits;
    const qsizetype fill = specifier.width - length;
    // Tested before zeroPad, so "-" overrides "0" as in C.
    if (specifier.leftAlign) return sign + digits + QString(fill, u' ');
    // "%05d" with -42 has length 3 and fill 2, giving "-0042". Text, inf and nan arrive with
    // numeric false and get spaces.
    if (specifier.zeroPad && numeric) return sign + QString(fill, u'0') + digits;
    return QString(fill, u' ') + sign + digits;
}

QString signOf(bool negative, const FormatSpecifier& specifier)
{
    if (negative) return QStringLiteral("-");
    if (specifier.plusSign) return QStringLiteral("+");
    if (specifier.spaceSign) return QStringLiteral(" ");
    return {};
}

QString render(const FormatSpecifier& specifier, const FormatArgument& argument)
{
    switch (specifier.conversion.unicode()) {
    case '@':
    case 's': {
        QString text = asText(argument);
        if (specifier.precision >= 0 && text.size() > specifier.precision) text.truncate(specifier.precision);
        return padded({}, text, specifier, false);
    }
    case 'c': {
        const char32_t code = static_cast<char32_t>(asInteger(argument));
        // Zero and values above the last Unicode code point become empty text, which is still
        // padded to the width.
        return padded({}, code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1) : QString(), specifier, false);
    }
    case 'd':
    case 'i':
    case 'u': {
        const std::int64_t value = asInteger(argument);
        // The smallest 64-bit value has no positive counterpart, so negating it would overflow;
        // its digits are spelled out instead.
        QString digits = value == std::numeric_limits<std::int64_t>::min()
                             ? QStringLiteral("9223372036854775808")
                             : QString::number(value < 0 ? -value : value);
        // For integers the precision is a minimum digit count: "%.3d" with 7 gives "007".
        if (specifier.precision >= 0 && digits.size() < specifier.precision)
            digits = QString(specifier.precision - digits.size(), u'0') + digits;
        FormatSpecifier numberSpecifier = specifier;
        // An explicit precision cancels the "0" flag, as in C, so "%05.3d" with 7 is filled with
        // spaces: "  007".
        if (specifier.precision >= 0) numberSpecifier.zeroPad = false;
        return padded(signOf(value < 0, specifier), digits, numberSpecifier, true);
    }
    case 'x':
    case 'X':
    case 'o': {
        const auto value = static_cast<std::uint64_t>(asInteger(argument));
        const int base = specifier.conversion == u'o' ? 8 : 16;
        QString digits = QString::number(value, base);
        if (specifier.conversion == u'X') digits = digits.toUpper();
        QString prefix;
        if (specifier.alternate && value != 0)
            prefix = base == 8 ? QStringLiteral("0")
                               : (specifier.conversion == u'X' ? QStringLiteral("0X") : QStringLiteral("0x"));
        // Passing the prefix as the sign puts zero padding after it: "%#06x" with 255 gives
        // "0x00ff".
        return padded(prefix, digits, specifier, true);
    }
    // isConversion must accept only letters handled in this switch, because any other one would
    // land here and be formatted as a real number.
    default: { // f F e E g G
        const double value = asReal(argument);
        const char form = static_cast<char>(specifier.conversion.toLower().unicode());
        const int precision = specifier.precision >= 0 ? specifier.precision : 6;
        QString digits;
        if (std::isnan(value)) {
            digits = QStringLiteral("nan");
        } else if (std::isinf(value)) {
            digits = QStringLiteral("inf");
        } else {
            // The magnitude is formatted alone because signOf supplies the sign. C treats a "g"
            // precision of 0 as 1.
            digits = QString::number(std::fabs(value), form, form == 'g' && precision == 0 ? 1 : precision);
        }
        if (specifier.conversion.isUpper()) digits = digits.toUpper();
        // signbit, unlike a comparison with zero, keeps the minus of -0.0.
        return padded(signOf(std::signbit(value) && !std::isnan(value), specifier), digits, specifier,
                      std::isfinite(value));
    }
    }
}

bool isConversion(QChar c)
{
    return QStringView(u"@sdiuxXocfFeEgG").contains(c);
}
// These letters are skipped without effect, since a FormatArgument already carries its own type.
bool isLengthModifier(QChar c)
{
    return QStringView(u"hlqLztj").contains(c);
}

// Reads a decimal number at pos; -1 when there is none.
int readNumber(const QString& text, qsizetype& pos)
{
    int number = -1;
    // isDigit also accepts digits of other scripts; the bound keeps to ASCII, which the
    // subtraction of '0' relies on.
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
        const int digit = text[pos].unicode() - '0';
        // The cap prevents integer overflow and limits how much padding a format can request.
        number = number < 0 ? digit : std::min(number * 10 + digit, 10'000);
        ++pos;
    }
    return number;
}

} // namespace

QString formatLocalized(const QString& format, std::initializer_list<FormatArgument> arguments)
{
    // Naming the vector type selects the other overload; passing the list itself would call this
    // function again.
    return formatLocalized(format, std::vector<FormatArgument>(arguments));
}

QString formatLocalized(const QString& format, const std::vector<FormatArgument>& arguments)
{
    QString out;
    out.reserve(format.size() + 16);
    std::size_t nextArgument = 0;
    const qsizetype size = format.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (format[i] != u'%') {
            out += format[i];
            continue;
        }
        const qsizetype start = i;
        qsizetype pos = i + 1;
        if (pos < size && format[pos] == u'%') {
            out += u'%';
            i = pos;
            continue;
        }
        FormatSpecifier specifier;
        std::optional<std::size_t> position;
        {
            qsizetype look = pos;
            const int number = readNumber(format, look);
            // The digits count as a position only when "$" follows. Otherwise pos stays put and
            // they are read again as flags and width, as in "%12d".
            if (number > 0 && look < size && format[look] == u'$') {
                position = static_cast<std::size_t>(number - 1);
                pos = look + 1;
            }
        }
        for (; pos < size; ++pos) {
            const QChar flag = format[pos];
            if (flag == u'-')
                specifier.leftAlign = true;
            else if (flag == u'+')
                specifier.plusSign = true;
            else if (flag == u' ')
                specifier.spaceSign = true;
            else if (flag == u'0')
                specifier.zeroPad = true;
            else if (flag == u'#')
                specifier.alternate = true;
            else
                break;
        }
        specifier.width = std::max(readNumber(format, pos), 0);
        if (pos < size && format[pos] == u'.') {
            ++pos;
            // A lone "." means precision 0, hence the -1 from readNumber is raised to 0.
            specifier.precision = std::max(readNumber(format, pos), 0);
        }
        while (pos < size && isLengthModifier(format[pos]))
            ++pos;
        const std::size_t index = position.value_or(nextArgument);
        if (pos >= size || !isConversion(format[pos]) || index >= arguments.size()) {
            // Not understood, or no argument for it: keep the text of the specifier.
            const qsizetype end = pos < size ? pos : size - 1;
            // The offending character is copied too, and nextArgument stays unchanged, so the next
            // specifier gets the argument this one didn't use.
            out += format.mid(start, end - start + 1);
            i = end;
            continue;
        }
        specifier.conversion = format[pos];
        out += render(specifier, arguments[index]);
        // Positional specifiers leave the sequence alone: in "%2$@ %@" the second one takes the
        // first argument.
        if (!position) ++nextArgument;
        i = pos;
    }
    return out;
}

QString hourMinuteFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Takes the separator along with the seconds: "HH:mm:ss" loses ":ss". Spaces are excluded from
    // the match, so "h:mm:ss AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[^hHmapAP ]*s+"));
    format.remove(seconds);
    // Removing seconds set off by a space at the end would leave that space behind.
    return format.trimmed();
}

} // namespace foundation
