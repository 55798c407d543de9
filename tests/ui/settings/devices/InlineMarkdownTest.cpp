/*
 * Runs small Markdown snippets through the inline reader and compares whole lists of runs. parse
 * gives runs or an error with a reason, read gives runs even for broken links, and toRichText
 * turns runs into HTML. Run lists are compared by equality, so where the text is split matters as
 * much as what it says.
 */
#include "ui/settings/devices/InlineMarkdown.h"

#include <gtest/gtest.h>

using namespace devicespage;

namespace {

using inlinemarkdown::parse;
using inlinemarkdown::read;
using inlinemarkdown::toRichText;

// The two flags are emphasis and strong, in that order. The empty QUrl stands for a run without a
// link.
inlinemarkdown::Run text(const char* t)
{
    return inlinemarkdown::Run{QString::fromUtf8(t), false, false, QUrl()};
}
inlinemarkdown::Run link(const char* t, const char* url)
{
    return inlinemarkdown::Run{QString::fromUtf8(t), false, false, QUrl(QString::fromUtf8(url))};
}
inlinemarkdown::Run emphasis(const char* t, bool strong = false)
{
    // Exactly one flag is set: **bold** is expected as {false, true}, so strong text does not
    // count as emphasis too.
    return inlinemarkdown::Run{QString::fromUtf8(t), !strong, strong, QUrl()};
}

TEST(InlineMarkdown, ReadsLinksEmphasisAndPlainText)
{
    const struct {
        const char* what;
        const char* markdown;
        std::vector<inlinemarkdown::Run> runs;
    } cases[] = {
        {"plain text, line breaks and bullets as written", "• one\n\n• two  spaced", {text("• one\n\n• two  spaced")}},
        {"a valid link",
         "Arrange it in the [Menu Bar settings](ambrel://settings).",
         {text("Arrange it in the "), link("Menu Bar settings", "ambrel://settings"), text(".")}},
        {"emphasis and strong",
         "*soft* and **bold** and _also_",
         {emphasis("soft"), text(" and "), emphasis("bold", true), text(" and "), emphasis("also")}},
        {"emphasis inside a link",
         "[*a* b](https://example.org)",
         {inlinemarkdown::Run{QStringLiteral("a"), true, false, QUrl(QStringLiteral("https://example.org"))},
          link(" b", "https://example.org")}},
        {"openers without closers stay literal",
         "5 * 3 and a lone [ bracket and 2*",
         {text("5 * 3 and a lone [ bracket and 2*")}},
        {"brackets without a target stay literal", "[not a link] here", {text("[not a link] here")}},
        {"escapes", "\\*not\\* \\[x\\]", {text("*not* [x]")}},
        {"the tilde of approximate values is text", "prefixed with a tilde (~).", {text("prefixed with a tilde (~).")}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(QString::fromUtf8(c.markdown));
        // A failed parse has no runs, so the ASSERT leaves the test before value() is reached. The
        // streamed error() is evaluated just on failure.
        ASSERT_TRUE(parsed) << c.what << ": " << parsed.error().reason.toStdString();
        EXPECT_EQ(parsed.value(), c.runs) << c.what;
    }
}

TEST(InlineMarkdown, ABrokenLinkFailsAndShowsTheLabelsAsPlainText)
{
    // Two outcomes: a target that is never closed leaves the source as written, while a closed but
    // unusable target leaves the label alone.
    const struct {
        const char* what;
        const char* markdown;
        const char* shown;
    } cases[] = {
        {"a target never closed", "See the [Menu Bar settings](ambrel://settings and more",
         "See the [Menu Bar settings](ambrel://settings and more"},
        {"a target with a blank, another link intact", "[a](not a url) and [b](ambrel://x)", "a and b"},
        {"an empty target", "[Menu Bar settings]() now", "Menu Bar settings now"},
        {"a target without a scheme", "the [settings](settings) page", "the settings page"},
    };
    for (const auto& c : cases) {
        const QString markdown = QString::fromUtf8(c.markdown);
        EXPECT_FALSE(parse(markdown)) << c.what;
        EXPECT_EQ(read(markdown), std::vector<inlinemarkdown::Run>{text(c.shown)}) << c.what;
    }
}

TEST(InlineMarkdown, RichTextEscapesTheTextAndUnderlinesLinksInTheirColour)
{
    const QString html =
        toRichText(read(QStringLiteral("<b>&</b> [go](ambrel://settings)\nnext")), QStringLiteral("#00c0e0"));
    // Tags typed in the source must come out as entities, or the label would apply them as markup.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;&lt;/b&gt;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"ambrel://settings\" style=\"color: #00c0e0; "
                                             "text-decoration: underline;\">go</a>")))
        << html.toStdString();
    // HTML folds a bare newline into a space, so the line break has to become a tag.
    EXPECT_TRUE(html.contains(QStringLiteral("<br>next")));
}

} // namespace
