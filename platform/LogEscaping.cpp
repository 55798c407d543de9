/*
 * Makes text fit for one log line by writing control, line-breaking and direction-changing
 * characters as visible escapes, and cuts it at a length limit. escapedForLog walks the text by
 * code point and takes each piece from escapeOf.
 */
#include "platform/LogEscaping.h"

#include <algorithm>

namespace platform {

namespace {

bool needsUnicodeEscape(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x2028 || c == 0x2029) return true;                                   // line, paragraph separator
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return true; // bidi embeddings, isolates
    return c == 0x200E || c == 0x200F || c == 0x061C;                              // direction marks
}

QString escapeOf(char32_t c)
{
    switch (c) {
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    case U'\t':
        return QStringLiteral("\\t");
    // Doubled so that a backslash followed by n in the text stays distinct from an escaped
    // newline.
    case U'\\':
        return QStringLiteral("\\\\");
    default:
        break;
    }
    if (needsUnicodeEscape(c))
        return QStringLiteral("\\u{%1}").arg(QString::number(static_cast<uint>(c), 16).toUpper());
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString escapedForLog(const QString& text, qsizetype maxLength)
{
    QString out;
    out.reserve(std::min(text.size(), maxLength) + 1);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        } else if (text[i].isSurrogate()) {
            c = 0xFFFD; // a lone surrogate cannot be written as UTF-8
        }
        const QString piece = escapeOf(c);
        // The limit counts UTF-16 units of escaped output, and a piece is never split. With
        // maxLength 3, a, b and a newline give "ab…", as the two-unit \n would make 4. The
        // ellipsis comes on top, so a cut result can reach maxLength + 1.
        if (out.size() + piece.size() > maxLength) {
            out += QChar(0x2026);
            return out;
        }
        out += piece;
        i += width;
    }
    return out;
}

QString escapedURLForLog(const QUrl& url, qsizetype maxLength)
{
    return escapedForLog(url.toString(QUrl::FullyEncoded), maxLength);
}

} // namespace platform
