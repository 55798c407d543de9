#include "ui/settings/InfoCaption.h"
#include "ui/settings/ModernSettingsRow.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/SettingsIcon.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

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
    EXPECT_EQ(button.right(), card.header()->width() - 1 - 4); // the header's 4 pt inset
    EXPECT_GE(button.left() - title.right() - 1, 8);

    // A narrow card still keeps the gap.
    card.resize(180, 200);
    EXPECT_GE(trailing->geometry().left() - card.titleLabel()->geometry().right() - 1, 8);
}

TEST(SettingsCardSection, WithoutTrailingViewTheHeaderHoldsIconAndTitleOnly)
{
    SettingsCardSection card(QStringLiteral("An Untranslated Title"), "globe"_sym, Qt::blue, nullptr);
    EXPECT_EQ(card.headerTrailing(), nullptr);
    EXPECT_EQ(card.header()->findChildren<QWidget*>().size(), 2);
    // A key without a translation shows itself.
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("An Untranslated Title"));
    EXPECT_EQ(card.headerIcon()->width(), 20);
}

TEST(ModernSettingsRow, CustomAssetReplacesTheSymbolAndIgnoresIconSize)
{
    ModernSettingsRow row({"globe"_sym, Qt::red, QStringLiteral("Connected Devices"), QStringLiteral("Sub"),
                           QStringLiteral("devices"), 13, new QPushButton});
    EXPECT_TRUE(row.iconTile()->look().usesAsset);
    EXPECT_EQ(row.iconTile()->look().side, 14);
    EXPECT_EQ(row.iconTile()->look().pointSize, 0);
    EXPECT_EQ(row.iconTile()->width(), 24);
    EXPECT_TRUE(row.iconTile()->hasTile());
}

TEST(ModernSettingsRow, LongSubtitleWrapsMakesRowTallerAndKeepsControlCentred)
{
    const auto build = [](const QString& subtitle) {
        auto* row = new ModernSettingsRow("power"_sym, Qt::green, QStringLiteral("Launch at Login"), subtitle,
                                          new QPushButton(QStringLiteral("Go")));
        row->setFixedWidth(360);
        row->resize(360, row->heightForWidth(360));
        row->show();
        return row;
    };
    std::unique_ptr<ModernSettingsRow> shortRow(build(QStringLiteral("Short")));
    std::unique_ptr<ModernSettingsRow> longRow(
        build(QStringLiteral("A long explanation that goes on and on so that it needs several lines in a row that is "
                             "only three hundred and sixty points wide, and then some more words")));
    EXPECT_GT(longRow->height(), shortRow->height() + 20);
    const QWidget* control = longRow->content();
    const int controlCentre = control->geometry().center().y();
    const int tileCentre = longRow->iconTile()->geometry().center().y();
    EXPECT_NEAR(controlCentre, longRow->height() / 2, 2);
    EXPECT_NEAR(tileCentre, longRow->height() / 2, 2);
}

TEST(InfoCaption, ShowsTheTextVerbatimAndWraps)
{
    InfoCaption caption(QStringLiteral("Last 24 hours"));
    EXPECT_EQ(caption.text(), QStringLiteral("Last 24 hours"));
    EXPECT_TRUE(caption.textLabel()->wordWrap());
    EXPECT_EQ(caption.textLabel()->textFormat(), Qt::PlainText);
}

} // namespace
