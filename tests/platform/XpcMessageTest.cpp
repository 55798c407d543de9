/*
 * Tests the message codec and the stream decoder together: messages are encoded to length-prefixed
 * frames, fed to a decoder in pieces, and compared with what went in. The decoder is driven by
 * append followed by repeated calls to next, which gives an error, nothing yet, or one message.
 * Other tests hand-write bodies and frames to reach input the encoder would not produce, and check
 * that two ways of reading a body agree. The last ones pin down what the decoder does after an
 * error and while a frame is incomplete.
 */
#include "platform/XpcMessage.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::XpcDecodeError;
using platform::XpcFrameDecoder;
using platform::XpcMessage;

// Builds a frame by hand, so that a bad body can still carry a correct length. The length counts
// the body alone: the 8 bytes {"id":1, give the prefix 00 00 00 08 and a frame of 12 bytes.
QByteArray frameOf(const QByteArray& body)
{
    // The bytes may start uninitialized because the next statement writes all four.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(body.size()), frame.data());
    return frame + body;
}

// Decodes one whole stream; the messages, or the error that stopped it.
struct Decoded {
    std::vector<XpcMessage> messages;
    // Empty when no call to next failed. Messages decoded before an error are kept beside it.
    std::optional<XpcDecodeError> error;
};

// The chunk must be above zero, or the loop would never advance.
Decoded decodeAll(const QByteArray& bytes, qsizetype chunk)
{
    XpcFrameDecoder decoder;
    Decoded out;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        // The last piece is cut to what remains, since sliced must not reach past the end of the
        // view.
        decoder.append(QByteArrayView(bytes).sliced(at, std::min(chunk, bytes.size() - at)));
        // One append can complete several frames, so next is called until it has no more to give.
        // With the whole stream as one chunk, this loop delivers all the messages.
        for (;;) {
            auto next = decoder.next();
            if (!next) {
                out.error = next.error();
                return out;
            }
            // Success without a message means that more bytes are needed, so control goes back to
            // the outer loop.
            if (!next.value()) break;
            out.messages.push_back(*next.value());
        }
    }
    // A frame left incomplete at the end sets no error here; a caller notices it only by comparing
    // the messages.
    return out;
}

