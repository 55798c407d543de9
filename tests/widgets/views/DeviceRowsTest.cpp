/*
 * Renders device tiles, list rows, bar rows and the compartments caption from one made-up pair of
 * earbuds, then checks the dumped texts, sizes, colours and positions. The builder earbuds()
 * changes only the presence, so differences between a present and an absent device come from the
 * views. Most expectations compare the full list of texts in order, which catches an extra or lost
 * piece as well as a wrong one. The later tests squeeze rows into a narrow width and check that
 * levels survive whole.
 */
#include "widgets/views/DeviceRows.h"
#include "tests/widgets/views/DumpQuery.h"

#include <gtest/gtest.h>

using namespace widgetviews;

namespace {

// A fixed time keeps the results independent of the clock.
const QDateTime kNow(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);

WidgetEnvironment environment(WidgetRenderContext::Mode mode = WidgetRenderContext::Mode::fullColor)
{
    WidgetEnvironment env;
    env.context.family = widgetmodel::WidgetFamily::systemMedium;
    env.context.mode = mode;
    env.context.now = kNow;
    return env;
}

widgetmodel::WidgetResolvedDevice earbuds(widgetmodel::WidgetPresence presence = widgetmodel::WidgetPresence::present)
{
    widgetmodel::WidgetResolvedDevice r;
    r.device.key = QStringLiteral("dev:1");
    r.device.name = QStringLiteral("Robin's AirPods Pro");
    r.device.symbolName = QStringLiteral("airpods.pro");
    // The device's own level equals the left bud's, so "58%" can appear twice in one row: once in
    // the caption and once as the main level.
    r.device.percent = 58;
    r.device.isCharging = true;
    // The last flag of a slot marks its level as approximate, which is why the case reads "~90%"
    // in the captions below.
    r.device.batteries = {{widgetmodel::WidgetBatterySlot::Slot::left, 58, false, false},
                          {widgetmodel::WidgetBatterySlot::Slot::right, 61, false, false},
                          {widgetmodel::WidgetBatterySlot::Slot::caseCompartment, 90, false, true}};
    // Level and charging state stay set whatever the presence is, so a view has to hide them
    // itself for an absent device.
    r.presence = presence;
    return r;
}

QJsonObject dumpOf(const Node& node, QSizeF size = {332, 60})
{
    return dump(layout(node, size));
}

TEST(DeviceTile, PerSizeValues)
{
    const struct {
        DeviceTileView::Size size;
        double ring, percentFont, nameFont;
    } cases[] = {{DeviceTileView::Size::hero, 68, 22, 12},
                 {DeviceTileView::Size::regular, 48, 15, 10.5},
                 {DeviceTileView::Size::compact, 38, 12, 9}};
    const WidgetEnvironment env = environment();
    for (const auto& c : cases) {
        // No diameter is given here, so the ring's width has to come from the size.
        const QJsonObject tree =
            dumpOf(DeviceTileView{earbuds(), c.size, true, env.context, std::nullopt, true}.body(env), {120, 140});
        EXPECT_DOUBLE_EQ(rectOf(nodesNamed(tree, "BatteryRingView").front()).width(), c.ring);
        EXPECT_DOUBLE_EQ(nodesNamed(tree, "PercentText").front().value("fontSize").toDouble(), c.percentFont);
        const auto texts = nodesOfType(tree, "text");
        // The name is the last text in the tile, after the percent.
        EXPECT_EQ(texts.back().value("text").toString(), QStringLiteral("AirPods Pro")) << "the short name";
        EXPECT_DOUBLE_EQ(texts.back().value("fontSize").toDouble(), c.nameFont);
    }
    // A given diameter wins whatever the size.
    const QJsonObject tree = dumpOf(
        DeviceTileView{earbuds(), DeviceTileView::Size::compact, false, env.context, 60, false}.body(env), {120, 140});
    // The compact size alone would give 38.
    EXPECT_DOUBLE_EQ(rectOf(nodesNamed(tree, "BatteryRingView").front()).width(), 60);
}

TEST(DeviceTile, AbsentDeviceKeepsItsLevelOnADimmedRingButShowsTheDash)
{
    const WidgetEnvironment env = environment();
    const QJsonObject tree = dumpOf(DeviceTileView{earbuds(widgetmodel::WidgetPresence::missing),
                                                   DeviceTileView::Size::regular, true, env.context, std::nullopt, true}
                                        .body(env),
                                    {120, 140});
    const QJsonObject ring = nodesNamed(tree, "BatteryRingView").front();
    // The ring's label keeps the last known level while the visible text below turns into a dash,
    // so the two differ on purpose in this state.
    EXPECT_EQ(ring.value("label").toString(), QStringLiteral("58%"));
    EXPECT_NEAR(ring.value("opacity").toDouble(), 0.38, 0.001);
    // The earbuds are marked as charging, and a present device would have the gap for the bolt.
    EXPECT_TRUE(opsWithRole(ring, "cutout").empty()) << "no charging state while away";
    const QJsonObject percent = nodesNamed(tree, "PercentText").front();
    EXPECT_EQ(percent.value("text").toString(), QStringLiteral("—"));
    EXPECT_NEAR(percent.value("opacity").toDouble(), 0.38, 0.001);
    // The name fades less than the ring and the percent: 0.7 against 0.38.
    EXPECT_NEAR(nodesOfType(tree, "text").back().value("opacity").toDouble(), 0.7, 0.001);
}

TEST(CompartmentsCaption, PiecesAndSeparators)
{
    using Slot = widgetmodel::WidgetBatterySlot::Slot;
    // A slot without a level disappears with its letter and its separator, so n shown slots have n
    // - 1 dots. With left absent, the caption starts at "R" and has one dot. The tilde is dropped
    // at 100. Of two right entries, 20 and 90, the first is shown.
    const struct {
        const char* name;
        std::vector<widgetmodel::WidgetBatterySlot> batteries;
        QStringList texts;
    } cases[] = {
        {"all three", earbuds().device.batteries, {"L", "58%", "·", "R", "61%", "·", "Case", "~90%"}},
        {"left without a level",
         {{Slot::left, std::nullopt, false, false},
          {Slot::right, 61, false, false},
          {Slot::caseCompartment, 90, false, false}},
         {"R", "61%", "·", "Case", "90%"}},
        {"case alone",
         {{Slot::left, std::nullopt, false, false}, {Slot::caseCompartment, 40, false, false}},
         {"Case", "40%"}},
        {"approximate 100 keeps no tilde", {{Slot::left, 100, false, true}}, {"L", "100%"}},
        {"the first entry of a slot wins, single is never shown",
         {{Slot::single, 10, false, false}, {Slot::right, 20, false, false}, {Slot::right, 90, false, false}},
         {"R", "20%"}},
    };
    const WidgetEnvironment env = environment();
    for (const auto& c : cases) {
        widgetmodel::WidgetDevice device;
        device.batteries = c.batteries;
        EXPECT_EQ(textsOf(dumpOf(CompartmentsCaption{device, env.context, 9.5}.body(env))), c.texts) << c.name;
    }
}

TEST(DeviceListRow, CompactRowShowsNoSecondLineAndAnAbsentRowNoBolt)
{
    const WidgetEnvironment env = environment();
    // The third value selects the compact form and the fourth shows the name. In this full form
    // the caption sits between the name and the main level, which comes last.
    const QJsonObject regular = dumpOf(DeviceListRow{earbuds(), env.context, false, true}.body(env));
    EXPECT_EQ(textsOf(regular),
              (QStringList{"Robin's AirPods Pro", "L", "58%", "·", "R", "61%", "·", "Case", "~90%", "58%"}));
    EXPECT_TRUE(symbolsOf(regular).contains("bolt.fill"));

    // Compact uses the short name and drops the second line. The device is also gone, so the level
    // becomes a dash and the bolt disappears although the charging flag is still set.
    const QJsonObject compact =
        dumpOf(DeviceListRow{earbuds(widgetmodel::WidgetPresence::gone), env.context, true, true}.body(env));
    EXPECT_EQ(textsOf(compact), (QStringList{"AirPods Pro", "—"}));
    EXPECT_FALSE(symbolsOf(compact).contains("bolt.fill"));

    // For an absent device "Away" takes the place of the compartments caption, while the full name
    // stays.
    const QJsonObject away =
        dumpOf(DeviceListRow{earbuds(widgetmodel::WidgetPresence::missing), env.context, false, true}.body(env));
    EXPECT_EQ(textsOf(away), (QStringList{"Robin's AirPods Pro", "Away", "—"}));

    // Without names the list row loses its second line too, so not even "Away" remains.
    const QJsonObject nameless =
        dumpOf(DeviceListRow{earbuds(widgetmodel::WidgetPresence::missing), env.context, false, false}.body(env));
    EXPECT_EQ(textsOf(nameless), QStringList{"—"});
}

TEST(DeviceBarRow, WithoutNamesStillShowsAwayOrTheLevelAndTheCaption)
{
    const WidgetEnvironment env = environment();
    // Unlike the list row, the bar row keeps "Away" when names are off, and shows it without a
    // dash.
    EXPECT_EQ(textsOf(dumpOf(
                  DeviceBarRow{earbuds(widgetmodel::WidgetPresence::missing), env.context, false, false}.body(env))),
              QStringList{"Away"});
    // The caption stays even in the compact form here, whereas a compact list row leaves it out.
    const QStringList present = textsOf(dumpOf(DeviceBarRow{earbuds(), env.context, true, false}.body(env)));
    EXPECT_EQ(present.first(), QStringLiteral("58%"));
    EXPECT_TRUE(present.contains(QStringLiteral("Case")));
}

TEST(DeviceBarRow, IconTurnsRedBelow10PercentOnlyInFullColourForAPresentDevice)
{
    // The limit is strict: 9 is red and 10 is not. The last two cases keep the level at 9 and
    // change only the presence or the render mode, so each condition is tested alone.
    const struct {
        std::int64_t percent;
        widgetmodel::WidgetPresence presence;
        WidgetRenderContext::Mode mode;
        bool red;
    } cases[] = {{9, widgetmodel::WidgetPresence::present, WidgetRenderContext::Mode::fullColor, true},
                 {10, widgetmodel::WidgetPresence::present, WidgetRenderContext::Mode::fullColor, false},
                 {9, widgetmodel::WidgetPresence::missing, WidgetRenderContext::Mode::fullColor, false},
                 {9, widgetmodel::WidgetPresence::present, WidgetRenderContext::Mode::vibrant, false}};
    for (const auto& c : cases) {
        const WidgetEnvironment env = environment(c.mode);
        widgetmodel::WidgetResolvedDevice device = earbuds(c.presence);
        // Only the device's own level changes. The slots keep 58, 61 and 90, so the icon must
        // follow the device and not its compartments.
        device.device.percent = c.percent;
        const DeviceBarRow row{device, env.context, false, true};
        EXPECT_EQ(row.iconColor(env) == WidgetTheme::red(env.scheme), c.red);
    }
}

// Texts that show a level ("58%", "~90%", "—" stays out: it is no level).
bool isLevel(const QJsonObject& text)
{
    // fullText is the text before any cutting. Testing the visible text would overlook a level
    // whose percent sign was cut off, which is the very case to catch.
    return text.value("fullText").toString().endsWith(u'%');
}

// In the small family's rows (138 points wide) a level is never cut, squeezed or pushed onto a neighbour: the name
// gives way, and it keeps every point the row leaves it.
TEST(DeviceRows, CompactRowsNeverCutALevelAndTheNameTakesWhatIsLeft)
{
    // Each device starts as the earbuds, so it keeps their three slots and symbol even under
    // another name. In a bar row the caption's levels are therefore checked as well.
    const auto device = [](const char* name, std::optional<std::int64_t> percent, bool charging, bool approximate) {
        widgetmodel::WidgetResolvedDevice d = earbuds();
        d.device.name = QString::fromUtf8(name);
        d.device.percent = percent;
        d.device.isCharging = charging;
        d.device.isApproximate = approximate;
        return d;
    };
    const struct {
        const char* name;
        widgetmodel::WidgetResolvedDevice resolved;
    } cases[] = {
        {"charging at 100 %, a bolt before the widest level", device("Studio Headphones", 100, true, false)},
        {"approximate at 100 %", device("Magic Keyboard with Touch ID", 100, false, true)},
        {"earbuds with a case level", device("Robin's AirPods Pro", 58, true, false)},
        {"a short name", device("Pen", 7, false, false)},
    };
    const WidgetEnvironment env = environment();
    // Only the layout size is small; the environment still names the medium family. The rows have
    // to cope through the width they are given.
    const QSizeF small(138, 60);
    for (const auto& c : cases) {
        for (const bool bars : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bars ? " (bar row)" : " (list row)"));
            const QJsonObject tree = dumpOf(bars ? DeviceBarRow{c.resolved, env.context, true, true}.body(env)
                                                 : DeviceListRow{c.resolved, env.context, true, true}.body(env),
                                            small);
            const QRectF row = rectOf(tree);
            const std::vector<QJsonObject> texts = nodesOfType(tree, "text");
            for (const QJsonObject& level : texts) {
                if (!isLevel(level)) continue;
                const QRectF r = rectOf(level);
                // Equal visible and full text means that the level was not shortened.
                EXPECT_EQ(level.value("text").toString(), level.value("fullText").toString());
                EXPECT_GE(r.left(), row.left() - 0.01);
                EXPECT_LE(r.right(), row.right() + 0.01) << level.value("text").toString().toStdString();
                for (const QJsonObject& other : texts) {
                    // Both references point into the same vector, so comparing addresses skips
                    // just the text itself. Comparing contents would also skip a second text with
                    // the same level.
                    if (&other != &level) {
                        // Rectangles that do not meet have an empty intersection of width 0, so
                        // texts on separate lines pass as well.
                        EXPECT_LE(rectOf(other).intersected(r).width(), 0.01)
                            << level.value("text").toString().toStdString() << " runs into "
                            << other.value("text").toString().toStdString();
                    }
                }
                // The check applies to list rows only, where the bar stands to the right of the
                // level on the same line.
                if (!bars) {
                    EXPECT_LE(r.right(), rectOf(nodesNamed(tree, "BatteryBarView").front()).left() + 0.01)
                        << "the level runs into the bar";
                }
            }
            // The short name, cut only because the row has no more room: the spacer beside it is at its least.
            const QJsonObject name = texts.front();
            // The name is the first text in both kinds of row. Its owner prefix goes before any
            // cutting, so "Robin's AirPods Pro" is measured as "AirPods Pro".
            EXPECT_EQ(name.value("fullText").toString(), widgetmodel::shortDeviceName(c.resolved.device.name));
            if (name.value("text").toString() != name.value("fullText").toString()) {
                // A shortened name is accepted only when the spacer is down to 6 points. A wider
                // spacer would mean the name was cut while room was still free.
                EXPECT_NEAR(rectOf(nodesOfType(tree, "spacer").front()).width(), 6, 0.01);
            }
        }
    }
}

TEST(DeviceRows, PercentLabelsJoinTheAccentGroup)
{
    const WidgetEnvironment env = environment(WidgetRenderContext::Mode::accented);
    const QJsonObject row = dumpOf(DeviceListRow{earbuds(), env.context, false, true}.body(env));
    // The accent flag sits on the node that holds bolt and percent together, so both take the
    // accent as one.
    EXPECT_TRUE(nodesNamed(row, "BoltPercent").front().value("accentable").toBool());
    EXPECT_FALSE(nodesOfType(row, "text").front().value("accentable").toBool()) << "the name is not";
}

} // namespace
