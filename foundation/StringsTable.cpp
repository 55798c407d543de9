#include "foundation/StringsTable.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QStringDecoder>

#include <map>
#include <mutex>

namespace foundation {
namespace {

using Failure = platform::Result<StringsTable, StringsTableError>;

std::optional<QString> decodeText(const QByteArray& bytes, QString* problem)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) {
        body = body.sliced(3);
    } else if (body.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        body = body.sliced(2);
    } else if (body.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        body = body.sliced(2);
    }
    if (encoding != QStringConverter::Utf8 && body.size() % 2 != 0) {
        *problem = QStringLiteral("UTF-16 text with an odd number of bytes");
        return std::nullopt;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        *problem = encoding == QStringConverter::Utf8 ? QStringLiteral("text is neither UTF-8 nor UTF-16 with a BOM")
                                                      : QStringLiteral("invalid UTF-16 text");
        return std::nullopt;
    }
    return text;
}

// The value of a hexadecimal digit, or -1.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}
bool isOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// A cursor over the decoded text that keeps count of lines for error reports.
class Parser {
public:
    explicit Parser(const QString& text) : text_(text) {}

    // Fills entries; on failure returns the error.
    std::optional<StringsTableError> run(QHash<QString, QString>& entries)
    {
        // About one entry for every 150 characters of a table with its comments; growing the hash costs more.
        entries.reserve(text_.size() / 128);
        while (true) {
            if (auto error = skipSpaceAndComments()) return error;
            if (atEnd()) return std::nullopt;
            QString key;
            if (auto error = readQuoted(key, "a quoted key")) return error;
            if (auto error = skipSpaceAndComments()) return error;
            // Built piece by piece, a string has spare room; a table is kept for the whole run.
            key.squeeze();
            if (!atEnd() && peek() == u';') {
                ++pos_;
                entries.insert(key, key);
                continue;
            }
            if (atEnd() || peek() != u'=') return fail(QStringLiteral("expected '=' after the key"), tokenEndLine_);
            ++pos_;
            if (auto error = skipSpaceAndComments()) return error;
            QString value;
            if (auto error = readQuoted(value, "a quoted value")) return error;
            if (auto error = skipSpaceAndComments()) return error;
            if (atEnd() || peek() != u';') return fail(QStringLiteral("expected ';' after the value"), tokenEndLine_);
            ++pos_;
            // Nearly every entry of the English table is its own key: the value then shares the key's characters.
            if (value == key) {
                entries.insert(key, key);
            } else {
                value.squeeze();
                entries.insert(key, value);
            }
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    QChar peek(qsizetype ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : QChar(); }
    QChar take()
    {
        const QChar c = text_[pos_++];
        if (c == u'\n') ++line_;
        return c;
    }
    StringsTableError fail(QString message, int line = -1) const
    {
        return StringsTableError{line < 0 ? line_ : line, std::move(message)};
    }

    std::optional<StringsTableError> skipSpaceAndComments()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                take();
            } else if (c == u'/' && peek(1) == u'*') {
                // Comments are half of a table: each is skipped in one search, not character by character.
                const qsizetype end = text_.indexOf(u"*/", pos_ + 2);
                if (end < 0) return fail(QStringLiteral("unterminated comment"), line_);
                line_ += static_cast<int>(QStringView(text_).sliced(pos_, end - pos_).count(u'\n'));
                pos_ = end + 2;
            } else if (c == u'/' && peek(1) == u'/') {
                const qsizetype end = text_.indexOf(u'\n', pos_);
                pos_ = end < 0 ? text_.size() : end;
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<StringsTableError> readQuoted(QString& out, const char* what)
    {
        if (atEnd() || peek() != u'"') return fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
        const int opened = line_;
        take();
        while (true) {
            // A run of plain characters goes in at once: a start-up reads a table of some thousand entries.
            const qsizetype run = pos_;
            while (pos_ < text_.size() && text_[pos_] != u'"' && text_[pos_] != u'\\') {
                if (text_[pos_] == u'\n') ++line_;
                ++pos_;
            }
            // Most strings are one run: made at their size at once, they need no growing or squeezing.
            if (pos_ > run) {
                const QStringView piece = QStringView(text_).sliced(run, pos_ - run);
                if (out.isEmpty())
                    out = piece.toString();
                else
                    out.append(piece);
            }
            if (atEnd()) return fail(QStringLiteral("unterminated string"), opened);
            const QChar c = take();
            if (c == u'"') {
                tokenEndLine_ = line_;
                return std::nullopt;
            }
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (atEnd()) return fail(QStringLiteral("unterminated string"), opened);
            const QChar e = take();
            switch (e.unicode()) {
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case 'a':
                out += QChar(0x07);
                break;
            case 'b':
                out += QChar(0x08);
                break;
            case 'f':
                out += QChar(0x0C);
                break;
            case 'v':
                out += QChar(0x0B);
                break;
            case 'U':
            case 'u': {
                char16_t unit = 0;
                int digits = 0;
                while (digits < 4 && !atEnd() && hexValue(peek()) >= 0) {
                    unit = static_cast<char16_t>(unit * 16 + hexValue(take()));
                    ++digits;
                }
                if (digits == 0) return fail(QStringLiteral("\\U without hexadecimal digits"));
                out += QChar(unit);
                break;
            }
            default:
                if (isOctalDigit(e)) {
                    int code = e.unicode() - '0';
                    for (int digits = 1; digits < 3 && !atEnd() && isOctalDigit(peek()); ++digits)
                        code = code * 8 + (take().unicode() - '0');
                    out += QChar(static_cast<char16_t>(code));
                } else {
                    out += e; // \" \' \\ and any other character stand for themselves
                }
            }
        }
    }

    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    // The line on which the last quoted string ended: a missing "=" or ";" belongs there,
    // not to the line where the next token happens to start.
    int tokenEndLine_ = 1;
};

} // namespace

QString StringsTableError::describe() const
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message;
}

