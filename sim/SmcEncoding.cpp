/*
 * Converts between numbers and the bytes that SMC keys hold, and between four-character codes and
 * integers. Encoding and decoding both choose the conversion by type name and share one parser for
 * the fixed-point family, while smcTypeSize gives the width that decoding insists on. Integers are
 * rounded and limited to their range, and fixed-point values are first scaled by a power of two.
 * The functions keep no state between calls.
 */
#include "sim/SmcEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sim {

namespace {

// "spXY" / "fpXY": X integer and Y fraction bits as hexadecimal digits, 16 bits in all
// (the sign counts as one of them for sp). Answers the fraction bits, or empty.
std::optional<int> fixedPointFractionBits(const QString& type, bool* isSigned)
{
    if (type.size() != 4) return std::nullopt;
    const bool sp = type.startsWith(QLatin1String("sp"));
    const bool fp = type.startsWith(QLatin1String("fp"));
    if (!sp && !fp) return std::nullopt;
    bool okI = false;
    bool okF = false;
    const int i = type.mid(2, 1).toInt(&okI, 16);
    const int f = type.mid(3, 1).toInt(&okF, 16);
    if (!okI || !okF) return std::nullopt;
    // "sp78" passes as 7 + 8 + 1 = 16 and "fpe2" as 14 + 2 = 16; "sp88" fails with 17.
    if ((sp && i + f + 1 != 16) || (fp && i + f != 16)) return std::nullopt;
    *isSigned = sp;
    // Zero is a valid answer ("spf0" has no fraction bits), so callers must test whether the
    // optional is filled, not the number in it.
    return f;
}

template <typename T> QByteArray rawBytes(T value)
{
    // The record's hosts are little-endian, so a plain copy gives the first byte least significant.
    QByteArray out(static_cast<int>(sizeof(T)), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

template <typename T> T saturate(double value)
{
    // Rounding and clamping come before the cast because casting an out-of-range double to an
    // integer is undefined. For an 8-bit unsigned target 300 gives 255, -3 gives 0 and 2.5 gives
    // 3. The value must not be NaN, which clamp would let through.
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(std::round(value), lo, hi));
}

template <typename T> T fromBytes(const QByteArray& bytes)
{
    // The caller must have checked that bytes holds at least sizeof(T) bytes.
    T value{};
    std::memcpy(&value, bytes.constData(), sizeof(T));
    return value;
}

} // namespace

std::optional<std::uint32_t> fourCharCode(const QString& text)
{
    if (text.size() != 4) return std::nullopt;
    std::uint32_t code = 0;
    for (const QChar c : text) {
        // Checked before the shift, so each character fills exactly one byte of the code.
        if (c.unicode() > 0x7F) return std::nullopt;
        code = (code << 8) | c.unicode();
    }
    return code;
}

QString fourCharString(std::uint32_t code)
{
    QString out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char16_t>((code >> shift) & 0xFF);
        if (byte < 0x20 || byte > 0x7E) return QStringLiteral("????");
        out.append(QChar(byte));
    }
    return out;
}

int smcTypeSize(const QString& type)
{
    bool isSigned = false;
    if (fixedPointFractionBits(type, &isSigned)) return 2;
    // The trailing space is part of the name: "flt" without it has no size here.
    if (type == QLatin1String("flt ") || type == QLatin1String("ui32") || type == QLatin1String("si32")) return 4;
    if (type == QLatin1String("ui16") || type == QLatin1String("si16")) return 2;
    if (type == QLatin1String("ui8 ") || type == QLatin1String("si8 ") || type == QLatin1String("flag")) return 1;
    return 0;
}

std::optional<QByteArray> encodeSmcValue(const QString& type, double value, int size)
{
    if (!std::isfinite(value)) return std::nullopt;
    bool isSigned = false;
    if (const auto fraction = fixedPointFractionBits(type, &isSigned)) {
        // 25.5 as "sp78" becomes 25.5 * 256 = 6528, which is 0x1980 and is stored as the bytes 80
        // 19.
        const double scaled = std::ldexp(value, *fraction);
        return isSigned ? rawBytes(saturate<std::int16_t>(scaled)) : rawBytes(saturate<std::uint16_t>(scaled));
    }
    if (type == QLatin1String("flt ")) return rawBytes(static_cast<float>(value));
    if (type == QLatin1String("si32")) return rawBytes(saturate<std::int32_t>(value));
    if (type == QLatin1String("ui32")) return rawBytes(saturate<std::uint32_t>(value));
    if (type == QLatin1String("si16")) return rawBytes(saturate<std::int16_t>(value));
    if (type == QLatin1String("ui16")) return rawBytes(saturate<std::uint16_t>(value));
    if (type == QLatin1String("si8 ")) return rawBytes(saturate<std::int8_t>(value));
    if (type == QLatin1String("ui8 ")) return rawBytes(saturate<std::uint8_t>(value));
    // Compared with zero rather than rounded, so 0.3 still sets the flag.
    if (type == QLatin1String("flag")) return rawBytes(static_cast<std::uint8_t>(value != 0.0 ? 1 : 0));
    if (type == QLatin1String("hex_")) {
        if (size < 1 || size > 8 || value < 0) return std::nullopt;
        return littleEndianBytes(static_cast<std::uint64_t>(std::round(value)), size);
    }
    return std::nullopt;
}

std::optional<double> decodeSmcValue(const QString& type, const QByteArray& bytes)
{
    const int expected = smcTypeSize(type);
    // Handled before the size check, since smcTypeSize answers 0 for this type.
    if (type == QLatin1String("hex_")) {
        if (bytes.isEmpty() || bytes.size() > 8) return std::nullopt;
        return static_cast<double>(littleEndianValue(bytes));
    }
    if (expected == 0 || bytes.size() != expected) return std::nullopt;
    bool isSigned = false;
    if (const auto fraction = fixedPointFractionBits(type, &isSigned)) {
        const double raw = isSigned ? fromBytes<std::int16_t>(bytes) : fromBytes<std::uint16_t>(bytes);
        // Undoes the scaling: the raw value 6528 of an "sp78" is 6528 / 256 = 25.5.
        return std::ldexp(raw, -*fraction);
    }
    if (type == QLatin1String("flt ")) return static_cast<double>(fromBytes<float>(bytes));
    if (type == QLatin1String("si32")) return fromBytes<std::int32_t>(bytes);
    if (type == QLatin1String("ui32")) return fromBytes<std::uint32_t>(bytes);
    if (type == QLatin1String("si16")) return fromBytes<std::int16_t>(bytes);
    if (type == QLatin1String("ui16")) return fromBytes<std::uint16_t>(bytes);
    if (type == QLatin1String("si8 ")) return fromBytes<std::int8_t>(bytes);
    return fromBytes<std::uint8_t>(bytes); // "ui8 ", "flag"
}

std::uint64_t littleEndianValue(const QByteArray& bytes)
{
    std::uint64_t value = 0;
    const int n = std::min<int>(static_cast<int>(bytes.size()), 8);
    // Goes from the last byte to the first, so the first ends up least significant: 02 01 gives
    // 0x0102 = 258. No bytes give 0, and bytes after the eighth are ignored.
    for (int i = n - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

QByteArray littleEndianBytes(std::uint64_t value, int size)
{
    QByteArray out(size, '\0');
    // Stops at eight bytes because shifting a 64-bit value by 64 or more is undefined; further
    // bytes stay zero.
    for (int i = 0; i < size && i < 8; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace sim
