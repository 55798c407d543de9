/*
 * Checks that Repeats, which keeps earlier request and reply lines for reuse, gives what plain
 * encoding and decoding would give. Requests are compared with encodeRequest, and replies with the
 * object they were made from. The tests vary one thing at a time: the number, the op, the
 * arguments or the result. The risk throughout is that a kept line is taken for another one, so
 * several tests first store a line and then offer one that is nearly the same.
 */
#include "platform/sim/SimWireRepeats.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimWire.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using platform::simwire::Repeats;

namespace {

// Comparing decoded objects leaves key order and spacing out of the comparison. A line that does
// not parse gives an empty object.
QJsonObject decoded(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object();
}

// QJsonObject keeps its keys sorted, so the number comes first: {"id":1,"ok":true,"result":...}.
// Two replies with the same result therefore differ only in that number.
QByteArray replyLine(qint64 id, const QJsonValue& result)
{
    return QJsonDocument(QJsonObject{{"id", id}, {"ok", true}, {"result", result}}).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(SimWireRepeatsTest, ARequestReadsAsTheEncodedOneWhetherBuiltOrKept)
{
    struct Case {
        const char* what;
        QJsonObject arguments;
    };
    // In the last row the caller's own id 99 and op "other" must give way to the number and op
    // passed to request().
    const Case cases[] = {
        {"no arguments", {}},
        {"arguments", {{"class", "AppleSmartBattery"}, {"keys", QJsonArray{"Voltage", "CycleCount"}}}},
        {"an id and an op of the caller's are overridden", {{"id", 99}, {"op", "other"}, {"entry", "7"}}},
    };
    for (const Case& c : cases) {
        Repeats repeats;
        // The first round builds the line and the second can reuse it. The number grows from one
        // digit to five, so the text after it has to shift and not be overwritten in place.
        for (const qint64 id : {1, 12345}) {
            const QByteArray line = repeats.request(id, QStringLiteral("registry.lookup"), c.arguments);
            EXPECT_EQ(decoded(line),
                      decoded(platform::simwire::encodeRequest(id, QStringLiteral("registry.lookup"), c.arguments)))
                << c.what << ", request " << id << ": " << line.constData();
        }
    }
}

TEST(SimWireRepeatsTest, ARequestWhoseArgumentsChangedIsEncodedAfresh)
{
    Repeats repeats;
    const QString op = QStringLiteral("registry.lookup");
    (void)repeats.request(1, op, {{"keys", QJsonArray{"Voltage"}}});
    // The op is the same as before and only the arguments differ, so matching on the op alone
    // would send the old keys.
    const QJsonObject later = decoded(repeats.request(2, op, {{"keys", QJsonArray{"CycleCount"}}}));
    EXPECT_EQ(later.value("keys").toArray(), QJsonArray{"CycleCount"});
    EXPECT_EQ(later.value("id").toInteger(), 2);
    // Another op with the same arguments is its own request.
    EXPECT_EQ(decoded(repeats.request(3, QStringLiteral("smc.read"), {{"keys", QJsonArray{"CycleCount"}}}))
                  .value("op")
                  .toString(),
              QStringLiteral("smc.read"));
}

TEST(SimWireRepeatsTest, ARepeatedReplyAnswersItsOwnRequestAndAChangedOneIsDecodedAfresh)
{
    Repeats repeats;
    const QJsonObject first{{"Voltage", 11634}, {"Time to Empty", 314}};
    const QJsonObject changed{{"Voltage", 11630}, {"Time to Empty", 313}};

    // The first reply has nothing kept to compare with, so it is decoded in full.
    auto one = repeats.reply(1, replyLine(1, first));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->answersRequest);
    EXPECT_EQ(one->object.value("result").toObject(), first);

    // The same text apart from the number, which is the case where a kept reply can serve.
    auto again = repeats.reply(2, replyLine(2, first));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->answersRequest);
    EXPECT_EQ(again->object.value("result").toObject(), first);

    // The keys are the same and only the values moved, so a kept object must not be returned here.
    auto moved = repeats.reply(3, replyLine(3, changed));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->answersRequest);
    EXPECT_EQ(moved->object.value("result").toObject(), changed);
}

