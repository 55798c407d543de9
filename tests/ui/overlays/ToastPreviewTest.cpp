/*
 * Tests that a toast preview shows the right texts, colours, layout and shadow for a given level,
 * charging flag, close-control flag and scale. The first tests call the text, look and font
 * functions directly and compare them with literal values, so no widget is built. The later ones
 * build a ToastPreview, read its rectangles and its child control, or render it at two pixels per
 * point and compare pixel colours and shares. Each test builds what it needs and shares no state
 * with the others.
 */
#include "ui/overlays/ToastPreview.h"
#include "support/PictureChecks.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/overlays/ToastCloseButton.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace overlays;
using namespace kit;

namespace {

// Expected colours are looked up for the dark scheme whatever the desktop's own appearance, so a
// look resolved for another scheme fails wherever the two differ.
QColor standard(SystemColor color)
{
    return systemColor(color, ColorScheme::dark);
}

TEST(ToastPreview, TheEstimateFollowsItsFixedModelOfTheLevel)
{
    // The charging rows fit 1.2 minutes per missing percent with the fraction cut: 49 gives 51 ×
    // 1.2 = 61.2, shown as 1h 1min. At 50 the result is exactly 60 and stays in minutes. At 100
    // the product is 0, yet the text says 1min.
    const struct {
        std::int64_t level;
        bool charging;
        const char* text;
    } cases[] = {
        {0, true, "2h 0min until full"},     {49, true, "1h 1min until full"},    {50, true, "60min until full"},
        {90, true, "12min until full"},      {100, true, "1min until full"},      {5, false, "3min until empty"},
        {20, false, "1h 12min until empty"}, {35, false, "1h 21min until empty"}, {50, false, "2h 30min until empty"},
        {61, false, "3h 36min until empty"}, {100, false, "5h 0min until empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToastPreview::timeRemainingText(c.level, c.charging), QString::fromUtf8(c.text))
            << c.level << (c.charging ? " charging" : "");
}

TEST(ToastPreview, TheLookChangesAtItsOwnThresholds)
{
    const QColor red = standard(SystemColor::red);
    const struct {
        const char* name;
        std::int64_t level;
        bool charging;
        const char* symbol;
        QColor symbolColor;
        const char* title;
        QColor titleColor;
        const char* subtitle;
        QColor subtitleColor;
        ShadowStyle shadow;
    } cases[] = {
        {"4 % on battery is critical",
         4,
         false,
         "battery.0",
         red,
         "4% Remaining",
         red,
         "Connect charger immediately",
         withOpacity(red, 0.8),
         {withOpacity(red, 0.3), 18, QPointF(0, 5)}},
        {"5 % is not critical; the symbol changes only at 6, the colour at 11",
         5,
         false,
         "battery.0",
         red,
         "5% Remaining",
         Qt::white,
         "3min until empty",
         withOpacity(Qt::white, 0.75),
         {QColor(0, 0, 0, 51), 15, QPointF(0, 5)}},
        {"61 %",
         61,
         false,
         "battery.75",
         standard(SystemColor::green),
         "61% Remaining",
         Qt::white,
         "3h 36min until empty",
         withOpacity(Qt::white, 0.75),
         {QColor(0, 0, 0, 51), 15, QPointF(0, 5)}},
        {"charging at 60 %",
         60,
         true,
         "bolt.fill",
         standard(SystemColor::green),
         "Charging",
         standard(SystemColor::green),
         "48min until full",
         withOpacity(Qt::white, 0.75),
         {QColor(0, 0, 0, 51), 15, QPointF(0, 5)}},
        {"charging at 2 % is not critical",
         2,
         true,
         "bolt.fill",
         standard(SystemColor::green),
         "Charging",
         standard(SystemColor::green),
         "1h 57min until full",
         withOpacity(Qt::white, 0.75),
         {QColor(0, 0, 0, 51), 15, QPointF(0, 5)}},
    };
    for (const auto& c : cases) {
        const ToastPreviewLook look = toastPreviewLook(c.level, c.charging);
        EXPECT_EQ(look.symbol.toString(), QString::fromUtf8(c.symbol)) << c.name;
        EXPECT_EQ(look.symbolColor, c.symbolColor) << c.name;
        EXPECT_EQ(look.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(look.titleColor, c.titleColor) << c.name;
        EXPECT_EQ(look.subtitle, QString::fromUtf8(c.subtitle)) << c.name;
        EXPECT_EQ(look.subtitleColor, c.subtitleColor) << c.name;
        EXPECT_EQ(look.shadow.color, c.shadow.color) << c.name;
        EXPECT_EQ(look.shadow.radius, c.shadow.radius) << c.name;
        EXPECT_EQ(look.shadow.offset, c.shadow.offset) << c.name;
    }
}

// A line that fits at 0.85 of its size or more is never cut: its glyph advances do not shrink in proportion with the
// size, so a size taken from the ratio of the widths alone can leave it a hair too wide.
TEST(ToastPreview, ALineShrinksUntilItFitsAndIsCutOnlyBelowEightyFivePercent)
{
    const struct {
        const char* name;
        QFont font;
        const char* text;
    } cases[] = {
        {"German title", systemFont(20, FontWeight::bold), "15 % verbleibend"},
        {"English title", systemFont(20, FontWeight::bold), "15% Remaining"},
        {"German subtitle", systemFont(14), "1 Std. 12 Min. bis leer"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const qreal natural = QFontMetricsF(c.font).horizontalAdvance(text);
        // One unit of spare room must give back a font equal to the one passed in.
        EXPECT_EQ(toastPreviewLineFont(c.font, text, natural + 1), c.font) << c.name;
        // Starts at 86 because at exactly 85 the smallest allowed size may still be a hair too
        // wide, so a fit cannot be demanded there.
        for (int percent = 86; percent < 100; ++percent) {
            const qreal width = natural * percent / 100.0;
            const QFont fitted = toastPreviewLineFont(c.font, text, width);
            EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(text), width) << c.name << " at " << percent << " %";
            EXPECT_GE(fitted.pointSizeF(), c.font.pointSizeF() * 0.85 - 1e-9) << c.name;
        }
        // Half the width would need about half the size, but shrinking stops at 0.85, so the line
        // stays too wide and is left for cutting.
        EXPECT_DOUBLE_EQ(toastPreviewLineFont(c.font, text, natural * 0.5).pointSizeF(), c.font.pointSizeF() * 0.85)
            << c.name;
    }
}

TEST(ToastPreview, TheCloseControlIsShownTwentyPointsInAndDoesNothing)
{
    // The arguments are level, charging, close control and scale. Without the control there is no
    // hidden child either.
    ToastPreview without(50, false, false, 1.0);
    EXPECT_EQ(without.findChild<ToastCloseButton*>(), nullptr);
    EXPECT_EQ(without.trailingSpacerLength(), 8);

    ToastPreview with(50, false, true, 1.0);
    auto* close = with.findChild<ToastCloseButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->label(), toastCloseButtonLabel(45, 0.5));
    EXPECT_EQ(with.trailingSpacerLength(), 56);
    EXPECT_DOUBLE_EQ(close->contentOpacity(), 1.0) << "always fully visible";
    const qreal rowTrailing = with.frameRect().right() - 26;
    // QRect::right() is one less than the true edge, hence the + 1. The row ends 26 inside the
    // frame and the control another 20 further in. Widget geometry is in whole numbers, so a
    // difference of up to 1 is accepted.
    EXPECT_NEAR(close->geometry().right() + 1, rowTrailing - 20, 1.0);
    EXPECT_NEAR(close->geometry().center().y(), with.frameRect().center().y(), 1.0);

    const QSize before = with.size();
    close->click();
    EXPECT_EQ(with.size(), before);
    EXPECT_EQ(with.look().title, QStringLiteral("50% Remaining"));
}

TEST(ToastPreview, TheScaleShrinksTheCapsuleAboutTheCentreOfItsUnchangedFrame)
{
    ToastPreview half(50, false, true, 0.5);
    ToastPreview full(50, false, true, 1.0);
    EXPECT_EQ(half.size(), full.size());
    EXPECT_EQ(half.drawnCapsuleRect().size(), QSizeF(170, 45));
    EXPECT_EQ(half.drawnCapsuleRect().center(), half.frameRect().center());
    // Half of 45, the first label argument in the test above, is 22.5; a widget's width is a whole
    // number, hence 23.
    EXPECT_EQ(half.findChild<ToastCloseButton*>()->width(), 23) << "the control scales with it";
}

// The blurs behind the shadow work on device pixels; at 2× they must still land under the capsule, not at half
// their place.
TEST(ToastPreview, TheRedShadowOfACriticalPreviewLiesUnderTheCapsuleAtTwiceThePixels)
{
    ToastPreview preview(4, false, false, 1.0);
    QImage image(preview.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    // DrawChildren alone leaves out the window background, so the white fill stays visible
    // wherever the preview paints nothing.
    preview.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRectF capsule = preview.drawnCapsuleRect();
    // pixelColor counts device pixels, so the position in points is doubled.
    const QColor below = image.pixelColor(QPointF(capsule.center().x(), capsule.bottom() + 6).toPoint() * 2);
    // On white, a black shadow darkens red and blue alike and leaves their difference at 0; a red
    // one pulls them apart.
    EXPECT_GT(below.red() - below.blue(), 20) << "a red shadow 5 points down";
    const QColor farCorner = image.pixelColor(QPoint(image.width() - 2, image.height() - 2));
    EXPECT_EQ(farCorner, QColor(Qt::white));
}

// Over a settings page's grey: each preview draws over much of its area, the half-size one over far less, and the
// critical preview (no close button, another level) differs from the low one.
TEST(ToastPreview, PictureShowsEachPreviewAtItsScale)
{
    const struct {
        const char* file;
        std::int64_t level;
        bool charging;
        bool close;
        double scale;
    } shots[] = {
        {"low", 15, false, true, 1.0},
        {"critical", 4, false, false, 1.0},
        {"charging", 60, true, true, 1.0},
        {"half", 85, false, true, 0.5},
    };
    const QColor page(0xEC, 0xEC, 0xEC);
    std::vector<QImage> pictures;
    std::vector<double> ink;
    for (const auto& shot : shots) {
        ToastPreview preview(shot.level, shot.charging, shot.close, shot.scale);
        QImage image(preview.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(page);
        preview.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Shares are appended in table order, which the indexes after the loop rely on: 0 is low,
        // 1 critical and 3 half. They can be compared as areas because the widget size does not
        // change with the scale.
        ink.push_back(inkShare(image, page));
        EXPECT_GT(ink.back(), 0.1) << shot.file;
        pictures.push_back(image);
    }
    // Half the size covers about a quarter of the area.
    EXPECT_LT(ink[3], ink[0] * 0.5);
    EXPECT_GT(differingShare(pictures[0], pictures[1]), 0.005);
}

} // namespace
