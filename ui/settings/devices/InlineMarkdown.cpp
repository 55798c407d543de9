/*
 * Reads inline markdown by recursive descent into a flat list of runs. parse() starts a Reader
 * over the whole text; it collects literal characters in a buffer, flushes them as a run wherever
 * the attributes change, and calls itself for the inside of a link or emphasis. All levels append
 * to the same list, so the runs come out in text order. read() puts a plain-text fallback on top
 * of parse(), and toRichText() and plainText() turn the runs into output.
 */
#include "ui/settings/devices/InlineMarkdown.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>

namespace devicespage {

namespace inlinemarkdown {

namespace {

// Nesting deeper than this is not read as markup: the text stays literal and the stack stays small.
constexpr int kMaxDepth = 16;

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    // The four ASCII ranges around the digits and letters. Only these can be escaped: "\*" becomes
    // "*", while "\a" keeps its backslash.
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

// Copied for each nesting level, so returning from the inner read() restores the outer attributes
// by itself.
struct Attributes {
    bool emphasis = false;
    bool strong = false;
    QUrl link;
};

class Reader {
public:
    explicit Reader(const QString& text) : text_(text) {}

    // Reads the half-open range from `from` to `to` and returns nothing on success. The inner call
    // gets the closing mark's index as `to`, so it cannot read past its own markup. After an error
    // `runs` may hold a part of the text and must not be used.
    std::optional<ParseError> read(qsizetype from, qsizetype to, const Attributes& attributes, int depth)
    {
        QString buffer;
        const auto flush = [&] {
            if (buffer.isEmpty()) return;
            append(Run{buffer, attributes.emphasis, attributes.strong, attributes.link});
            buffer.clear();
        };
        qsizetype i = from;
        while (i < to) {
            const QChar c = text_[i];
            // Tested before any markup, so an escaped mark never opens anything. A backslash at
            // the end of the range stays as text.
            if (c == u'\\' && i + 1 < to && isAsciiPunctuation(text_[i + 1])) {
                buffer += text_[i + 1];
                i += 2;
                continue;
            }
            if (c == u'[' && depth < kMaxDepth && attributes.link.isEmpty()) {
                const qsizetype close = labelEnd(i + 1, to);
                // Only "](" commits to a link, and from there on flaws are errors. Without it, as
                // in "[a] b", the "[" falls through to the bottom of the loop as ordinary text.
                if (close >= 0 && close + 1 < to && text_[close + 1] == u'(') {
                    // In "[ab](t:u)" close is 3, targetEnd is 8 and the target is the 3 characters
                    // from 5. The first ")" ends the target, so it cannot contain one itself; a
                    // ")" beyond `to` lies outside the enclosing markup and does not count.
                    const qsizetype targetEnd = text_.indexOf(u')', close + 2);
                    if (targetEnd < 0 || targetEnd >= to)
                        return ParseError{i, QStringLiteral("the link's target is not closed")};
                    const QString target = text_.mid(close + 2, targetEnd - close - 2);
                    if (close == i + 1) return ParseError{i, QStringLiteral("the link has no label")};
                    if (target.isEmpty()) return ParseError{i, QStringLiteral("the link has no target")};
                    if (std::any_of(target.begin(), target.end(), [](QChar t) { return t.isSpace(); }))
                        return ParseError{i, QStringLiteral("the link's target holds a blank")};
                    const QUrl url(target, QUrl::StrictMode);
                    // A relative reference can be a valid QUrl, so the scheme is required
                    // separately.
                    if (!url.isValid() || url.scheme().isEmpty())
                        return ParseError{i, QStringLiteral("the link's target is not a URL")};
                    // The text before the link has to be appended first, or it would land after
                    // the label's runs.
                    flush();
                    Attributes inner = attributes;
                    inner.link = url;
                    if (auto error = read(i + 1, close, inner, depth + 1)) return error;
                    i = targetEnd + 1;
                    continue;
                }
            }
            if ((c == u'*' || c == u'_') && depth < kMaxDepth) {
                const qsizetype length = i + 1 < to && text_[i + 1] == c ? 2 : 1;
                const qsizetype start = i + length;
                const qsizetype close = start < to && !text_[start].isSpace() ? closer(c, length, start, to) : -1;
                // Requires some content: in "****" the closer is found right at start, so the
                // marks stay literal.
                if (close > start) {
                    flush();
                    Attributes inner = attributes;
                    (length == 2 ? inner.strong : inner.emphasis) = true;
                    if (auto error = read(start, close, inner, depth + 1)) return error;
                    i = close + length;
                    continue;
                }
                // Copies both characters of an unclosed double mark. Taking only one from "**a*"
                // would let the second "*" pair up with the last and make "a" emphasised.
                buffer += text_.mid(i, length);
                i += length;
                continue;
            }
            buffer += c;
            ++i;
        }
        flush();
        return std::nullopt;
    }

