/*
 * Feeds literal text to the parsers for the host's stored widgets, its environment and its control
 * lines, with no running host, files or sockets. Damage is treated at two levels: a document of
 * the wrong overall shape fails as a whole, while a bad entry or value inside a sound one is left
 * out and reported through a dropped list. The stored formats are also serialized and parsed
 * again, so what the host saves must load as an equal value.
 */
#include "widgets/host/WidgetHostState.h"

#include <gtest/gtest.h>

using namespace widgethost;
using namespace kit;

namespace {

TEST(WidgetHostStateTest, PlacedEntriesAreDroppedOneByOne)
{
    // Only the first entry survives. The other five fail for separate reasons: an unknown family,
    // an id already taken by the first entry, no id, values that are an array instead of an
    // object, and a bare number.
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
    // A "widgets" member that is not an array fails the whole document, unlike a bad element
    // inside the array.
    for (const char* bad : {"", "{", "[]", R"({"widgets":{}})", "null"})
        EXPECT_FALSE(parsePlaced(bad)) << bad;
    for (const char* bad : {"", "[1]", "nope"})
        EXPECT_FALSE(parseEnvironment(bad)) << bad;
}

TEST(WidgetHostStateTest, EnvironmentKeepsDefaultsForValuesThatDoNotFit)
{
    QStringList dropped;
    // The string "no" is not a boolean, so showsBackground stays true and its name is reported.
    // The unknown key "extra" is ignored without being reported.
    const auto env = parseEnvironment(
        R"({"renderingMode":"accented","showsBackground":"no","colorScheme":"dark","accentColor":"#FF0000","locale":"de_DE","extra":1})",
        &dropped);
    ASSERT_TRUE(env);
    EXPECT_EQ(env.value().mode, widgetext::WidgetRenderingMode::accented);
    EXPECT_TRUE(env.value().showsBackground);
    EXPECT_EQ(env.value().scheme, ColorScheme::dark);
    EXPECT_EQ(env.value().accent, QColor(255, 0, 0));
    EXPECT_EQ(env.value().locale, QStringLiteral("de_DE"));
    EXPECT_EQ(dropped, QStringList{"showsBackground"});
    EXPECT_EQ(parseEnvironment(serializeEnvironment(env.value())).value(), env.value());
}

// The env command's accent colour survives a save and a load with its alpha; an opaque one is written as before.
TEST(WidgetHostStateTest, TheAccentColourKeepsItsAlphaThroughSaveAndLoad)
{
    // Eight digits put alpha first: #800A84FF is alpha 0x80 over 0A84FF. Full alpha is dropped on
    // saving, so #FF34C759 is stored as #34c759.
    const struct {
        const char* given;
        QColor expected;
        const char* stored;
    } cases[] = {
        {"#00FF0000", QColor(255, 0, 0, 0), "#00ff0000"},
        {"#800A84FF", QColor(0x0A, 0x84, 0xFF, 0x80), "#800a84ff"},
        {"#0A84FF", QColor(0x0A, 0x84, 0xFF), "#0a84ff"},
        {"#FF34C759", QColor(0x34, 0xC7, 0x59), "#34c759"},
    };
    for (const auto& c : cases) {
        HostEnvironment env;
        ASSERT_TRUE(applyEnvironmentSetting(env, QStringLiteral("accentColor"), QString::fromLatin1(c.given)))
            << c.given;
        EXPECT_EQ(env.accent, c.expected) << c.given;
        const QByteArray saved = serializeEnvironment(env);
        // The match includes the space after the colon, so it depends on the serializer's JSON
        // layout as well as the colour.
        EXPECT_TRUE(saved.contains(QByteArray("\"accentColor\": \"") + c.stored + '"')) << saved.toStdString();
        const auto loaded = parseEnvironment(saved);
        ASSERT_TRUE(loaded) << c.given;
        EXPECT_EQ(loaded.value().accent, c.expected) << c.given;
        EXPECT_EQ(loaded.value().accent.alpha(), c.expected.alpha()) << c.given;
    }
}

TEST(WidgetHostStateTest, ControlLinesAreBoundedArraysOfStrings)
{
    EXPECT_TRUE(parseControlLine(R"(["click","w1","10","20"])"));
    // The first string is the command's name and is not counted among the arguments.
    EXPECT_EQ(parseControlLine(R"(["click","w1","10","20"])").value().arguments, (QStringList{"w1", "10", "20"}));
    for (const char* bad : {"click w1", "[]", R"(["list",1])", R"({"list":1})"})
        EXPECT_FALSE(parseControlLine(bad)) << bad;
    // Brackets and quotes make this line four bytes longer than the limit; its shape is otherwise
    // valid, so its length is what gets it refused.
    EXPECT_FALSE(parseControlLine("[\"" + QByteArray(kMaxControlLineBytes, 'a') + "\"]"));
}

} // namespace
