/*
 * Checks the preview frame that draws one widget and the gallery that sets such frames out in
 * columns. Sizes, treatments, chrome and columns are compared with tables. The frame tests hand
 * over settings, render an image through a content callback and look at the context the callback
 * received or at one pixel of the result. The last test gives a gallery inputs and settings and
 * reads back the frames it holds.
 */
#include "ui/widgets/WidgetPreviewFrame.h"
#include "ui/widgets/WidgetDesignGallery.h"

#include <gtest/gtest.h>

using namespace widgetpages;
using namespace kit;

using Mode = widgetviews::WidgetRenderContext::Mode;
using F = widgetmodel::WidgetFamily;
using widgetviews::Node;

namespace {

// A fixed time in UTC, so that times handed through a frame can be compared exactly on every run
// and in every time zone.
const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 30), Qt::UTC);

TEST(WidgetPreviewFrame, SizesTreatmentsAndChromeFollowTheTables)
{
    const struct {
        F family;
        QSizeF size;
    } sizes[] = {{F::systemSmall, {170, 170}},
                 {F::systemMedium, {364, 170}},
                 {F::systemLarge, {364, 376}},
                 {F::systemExtraLarge, {748, 376}}};
    for (const auto& c : sizes)
        EXPECT_EQ(WidgetPreviewFrame::previewSize(c.family), c.size) << rawValue(c.family).toStdString();

    // The first number is the saturation, 0 turning the content grey, and the second its opacity.
    // Vibrant is the one mode here that changes both.
    EXPECT_EQ(previewTreatment(Mode::fullColor), (WidgetPreviewTreatment{1, 1}));
    EXPECT_EQ(previewTreatment(Mode::accented), (WidgetPreviewTreatment{0, 1}));
    EXPECT_EQ(previewTreatment(Mode::vibrant), (WidgetPreviewTreatment{0, 0.9}));

    // 25 and 26 lie on either side of the switch from solid to glass, while 15 and 27 show that
    // the choice holds further away from it. The numbers after the flag are the shadow's and the
    // outline's opacity, so glass has an outline of 0.
    const struct {
        const char* name;
        int os;
        ColorScheme scheme;
        WidgetPreviewChrome chrome;
    } chromes[] = {
        {"26 light: glass, faint shadow", 26, ColorScheme::light, {true, 0.1, 0}},
        {"26 dark: glass, darker shadow", 26, ColorScheme::dark, {true, 0.3, 0}},
        {"27 is 26 onwards", 27, ColorScheme::light, {true, 0.1, 0}},
        {"15 light: solid, outline", 15, ColorScheme::light, {false, 0.12, 0.08}},
        {"25 dark: solid, outline", 25, ColorScheme::dark, {false, 0.35, 0.12}},
    };
    for (const auto& c : chromes)
        EXPECT_EQ(previewChrome(c.os, c.scheme), c.chrome) << c.name;
}

TEST(WidgetPreviewFrame, ContextCarriesTheFamilyAndTheHandedDownModeAndTime)
{
    // Empty until the content callback runs, which tells a callback that was never called from one
    // that got a default context.
    std::optional<widgetviews::WidgetRenderContext> seen;
    WidgetPreviewFrame frame(
        F::systemMedium,
        [&](const widgetviews::WidgetRenderContext& context, ColorScheme) {
            // Keeps a copy, since the reference need not outlive the call. Each call replaces the
            // one before.
            seen = context;
            return widgetviews::empty();
        },
        26);
    frame.setSettings({Mode::accented, kNow});
    frame.renderImage(ColorScheme::light, 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->family, F::systemMedium);
    EXPECT_EQ(seen->mode, Mode::accented);
    EXPECT_EQ(seen->now, kNow);
    EXPECT_TRUE(seen->showsBackground);
    EXPECT_FALSE(seen->isPlaceholder);
    // The widget is its family's size with room for the shadow.
    EXPECT_EQ(frame.widgetRect().size(), QSizeF(364, 170));
    // The margin counts twice in each direction because the shadow needs room on both sides.
    EXPECT_EQ(frame.size(),
              QSize(364 + 2 * WidgetPreviewFrame::kShadowMargin, 170 + 2 * WidgetPreviewFrame::kShadowMargin));
}