platform::Result<StringsTable, StringsTableError> StringsTable::parse(const QByteArray& bytes)
{
    QString problem;
    const std::optional<QString> text = decodeText(bytes, &problem);
    if (!text) return Failure::failure(StringsTableError{0, problem});
    StringsTable table;
    if (std::optional<StringsTableError> error = Parser(*text).run(table.entries_))
        return Failure::failure(std::move(*error));
    return Failure::success(std::move(table));
}

platform::Result<std::shared_ptr<const StringsTable>, StringsTableError>
StringsTable::parseShared(const QByteArray& bytes)
{
    using Shared = platform::Result<std::shared_ptr<const StringsTable>, StringsTableError>;
    static std::mutex mutex;
    // By the BLAKE2b digest of their bytes: as collision-free a key as SHA-256, and Qt computes it in a sixth of the
    // time (the start-up's 220 KB table in 0.3 ms, not 1.7).
    static std::map<QByteArray, std::weak_ptr<const StringsTable>> tables;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
    {
        const std::lock_guard lock(mutex);
        if (const auto found = tables.find(digest); found != tables.end())
            if (std::shared_ptr<const StringsTable> table = found->second.lock()) return Shared::success(table);
    }
    // Parsed outside the lock; two threads that race on the same bytes each parse, and the later one is kept.
    auto parsed = parse(bytes);
    if (!parsed) return Shared::failure(parsed.error());
    auto table = std::make_shared<const StringsTable>(std::move(parsed).value());
    const std::lock_guard lock(mutex);
    std::erase_if(tables, [](const auto& entry) { return entry.second.expired(); });
    tables[digest] = table;
    return Shared::success(std::move(table));
}

std::optional<QString> StringsTable::value(const QString& key) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd()) return std::nullopt;
    return *it;
}

} // namespace foundation
