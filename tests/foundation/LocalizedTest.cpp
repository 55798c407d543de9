/*
 * Tests the filling of printf-style formats and then holds the shipped translation tables against
 * the product's sources. A scan of the source tree collects the literal keys passed to
 * localized(), and each embedded table must have exactly those keys, with values that take the
 * same arguments as the English text. The embedded tables are also compared with the text files
 * they are built from, and the English one must be stored uncompressed. The helpers need the
 * source tree on disk as well as the tables compiled into the test program.
 */
#include "foundation/Localized.h"

#include "foundation/AppLanguage.h"
#include "foundation/LocalizationManager.h"
#include "foundation/StringsTable.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QResource>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

using namespace foundation;

namespace {

// The cases show that arguments are converted to what the specifier wants: the number 95 fills %@
// and the text "12" fills %lld. What cannot be filled stays in the text as written.
TEST(FormatLocalized, FillsPrintfStyleFormats)
{
    struct Case {
        const char* name;
        QString format;
        std::vector<FormatArgument> arguments;
        QString expected;
    };
    // Positions count from 1, and one argument may be used twice, so "%1$lld / %1$lld" with 7
    // gives "7 / 7". A width includes the sign and the point: -4 under %03d is "-04", and 3.14159
    // under %05.1f is "003.1". A real too large for an integer, 1e300 under %d, gives 0.
    const Case cases[] = {
        {"64-bit integer", QStringLiteral("Updated %lld min ago"), {3}, QStringLiteral("Updated 3 min ago")},
        {"object",
         QStringLiteral("Help us improve the %@ version"),
         {QStringLiteral("Deutsch")},
         QStringLiteral("Help us improve the Deutsch version")},
        {"percent sign", QStringLiteral("%d%% charged"), {80}, QStringLiteral("80% charged")},
        {"positional arguments swap",
         QStringLiteral("%2$@ von %1$@"),
         {QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral("B von A")},
        {"positional integer", QStringLiteral("%1$lld / %1$lld"), {7}, QStringLiteral("7 / 7")},
        {"negative and unsigned", QStringLiteral("%d %ld %u"), {-5, 6L, 7u}, QStringLiteral("-5 6 7")},
        {"largest negative",
         QStringLiteral("%lld"),
         {std::numeric_limits<long long>::min()},
         QStringLiteral("-9223372036854775808")},
        {"fixed precision", QStringLiteral("%.2f W"), {3.14159}, QStringLiteral("3.14 W")},
        {"default precision", QStringLiteral("%f"), {1.5}, QStringLiteral("1.500000")},
        {"width and zero padding",
         QStringLiteral("[%5d][%-4d][%03d][%05.1f]"),
         {42, 7, -4, 3.14159},
         QStringLiteral("[   42][7   ][-04][003.1]")},
        {"plus sign", QStringLiteral("%+d %+.1f"), {3, -2.26}, QStringLiteral("+3 -2.3")},
        {"hexadecimal", QStringLiteral("%x %#X %o"), {255, 255, 8}, QStringLiteral("ff 0XFF 10")},
        {"text precision", QStringLiteral("%.3s"), {QStringLiteral("Battery")}, QStringLiteral("Bat")},
        {"number for an object", QStringLiteral("%@%%"), {95}, QStringLiteral("95%")},
        {"text for an integer", QStringLiteral("%lld"), {QStringLiteral("12")}, QStringLiteral("12")},
        {"non-finite real",
         QStringLiteral("%.1f %d"),
         {std::numeric_limits<double>::infinity(), 1e300},
         QStringLiteral("inf 0")},
        {"missing argument is kept",
         QStringLiteral("%@ and %@"),
         {QStringLiteral("one")},
         QStringLiteral("one and %@")},
        {"unknown conversion is kept", QStringLiteral("50%y off"), {1}, QStringLiteral("50%y off")},
        {"trailing percent", QStringLiteral("100%"), {}, QStringLiteral("100%")},
        {"no specifiers", QStringLiteral("Plain"), {1}, QStringLiteral("Plain")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLocalized(c.format, c.arguments), c.expected) << c.name;
}

// --- The shipped tables -----------------------------------------------------------------------

// The text of one C++ string literal body (between the quotes).
QString decodeLiteral(const QString& body)
{
    // Works on the text as it stands in the source file, where an escape is still a backslash and
    // a letter; keys must be compared with what the compiler makes of it.
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is copied as it is.
        if (body[i] != u'\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        // Moves on to the character after the backslash, so the loop does not read it a second
        // time.
        const QChar e = body[++i];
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
        case '0':
            out += QChar(0);
            break;
        case 'u':
        case 'U': {
            const int digits = e == u'u' ? 4 : 8;
            const char32_t code = body.mid(i + 1, digits).toUInt(nullptr, 16);
            // Converted from UTF-32 because a code above U+FFFF takes two QChars.
            out += QString::fromUcs4(&code, 1);
            i += digits;
            break;
        }
        default:
            // The escaped quote, backslash and apostrophe each stand for themselves.
            out += e; // \" \\ \'
        }
    }
    return out;
}

// Every literal key passed to localized() in the product's sources, with where it was found.
std::map<QString, QString> sourceKeys()
{
    // Captures the run of literals that opens the call, with or without QStringLiteral around it.
    // The check before the name keeps out longer identifiers that end in the same word. A call
    // whose first argument is a variable gives no key.
    static const QRegularExpression call(
        QStringLiteral(R"re((?<![A-Za-z0-9_])localized\(\s*(?:QStringLiteral\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    const QString root = QStringLiteral(AMBREL_SOURCE_DIR);
    std::map<QString, QString> keys;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The root is given without a closing slash, so one more character is skipped:
        // <root>/ui/A.cpp becomes ui/A.cpp.
        const QString relative = path.mid(root.size() + 1);
        const QString top = relative.section(u'/', 0, 0);
        // Leaves out hidden folders, build output, the tests and the benchmarks, whose strings are
        // not shown to users and would count as keys without a translation.
        if (top.startsWith(u'.') || top.startsWith(QLatin1String("build")) || top == QLatin1String("tests") ||
            top == QLatin1String("bench"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(source); match.hasNext();) {
            QString key;
            // Adjacent literals are one string to the compiler, so "Not " followed by "charging"
            // is joined to the single key "Not charging".
            for (auto part = piece.globalMatch(match.next().captured(1)); part.hasNext();)
                key += decodeLiteral(part.next().captured(1));
            // A key used in several places keeps the first file found; the path serves only the
            // failure message.
            keys.emplace(key, relative);
        }
    }
    return keys;
}

// The printf conversions of a text, numbered by the argument each one takes. The space flag is not read: in prose
// ("80% until", "80% charged") a percent sign before a word is the sign itself, and no format here uses that flag.
std::multiset<QString> conversionsOf(const QString& text)
{
    // Group 1 is the position, if one is written, and group 2 the conversion letter. The length
    // modifier is matched but not captured, so %d and %lld count as the same conversion.
    static const QRegularExpression specifier(
        QStringLiteral(R"re(%(?:(\d+)\$)?[-+0#]*\d*(?:\.\d+)?(?:hh|h|ll|l|q|z|t|j|L)?([@sdiuxXocfFeEgG%]))re"));
    // A multiset, so a text that uses one argument twice differs from one that uses it once.
    std::multiset<QString> found;
    int next = 1;
    for (auto match = specifier.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // A doubled percent sign takes no argument and must be passed over before next is
        // advanced. In "%d%% charged" only "1:d" is recorded.
        if (m.captured(2) == QLatin1String("%")) continue;
        // Numbering by argument lets a translation change the order: "%2$@ von %1$@" and "%@ and
        // %@" both give 1:@ and 2:@.
        const int argument = m.captured(1).isEmpty() ? next++ : m.captured(1).toInt();
        found.insert(QString::number(argument) + u':' + m.captured(2));
    }
    return found;
}

// The compiled table the program embeds for a language.
QString bundledTablePath(const QString& code)
{
    return QString::fromLatin1(LocalizationManager::kBundledTablesFolder) + u'/' + code + QStringLiteral(".lproj/") +
           QString::fromLatin1(LocalizationManager::kCompiledTableFileName);
}

// The shipped English table, for the keys whose English text is not the key itself.
const StringsTable& englishTable()
{
    // Read once and kept for the process. If the read fails the table is empty, and each lookup in
    // it then gives no text.
    static const StringsTable table = [] {
        auto read = StringsTable::compiledResource(bundledTablePath(QStringLiteral("en")));
        return read ? *read.value() : StringsTable();
    }();
    return table;
}

TEST(ShippedTables, EachEmbeddedTableHoldsWhatItsSourceSays)
{
    for (AppLanguage language : AppLanguage::allCases()) {
        // The system choice is not a language and has no table of its own.
        if (language == AppLanguage::system) continue;
        const QString code = language.rawValue();
        SCOPED_TRACE(code.toStdString());
        QFile file(QStringLiteral(AMBREL_SOURCE_DIR "/resources/") + code + QStringLiteral(".lproj/") +
                   QString::fromLatin1(LocalizationManager::kTableFileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Parses the text form at run time and compares it, in compiled form, with the embedded
        // table, so a table not rebuilt after an edit is found here.
        const auto source = StringsTable::parse(file.readAll());
        ASSERT_TRUE(source) << source.error().describe().toStdString();
        const auto embedded = StringsTable::compiledResource(bundledTablePath(code));
        ASSERT_TRUE(embedded) << embedded.error().describe().toStdString();
        EXPECT_EQ(embedded.value()->compiled(), source.value().compiled());
    }
}

// An English session reads its table where the program's image holds it, with no copy in the heap; a compressed
// resource would have to be inflated into one.
TEST(ShippedTables, TheEnglishTableIsEmbeddedUncompressed)
{
    const QResource resource(bundledTablePath(QStringLiteral("en")));
    // Checked first, so that a wrong path is reported as such and not as a statement about
    // compression.
    ASSERT_TRUE(resource.isValid());
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
}

TEST(ShippedTables, EveryTableTranslatesExactlyTheTextsTheSourcesShow)
{
    const std::map<QString, QString> keys = sourceKeys();
    // With no keys found, the loop over them would check nothing, and a wrong source folder would
    // not be named as the cause.
    ASSERT_FALSE(keys.empty()) << "no localized() calls found under " << AMBREL_SOURCE_DIR;

    for (AppLanguage language : AppLanguage::allCases()) {
        if (language == AppLanguage::system) continue;
        const QString code = language.rawValue();
        SCOPED_TRACE(code.toStdString());
        const auto read = StringsTable::compiledResource(bundledTablePath(code));
        ASSERT_TRUE(read) << "the table is not embedded: " << read.error().describe().toStdString();
        const StringsTable& table = *read.value();

        // The two loops cover both directions: a key in the sources without a translation here,
        // and a key in the table that no source uses below.
        for (const auto& [key, where] : keys)
            EXPECT_TRUE(table.contains(key))
                << "missing \"" << key.toStdString() << "\" (" << where.toStdString() << ")";
        for (const QString& key : table.keys()) {
            EXPECT_TRUE(keys.count(key)) << "stray key \"" << key.toStdString() << "\": no source shows it";
            const QString value = table.value(key).value_or(QString());
            // The keys that are identifiers rather than their English text: the battery header's charging state,
            // the Battery page's cycle count and the daily usage section's counts. A translation fills the arguments
            // its English text fills.
            static const std::map<QString, QString> identifierKeys{
                {QStringLiteral("power_source.charging"), QStringLiteral("Charging")},
                {QStringLiteral("battery_cycles_count"), QStringLiteral("%lld cycles")},
                {QStringLiteral("status_collected_seconds_ago"), QStringLiteral("Collected %lld seconds ago")},
                {QStringLiteral("status_collected_minutes_ago"), QStringLiteral("Collected %lld min ago")},
                {QStringLiteral("days_collected_so_far"), QStringLiteral("Days collected so far: %lld")}};
            const auto identifier = identifierKeys.find(key);
            // The English text decides which arguments a translation must fill. For most keys it
            // is the key itself; for "battery_cycles_count" it is "%lld cycles", so a translation
            // has to take one integer.
            QString english = identifier == identifierKeys.end() ? key : identifier->second;
            // The yearly report's "wrapped_" keys are identifiers whose English wording lives in the English table.
            const bool wrappedKey = key.startsWith(QLatin1String("wrapped_"));
            if (wrappedKey) english = englishTable().value(key).value_or(QString());
            // The wrapped keys are left out because their English text was just read from this
            // same table, and the comparison would be of a value with itself.
            if (language == AppLanguage::en && !wrappedKey) {
                EXPECT_EQ(value, english) << "the English base answers its own key";
            }
            EXPECT_FALSE(value.trimmed().isEmpty()) << key.toStdString();
            // A missing or added specifier, or one of another type, would make the filled text
            // lose an argument or show a raw specifier.
            EXPECT_EQ(conversionsOf(value), conversionsOf(english))
                << "\"" << value.toStdString() << "\" must fill the same arguments as its key";
        }
    }
}

} // namespace
