#include "app/standins/PendingSettingsPage.h"

#include "ui/kit/ColorScheme.h"

#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The middle of the placeholder card's page badge as the window shows it in `scheme`; null without the badge.
QImage badgeMiddle(SettingsPage settingsPage, ColorScheme scheme)
{
    QWidget window;
    setWindowColorScheme(&window, scheme);
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    auto* page = new PendingSettingsPage(settingsPage, &window);
    layout->addWidget(page);
    window.resize(500, 300);
    window.show();
    const QWidget* glyph = page->findChild<QWidget*>(QStringLiteral("pageGlyph"));
    if (glyph == nullptr) return {};
    const QImage shot = window.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QPoint centre = glyph->mapTo(&window, glyph->rect().center());
    const int half = glyph->height() / 3;
    const int side = static_cast<int>(2 * half * ratio);
    return shot.copy(static_cast<int>((centre.x() - half) * ratio), static_cast<int>((centre.y() - half) * ratio), side,
                     side);
}

// The badge carries its own white mark on the page's colour, so it draws the same in both schemes. About's
// "info.circle.fill" is cut out of its disk: drawn straight on the card, its "i" showed the card through and
// vanished on the dark one.
TEST(PendingSettingsPage, PageBadgeDrawsTheSameInLightAndDark)
{
    for (const SettingsPage page : {SettingsPage::about, SettingsPage::general}) {
        const QImage light = badgeMiddle(page, ColorScheme::light);
        const QImage dark = badgeMiddle(page, ColorScheme::dark);
        ASSERT_FALSE(light.isNull());
        EXPECT_EQ(light.convertToFormat(QImage::Format_RGB32), dark.convertToFormat(QImage::Format_RGB32))
            << static_cast<int>(page);
    }
}

} // namespace
