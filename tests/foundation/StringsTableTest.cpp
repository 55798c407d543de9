#include "foundation/StringsTable.h"

#include <QtCore/QStringEncoder>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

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
    EXPECT_EQ(table.size(), static_cast<qsizetype>(std::size(expected)));
    EXPECT_EQ(table.value(QStringLiteral("Missing")), std::nullopt);
}

TEST(StringsTable, ReadsUtf16WithByteOrderMarkAndUtf8WithOne)
{
    const QString text = QStringLiteral("/* c */\n\"Green\" = \"Grün\";\n");
    QStringEncoder little(QStringConverter::Utf16LE);
    QStringEncoder big(QStringConverter::Utf16BE);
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
    const auto reparsed = StringsTable::parseShared(QByteArray(kTable));
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(reparsed.value()->value(QStringLiteral("Same")), QStringLiteral("Same"));
}

TEST(StringsTable, SharedParseOfMalformedBytesFailsEveryTime)
{
    const QByteArray bytes("\"A\" = \"1\";\n\"B\" = \"2\"\n");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto parsed = StringsTable::parseShared(bytes);
        ASSERT_FALSE(parsed) << attempt;
        EXPECT_EQ(parsed.error().line, 2) << attempt;
    }
}

} // namespace
