#include "ui/settings/SettingsPageBadge.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace settings;

namespace {

// The middle of a page's badge painted over a card of the given colour.
QImage badgeMiddle(SettingsPage page, QColor card)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(card);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSettingsPageBadge(painter, QRectF(10, 10, 40, 40), page);
    }
    return image.copy(23, 23, 14, 14).convertToFormat(QImage::Format_RGB32);
}

// The badge carries its own white mark on the page's colour, so it draws the same on a light and a dark card.
// About's "info.circle.fill" is cut out of its disk: drawn straight on the card, its "i" showed the card through
// and vanished on the dark one.
TEST(SettingsPageBadge, DrawsTheSameOnLightAndDarkCards)
{
    for (const SettingsPage page : {SettingsPage::about, SettingsPage::general}) {
        EXPECT_EQ(badgeMiddle(page, QColor(0xff, 0xff, 0xff)), badgeMiddle(page, QColor(0x1e, 0x1e, 0x1e)))
            << static_cast<int>(page);
    }
}

} // namespace
