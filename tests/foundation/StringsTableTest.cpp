/*
 * Checks the parser for quoted key and value tables, the index that shares equal parses, and the
 * compiled binary form. One sample table feeds the parse, sharing and compiled lookup tests, so a
 * change to it has to be matched in their expected values. Malformed text must fail with a line
 * number, and damaged compiled bytes with a description. The compiled tests use the text parser as
 * their reference, so they rely on its results being right.
 */
#include "foundation/StringsTable.h"

#include <QtCore/QStringEncoder>
#include <QtCore/QtEndian>

#include <algorithm>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// The raw literal leaves the backslashes for the parser to handle. Octal \101 is 65, the letter A,
// and \0 is a real NUL inside the value. \UD83D\UDD0B are two UTF-16 halves that together make the
// single character U+1F50B. An unknown escape such as \q keeps its letter, and a key without a
// value stands for itself.
const char* const kTable = R"(/* A header comment
   over two lines */
// a line comment
"Plain" = "Schlicht";
"Quote \"inside\"" = "Zitat \"drinnen\"";   /* trailing comment */
"Back\\slash" = "Lines\nand\ttabs";
"Accent" = "Caf\U00E9 and \U00e9";
"Battery" = "\UD83D\UDD0B";
"Octal" = "\101\0";
"Unknown escape" = "\q";
"Same";
"Spaces"
    =
    "Across lines";
"Plain" = "Schlicht, later";
"Cyrillic" = "Зелёный";
)";

TEST(StringsTable, ReadsEntriesCommentsAndEscapes)
{
    const auto parsed = StringsTable::parse(QByteArray(kTable));
    ASSERT_TRUE(parsed) << parsed.error().describe().toStdString();
    const StringsTable& table = parsed.value();
    const std::pair<const char*, QString> expected[] = {
        {"Plain", QStringLiteral("Schlicht, later")},
        {"Quote \"inside\"", QStringLiteral("Zitat \"drinnen\"")},
        {"Back\\slash", QStringLiteral("Lines\nand\ttabs")},
        {"Accent", QStringLiteral("Caf\u00E9 and \u00E9")},
        {"Battery", QStringLiteral("\U0001F50B")},
        {"Octal", QString(QStringLiteral("A")) + QChar(0)},
        {"Unknown escape", QStringLiteral("q")},
        {"Same", QStringLiteral("Same")},
        {"Spaces", QStringLiteral("Across lines")},
        {"Cyrillic", QStringLiteral("Зелёный")},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(table.value(QString::fromUtf8(key)), value) << key;
    // The sample has eleven entries but ten distinct keys: the second "Plain" replaces the first
    // instead of adding to the count.
    EXPECT_EQ(table.size(), static_cast<qsizetype>(std::size(expected)));
    EXPECT_EQ(table.value(QStringLiteral("Missing")), std::nullopt);
}

TEST(StringsTable, ReadsUtf16WithByteOrderMarkAndUtf8WithOne)
{
    const QString text = QStringLiteral("/* c */\n\"Green\" = \"Grün\";\n");
    QStringEncoder little(QStringConverter::Utf16LE);
    QStringEncoder big(QStringConverter::Utf16BE);
    // The encoders write no byte order mark by default, so it is put in front by hand. The
    // explicit length of 2 takes just the mark's bytes.
    const QByteArray encodings[] = {
        QByteArray("\xFF\xFE", 2) + QByteArray(little.encode(text)),
        QByteArray("\xFE\xFF", 2) + QByteArray(big.encode(text)),
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
    };
    for (const QByteArray& bytes : encodings) {
        const auto parsed = StringsTable::parse(bytes);
        ASSERT_TRUE(parsed) << parsed.error().describe().toStdString();
        EXPECT_EQ(parsed.value().value(QStringLiteral("Green")), QStringLiteral("Grün"));
    }
}

TEST(StringsTable, MalformedTablesFailWithTheLineOfTheFault)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
    };
    const Case cases[] = {
        {"missing semicolon", "\"A\" = \"1\";\n\"B\" = \"2\"\n\"C\" = \"3\";\n", 2},
        {"missing equals sign", "// ok\n\"A\" \"1\";\n", 2},
        {"unquoted word", "\"A\" = \"1\";\nB = \"2\";\n", 2},
        {"unterminated string", "\"A\" = \"1\";\n\"B\" = \"two\nlines;\n", 2},
        {"missing semicolon after a value that spans lines", "\"A\" = \"one\ntwo\";\n\"B\" = \"2\"\n", 3},
        {"unterminated comment", "\"A\" = \"1\";\n/* open\n\n", 2},
        {"stray slash", "\"A\" = \"1\"; / \n", 1},
        {"key without value", "\"A\" =\n", 2},
        {"empty escape", "\"A\" = \"\\U\";", 1},
        {"not UTF-8 and no BOM", "\"A\" = \"\xC3\x28\";", 0},
        {"odd UTF-16", "\xFF\xFE\x22", 0},
    };
    for (const Case& c : cases) {
        const auto parsed = StringsTable::parse(c.bytes);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_EQ(parsed.error().line, c.line) << c.name << ": " << parsed.error().describe().toStdString();
    }
}

TEST(StringsTable, EmptyAndCommentOnlyTablesAreEmpty)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("/* nothing */\n// here\n")}) {
        const auto parsed = StringsTable::parse(bytes);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed.value().size(), 0);
    }
}

