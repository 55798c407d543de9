/*
 * Builds real card and caption widgets and reads their geometry and text back. The card tests
 * check what the header makes of its parts: where a trailing view lands, how far it stays from the
 * title, and what is left without one. There is no shared fixture; the tests keep the card or
 * caption on the stack, so its adopted children go with it.
 */
#include "ui/kit/SettingsIcon.h"
#include "ui/settings/InfoCaption.h"
#include "ui/settings/SettingsCardSection.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace settings;
using namespace kit;

namespace {

TEST(SettingsCardSection, TrailingHeaderViewSitsAtTheEdgeAtLeastEightPointsFromTheTitle)
{
    auto* trailing = new QPushButton(QStringLiteral("X"));
    SettingsCardSection card({QStringLiteral("Widget Types"), "square.grid.2x2"_sym, Qt::blue, std::nullopt,
                              new QLabel(QStringLiteral("row")), trailing});
    card.resize(500, 200);
    card.show();
    const QRect title = card.titleLabel()->geometry();
    const QRect button = trailing->geometry();
    EXPECT_EQ(trailing->parentWidget(), card.header());
    // QRect::right() is the last column inside the rectangle, hence the extra 1: in a header 400
    // wide the button must end at column 395.
    EXPECT_EQ(button.right(), card.header()->width() - 1 - 4); // the header's 4 pt inset
    // The gap is counted between the two edge columns: a title ending at 99 and a button starting
    // at 108 are 108 - 99 - 1 = 8 apart.
    EXPECT_GE(button.left() - title.right() - 1, 8);

    // A narrow card still keeps the gap.
    card.resize(180, 200);
    EXPECT_GE(trailing->geometry().left() - card.titleLabel()->geometry().right() - 1, 8);
}

TEST(SettingsCardSection, WithoutTrailingViewTheHeaderHoldsIconAndTitleOnly)
{
    SettingsCardSection card(QStringLiteral("An Untranslated Title"), "globe"_sym, Qt::blue, nullptr);
    EXPECT_EQ(card.headerTrailing(), nullptr);
    // findChildren searches the whole subtree, so a helper widget nested inside the header would
    // also break this count.
    EXPECT_EQ(card.header()->findChildren<QWidget*>().size(), 2);
    // A key without a translation shows itself.
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("An Untranslated Title"));
    EXPECT_EQ(card.headerIcon()->width(), 20);
}

TEST(InfoCaption, ShowsTheTextVerbatimAndWraps)
{
    InfoCaption caption(QStringLiteral("Last 24 hours"));
    EXPECT_EQ(caption.text(), QStringLiteral("Last 24 hours"));
    EXPECT_TRUE(caption.textLabel()->wordWrap());
    EXPECT_EQ(caption.textLabel()->textFormat(), Qt::PlainText);
}

} // namespace
