#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace sim {

// A four-character code of an SMC key or data type: four ASCII characters, the
// first in the most significant byte ("B0AC" is 0x42304143). Empty unless the
// text is exactly four ASCII characters.
std::optional<std::uint32_t> fourCharCode(const QString& text);
// The four characters of a code, most significant first; "????" when they are not printable ASCII.
QString fourCharString(std::uint32_t code);

// The byte count a fixed-width type takes ("flt " 4, "sp78" 2, "ui8 " 1, "flag" 1, …),
// or 0 for types of free size ("hex_") and types we do not model.
int smcTypeSize(const QString& type);

// Encodes a number in an SMC type. Multi-byte values are stored first byte least
// significant, the order in which the readers on the other side decode them; values
// outside the type's range saturate. size is the byte count for "hex_" (1…8) and
// ignored for the others. Empty for a type we do not model or a value that is not finite.
std::optional<QByteArray> encodeSmcValue(const QString& type, double value, int size = 0);

// The inverse, for reports: the number a byte string of that type stands for. Empty for a
// type we cannot decode or a byte count that does not fit the type.
std::optional<double> decodeSmcValue(const QString& type, const QByteArray& bytes);

// The unsigned number of up to 8 little-endian bytes (the control keys' raw values).
std::uint64_t littleEndianValue(const QByteArray& bytes);
// value in size little-endian bytes.
QByteArray littleEndianBytes(std::uint64_t value, int size);

} // namespace sim
