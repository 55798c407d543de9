/*
 * Checks the JSON form in which menu bar pins are kept, by encoding pins, looking into the raw
 * array and decoding it again. Dates are stored as seconds since the start of 2001, and an unknown
 * percent is left out instead of written as null. Decoding is all or nothing: a single bad element
 * fails the array.
 */
#include "devices/MenuBarDevicePin.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace devices;

namespace {

TEST(MenuBarPinCoding, RoundTripsWithThePercentLeftOutWhenUnknown)
{
    const std::vector<MenuBarDevicePin> pins = {
        {{"kvc:1", "hid:2"},
         "Magic Mouse",
         DeviceKind::magicMouse,
         54,
         QDateTime::fromMSecsSinceEpoch(1'767'603'600'250, Qt::UTC)},
        {{}, "Buds", DeviceKind::airpodsPro, std::nullopt, QDateTime::fromMSecsSinceEpoch(978'307'200'000, Qt::UTC)},
    };
    const QByteArray data = encodeMenuBarPins(pins);
    EXPECT_FALSE(data.contains('\n')) << "compact";
    const QJsonArray array = QJsonDocument::fromJson(data).array();
    // 1,767,603,600,250 ms are 1,767,603,600.25 s, which less 978,307,200 leaves 789,296,400.25.
    // The quarter second has an exact binary form, so comparing doubles with == holds.
    EXPECT_EQ(array.at(0).toObject().value("lastSeen").toDouble(), 1'767'603'600.25 - 978'307'200.0)
        << "seconds since 2001";
    EXPECT_EQ(array.at(0).toObject().value("kind").toString(), QStringLiteral("magicMouse"));
    EXPECT_FALSE(array.at(1).toObject().contains("lastKnownPercent"));
    // This pin was seen at the very start of 2001, the zero of the stored scale.
    EXPECT_EQ(array.at(1).toObject().value("lastSeen").toDouble(), 0.0);

    const auto decoded = decodeMenuBarPins(data);
    // Has to stop the test on failure, since value() is read right after it.
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(decoded.value(), pins);
    EXPECT_EQ(decoded.value()[1].identifier(), QStringLiteral("Buds")) << "no aliases: the name";
}

TEST(MenuBarPinCoding, OneBadElementRejectsTheWholeArray)
{
    // Proved to decode by itself first, so that a rejection below can only come from the second
    // element.
    const QByteArray good = R"({"aliasIDs":["a"],"name":"n","kind":"mouse","lastSeen":1.5})";
    ASSERT_TRUE(decodeMenuBarPins("[" + good + "]"));
    ASSERT_TRUE(decodeMenuBarPins("[]"));
    struct Case {
        const char* name;
        QByteArray second;
    };
    const Case cases[] = {
        {"unknown kind", R"({"aliasIDs":["a"],"name":"n","kind":"toaster","lastSeen":1})"},
        {"kind in other letter case", R"({"aliasIDs":["a"],"name":"n","kind":"Mouse","lastSeen":1})"},
        {"missing name", R"({"aliasIDs":["a"],"kind":"mouse","lastSeen":1})"},
        {"missing lastSeen", R"({"aliasIDs":["a"],"name":"n","kind":"mouse"})"},
        {"lastSeen as text", R"({"aliasIDs":["a"],"name":"n","kind":"mouse","lastSeen":"1"})"},
        {"lastSeen beyond any date", R"({"aliasIDs":["a"],"name":"n","kind":"mouse","lastSeen":1e300})"},
        {"an alias that is a number", R"({"aliasIDs":[1],"name":"n","kind":"mouse","lastSeen":1})"},
        {"aliasIDs not an array", R"({"aliasIDs":"a","name":"n","kind":"mouse","lastSeen":1})"},
        {"fractional percent", R"({"aliasIDs":["a"],"name":"n","kind":"mouse","lastSeen":1,"lastKnownPercent":5.5})"},
        {"null percent", R"({"aliasIDs":["a"],"name":"n","kind":"mouse","lastSeen":1,"lastKnownPercent":null})"},
        {"not an object", R"(["a"])"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decodeMenuBarPins("[" + good + "," + c.second + "]")) << c.name;
    // The outermost value must be an array; an empty object does not pass for an empty list.
    EXPECT_FALSE(decodeMenuBarPins("{}")) << "not an array";
    EXPECT_FALSE(decodeMenuBarPins("garbage")) << "not JSON";
}

} // namespace