// A pure red square fills the content: in accented and vibrant modes it must come out grey, in vibrant also at
// 0.9 opacity over the card.
TEST(WidgetPreviewFrame, TintedModesDesaturateTheContentAndVibrantFadesIt)
{
    const auto redContent = [](const widgetviews::WidgetRenderContext&, ColorScheme) {
        return widgetviews::colorFill(Qt::red);
    };
    // 85 is half of the small widget's 170, and the margin leads past the shadow's room. The point
    // fits an image rendered at scale 1; at scale 2 both coordinates would double.
    const QPoint centre(WidgetPreviewFrame::kShadowMargin + 85, WidgetPreviewFrame::kShadowMargin + 85);
    const auto pixelIn = [&](Mode mode, int os) {
        WidgetPreviewFrame frame(F::systemSmall, redContent, os);
        frame.setSettings({mode, kNow});
        // A QColor made from a pixel value drops its alpha, so the checks compare the red, green
        // and blue of the finished picture.
        return QColor(frame.renderImage(ColorScheme::light, 1).pixel(centre));
    };
    // One system with a solid card and one with glass, as the treatment must work over both.
    for (const int os : {15, 26}) {
        const QColor full = pixelIn(Mode::fullColor, os);
        EXPECT_EQ(full, QColor(Qt::red)) << os;
        const QColor accented = pixelIn(Mode::accented, os);
        EXPECT_EQ(accented.red(), accented.green()) << os;
        EXPECT_EQ(accented.green(), accented.blue()) << os;
        // At 0.9 opacity a grey g over a card c gives 0.9g + 0.1c, which exceeds g just when the
        // card is lighter than the grey.
        const QColor vibrant = pixelIn(Mode::vibrant, os);
        EXPECT_EQ(vibrant.red(), vibrant.blue()) << os;
        // Lighter than the opaque grey: the light card shows through the 10 % left.
        EXPECT_GT(vibrant.red(), accented.red()) << os;
    }
}

TEST(WidgetDesignGallery, ColumnsFollowTheKindAndTheExtraLargeSwitch)
{
    // The columns are compared as vectors, so the order of the sizes counts as much as their
    // presence.
    const std::vector<F> allBatteries{F::systemSmall, F::systemMedium, F::systemLarge};
    const std::vector<F> withExtraLarge{F::systemSmall, F::systemMedium, F::systemLarge, F::systemExtraLarge};
    const std::vector<F> mac{F::systemSmall, F::systemMedium};
    const std::vector<F> device{F::systemSmall};
    const WidgetGalleryColumn b{QStringLiteral("All Batteries"), widgetviews::WidgetKind::batteries, allBatteries};
    const WidgetGalleryColumn bx{QStringLiteral("All Batteries"), widgetviews::WidgetKind::batteries, withExtraLarge};
    const WidgetGalleryColumn m{QStringLiteral("Mac Battery"), widgetviews::WidgetKind::mac, mac};
    const WidgetGalleryColumn d{QStringLiteral("Device Battery"), widgetviews::WidgetKind::device, device};
    // The extra-large switch changes the batteries column alone: with it on, the mac kind still
    // gives small and medium.
    const struct {
        WidgetGalleryKind kind;
        bool extraLarge;
        std::vector<WidgetGalleryColumn> columns;
    } cases[] = {
        {WidgetGalleryKind::all, false, {b, m, d}}, {WidgetGalleryKind::all, true, {bx, m, d}},
        {WidgetGalleryKind::batteries, true, {bx}}, {WidgetGalleryKind::mac, true, {m}},
        {WidgetGalleryKind::device, false, {d}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(galleryColumns(c.kind, c.extraLarge), c.columns) << rawValue(c.kind).toStdString() << c.extraLarge;
    // Raw values are matched by exact case, and an unknown one gives no value instead of a default
    // kind.
    EXPECT_EQ(widgetmodel::fromRawValue<WidgetGalleryKind>(u"mac"), WidgetGalleryKind::mac);
    EXPECT_EQ(widgetmodel::fromRawValue<WidgetGalleryKind>(u"Mac"), std::nullopt);
}

TEST(WidgetDesignGallery, FramesFollowTheInputsAndEveryFrameGetsTheSettings)
{
    WidgetDesignGallery gallery(26);
    WidgetDesignGalleryInputs inputs;
    inputs.snapshot = widgetmodel::WidgetSnapshot::sample(kNow);
    inputs.includeExtraLarge = true;
    gallery.setInputs(inputs);
    // Four batteries sizes, two for the Mac and one for a device make 7. Index 3 is therefore the
    // extra-large frame, the last of the first column, and the three captions match the three
    // columns.
    ASSERT_EQ(gallery.frames().size(), 7u);
    EXPECT_EQ(gallery.frames()[3]->widgetRect().size(), QSizeF(748, 376));
    EXPECT_EQ(gallery.captions().size(), 3u);

    gallery.setPreviewSettings({Mode::vibrant, kNow});
    // The kind changes after the settings were given, so the two frames the gallery then holds
    // must carry settings it was handed earlier. The extra-large switch is still on and adds
    // nothing here.
    inputs.kind = WidgetGalleryKind::mac;
    gallery.setInputs(inputs);
    ASSERT_EQ(gallery.frames().size(), 2u);
    for (const WidgetPreviewFrame* frame : gallery.frames())
        EXPECT_EQ(frame->settings(), (WidgetPreviewSettings{Mode::vibrant, kNow}));
    EXPECT_EQ(gallery.frames()[1]->family(), F::systemMedium);
}

} // namespace