    std::vector<Run> runs;

private:
    void append(Run run)
    {
        // Neighbours with equal attributes become one run: "*a*_b_" gives a single emphasised
        // "ab".
        if (!runs.empty() && runs.back().emphasis == run.emphasis && runs.back().strong == run.strong &&
            runs.back().link == run.link) {
            runs.back().text += run.text;
            return;
        }
        runs.push_back(std::move(run));
    }

    // The "]" that closes a label opened before `from`: the first one not escaped, with no "[" before it (a nested
    // bracket leaves the outer one literal); -1 when there is none.
    qsizetype labelEnd(qsizetype from, qsizetype to) const
    {
        for (qsizetype j = from; j < to; ++j) {
            const QChar c = text_[j];
            // Steps over the escaped character, so the label in "[a\]b]" ends at the last bracket.
            if (c == u'\\' && j + 1 < to) {
                ++j;
                continue;
            }
            if (c == u'[') return -1;
            if (c == u']') return j;
        }
        return -1;
    }

    // The start of the delimiter run of `length` × `mark` that closes one opened just before `from`: not escaped,
    // not after a blank, and (for a single mark) not part of a double one; -1 when there is none.
    qsizetype closer(QChar mark, qsizetype length, qsizetype from, qsizetype to) const
    {
        for (qsizetype j = from; j < to; ++j) {
            const QChar c = text_[j];
            if (c == u'\\' && j + 1 < to) {
                ++j;
                continue;
            }
            if (c != mark) continue;
            qsizetype run = 1;
            while (j + run < to && text_[j + run] == mark)
                ++run;
            // Index j - 1 is valid because an opener always precedes `from`. A single mark passes
            // over a double one: in "*a**b*" the closer is the last "*", and "a**b" is the
            // emphasised text.
            if (run >= length && !text_[j - 1].isSpace() && (length == 2 || run == 1)) return j;
            // Together with the loop's own step this skips the whole run, so its tail is not
            // mistaken for a shorter run.
            j += run - 1;
        }
        return -1;
    }

    // A reference, not a copy: the text must outlive the reader, as it does within parse().
    const QString& text_;
};

} // namespace

platform::Result<std::vector<Run>, ParseError> parse(const QString& text)
{
    using Outcome = platform::Result<std::vector<Run>, ParseError>;
    Reader reader(text);
    if (auto error = reader.read(0, text.size(), Attributes{}, 0)) return Outcome::failure(*error);
    return Outcome::success(std::move(reader.runs));
}

QString stripLinks(const QString& text)
{
    // Built once, on the first call. It knows nothing of escapes or emphasis, and a link with an
    // empty label does not match and stays as written.
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]+)\]\([^)]*\))"));
    QString plain = text;
    plain.replace(link, QStringLiteral("\\1"));
    return plain;
}

std::vector<Run> read(const QString& text)
{
    auto parsed = parse(text);
    if (parsed.ok()) return std::move(parsed).value();
    // One bad link turns the whole text plain: "*a* [b](c d)" shows as "*a* b", with the valid
    // emphasis marks left visible.
    const QString plain = stripLinks(text);
    if (plain.isEmpty()) return {};
    return {Run{plain, false, false, QUrl()}};
}

QString toRichText(const std::vector<Run>& runs, const QString& linkColor)
{
    // HTML would collapse repeated blanks; pre-wrap keeps them and still lets lines wrap.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    for (const Run& run : runs) {
        // Escaping has to come before the tags are added, or the tags themselves would be shown as
        // text.
        QString piece = run.text.toHtmlEscaped();
        piece.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (run.emphasis) piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.strong) piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        // The link goes on last and so encloses <b> and <i>. The URL is escaped as well, since an
        // encoded URL can still contain "&".
        if (!run.link.isEmpty())
            piece = QStringLiteral("<a href=\"") + run.link.toString(QUrl::FullyEncoded).toHtmlEscaped() +
                    QStringLiteral("\" style=\"color: ") + linkColor.toHtmlEscaped() +
                    QStringLiteral("; text-decoration: underline;\">") + piece + QStringLiteral("</a>");
        html += piece;
    }
    return html + QStringLiteral("</span>");
}

QString plainText(const std::vector<Run>& runs)
{
    QString text;
    for (const Run& run : runs)
        text += run.text;
    return text;
}

} // namespace inlinemarkdown

} // namespace devicespage
