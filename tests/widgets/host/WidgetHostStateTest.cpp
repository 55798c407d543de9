#include "widgets/host/WidgetHostState.h"

#include <gtest/gtest.h>

using namespace widgethost;

namespace {

TEST(WidgetHostStateTest, PlacedEntriesAreDroppedOneByOne)
{
    const QByteArray json = R"({"widgets":[
        {"id":"w1","kind":"io.tarnwick.ambrel.widget.mac","family":"systemSmall","values":{"gauge":"ring"}},
        {"id":"w2","kind":"io.tarnwick.ambrel.widget.mac","family":"systemHuge"},
        {"id":"w1","kind":"io.tarnwick.ambrel.widget.device","family":"systemSmall"},
        {"kind":"io.tarnwick.ambrel.widget.device","family":"systemSmall"},
        {"id":"w3","kind":"io.tarnwick.ambrel.widget.device","family":"systemSmall","values":[]},
        7]})";
    const auto parsed = parsePlaced(json);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed.value().widgets.size(), 1u);
    EXPECT_EQ(parsed.value().widgets[0].values.value("gauge").toString(), QStringLiteral("ring"));
    EXPECT_EQ(parsed.value().dropped.size(), 5);
    EXPECT_EQ(parsePlaced(serializePlaced(parsed.value().widgets)).value().widgets, parsed.value().widgets);
}

TEST(WidgetHostStateTest, DamagedDocumentsAreErrors)
{
    for (const char* bad : {"", "{", "[]", R"({"widgets":{}})", "null"})
        EXPECT_FALSE(parsePlaced(bad)) << bad;
    for (const char* bad : {"", "[1]", "nope"})
        EXPECT_FALSE(parseEnvironment(bad)) << bad;
}

TEST(WidgetHostStateTest, EnvironmentKeepsDefaultsForValuesThatDoNotFit)
{
    QStringList dropped;
    const auto env = parseEnvironment(
        R"({"renderingMode":"accented","showsBackground":"no","colorScheme":"dark","accentColor":"#FF0000","locale":"de_DE","extra":1})",
        &dropped);
    ASSERT_TRUE(env);
    EXPECT_EQ(env.value().mode, WidgetRenderingMode::accented);
    EXPECT_TRUE(env.value().showsBackground);
    EXPECT_EQ(env.value().scheme, ColorScheme::dark);
    EXPECT_EQ(env.value().accent, QColor(255, 0, 0));
    EXPECT_EQ(env.value().locale, QStringLiteral("de_DE"));
    EXPECT_EQ(dropped, QStringList{"showsBackground"});
    EXPECT_EQ(parseEnvironment(serializeEnvironment(env.value())).value(), env.value());
}

TEST(WidgetHostStateTest, ControlLinesAreBoundedArraysOfStrings)
{
    EXPECT_TRUE(parseControlLine(R"(["click","w1","10","20"])"));
    EXPECT_EQ(parseControlLine(R"(["click","w1","10","20"])").value().arguments, (QStringList{"w1", "10", "20"}));
    for (const char* bad : {"click w1", "[]", R"(["list",1])", R"({"list":1})"})
        EXPECT_FALSE(parseControlLine(bad)) << bad;
    EXPECT_FALSE(parseControlLine("[\"" + QByteArray(kMaxControlLineBytes, 'a') + "\"]"));
}

} // namespace
