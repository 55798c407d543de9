/*
 * Checks how colours are read from hex text, how system colours differ between light and dark, and
 * how a window's scheme reaches its children and its palette. The hex cases run as one
 * parameterized test over a table of texts and expected components. The scheme tests derive the
 * opposite of the application's current scheme, so they hold whichever scheme the machine uses.
 */
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using namespace kit;

namespace {

// The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores and requires each name to be unique.
struct HexCase {
    const char* name;
    QString text;
    int red, green, blue, alpha;
};

class ColorFromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, GivesTheComponentsOfItsRule)
{
    const HexCase& c = GetParam();

    const QColor color = colorFromHex(c.text);

    EXPECT_EQ(color.red(), c.red);
    EXPECT_EQ(color.green(), c.green);
    EXPECT_EQ(color.blue(), c.blue);
    EXPECT_EQ(color.alpha(), c.alpha);
}

// The length of the trimmed text picks the rule, and the leading hex digits then give one number.
// "0x1234" has six characters, so it is read as RGB: 0x001234 gives 00, 12, 34. "0X00FF00" has
// eight, so its number 0x0000FF00 is read as ARGB with alpha 0. "12G456" stops at the G, and the
// 0x12 read so far lands in blue. "04 BB 66" counts its spaces, so it is ARGB as well, and the 4
// before the first space leaves alpha at 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColorFromHex,
    ::testing::Values(HexCase{"SixDigitsWithHash", QStringLiteral("#04BB66"), 0x04, 0xBB, 0x66, 255},
                      HexCase{"ThreeDigitsRepeatEachDigit", QStringLiteral("fff"), 255, 255, 255, 255},
                      HexCase{"ThreeMixedDigits", QStringLiteral("  #abc  "), 0xAA, 0xBB, 0xCC, 255},
                      HexCase{"EightDigitsAreAlphaFirst", QStringLiteral("#80FF0000"), 255, 0, 0, 128},
                      HexCase{"EmptyIsOpaqueBlack", QString(), 0, 0, 0, 255},
                      HexCase{"FiveDigitsAreOpaqueBlack", QStringLiteral("12345"), 0, 0, 0, 255},
                      HexCase{"PrefixCountsTowardTheLength", QStringLiteral("0x1234"), 0, 0x12, 0x34, 255},
                      HexCase{"UpperCasePrefixInEightCharacters", QStringLiteral("0X00FF00"), 0, 0xFF, 0, 0},
                      HexCase{"ParsingStopsAtTheFirstNonDigit", QStringLiteral("12G456"), 0, 0, 0x12, 255},
                      HexCase{"InnerSpacesCountAndStopParsing", QStringLiteral("04 BB 66"), 0, 0, 0x04, 0},
                      HexCase{"TrailingPunctuationIsTrimmed", QStringLiteral("#FFF!"), 255, 255, 255, 255},
                      HexCase{"NoDigitReadsAsZero", QStringLiteral("zzzzzz"), 0, 0, 0, 255},
                      HexCase{"CombiningMarkStaysOneCharacter", QStringLiteral("ff") + QChar(u'f') + QChar(0x0301), 255,
                              255, 255, 255}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ColorFromHexComponents, AreExactFractionsOf255)
{
    const QColor color = colorFromHex(u"04BB66");

    // 0x04, 0xBB and 0x66 are 4, 187 and 102. The check is on the float components, so a detour
    // that loses precision would show up here even where the 8-bit values still agree.
    EXPECT_FLOAT_EQ(color.redF(), 4.0f / 255);
    EXPECT_FLOAT_EQ(color.greenF(), 187.0f / 255);
    EXPECT_FLOAT_EQ(color.blueF(), 102.0f / 255);
    EXPECT_FLOAT_EQ(color.alphaF(), 1.0f);
}

TEST(SystemColors, HaveDistinctLightAndDarkMembers)
{
    for (const SystemColor color : {SystemColor::red, SystemColor::blue, SystemColor::label,
                                    SystemColor::windowBackground, SystemColor::controlBackground}) {
        const DynamicColor dynamic = dynamicColor(color);
        EXPECT_NE(dynamic.light, dynamic.dark) << static_cast<int>(color);
    }
    // Being distinct is not enough, since swapped members would pass the loop above; this fixes
    // which of the two is the darker.
    EXPECT_LT(systemColor(SystemColor::windowBackground, ColorScheme::dark).lightness(),
              systemColor(SystemColor::windowBackground, ColorScheme::light).lightness());
}

TEST(SystemColors, OpacityMultipliesTheColoursOwnAlpha)
{
    const QColor secondary = systemColor(SystemColor::secondaryLabel, ColorScheme::light);

    // The tolerance covers an alpha rounded to 8 bits: half a step of 1/255 is about 0.00196.
    EXPECT_NEAR(withOpacity(secondary, 0.5).alphaF(), secondary.alphaF() * 0.5, 0.002);
    // A factor above 1 is held at fully opaque and does not overflow the alpha.
    EXPECT_EQ(withOpacity(Qt::red, 2.0).alpha(), 255);
    // The dark label colour is itself translucent, with an alpha of about 0.85, so a tenth of it
    // is 0.085 and not 0.1.
    EXPECT_NEAR(dynamicColor(SystemColor::label).opacity(0.1).dark.alphaF(), 0.085, 0.002);
}

TEST(WindowColorScheme, PinnedWindowsAndTheirChildrenReportThePin)
{
    QWidget window;
    auto* child = new QWidget(&window);
    const ColorScheme app = applicationColorScheme();
    // Pinning the scheme the application already has would prove nothing, so the test pins the
    // other one.
    const ColorScheme other = app == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;

    setWindowColorScheme(&window, other);
    EXPECT_EQ(colorSchemeOf(child), other);
    // Pinning also rewrites the window's palette, so widgets that paint from the palette match the
    // scheme.
    EXPECT_EQ(window.palette().color(QPalette::Window), systemColor(SystemColor::windowBackground, other));

    setWindowColorScheme(&window, std::nullopt);
    EXPECT_EQ(colorSchemeOf(child), app);
    EXPECT_FALSE(pinnedColorScheme(child).has_value());
}

// A rich-text label keeps a text control as a child QObject; the colour must land on the label, set after set.
TEST(TextSystemColor, ColoursARichTextLabelAndFollowsEachNewColour)
{
    QLabel label;
    label.setTextFormat(Qt::RichText);
    label.setText(QStringLiteral("<b>bold</b> and plain"));
    // Two colours in a row, so that a colour which sticks after the first call is caught.
    for (const SystemColor color : {SystemColor::red, SystemColor::blue}) {
        setTextSystemColor(&label, color);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), systemColor(color, colorSchemeOf(&label)));
    }
}

} // namespace
