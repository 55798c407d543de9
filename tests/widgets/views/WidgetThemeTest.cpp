/*
 * Pins the widget theme's choice of level colours, glyph sizes and backgrounds, the text of a
 * percentage, and the translator's language and age wording. Tables of inputs and expected results
 * drive the rule tests, with the values just below and just at each threshold side by side.
 * Backgrounds are compared through dumps: a node is laid out, turned into JSON and read back, so
 * no pixels are involved. The tests share no state, and the environment helper builds a new value
 * for each one.
 */
#include "widgets/views/WidgetTheme.h"
#include "tests/widgets/views/DumpQuery.h"
#include "ui/kit/SystemColor.h"
#include "widgets/model/WidgetSnapshot.h"

#include <gtest/gtest.h>

using namespace foundation;

using namespace widgetviews;
using namespace kit;

namespace {

// Mode is the one setting that varies between tests; scheme and the rest keep the defaults of
// WidgetEnvironment.
WidgetEnvironment environment(WidgetRenderContext::Mode mode = WidgetRenderContext::Mode::fullColor)
{
    WidgetEnvironment env;
    env.context.mode = mode;
    return env;
}

TEST(WidgetTheme, LevelColourFollowsItsRulesInOrder)
{
    const WidgetEnvironment env = environment();
    // Expected colours come from the theme and the environment themselves, so the table fixes
    // which rule applies at which level and leaves the exact shades free to change.
    const QColor red = WidgetTheme::red(env.scheme), orange = WidgetTheme::orange(env.scheme),
                 green = WidgetTheme::green(env.scheme), dimmedPrimary = env.primary(0.85);
    // Charging is tested before the level bands, which is why 5 % while charging is green and not
    // red. A missing level comes before charging: with no percent the result is secondary even
    // when charging is true.
    const struct {
        const char* name;
        std::optional<std::int64_t> percent;
        bool charging;
        QColor expected;
    } cases[] = {
        {"9 % is red", 9, false, red},
        {"0 % is red", 0, false, red},
        {"10 % is orange", 10, false, orange},
        {"19 % is orange", 19, false, orange},
        {"20 % is primary at 0.85", 20, false, dimmedPrimary},
        {"79 % is primary at 0.85", 79, false, dimmedPrimary},
        {"80 % is green", 80, false, green},
        {"above 100 is green", 140, false, green},
        {"charging at 5 % is green", 5, true, green},
        {"no level is secondary, even charging", std::nullopt, true, env.secondary()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidgetTheme::levelColor(c.percent, c.charging, env.context, env), c.expected) << c.name;
}

TEST(WidgetTheme, LevelColourIsPrimaryOutsideFullColour)
{
    // Outside full colour the level plays no part: 5 and 90 give primary, and so does a missing
    // level, which would be secondary in full colour.
    for (auto mode : {WidgetRenderContext::Mode::accented, WidgetRenderContext::Mode::vibrant}) {
        const WidgetEnvironment env = environment(mode);
        for (std::optional<std::int64_t> percent :
             {std::optional<std::int64_t>(5), std::optional<std::int64_t>(90), std::optional<std::int64_t>()})
            EXPECT_EQ(WidgetTheme::levelColor(percent, true, env.context, env), env.primary());
    }
}

TEST(WidgetTheme, GlyphScaleByNamePrefix)
{
    // The max model shrinks with or without the dot in its name, while the pro names stay at 1.0.
    // A suffix such as .fill does not change the factor of macstudio.
    const struct {
        const char* name;
        double factor;
    } cases[] = {{"airpods.max", 0.88},      {"airpodsmax", 0.88},     {"headphones.circle", 0.88},
                 {"beats.headphones", 0.88}, {"airpodspro", 1.0},      {"airpods.pro", 1.0},
                 {"macmini", 0.95},          {"laptopcomputer", 0.95}, {"keyboard", 1.0},
                 {"macstudio.fill", 0.95},   {"iphone", 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WidgetTheme::glyphScale(QString::fromLatin1(c.name)), c.factor) << c.name;
}

TEST(PercentText, Texts)
{
    EXPECT_EQ(PercentText::text(0, false), QStringLiteral("0%"));
    EXPECT_EQ(PercentText::text(85, true), QStringLiteral("~85%"));
    EXPECT_EQ(PercentText::text(100, true), QStringLiteral("~100%"));
    // A missing level is a bare dash: the tilde that the second argument adds to a number is left
    // out.
    EXPECT_EQ(PercentText::text(std::nullopt, true), QStringLiteral("—"));
}

TEST(WidgetTheme, BackgroundStyleReadsOnlyItsExactValues)
{
    using Style = WidgetTheme::BackgroundStyle;
    EXPECT_EQ(WidgetTheme::backgroundStyle(QStringLiteral("frosted")), Style::frosted);
    // The match is case sensitive, and an unknown value falls back to regular just as a missing
    // one does.
    EXPECT_EQ(WidgetTheme::backgroundStyle(QStringLiteral("Frosted")), Style::regular);
    EXPECT_EQ(WidgetTheme::backgroundStyle(std::nullopt), Style::regular);
    EXPECT_EQ(WidgetTheme::backgroundStyle(QStringLiteral("ultraThin")), Style::ultraThin);
    // "solid" draws what systems before macOS 26 draw.
    const QJsonObject solid =
        dump(layout(WidgetTheme::containerBackground(Style::solid, ColorScheme::light, true), {10, 10}));
    // The style differs here as well as the last argument: with false, thin must produce the very
    // tree that solid gives with true.
    const QJsonObject legacy =
        dump(layout(WidgetTheme::containerBackground(Style::thin, ColorScheme::light, false), {10, 10}));
    EXPECT_EQ(solid, legacy);
}

TEST(WidgetTheme, FrostedBackgroundDiffersBetweenLightAndDark)
{
    // Collects the colour of each canvas operation in drawing order, so equal positions in the two
    // lists stand for the same layer.
    const auto colours = [](ColorScheme scheme) {
        QStringList out;
        const QJsonObject tree = dump(layout(WidgetTheme::frostedBackground(scheme), {100, 50}));
        for (const QJsonObject& canvas : nodesOfType(tree, QStringLiteral("canvas")))
            for (const auto op : canvas.value("ops").toArray())
                out << op.toObject().value("color").toString();
        return out;
    };
    const QStringList light = colours(ColorScheme::light), dark = colours(ColorScheme::dark);
    // Ends the test on another count, because the loop below indexes the list up to 2.
    ASSERT_EQ(light.size(), 3) << "tint, sheen and highlight";
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(light[i], dark[i]) << i;
}

TEST(WidgetTranslator, AnswersInTheWidgetsLanguageNotTheProcesss)
{
    const WidgetTranslator german = WidgetTranslator::forLanguage(QStringLiteral("de-DE"));
    EXPECT_EQ(german.code(), QStringLiteral("de"));
    // Checks only that a translation was found, so its wording can change without touching the
    // test.
    EXPECT_NE(german.localized("No devices yet", ""), QStringLiteral("No devices yet"));
    // A language without a translation gets the source text back.
    const WidgetTranslator unknown = WidgetTranslator::forLanguage(QStringLiteral("tlh"));
    EXPECT_EQ(unknown.localized("No devices yet", ""), QStringLiteral("No devices yet"));

    widgetmodel::WidgetSnapshot snapshot;
    snapshot.languageCode = QStringLiteral("ja");
    EXPECT_EQ(WidgetTranslator::forSnapshot(&snapshot, QLocale(QLocale::French)).code(), QStringLiteral("ja"));
    // With no language in the snapshot the locale decides, and so it does when there is no
    // snapshot at all. A language in the snapshot wins over the locale.
    snapshot.languageCode = QString();
    EXPECT_EQ(WidgetTranslator::forSnapshot(&snapshot, QLocale(QLocale::French)).code(), QStringLiteral("fr"));
    EXPECT_EQ(WidgetTranslator::forSnapshot(nullptr, QLocale(QLocale::Korean)).code(), QStringLiteral("ko"));
}

TEST(WidgetTranslator, RelativeAgeWordsTheAge)
{
    const WidgetTranslator english;
    // Units are cut, not rounded: 1501 s is 25 min, and 90000 s is 25 hours but reads as 1 day.
    // Hours carry their minutes, so 3900 s gives 1 hr, 5 min, while 3600 s leaves out the zero
    // minutes. A negative age counts as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{-5, "0 sec"},         {42, "42 sec"},   {1501, "25 min"},  {3600, "1 hr"},
                 {3900, "1 hr, 5 min"}, {90000, "1 day"}, {200000, "2 days"}};
    for (const auto& c : cases)
        EXPECT_EQ(english.relativeAge(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // NaN fails every ordered comparison, so a plain check for negative values would let it
    // through.
    EXPECT_EQ(english.relativeAge(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0 sec"));
}

} // namespace
