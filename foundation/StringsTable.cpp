#include "foundation/StringsTable.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QResource>
#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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

using SharedTable = platform::Result<std::shared_ptr<const StringsTable>, StringsTableError>;

// The table of key while anyone in the process holds it, else the one make() makes (outside the lock: two threads
// that race on one key each make one, and the later is kept).
template <typename Key, typename Make>
SharedTable sharedTable(std::map<Key, std::weak_ptr<const StringsTable>>& tables, std::mutex& mutex, const Key& key,
                        Make make)
{
    {
        const std::lock_guard lock(mutex);
        if (const auto found = tables.find(key); found != tables.end())
            if (std::shared_ptr<const StringsTable> table = found->second.lock()) return SharedTable::success(table);
    }
    auto made = make();
    if (!made) return SharedTable::failure(made.error());
    auto table = std::make_shared<const StringsTable>(std::move(made).value());
    const std::lock_guard lock(mutex);
    std::erase_if(tables, [](const auto& entry) { return entry.second.expired(); });
    tables[key] = table;
    return SharedTable::success(std::move(table));
}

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
    static std::mutex mutex;
    // By the BLAKE2b digest of their bytes: as collision-free a key as SHA-256, and Qt computes it in a sixth of the
    // time (the start-up's 220 KB table in 0.3 ms, not 1.7).
    static std::map<QByteArray, std::weak_ptr<const StringsTable>> tables;
    return sharedTable(tables, mutex, QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256),
                       [&bytes] { return parse(bytes); });
}

namespace {

// "AMBRSTB1", the entry count and the text's length in UTF-16 units (32 bits each, little-endian), then per entry the
// key's and the value's offset and length into the text, then the text. A value equal to its key shares its text.
constexpr char kCompiledMagic[] = "AMBRSTB1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kHeaderSize = kMagicSize + 8;
constexpr qsizetype kEntrySize = 16;

quint32 wordAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void appendWord(QByteArray& out, quint32 word)
{
    char buffer[4];
    qToLittleEndian(word, buffer);
    out.append(buffer, 4);
}

StringsTableError compiledError(const char* message)
{
    return StringsTableError{0, QString::fromLatin1(message)};
}

} // namespace

QByteArray StringsTable::compiled() const
{
    if (compiledCount_ >= 0) return compiled_;
    std::vector<std::pair<QStringView, QStringView>> sorted;
    sorted.reserve(static_cast<std::size_t>(entries_.size()));
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        sorted.emplace_back(QStringView(it.key()), QStringView(it.value()));
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });

    QByteArray entries;
    std::u16string text;
    const auto place = [&text](QStringView piece) {
        const auto offset = static_cast<quint32>(text.size());
        text.append(reinterpret_cast<const char16_t*>(piece.utf16()), static_cast<std::size_t>(piece.size()));
        return offset;
    };
    for (const auto& [key, value] : sorted) {
        const quint32 keyOffset = place(key);
        const quint32 valueOffset = value == key ? keyOffset : place(value);
        for (const quint32 word :
             {keyOffset, static_cast<quint32>(key.size()), valueOffset, static_cast<quint32>(value.size())})
            appendWord(entries, word);
    }
    QByteArray out(kCompiledMagic, kMagicSize);
    appendWord(out, static_cast<quint32>(sorted.size()));
    appendWord(out, static_cast<quint32>(text.size()));
    out += entries;
    for (const char16_t unit : text) {
        char buffer[2];
        qToLittleEndian(static_cast<quint16>(unit), buffer);
        out.append(buffer, 2);
    }
    return out;
}

platform::Result<StringsTable, StringsTableError> StringsTable::fromCompiled(QByteArray bytes)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the compiled text is read in place as UTF-16LE");
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArrayView(kCompiledMagic, kMagicSize)))
        return Failure::failure(compiledError("not a compiled strings table"));
    const qint64 count = wordAt(bytes, kMagicSize);
    const qint64 textUnits = wordAt(bytes, kMagicSize + 4);
    if (kHeaderSize + count * kEntrySize + textUnits * 2 != bytes.size())
        return Failure::failure(compiledError("compiled strings table of the wrong size"));
    // Read in place as UTF-16, so the text must start on an even address; a copy of its own does.
    if (reinterpret_cast<quintptr>(bytes.constData()) % alignof(char16_t) != 0)
        bytes = QByteArray(bytes.constData(), bytes.size());
    StringsTable table;
    table.compiled_ = std::move(bytes);
    table.compiledCount_ = static_cast<qsizetype>(count);
    const QByteArray& kept = table.compiled_;
    for (qsizetype i = 0; i < table.compiledCount_; ++i) {
        const qsizetype at = kHeaderSize + i * kEntrySize;
        for (const qsizetype field : {at, at + 8})
            if (qint64(wordAt(kept, field)) + wordAt(kept, field + 4) > textUnits)
                return Failure::failure(compiledError("compiled strings table with an entry out of bounds"));
        // Sorted and unique, or the lookup's search would miss.
        if (i > 0 && table.compiledEntry(i - 1).key.compare(table.compiledEntry(i).key) >= 0)
            return Failure::failure(compiledError("compiled strings table with keys out of order"));
    }
    return Failure::success(std::move(table));
}

platform::Result<std::shared_ptr<const StringsTable>, StringsTableError>
StringsTable::compiledResource(const QString& path)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<const StringsTable>> tables;
    return sharedTable(tables, mutex, path, [&path] {
        // An uncompressed resource is read where it lies, in the program's image: its pages are the file's, not a
        // copy in the heap, and the image stays mapped for the life of the process.
        if (const QResource resource(path);
            resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return fromCompiled(
                QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Failure::failure(StringsTableError{0, QStringLiteral("cannot open (%1)").arg(file.errorString())});
        return fromCompiled(file.readAll());
    });
}

StringsTable::CompiledEntry StringsTable::compiledEntry(qsizetype index) const
{
    const qsizetype at = kHeaderSize + index * kEntrySize;
    const auto* text =
        reinterpret_cast<const char16_t*>(compiled_.constData() + kHeaderSize + compiledCount_ * kEntrySize);
    return {QStringView(text + wordAt(compiled_, at), wordAt(compiled_, at + 4)),
            QStringView(text + wordAt(compiled_, at + 8), wordAt(compiled_, at + 12))};
}

qsizetype StringsTable::findCompiled(QStringView key) const
{
    qsizetype low = 0;
    qsizetype high = compiledCount_;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const int order = compiledEntry(middle).key.compare(key);
        if (order == 0) return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

std::optional<QString> StringsTable::value(const QString& key) const
{
    if (compiledCount_ >= 0) {
        const qsizetype found = findCompiled(key);
        if (found < 0) return std::nullopt;
        return compiledEntry(found).value.toString();
    }
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd()) return std::nullopt;
    return *it;
}

bool StringsTable::contains(const QString& key) const
{
    return compiledCount_ >= 0 ? findCompiled(key) >= 0 : entries_.contains(key);
}

QStringList StringsTable::keys() const
{
    if (compiledCount_ < 0) return entries_.keys();
    QStringList all;
    all.reserve(compiledCount_);
    for (qsizetype i = 0; i < compiledCount_; ++i)
        all << compiledEntry(i).key.toString();
    return all;
}

qsizetype StringsTable::size() const
{
    return compiledCount_ >= 0 ? compiledCount_ : entries_.size();
}

} // namespace foundation
