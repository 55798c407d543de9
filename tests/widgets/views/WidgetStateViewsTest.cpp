/*
 * Tests the views a widget shows when it has no normal content, plus its freshness label. Each
 * test builds an environment with a fixed time, family and mode, then creates a view from it.
 * Results are checked either on the view's own values or on the dump of its laid-out body.
 * Expected values are mostly kept in small tables, one row per status, family or age.
 */
#include "widgets/views/WidgetStateViews.h"
#include "tests/widgets/views/DumpQuery.h"

#include <gtest/gtest.h>

using namespace widgetviews;

namespace {

// Fixed and in UTC, so ages computed against it do not depend on the machine's clock or time zone.
const QDateTime kNow(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);

// The defaults suit tests in which family and mode do not matter. The scheme and translator keep
// the values a new environment has.
WidgetEnvironment environment(widgetmodel::WidgetFamily family = widgetmodel::WidgetFamily::systemMedium,
                              WidgetRenderContext::Mode mode = WidgetRenderContext::Mode::fullColor)
{
    WidgetEnvironment env;
    env.context.family = family;
    env.context.mode = mode;
    env.context.now = kNow;
    return env;
}

QJsonObject dumpOf(const Node& node, QSizeF size = {332, 138})
{
    return dump(layout(node, size));
}

TEST(WidgetBluetoothNudge, EveryStatusHasItsRowAndOnlyDeniedAndOffAreOrange)
{
    const WidgetEnvironment env = environment();
    const QColor orange = WidgetTheme::orange(env.scheme);
    const struct {
        widgetmodel::WidgetBluetoothStatus status;
        const char* symbol;
        const char* title;
        bool orange;
    } rows[] = {
        {widgetmodel::WidgetBluetoothStatus::authorized, "dot.radiowaves.left.and.right", "No devices yet", false},
        {widgetmodel::WidgetBluetoothStatus::notDetermined, "bolt.heart",
         "Finish setting up Ambrel to see your devices", false},
        {widgetmodel::WidgetBluetoothStatus::denied, "antenna.radiowaves.left.and.right.slash",
         "Allow Bluetooth for Ambrel to see your devices", true},
        {widgetmodel::WidgetBluetoothStatus::monitoringOff, "dot.radiowaves.left.and.right",
         "Device monitoring is off in Ambrel", false},
        {widgetmodel::WidgetBluetoothStatus::poweredOff, "antenna.radiowaves.left.and.right.slash",
         "Bluetooth is turned off", true},
    };
    // Tint is compared as a yes or no against the row's flag, so a status that wrongly turns
    // orange fails just like one that wrongly does not.
    for (const auto& row : rows) {
        const WidgetMessageView message = WidgetBluetoothNudgeView{row.status, env.context}.message(env);
        EXPECT_EQ(message.symbolName, QString::fromLatin1(row.symbol));
        EXPECT_EQ(message.title, QString::fromLatin1(row.title));
        EXPECT_TRUE(message.subtitle.has_value());
        EXPECT_EQ(message.tint == orange, row.orange) << row.title;
    }
}

TEST(WidgetMessage, SizesBySmallOrOtherAndOnlyTheSymbolJoinsTheAccentGroup)
{
    for (const auto& [family, spacing, symbolSize, titleSize] :
         std::vector<std::tuple<widgetmodel::WidgetFamily, double, double, double>>{
             {widgetmodel::WidgetFamily::systemSmall, 6, 22, 11.5},
             {widgetmodel::WidgetFamily::systemLarge, 8, 26, 13}}) {
        // Accented mode is used because the accentable flags of symbol and title are checked
        // below.
        const WidgetEnvironment env = environment(family, WidgetRenderContext::Mode::accented);
        const QJsonObject tree = dumpOf(
            WidgetMessageView{"moon.zzz", "Your devices are away", std::nullopt, env.context, env.secondary()}.body(
                env));
        EXPECT_EQ(textsOf(tree), QStringList{"Your devices are away"}) << "no subtitle";
        // The dump lists parents first, so front() is the outermost vertical stack.
        EXPECT_DOUBLE_EQ(nodesOfType(tree, "vstack").front().value("spacing").toDouble(), spacing);
        const QJsonObject symbol = nodesOfType(tree, "symbol").front();
        EXPECT_DOUBLE_EQ(symbol.value("pointSize").toDouble(), symbolSize);
        EXPECT_TRUE(symbol.value("accentable").toBool());
        const QJsonObject title = nodesOfType(tree, "text").front();
        EXPECT_DOUBLE_EQ(title.value("fontSize").toDouble(), titleSize);
        EXPECT_FALSE(title.value("accentable").toBool());
    }
}

TEST(WidgetMessage, SubtitleStopsAtThreeLinesWhileTheTitleWraps)
{
    const WidgetEnvironment env = environment(widgetmodel::WidgetFamily::systemSmall);
    const QString longText = QStringLiteral("a very long text that goes on and on and on about nothing in particular "
                                            "until it has filled many more lines than any widget would show");
    // Title and subtitle get the same text, so any difference in line count comes from their
    // limits. The height of 400 replaces the default 138 to give the title room to wrap.
    const QJsonObject tree =
        dumpOf(WidgetMessageView{"bolt.heart", longText, longText, env.context, env.secondary()}.body(env), {138, 400});
    const auto texts = nodesOfType(tree, "text");
    // Newlines separate lines: more than 2 means at least four lines for the title, and exactly 2
    // means three for the subtitle.
    EXPECT_GT(texts[0].value("text").toString().count(u'\n'), 2);
    EXPECT_EQ(texts[1].value("text").toString().count(u'\n'), 2);
}

TEST(WidgetNotRunning, LogoHeightAndSpacingBySmallOrOther)
{
    for (const auto& [family, height, spacing] : std::vector<std::tuple<widgetmodel::WidgetFamily, double, double>>{
             {widgetmodel::WidgetFamily::systemSmall, 26, 8}, {widgetmodel::WidgetFamily::systemMedium, 32, 10}}) {
        const WidgetEnvironment env = environment(family);
        const QJsonObject tree = dumpOf(WidgetNotRunningView{env.context}.body(env));
        // The height is read from the placed rectangle, so it is the size after layout and not
        // merely the one requested.
        EXPECT_DOUBLE_EQ(rectOf(nodesNamed(tree, "AmbrelLogo").front()).height(), height);
        EXPECT_DOUBLE_EQ(nodesOfType(tree, "vstack").front().value("spacing").toDouble(), spacing);
        EXPECT_EQ(textsOf(tree), (QStringList{"Ambrel isn't running", "Click to open Ambrel"}));
    }
}

TEST(WidgetFreshnessLabel, AgeBoundsAndColours)
{
    const WidgetEnvironment env = environment();
    const QColor orange = WidgetTheme::orange(env.scheme), tertiary = env.tertiary();
    // An age of 1500 seconds, exactly 25 minutes, still shows nothing, while 1501 shows the label.
    // A negative age stands for a snapshot dated after now and is silent too. When the app is not
    // running, the message appears even at 5 seconds. No colour means no text is expected.
    const struct {
        double age;
        bool running;
        QString text;
        std::optional<QColor> color;
    } cases[] = {
        {1500, true, QString(), std::nullopt},        {-60, true, QString(), std::nullopt},
        {1501, true, "Updated 25 min ago", tertiary}, {3601, true, "Updated 1 hr ago", orange},
        {5, false, "Ambrel isn't running", orange},
    };
    for (const auto& c : cases) {
        widgetmodel::WidgetSnapshot snapshot;
        snapshot.appIsRunning = c.running;
        // The age is subtracted from the fixed now, in milliseconds: 1501 becomes -1501000, and
        // -60 lands one minute ahead.
        snapshot.generatedAt = kNow.addMSecs(qint64(-c.age * 1000));
        const WidgetFreshnessLabel label{snapshot, env.context, 9.5};
        EXPECT_EQ(label.text(env), c.text) << c.age;
        const auto texts = nodesOfType(dumpOf(label.body(env)), "text");
        // A silent label must produce no text node at all, not an empty one. Stopping here on a
        // mismatch also protects the front() calls below.
        ASSERT_EQ(texts.size(), c.color ? 1u : 0u) << c.age;
        if (c.color) {
            EXPECT_EQ(texts.front().value("color").toString(), colorText(*c.color));
            EXPECT_DOUBLE_EQ(texts.front().value("fontSize").toDouble(), 9.5);
        }
    }
}

TEST(WidgetFreshnessLabel, WordsTheAgeInTheWidgetsLanguageAtTheContextsNow)
{
    WidgetEnvironment env = environment();
    env.translator = WidgetTranslator::forLanguage(QStringLiteral("de"));
    widgetmodel::WidgetSnapshot snapshot;
    snapshot.appIsRunning = true;
    // 1800 seconds is 30 minutes, the number looked for below. Measuring from the real clock
    // instead of the context's now would give another age.
    snapshot.generatedAt = kNow.addSecs(-1800);
    const QString text = WidgetFreshnessLabel{snapshot, env.context, 9.5}.text(env);
    EXPECT_TRUE(text.contains(QStringLiteral("30"))) << text.toStdString();
    // The German wording is not pinned down; the test only requires the number to be there and the
    // English word to be gone.
    EXPECT_FALSE(text.contains(QStringLiteral("Updated"))) << text.toStdString();
}

} // namespace
