#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {

// Longest field escapedForLog() keeps by default: enough for a URL or an error text,
// short enough that one outside value cannot flood the log.
inline constexpr qsizetype kDefaultLogFieldLength = 300;

// Text from outside (URLs, server replies, device names, error texts) made safe to
// put inside one log line: line breaks, tabs and other control characters, the Unicode
// line and paragraph separators and the bidirectional overrides are written as escapes
// ("\n", "\r", "\t", "\u{202E}"), and a backslash as "\\", so no value can start a
// line of its own or disguise the text around it. The result keeps at most maxLength
// characters of escaped text (never splitting an escape or a surrogate pair) and ends
// in "…" when it was cut. Callable from any thread.
QString escapedForLog(const QString& text, qsizetype maxLength = kDefaultLogFieldLength);

// A URL for a log line, escaped as above. The host is written in its ASCII form (IDNA, "xn--…"), so a
// look-alike host in another script cannot pass for the one it imitates; the rest is percent-encoded,
// as QUrl::FullyEncoded writes it.
QString escapedURLForLog(const QUrl& url, qsizetype maxLength = kDefaultLogFieldLength);

} // namespace platform