TEST(XpcMessage, EveryValueTypeSurvivesTheRoundTripWhole)
{
    const QDateTime date(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    // The rows reach the limits of the fields: the largest id, a negative method and the largest
    // 32-bit one, and no values at all. The long string ends in an unpaired surrogate and a NUL,
    // which must come back unit for unit. The byte array is given its length because its first
    // byte is zero.
    const std::vector<XpcMessage> messages = {
        {1, XpcMessage::Kind::call, 9, {}},
        {2, XpcMessage::Kind::reply, 1, {Value(true), Value()}},
        {3, XpcMessage::Kind::call, 5, {Value("ACLC"), Value(-4)}},
        {4,
         XpcMessage::Kind::reply,
         4,
         {Value(std::numeric_limits<long long>::min()), Value(std::numeric_limits<unsigned long long>::max()),
          Value(0.1), Value(QByteArray("\x00\xff", 2)), Value(date), Value("é — \n"),
          Value(QStringLiteral("\"\\/\x01\x1f\x7f😀") + QChar(0xd800) + QChar(0))}},
        {5,
         XpcMessage::Kind::call,
         -7,
         {Value::array({Value(1), Value::array({})}),
          Value::dictionary({{QStringLiteral("k"), Value(false)}, {QStringLiteral("n"), Value()}})}},
        {platform::kXpcMaxId, XpcMessage::Kind::reply, std::numeric_limits<std::int32_t>::max(), {}},
    };
    QByteArray stream;
    for (const auto& m : messages)
        stream += platform::encodeXpcMessage(m);

    // Whole, byte by byte, and in odd chunks: frame boundaries must not matter.
    for (const qsizetype chunk : {stream.size(), qsizetype(1), qsizetype(7)}) {
        const Decoded decoded = decodeAll(stream, chunk);
        EXPECT_FALSE(decoded.error) << "chunk " << chunk;
        // Needed besides the error check, because a lost or unfinished last message would leave
        // the error empty.
        EXPECT_EQ(decoded.messages, messages) << "chunk " << chunk;
    }
}

// Bodies in the form the encoder writes are read without a JSON document; with white space in front, the same body
// goes through the general reader. Both must give the same message, or both refuse it.
TEST(XpcMessage, TheEncodersFormReadsAsTheGeneralReaderReadsIt)
{
    // The id and method are passed as text so that a case can spell them in ways no integer would
    // print, such as 01, 1.0 or 1e3.
    const auto body = [](const char* values, const char* id = "7", const char* method = "4") {
        return QByteArray("{\"id\":") + id + ",\"kind\":\"call\",\"method\":" + method + ",\"values\":[" + values +
               "]}";
    };
    // A row states no expected outcome, only input on which both readers must agree.
    // 9007199254740992 is 2^53; the next integer has no exact double and rounds back to 2^53, so a
    // reader that goes through double could differ from one that reads digits.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"every kind it writes",
         body(R"(null,{"bool":true},{"bool":false},{"int":"-12"},{"uint":"18446744073709551615"},{"string":"a"})")},
        {"the extreme integers", body(R"({"int":"-9223372036854775808"},{"int":"9223372036854775807"},{"uint":"0"})")},
        {"an integer out of range", body(R"({"int":"9223372036854775808"})")},
        {"an integer with a leading zero", body(R"({"int":"007"})")},
        {"minus zero", body(R"({"int":"-0"})", "0", "-0")},
        {"an id with a leading zero", body("", "01")},
        {"an id with a fraction", body("", "1.0")},
        {"an id with an exponent", body("", "1e3")},
        {"the largest id", body("", "9007199254740992")},
        {"an id above it", body("", "9007199254740993")},
        {"a negative id", body("", "-1")},
        {"the extreme methods", body("", "1", "-2147483648")},
        {"a method out of range", body("", "1", "2147483648")},
        {"escapes", body(R"({"string":"\"\\\/\b\f\n\r\t\u00e9\u0000"})")},
        {"an escaped surrogate pair", body(R"({"string":"\ud83d\ude00"})")},
        {"a lone escaped surrogate", body(R"({"string":"\ud800"})")},
        {"a bad escape", body(R"({"string":"\x"})")},
        {"UTF-8 of two, three and four bytes",
         body("{\"string\":\"\xc3\xa9\xe2\x80\x94\xf0\x9f\x98\x80\xef\xbf\xbf\"}")},
        {"an overlong UTF-8 form", body("{\"string\":\"\xc0\xaf\"}")},
        {"UTF-8 of a surrogate", body("{\"string\":\"\xed\xa0\x80\"}")},
        {"a cut UTF-8 sequence", body("{\"string\":\"\xe2\x80\"}")},
        {"a raw control character", body("{\"string\":\"a\x01\"}")},
        {"an unterminated string", QByteArray(R"({"id":1,"kind":"call","method":4,"values":[{"string":"a]})")},
        {"a value of another kind", body(R"({"double":0.5})")},
        {"a trailing comma", body("null,")},
        {"bytes after the body", body("") + "x"},
    };
    for (const auto& [name, bytes] : cases) {
        const auto canonical = platform::decodeXpcBody(bytes);
        const auto general = platform::decodeXpcBody(" " + bytes);
        // Has to stop the test on a mismatch, since the branches below take the value or the error
        // from both results.
        ASSERT_EQ(canonical.ok(), general.ok()) << name;
        if (canonical.ok())
            EXPECT_EQ(canonical.value(), general.value()) << name;
        else
            EXPECT_EQ(canonical.error(), general.error()) << name;
    }
    // The table is not all refusals.
    EXPECT_TRUE(platform::decodeXpcBody(cases[0].second).ok());
    // The six are null, two Booleans, the signed and the unsigned integer, and the string.
    EXPECT_EQ(platform::decodeXpcBody(cases[0].second).value().values.size(), 6u);
}

TEST(XpcMessage, EncodingRefusesWhatThePeerCouldNotAccept)
{
    // The text alone is as long as the largest body, so with the JSON around it the body must
    // exceed the cap.
    const QString big(platform::kXpcMaxBodyBytes, QLatin1Char('x'));
    EXPECT_TRUE(platform::encodeXpcMessage({1, XpcMessage::Kind::call, 4, {Value(big)}}).isEmpty());
    // One past the largest id, while the round-trip test sends the largest itself. An empty array
    // is the encoder's sign of refusal.
    EXPECT_TRUE(platform::encodeXpcMessage({platform::kXpcMaxId + 1, XpcMessage::Kind::call, 9, {}}).isEmpty());
}

