/*
 * Checks how outside text and URLs are made fit for a single log line: control and direction
 * characters become visible escapes, long text is cut at a limit, and a URL is shown in its
 * encoded form.
 */
#include "platform/LogEscaping.h"

#include <gtest/gtest.h>

namespace {

TEST(LogEscaping, OutsideTextCannotStartALineOrHideItsDirection)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("plain text, émoji 🔋"), QStringLiteral("plain text, émoji 🔋")},
        {QStringLiteral("one\ntwo"), QStringLiteral("one\\ntwo")},
        {QStringLiteral("a\r\n2025-01-01 00:00:00 ⁝ fake"), QStringLiteral("a\\r\\n2025-01-01 00:00:00 ⁝ fake")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
        {QStringLiteral("C:\\path"), QStringLiteral("C:\\\\path")},
        {QStringLiteral("bell\x07"
                        "end"),
         QStringLiteral("bell\\u{7}end")},
        {QStringLiteral("del\x7F"), QStringLiteral("del\\u{7F}")},
        {QStringLiteral("next\u0085line"), QStringLiteral("next\\u{85}line")},
        {QStringLiteral("sep\u2028arator"), QStringLiteral("sep\\u{2028}arator")},
        {QStringLiteral("abc\u202Efdp.exe"), QStringLiteral("abc\\u{202E}fdp.exe")},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(platform::escapedForLog(input), expected) << input.toStdString();
}

TEST(LogEscaping, LongTextIsCutWithoutSplittingAnEscapeOrACharacter)
{
    // The limit counts escaped output, and the ellipsis comes on top of it: 4 units and then "…".
    EXPECT_EQ(platform::escapedForLog(QStringLiteral("abcdef"), 4), QStringLiteral("abcd…"));
    EXPECT_EQ(platform::escapedForLog(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(platform::escapedForLog(QStringLiteral("abc\ndef"), 4), QStringLiteral("abc…")) << "\\n needs two";
    // The battery takes two UTF-16 units, so after "abc" it would reach 5; it is dropped whole.
    EXPECT_EQ(platform::escapedForLog(QStringLiteral("abc🔋"), 4), QStringLiteral("abc…"))
        << "a surrogate pair is whole";
    // Half a surrogate pair is not a valid character, so U+FFFD takes its place.
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("x");
    EXPECT_EQ(platform::escapedForLog(lone), QStringLiteral("\uFFFDx"));
}

TEST(LogEscaping, AURLShowsItsHostInASCIISoALookAlikeCannotPassForAnother)
{
    // "аpple.com" with a Cyrillic "а" (U+0430) looks like the Latin one in most fonts.
    const QUrl lookAlike(QStringLiteral("https://\u0430pple.com/login"));
    EXPECT_EQ(platform::escapedURLForLog(lookAlike), QStringLiteral("https://xn--pple-43d.com/login"));
    EXPECT_EQ(platform::escapedURLForLog(QUrl(QStringLiteral("https://apple.com/login"))),
              QStringLiteral("https://apple.com/login"));
    EXPECT_EQ(platform::escapedURLForLog(QUrl(QStringLiteral("ambrel://widget/devices"))),
              QStringLiteral("ambrel://widget/devices"));
    EXPECT_EQ(platform::escapedURLForLog(QUrl(QStringLiteral("ambrel://widget/a b\u202Ec"))),
              QStringLiteral("ambrel://widget/a%20b%E2%80%AEc"))
        << "nothing in the path can break the line or turn the text around";
}

} // namespace