TEST(StringsTable, SharedParsesOfEqualBytesAreOneTableThatLivesOnlyWhileHeld)
{
    // A weak pointer watches the table without keeping it alive. The inner block ends the life of
    // the three results, so whatever still held the table afterwards would have to be the index.
    std::weak_ptr<const StringsTable> watched;
    {
        const auto first = StringsTable::parseShared(QByteArray(kTable));
        const auto again = StringsTable::parseShared(QByteArray(kTable));
        const auto other = StringsTable::parseShared(QByteArray("\"Plain\" = \"Einfach\";"));
        ASSERT_TRUE(first && again && other);
        EXPECT_EQ(first.value().get(), again.value().get());
        EXPECT_NE(first.value().get(), other.value().get());
        EXPECT_EQ(first.value()->value(QStringLiteral("Plain")), QStringLiteral("Schlicht, later"));
        EXPECT_EQ(other.value()->value(QStringLiteral("Plain")), QStringLiteral("Einfach"));
        watched = first.value();
    }
    EXPECT_TRUE(watched.expired()) << "the process-wide index must not keep a table nobody uses";
    // Parsing the same bytes again must build a new table, not hand out the expired entry.
    const auto reparsed = StringsTable::parseShared(QByteArray(kTable));
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(reparsed.value()->value(QStringLiteral("Same")), QStringLiteral("Same"));
}

TEST(StringsTable, SharedParseOfMalformedBytesFailsEveryTime)
{
    const QByteArray bytes("\"A\" = \"1\";\n\"B\" = \"2\"\n");
    // The second attempt shows that the first failure left nothing in the index that would turn
    // the same bytes into a success.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto parsed = StringsTable::parseShared(bytes);
        ASSERT_FALSE(parsed) << attempt;
        EXPECT_EQ(parsed.error().line, 2) << attempt;
    }
}

// ASSERT macros need a function returning void, so a failed read is recorded with EXPECT and an
// empty table is returned to let the caller carry on.
StringsTable compiledRoundTrip(const StringsTable& table)
{
    auto read = StringsTable::fromCompiled(table.compiled());
    EXPECT_TRUE(read) << read.error().describe().toStdString();
    return read ? read.value() : StringsTable();
}

TEST(CompiledStringsTable, AnswersEveryLookupAsTheParsedTable)
{
    const auto parsed = StringsTable::parse(QByteArray(kTable));
    ASSERT_TRUE(parsed);
    const StringsTable& text = parsed.value();
    const StringsTable compiled = compiledRoundTrip(text);
    ASSERT_EQ(compiled.size(), text.size());
    QStringList keys = text.keys();
    QStringList compiledKeys = compiled.keys();
    // Sorting both lists compares the sets of keys without relying on the order in which either
    // form returns them.
    keys.sort();
    compiledKeys.sort();
    EXPECT_EQ(compiledKeys, keys);
    for (const QString& key : keys) {
        EXPECT_TRUE(compiled.contains(key)) << key.toStdString();
        EXPECT_EQ(compiled.value(key), text.value(key)) << key.toStdString();
    }
    // Before the first key, after the last, between two, a prefix and an extension of one.
    for (const char* absent : {"", "AAA", "zzz", "Plai", "Plainer", "Pla\u00efn"}) {
        EXPECT_FALSE(compiled.contains(QString::fromUtf8(absent))) << absent;
        EXPECT_EQ(compiled.value(QString::fromUtf8(absent)), std::nullopt) << absent;
    }
    // The same table compiles to the same bytes, and a compiled one to its own.
    EXPECT_EQ(StringsTable::parse(QByteArray(kTable)).value().compiled(), text.compiled());
    EXPECT_EQ(compiled.compiled(), text.compiled());
    EXPECT_EQ(compiledRoundTrip(StringsTable()).size(), 0);
}

TEST(CompiledStringsTable, RefusesBytesItDidNotWrite)
{
    const QByteArray good = StringsTable::parse(QByteArray("\"A\" = \"1\";\n\"B\" = \"22\";\n")).value().compiled();
    ASSERT_TRUE(StringsTable::fromCompiled(good));
    // Overwrites four bytes of a copy, so good stays intact for the other cases. The offset must
    // leave room for a whole word, as nothing here checks it.
    const auto withWord = [&good](qsizetype offset, quint32 word) {
        QByteArray bytes = good;
        qToLittleEndian(word, bytes.data() + offset);
        return bytes;
    };
    // Each swapped entry is still valid by itself; only the key order is broken, so the reader has
    // to check the order as well as the bounds.
    QByteArray swapped = good;
    // The two 16-byte entries after the 16-byte header, in the other order.
    std::swap_ranges(swapped.begin() + 16, swapped.begin() + 32, swapped.begin() + 32);
    // The large numbers aim at 32-bit arithmetic: 0xFFFFFFFF entries of 16 bytes wrap to
    // 0xFFFFFFF0, and a length of 0xFFFFFFF0 added to an offset of 16 or more wraps to a small end
    // position that would pass a plain bounds check. The word at 8 is the entry count, the one at
    // 16 places the first key, and the one 12 bytes further is the length of its value.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"the text form", QByteArray("\"A\" = \"1\";")},
        {"another magic", QByteArray("AMBRSTB2") + good.mid(8)},
        {"cut short", good.chopped(2)},
        {"a byte too many", good + '\0'},
        {"a count that overflows", withWord(8, 0xFFFFFFFFu)},
        {"a key past the text", withWord(16, 1000)},
        {"a value longer than the text", withWord(16 + 12, 0xFFFFFFF0u)},
        {"keys out of order", swapped},
    };
    for (const auto& c : cases) {
        const auto read = StringsTable::fromCompiled(c.bytes);
        ASSERT_FALSE(read) << c.what;
        EXPECT_FALSE(read.error().describe().isEmpty()) << c.what;
    }
}

} // namespace
