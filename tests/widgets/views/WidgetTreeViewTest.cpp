/*
 * Checks that the view builds its content for the colour scheme in force when it is drawn, and
 * that links are found at the painted positions.
 */
#include "widgets/views/WidgetTreeView.h"

#include <gtest/gtest.h>

using namespace widgetviews;
using namespace kit;

namespace {

TEST(WidgetTreeView, PaintsTheTreeForTheAppearanceItIsDrawnIn)
{
    WidgetTreeView view;
    view.resize(40, 20);
    std::vector<ColorScheme> asked;
    view.setContent([&](ColorScheme scheme) {
        asked.push_back(scheme);
        const QColor color = scheme == ColorScheme::dark ? QColor(Qt::blue) : QColor(Qt::red);
        return hstack({colorFill(color).frame(20, 20).link("ambrel://widget/devices"), empty().frame(20, 20)});
    });
    // Set after the content and before the grab, so the painted result has to follow a scheme that
    // arrived later.
    setWindowColorScheme(&view, ColorScheme::dark);
    // Grabbing renders the widget without showing a window.
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(asked.empty());
    // Only the last request counts, since the content may have been built for another scheme
    // earlier.
    EXPECT_EQ(asked.back(), ColorScheme::dark);
    EXPECT_EQ(QColor(image.pixel(5, 10)), QColor(Qt::blue));
    EXPECT_EQ(view.linkAt({5, 10}), QStringLiteral("ambrel://widget/devices"));
    EXPECT_EQ(view.linkAt({30, 10}), QString());
}

} // namespace
