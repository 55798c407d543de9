#include "WhatsNewFixture.h"

#include "foundation/LocalizationManager.h"
#include "support/AnimationTestClock.h"
#include "ui/kit/WindowControls.h"
#include "ui/whatsnew/ChangelogHistoryView.h"
#include "ui/whatsnew/ChangelogHistoryWindowManager.h"
#include "ui/whatsnew/FloatingPanelWindow.h"
#include "ui/whatsnew/WhatsNewPalette.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;
using namespace whatsnew;

namespace {

using testing::ElementsAre;

struct HistoryFixture : WhatsNewFixture {
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    LocalizationManager localization{defaults, *log, [] { return QStringList{QStringLiteral("en-US")}; }};
    ChangelogHistoryWindowManager history{*manager, localization};
};

// The accents of the item rows of a card, as "#RRGGBB".
QStringList accents(const VersionCard& card)
{
    QStringList out;
    for (QWidget* tile : card.findChildren<QWidget*>(QStringLiteral("tile")))
        out << tile->property("accent").value<QColor>().name().toUpper();
    return out;
}

TEST(ChangelogHistory, OneWindowAtATimeAndTheCloseButtonLeavesNone)
{
    HistoryFixture f;
    f.history.show();
    QPointer<FloatingPanelWindow> first = f.history.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(520, 640));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Changelog"));

    f.history.show();
    EXPECT_NE(f.history.window(), first);
    EXPECT_FALSE(first && first->isVisible());

    // The view's close button.
    auto* close = f.history.view()->findChild<QAbstractButton*>(QStringLiteral("changelogClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(f.history.window(), nullptr);

    // Closed by its title bar, the window is gone and the next show opens another.
    f.history.show();
    QPointer<FloatingPanelWindow> third = f.history.window();
    third->close();
    EXPECT_EQ(f.history.window(), nullptr);
    f.history.show();
    EXPECT_NE(f.history.window(), nullptr);
}

TEST(ChangelogHistory, OnlyTheFirstCardIsLatestAndStartsOpen)
{
    HistoryFixture f;
    f.history.show();
    std::vector<VersionCard*> cards = f.history.view()->cards();
    ASSERT_EQ(cards.size(), 14u);
    EXPECT_TRUE(cards[0]->isLatest());
    EXPECT_TRUE(cards[0]->isExpanded());
    for (std::size_t i = 1; i < cards.size(); ++i) {
        EXPECT_FALSE(cards[i]->isLatest());
        EXPECT_FALSE(cards[i]->isExpanded());
    }
    // Cards toggle independently, and the badge stays where it is.
    cards[0]->header()->click();
    cards[2]->header()->click();
    cards[3]->header()->click();
    EXPECT_FALSE(cards[0]->isExpanded());
    EXPECT_TRUE(cards[2]->isExpanded());
    EXPECT_TRUE(cards[3]->isExpanded());
    EXPECT_TRUE(cards[0]->isLatest());
    f.clock.advance(std::chrono::milliseconds(120));
    EXPECT_GT(cards[2]->header()->openAmount(), 0);
    EXPECT_LT(cards[2]->header()->openAmount(), 1);
    f.clock.settle();
    EXPECT_EQ(cards[2]->header()->openAmount(), 1);
    EXPECT_EQ(cards[0]->header()->openAmount(), 0);
}

TEST(ChangelogHistory, ItemRowsRunAlongThePaletteWhateverTheirOwnColour)
{
    HistoryFixture f;
    const std::vector<WhatsNewVersion> versions = f.manager->historyVersions();
    const QLocale english(QStringLiteral("en"));
    const auto card = [&](const QString& number) {
        for (const WhatsNewVersion& v : versions)
            if (v.version == number) return std::make_unique<VersionCard>(v, false, true, english);
        return std::unique_ptr<VersionCard>();
    };
    EXPECT_THAT(accents(*card(QStringLiteral("1.2.1"))), ElementsAre("#84CC16"));
    EXPECT_THAT(accents(*card(QStringLiteral("1.3.0"))), ElementsAre("#84CC16", "#06B6D4", "#6366F1"));
    const QStringList seven = accents(*card(QStringLiteral("1.6.2")));
    ASSERT_EQ(seven.size(), 7);
    EXPECT_EQ(seven.front(), QStringLiteral("#84CC16"));
    EXPECT_EQ(seven.back(), QStringLiteral("#6366F1"));
}

TEST(ChangelogHistory, AnEmptyListStillShowsTheHeader)
{
    HistoryFixture f;
    ChangelogHistoryView view([] {}, {}, QLocale(QStringLiteral("en")));
    EXPECT_EQ(view.size(), QSize(520, 640));
    EXPECT_TRUE(view.cards().empty());
    EXPECT_NE(view.findChild<QAbstractButton*>(QStringLiteral("changelogClose")), nullptr);
}

TEST(ChangelogHistory, DatesUseTheMediumStyleOfTheWindowsLanguage)
{
    const QDateTime day(QDate(2026, 10, 9), QTime(12, 0));
    EXPECT_EQ(changelogDateText(day, QLocale(QStringLiteral("en_US"))), QStringLiteral("Oct 9, 2026"));
    EXPECT_EQ(changelogDateText(day, QLocale(QStringLiteral("de"))), QStringLiteral("9. Okt. 2026"));
    EXPECT_FALSE(changelogDateText(day, QLocale(QStringLiteral("ja"))).contains(QStringLiteral("金"))) << "no weekday";
}

} // namespace
