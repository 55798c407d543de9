/*
 * Checks the rules behind the general settings page as plain functions: values go in, and names,
 * colours, opacities or rectangles come out, with no page built. The first group covers login item
 * states, the colour and intensity of the preview glow, and when the approval hint shows. The
 * second covers the glow preview's own table and the geometry of its four bands. Most tests walk a
 * table of cases and print the failing input.
 */
#include "ui/settings/GeneralSettingsRules.h"
#include "ui/settings/ScreenGlowPreview.h"

#include <gtest/gtest.h>

using namespace settings;
using namespace overlays;
using namespace kit;

namespace {

using platform::LoginItemStatus;

TEST(GeneralSettingsRules, LoginItemStatusNamesKnownAndRawValues)
{
    // The cast values have no enumerator: the name must carry the raw number, negative or wider
    // than 32 bits included, and such a state never counts as launching.
    const struct {
        LoginItemStatus status;
        const char* name;
        bool launches;
    } cases[] = {
        {LoginItemStatus::notRegistered, "notRegistered", false},
        {LoginItemStatus::enabled, "enabled", true},
        {LoginItemStatus::requiresApproval, "requiresApproval", false},
        {LoginItemStatus::notFound, "notFound", false},
        {static_cast<LoginItemStatus>(4), "unknown(4)", false},
        {static_cast<LoginItemStatus>(-1), "unknown(-1)", false},
        {static_cast<LoginItemStatus>(1234567890123), "unknown(1234567890123)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loginItemStatusName(c.status).toStdString(), c.name);
        EXPECT_EQ(launchesAtLogin(c.status), c.launches) << c.name;
    }
}

TEST(GeneralSettingsRules, PreviewGlowColourBoundsAtElevenAndFortyOne)
{
    // Both sides of each bound are listed: 10 is still red and 11 orange, 40 still orange and 41
    // green. A level of -1 falls in with red.
    const struct {
        std::int64_t level;
        SystemColor color;
    } cases[] = {
        {-1, SystemColor::red},    {0, SystemColor::red},     {10, SystemColor::red},   {11, SystemColor::orange},
        {15, SystemColor::orange}, {40, SystemColor::orange}, {41, SystemColor::green}, {100, SystemColor::green},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewGlowColor(c.level), c.color) << c.level;
}

TEST(GeneralSettingsRules, PreviewIntensityReadsUnknownOrMissingAsNormal)
{
    EXPECT_EQ(previewGlowIntensity(QStringLiteral("Bold")), ScreenGlowIntensity::bold);
    EXPECT_EQ(previewGlowIntensity(QStringLiteral("Soft")), ScreenGlowIntensity::soft);
    // Matching is case-sensitive, so "bold" is an unknown string and reads as normal, while "Bold"
    // above is found.
    EXPECT_EQ(previewGlowIntensity(QStringLiteral("bold")), ScreenGlowIntensity::normal);
    EXPECT_EQ(previewGlowIntensity(QStringLiteral("Normal")), ScreenGlowIntensity::normal);
    EXPECT_EQ(previewGlowIntensity(std::nullopt), ScreenGlowIntensity::normal);
}

TEST(GeneralSettingsRules, ApprovalHintOnlyAfterSuccessfulRegistrationAwaitingApproval)
{
    // Both conditions must hold: a registration that succeeded, and a status that still waits for
    // approval.
    EXPECT_TRUE(showsLoginItemApprovalHint(true, LoginItemStatus::requiresApproval));
    EXPECT_FALSE(showsLoginItemApprovalHint(false, LoginItemStatus::requiresApproval));
    EXPECT_FALSE(showsLoginItemApprovalHint(true, LoginItemStatus::enabled));
    EXPECT_FALSE(showsLoginItemApprovalHint(true, LoginItemStatus::notFound));
}

TEST(ScreenGlowPreviewRules, GlowTableIsAScaleModelOfTheScreenGlow)
{
    const struct {
        ScreenGlowIntensity intensity;
        ScreenGlowPreviewBand band;
    } cases[] = {
        {ScreenGlowIntensity::soft, {0.4, 6}},
        {ScreenGlowIntensity::subtle, {0.55, 9}},
        {ScreenGlowIntensity::normal, {0.7, 12}},
        {ScreenGlowIntensity::bold, {0.85, 16.5}},
    };
    for (const auto& c : cases) {
        const ScreenGlowPreviewBand band = screenGlowPreviewBand(c.intensity);
        EXPECT_DOUBLE_EQ(band.opacity, c.band.opacity) << rawValue(c.intensity).toStdString();
        EXPECT_DOUBLE_EQ(band.thickness, c.band.thickness) << rawValue(c.intensity).toStdString();
    }
}

TEST(ScreenGlowPreviewRules, BandsRunInwardsFromTheirEdgesAndOverlapInAThinBox)
{
    const QRectF box(0, 0, 200, 20); // thinner than two bold bands
    const auto bands = glowBandGeometry(box, 16.5);
    EXPECT_EQ(bands[0].edge, GlowEdge::top);
    EXPECT_EQ(bands[0].rect, QRectF(0, 0, 200, 16.5));
    EXPECT_EQ(bands[0].gradientStart.y(), 0);
    EXPECT_EQ(bands[0].gradientEnd.y(), 16.5);
    EXPECT_EQ(bands[1].edge, GlowEdge::bottom);
    // The bottom band starts at 20 - 16.5 = 3.5, so it shares the rows from 3.5 to 16.5 with the
    // top one. Bands keep their full thickness instead of shrinking to fit.
    EXPECT_EQ(bands[1].rect, QRectF(0, 3.5, 200, 16.5));
    EXPECT_GT(bands[1].gradientStart.y(), bands[1].gradientEnd.y());
    EXPECT_TRUE(bands[0].rect.united(bands[1].rect) == box);
    EXPECT_TRUE(bands[0].rect.intersects(bands[1].rect));
    EXPECT_EQ(bands[2].rect, QRectF(0, 0, 16.5, 20));
    EXPECT_EQ(bands[3].rect, QRectF(183.5, 0, 16.5, 20));
    // The right band begins at 200 - 16.5 = 183.5 and its gradient runs from the outer edge
    // towards smaller x.
    EXPECT_GT(bands[3].gradientStart.x(), bands[3].gradientEnd.x());
}

} // namespace
