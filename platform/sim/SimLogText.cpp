/*
 * Rewrites text code point by code point for a log line, swapping risky ones for visible escapes
 * until the length budget is spent.
 */
#include "platform/sim/SimLogText.h"

namespace platform {

namespace {

bool needsEscape(char32_t c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x200e && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x061c;
}

QString escape(char32_t c)
{
    switch (c) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    case '\\':
        return QStringLiteral("\\\\");
    default:
        return QStringLiteral("\\u{") + QString::number(static_cast<uint>(c), 16).toUpper() + QLatin1Char('}');
    }
}

} // namespace

QString escapedSimLogText(const QString& text, qsizetype maxLength)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const QString piece = c == '\\' || needsEscape(c) ? escape(c) : QString::fromUcs4(&c, 1);
        // The budget counts UTF-16 units after escaping, and a piece goes in whole or not at all:
        // "ab\n" with maxLength 3 gives "ab…". The ellipsis comes on top, so the result can reach
        // maxLength + 1.
        if (out.size() + piece.size() > maxLength) {
            out += QChar(0x2026);
            return out;
        }
        out += piece;
    }
    return out;
}

} // namespace platform
