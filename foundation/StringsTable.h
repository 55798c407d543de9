#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace foundation {

// Why a strings table could not be read: the 1-based line where parsing stopped
// (0 when the whole file is at fault, as for an unknown encoding) and what was wrong.
struct StringsTableError {
    int line = 0;
    QString message;
    // "line 12: expected ';' after the value" (or the message alone for line 0).
    QString describe() const;
};

// One translation table in the Mac's ".strings" format:
//
//   /* Translator's comment */
//   "English text" = "Übersetzung";
//   // a line comment
//   "Same in both";                      (the key is its own value)
//
// Keys and values are quoted; escapes are \" \' \\ \n \t \r \a \b \f \v, up to three
// octal digits (\0) and \U or \u with up to four hexadecimal digits (UTF-16 code
// units, so a pair of them spells a character beyond the BMP); any other escaped
// character stands for itself. The file is UTF-8 (with or without a byte-order mark)
// or UTF-16 with a byte-order mark. A later entry for the same key replaces an
// earlier one. Anything else (an unquoted word, a missing "=" or ";", an unterminated
// string or comment, invalid UTF-8) fails the whole table.
class StringsTable {
public:
    static platform::Result<StringsTable, StringsTableError> parse(const QByteArray& bytes);
    // As parse, but bytes equal to those of a table still in use anywhere in the process give that same table: the
    // app's own texts and the widget previews read one file, and each copy holds some hundred KiB. Any thread.
    static platform::Result<std::shared_ptr<const StringsTable>, StringsTableError>
    parseShared(const QByteArray& bytes);

    // The table with nothing left to parse, as the build embeds the shipped tables: its entries sorted by key, with
    // their offsets into one run of UTF-16 text. Reading one back costs a check of its offsets, where parsing the text
    // of a table costs a scan, a decoding and a string for every entry.
    QByteArray compiled() const;
    // Fails on anything compiled() did not write: another format, a size or an offset out of bounds, keys out of
    // order.
    static platform::Result<StringsTable, StringsTableError> fromCompiled(QByteArray bytes);
    // The compiled table in the resource at path, shared by every caller while one holds it: a resource cannot change
    // while the program runs. Any thread.
    static platform::Result<std::shared_ptr<const StringsTable>, StringsTableError>
    compiledResource(const QString& path);

    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const;
    // In no particular order.
    QStringList keys() const;
    qsizetype size() const;

private:
    struct CompiledEntry {
        QStringView key;
        QStringView value;
    };
    CompiledEntry compiledEntry(qsizetype index) const;
    // The index of key among the compiled entries, or -1.
    qsizetype findCompiled(QStringView key) const;

    QHash<QString, QString> entries_;
    // A compiled table keeps its bytes, and its entries are read from them.
    QByteArray compiled_;
    qsizetype compiledCount_ = -1;
};

} // namespace foundation