TEST(SimWireRepeatsTest, ALineThatIsNotTheAnswerIsNeverTakenForIt)
{
    Repeats repeats;
    const QJsonObject result{{"Voltage", 11634}};
    // Stores a reply first; without it the near misses below would have nothing to be mistaken
    // for.
    ASSERT_TRUE(repeats.reply(1, replyLine(1, result)));

    struct Case {
        const char* what;
        qint64 waitingFor;
        QByteArray line;
        bool decodes;
    };
    // Id 12 starts with the digit 1, so comparing only the leading digits would accept it for
    // request 1. In the error reply the sorted keys put "error" ahead of "id", so the number is
    // not at the front. Chopping three characters from the reply removes "4}}", which leaves
    // broken JSON.
    const Case cases[] = {
        // The same text as a kept reply, but numbered for another request.
        {"another request's reply", 5, replyLine(4, result), true},
        {"a number that only begins like the request's", 1, replyLine(12, result), true},
        {"an error reply", 6,
         QJsonDocument(QJsonObject{{"error", "no such op"}, {"id", 7}, {"ok", false}}).toJson(QJsonDocument::Compact),
         true},
        {"a truncated line", 1, replyLine(1, result).chopped(3), false},
        {"not an object", 1, QByteArrayLiteral("[1,2]"), false},
    };
    for (const Case& c : cases) {
        // Two outcomes are kept apart: a line that is not a JSON object gives no value, while a
        // readable line with another number gives its object with answersRequest false.
        const auto reply = repeats.reply(c.waitingFor, c.line);
        ASSERT_EQ(reply.has_value(), c.decodes) << c.what;
        if (reply) {
            EXPECT_FALSE(reply->answersRequest) << c.what;
        }
    }
    // The error reply to the request that waits for it is still its answer, decoded as it came.
    const auto error = repeats.reply(
        7,
        QJsonDocument(QJsonObject{{"error", "no such op"}, {"id", 7}, {"ok", false}}).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->answersRequest);
    EXPECT_EQ(error->object.value("error").toString(), QStringLiteral("no such op"));
}

TEST(SimWireRepeatsTest, ManyDifferentRepliesStillDecodeEachAsItCame)
{
    // Past what is kept, the replies are dropped and kept afresh: every one still reads as its own.
    Repeats repeats;
    for (qint64 id = 1; id <= 3 * Repeats::kMaxKeptReplies; ++id) {
        // The value runs through a cycle three longer than the number of kept replies, so a result
        // comes round again only after more different ones than can be kept. Three times the limit
        // makes the store overflow more than once.
        const QJsonObject result{{"n", id % (Repeats::kMaxKeptReplies + 3)}};
        const auto reply = repeats.reply(id, replyLine(id, result));
        ASSERT_TRUE(reply && reply->answersRequest);
        EXPECT_EQ(reply->object.value("result").toObject(), result) << id;
    }
    // The text alone is kMaxKeptBytes long, so the whole line is past that size. It is sent twice
    // so that the second reading is checked as well.
    const QJsonObject large{{"blob", QString(Repeats::kMaxKeptBytes, QLatin1Char('x'))}};
    for (qint64 id = 1000; id < 1002; ++id) {
        const auto reply = repeats.reply(id, replyLine(id, large));
        ASSERT_TRUE(reply && reply->answersRequest);
        EXPECT_EQ(reply->object.value("result").toObject(), large);
    }
}

TEST(SimWireRepeatsTest, ALineThatNamesTheIdTwiceAnswersByItsLastOne)
{
    // A later "id" wins over the first, so a line that repeats a kept one after its number may still answer another
    // request than the number in front says.
    Repeats repeats;
    const auto answered = [&](qint64 id, const char* line) {
        const auto reply = repeats.reply(id, QByteArray(line));
        return reply && reply->answersRequest;
    };
    // Puts a line in place whose first and last ids agree; the call after it depends on this one
    // having run.
    EXPECT_TRUE(answered(9, R"({"id":9,"ok":true,"result":1,"id":9})"));
    // Everything after the leading 5 equals the line before it, but the last id is 9, so this does
    // not answer request 5.
    EXPECT_FALSE(answered(5, R"({"id":5,"ok":true,"result":1,"id":9})"));
    // The escape spells "id" inside the result object. A nested key does not number the reply, so
    // 6 stands.
    EXPECT_TRUE(answered(6, R"({"id":6,"ok":true,"result":{"\u0069d":2}})"));
    // The same text under another number, so a line holding the escaped key is also tried as a
    // repeat.
    EXPECT_TRUE(answered(7, R"({"id":7,"ok":true,"result":{"\u0069d":2}})"));
    // Here the escaped "id" is at the top level, where it overrides the first one: the line is
    // numbered 3, not 8. A search for the plain text "id" would miss it.
    EXPECT_FALSE(answered(8, R"({"id":8,"ok":true,"\u0069d":3})"));
}