TEST(XpcFrameDecoder, BadFramesAreErrorsThatStopTheStream)
{
    const QByteArray good = platform::encodeXpcMessage({1, XpcMessage::Kind::call, 9, {}});
    QByteArray oversizeLength(4, Qt::Uninitialized);
    // One byte over the cap is the smallest length that must be refused; the cap itself is
    // accepted as a length in the last test.
    qToBigEndian(static_cast<quint32>(platform::kXpcMaxBodyBytes + 1), oversizeLength.data());
    struct Case {
        const char* name;
        QByteArray bytes;
        XpcDecodeError error;
    };
    // Oversize is decided from the length, malformed from the body. The method 4294967296 is 2^32,
    // which would turn into 0 if it were cut to 32 bits instead of being range-checked.
    const std::vector<Case> cases = {
        // The declared length alone is refused: no body follows, none is waited for.
        {"length above the cap", oversizeLength, XpcDecodeError::oversize},
        {"length 0xFFFFFFFF", QByteArray("\xff\xff\xff\xff", 4), XpcDecodeError::oversize},
        {"empty body", frameOf(""), XpcDecodeError::malformed},
        {"not JSON", frameOf("{\"id\":1,"), XpcDecodeError::malformed},
        {"JSON array", frameOf("[1,2]"), XpcDecodeError::malformed},
        {"missing values", frameOf(R"({"id":1,"kind":"call","method":9})"), XpcDecodeError::malformed},
        {"extra field", frameOf(R"({"id":1,"kind":"call","method":9,"values":[],"x":0})"), XpcDecodeError::malformed},
        {"fractional id", frameOf(R"({"id":1.5,"kind":"call","method":9,"values":[]})"), XpcDecodeError::malformed},
        {"negative id", frameOf(R"({"id":-1,"kind":"call","method":9,"values":[]})"), XpcDecodeError::malformed},
        {"string id", frameOf(R"({"id":"1","kind":"call","method":9,"values":[]})"), XpcDecodeError::malformed},
        {"method beyond int32", frameOf(R"({"id":1,"kind":"call","method":4294967296,"values":[]})"),
         XpcDecodeError::malformed},
        {"unknown kind", frameOf(R"({"id":1,"kind":"event","method":9,"values":[]})"), XpcDecodeError::malformed},
        {"untagged value", frameOf(R"({"id":1,"kind":"call","method":1,"values":[true]})"), XpcDecodeError::malformed},
        {"bad tag", frameOf(R"({"id":1,"kind":"call","method":1,"values":[{"int":"x"}]})"), XpcDecodeError::malformed},
        {"values not an array", frameOf(R"({"id":1,"kind":"call","method":1,"values":{}})"), XpcDecodeError::malformed},
    };
    for (const auto& c : cases) {
        // A good frame first is still delivered; the bad one then stops the stream for good.
        XpcFrameDecoder decoder;
        // All three frames arrive in one append, so the bad one is met with a good one already
        // buffered behind it.
        decoder.append(good + c.bytes + good);
        auto first = decoder.next();
        ASSERT_TRUE(first.ok() && first.value()) << c.name;
        auto second = decoder.next();
        ASSERT_FALSE(second.ok()) << c.name;
        EXPECT_EQ(second.error(), c.error) << c.name;
        // Even a good frame appended after the failure must not revive the decoder: next has to
        // repeat the same error, so a caller must start again with a new decoder.
        decoder.append(good);
        auto third = decoder.next();
        ASSERT_FALSE(third.ok()) << c.name;
        EXPECT_EQ(third.error(), c.error) << c.name;
    }
}

TEST(XpcFrameDecoder, TruncatedFrameWaitsAndHoldsOnlyWhatArrived)
{
    const QByteArray frame = platform::encodeXpcMessage({42, XpcMessage::Kind::reply, 2, {Value(true), Value()}});
    XpcFrameDecoder decoder;
    // Everything but the last byte, so the length is known and the body is one byte short.
    decoder.append(QByteArrayView(frame).first(frame.size() - 1));
    auto partial = decoder.next();
    ASSERT_TRUE(partial.ok());
    EXPECT_FALSE(partial.value());
    // The count includes the four length bytes, and asking for a message too early consumes
    // nothing.
    EXPECT_EQ(decoder.bufferedBytes(), frame.size() - 1);

    decoder.append(QByteArrayView(frame).last(1));
    auto whole = decoder.next();
    ASSERT_TRUE(whole.ok() && whole.value());
    EXPECT_EQ(whole.value()->id, 42u);
    // Taking the message releases its whole frame, and the same decoder is then ready for the next
    // length.
    EXPECT_EQ(decoder.bufferedBytes(), 0);

    // A large declared length within the cap is not allocated up front: only the 4 bytes are held.
    QByteArray largeLength(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(platform::kXpcMaxBodyBytes), largeLength.data());
    decoder.append(largeLength);
    auto waiting = decoder.next();
    ASSERT_TRUE(waiting.ok());
    EXPECT_FALSE(waiting.value());
    EXPECT_EQ(decoder.bufferedBytes(), 4);
}

} // namespace
