/*
 * Checks the rules behind a card of live charging power and charger history on plain values, then
 * the card itself inside a scrolling page. The fixture stacks the card under blank space taller
 * than the viewport, so it starts out of view and scrollToShow() brings in a chosen slice of it.
 * Tests that depend on scrolling or visibility call showPage() first, because the scroll
 * arithmetic reads positions that the layout has to have set. History goes in through the
 * harness's service and is read back from the card's rows, the service and the stored data.
 */
#include "ui/insights/ChargersCard.h"

#include "power/ChargerCheckHarness.h"
#include "power/ChargerSnapshots.h"
#include "power/USBPeripheralService.h"
#include "support/AnimationTestClock.h"
#include "ui/power/ChargerHistoryRow.h"
#include "ui/power/PowerFlowView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace battery;

using namespace power;
using namespace powerui;
using namespace insights;

namespace {

// The one wattage fills both the charger's and the pair's figure, and the title is built from the
// id, which the rename test relies on. lastSeen counts back from 31 January 2026: daysAgo 2 gives
// 29 January, and a value above 30 would put it before firstSeen.
ChargerHistoryEntry entry(const char* id, double capableWatts, int daysAgo = 0)
{
    ChargerHistoryEntry e;
    e.id = QString::fromLatin1(id);
    e.chargerTitle = QStringLiteral("USB-C charger ") + e.id;
    e.cableTitle = QStringLiteral("USB-C cable");
    e.chargerWatts = capableWatts;
    e.capableWatts = capableWatts;
    e.firstSeen = QDateTime(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    e.lastSeen = e.firstSeen.addDays(30 - daysAgo);
    return e;
}

TEST(ChargersCardRules, ScaleWattsIsTheLargestOfTheHistoryAndTheMac)
{
    const struct {
        const char* name;
        std::vector<double> watts;
        std::optional<double> mac;
        double expected;
    } cases[] = {
        {"the Mac above every pair", {30, 96}, 140, 140}, {"no Mac maximum", {30, 96}, std::nullopt, 96},
        {"a pair above the Mac", {30, 96}, 60, 96},       {"empty history, no Mac", {}, std::nullopt, 1},
        {"empty history with a Mac", {}, 67, 67},
    };
    for (const auto& c : cases) {
        std::vector<ChargerHistoryEntry> history;
        for (const double w : c.watts)
            history.push_back(entry("pair", w));
        EXPECT_EQ(chargerscard::scaleWatts(history, c.mac), c.expected) << c.name;
    }
}

TEST(ChargersCardRules, TheCurrentRowNeedsChargingAndASnapshot)
{
    using charger_snapshots::kindOf;
    const ChargerCheckSnapshot snapshot =
        charger_snapshots::usbC(96, 96, 96, kindOf(ChargerCheckSnapshot::CableKind::Case::fiveAmp));
    EXPECT_EQ(chargerscard::currentPairKey(true, snapshot), snapshot.pairKey());
    EXPECT_EQ(chargerscard::currentPairKey(false, snapshot), std::nullopt) << "attached but not charging per live";
    EXPECT_EQ(chargerscard::currentPairKey(true, std::nullopt), std::nullopt);
}

TEST(ChargersCardRules, VisibleFractionOfTheCardInsideTheViewport)
{
    const QRect viewport(0, 0, 400, 300);
    EXPECT_DOUBLE_EQ(chargerscard::visibleFraction(QRect(0, 100, 400, 200), viewport), 1.0);
    // The card spans y 250 to 450 and the viewport ends at 300, so 50 of its 200 points show:
    // 0.25.
    EXPECT_DOUBLE_EQ(chargerscard::visibleFraction(QRect(0, 250, 400, 200), viewport), 0.25);
    EXPECT_DOUBLE_EQ(chargerscard::visibleFraction(QRect(0, 400, 400, 200), viewport), 0.0);
    // An empty card counts as not visible at all, where dividing by its area would have no result.
    EXPECT_DOUBLE_EQ(chargerscard::visibleFraction(QRect(0, 0, 0, 0), viewport), 0.0);
}

// The card in a page 300 points high that scrolls: 600 points of other cards above it.
class ChargersCardTest : public ::testing::Test {
protected:
    ChargersCardTest()
    {
        peripherals = std::make_unique<USBPeripheralService>(
            USBPeripheralService::Dependencies{mac.mac.registry, mac.mac.scheduler, mac.log, mac.work});
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->resize(420, 300);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addSpacing(600);
        // The widget tree owns the card: page is its parent and setWidget() below hands page to
        // the scroll area, so `card` is a borrowed pointer.
        card = new ChargersCard({mac.battery(), mac.service(), *peripherals, mac.mac.scheduler, {}}, page);
        column->addWidget(card);
        scroll->setWidget(page);
    }
    ~ChargersCardTest() override
    {
        // Deleting the scroll area deletes the card while the services it was built with still
        // exist. settle() comes after, so the work it runs meets no card.
        scroll.reset();
        mac.settle();
    }

    void showPage()
    {
        scroll->show();
        // Posted layout events and the explicit activate() give the card its place and height;
        // without them height() and mapTo() could still report the geometry from before the show.
        QCoreApplication::sendPostedEvents();
        scroll->widget()->layout()->activate();
        mac.settle();
    }
    // Scrolls so that `visiblePoints` of the card's top stand at the viewport's bottom.
    void scrollToShow(int visiblePoints)
    {
        // The scroll value is the page's y at the viewport's top. With the card at 600, a viewport
        // 300 high and 50 points wanted, it is 350, so the view covers 350 to 650 and ends 50
        // points into the card.
        const int cardTop = card->mapTo(scroll->widget(), QPoint(0, 0)).y();
        scroll->verticalScrollBar()->setValue(cardTop + visiblePoints - scroll->viewport()->height());
        mac.settle();
    }

    ChargerCheckHarness mac;
    AnimationTestClock clock{mac.mac.scheduler};
    std::unique_ptr<USBPeripheralService> peripherals;
    std::unique_ptr<QScrollArea> scroll;
    ChargersCard* card = nullptr;
};

TEST_F(ChargersCardTest, HoldsLivePowerOnlyWhileAQuarterIsInView)
{
    showPage();
    const int height = card->height();
    ASSERT_GT(height, 100);
    EXPECT_FALSE(card->holdsLivePower()) << "scrolled out";
    EXPECT_FALSE(mac.battery().isLivePowerRunning());

    scrollToShow(height); // all of it
    EXPECT_TRUE(card->holdsLivePower());
    EXPECT_TRUE(mac.battery().isLivePowerRunning());
    EXPECT_TRUE(card->powerFlow()->isLive());

    // height / 4 rounds down by less than a point, so two points either way land on both sides of
    // the quarter: a height of 203 has its quarter at 50.75, and the two scrolls show 48 and 52.
    scrollToShow(height / 4 - 2); // just under a quarter
    EXPECT_FALSE(card->holdsLivePower());
    EXPECT_FALSE(mac.battery().isLivePowerRunning());
    EXPECT_FALSE(card->powerFlow()->isLive());

    scrollToShow(height / 4 + 2);
    EXPECT_TRUE(mac.battery().isLivePowerRunning());

    // No scrolling happens here, so the release has to come from the page being hidden and not
    // from a changed fraction.
    scroll->hide();
    EXPECT_FALSE(mac.battery().isLivePowerRunning()) << "hidden with the page";
}

TEST_F(ChargersCardTest, ReleasesLivePowerWhenDestroyedButKeepsOtherOwners)
{
    showPage();
    scrollToShow(card->height());
    // Live power is claimed per owner and runs until the last claim goes. This second claim tells
    // the card's own release apart from a stop for everyone.
    mac.battery().startLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
    ASSERT_TRUE(card->holdsLivePower());

    // A QWidget deleted directly leaves its parent's child list, so the scroll area does not
    // delete it again at teardown.
    delete card;
    card = nullptr;
    EXPECT_TRUE(mac.battery().isLivePowerRunning()) << "the dropdown still holds it";
    mac.battery().stopLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
    EXPECT_FALSE(mac.battery().isLivePowerRunning()) << "the card's claim went with it";
}

TEST_F(ChargersCardTest, HistoryShowsOnlyInDeveloperMode)
{
    mac.service().setHistory({entry("a", 96), entry("b", 30, 2)});
    showPage();
    EXPECT_TRUE(card->historyRows().empty());
    // isVisible() is false for any child of an unshown window, so the page has to be shown first
    // for this to mean anything; being scrolled out of view does not make it false.
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("chargersHistory"))->isVisible(), false);

    card->setDeveloperModeVisible(true);
    const auto rows = card->historyRows();
    ASSERT_EQ(rows.size(), 2u);
    const auto& first = static_cast<ChargerHistoryRow*>(rows[0])->inputs();
    EXPECT_EQ(first.entry.id, QStringLiteral("a"));
    EXPECT_EQ(first.scaleWatts, 96);
    EXPECT_FALSE(first.isCurrent) << "no snapshot";

    mac.service().setHistory({});
    EXPECT_TRUE(card->historyRows().empty());
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("insightPlaceholder")), nullptr);
}

TEST_F(ChargersCardTest, ForgetRemovesEveryRowWithTheIdAndSaves)
{
    // Two entries carry the id "a" with another between them, so a removal that stopped at the
    // first match would leave a row behind.
    mac.service().setHistory({entry("a", 96), entry("b", 60), entry("a", 30)});
    card->setDeveloperModeVisible(true);
    card->forget(QStringLiteral("a"));

    ASSERT_EQ(mac.service().history().size(), 1u);
    EXPECT_EQ(mac.service().history()[0].id, QStringLiteral("b"));
    ASSERT_TRUE(mac.storedHistory().has_value());
    const auto stored = ChargerHistoryCoding::decode(*mac.storedHistory());
    ASSERT_EQ(stored.entries.size(), 1u);
    EXPECT_EQ(stored.entries[0].id, QStringLiteral("b"));
    EXPECT_EQ(card->historyRows().size(), 1u);

    card->forget(QStringLiteral("gone")); // nothing to remove; still saved, nothing lost
    EXPECT_EQ(mac.service().history().size(), 1u);
}

TEST_F(ChargersCardTest, RenamePrefillsTheCustomNameAndSavesItTrimmed)
{
    ChargerHistoryEntry named = entry("a", 96);
    named.customName = QStringLiteral("Office");
    mac.service().setHistory({named, entry("b", 30)});
    showPage();

    card->beginRename(QStringLiteral("a"));
    ASSERT_NE(card->renameAlert(), nullptr);
    auto* field = card->renameAlert()->findChild<QLineEdit*>(QStringLiteral("chargerRenameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Office"));
    card->saveRename(QStringLiteral("  Desk charger  "));
    EXPECT_EQ(mac.service().history()[0].customName, QStringLiteral("Desk charger"));

    card->beginRename(QStringLiteral("b"));
    // The field is looked up again, since the earlier pointer was found in the alert opened for
    // "a".
    field = card->renameAlert()->findChild<QLineEdit*>(QStringLiteral("chargerRenameField"));
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("USB-C charger b"));
    card->cancelRename();
    EXPECT_FALSE(card->renameAlert() && card->renameAlert()->isVisible());
    card->saveRename(QStringLiteral("ignored")); // nothing is being renamed any more
    EXPECT_EQ(mac.service().history()[1].customName, std::nullopt);

    // Forgotten while its alert is open: the save finds nothing to rename and the alert still closes.
    card->beginRename(QStringLiteral("b"));
    card->forget(QStringLiteral("b"));
    card->saveRename(QStringLiteral("Travel"));
    ASSERT_EQ(mac.service().history().size(), 1u);
    EXPECT_EQ(mac.service().history()[0].customName, QStringLiteral("Desk charger"));
    EXPECT_FALSE(card->renameAlert() && card->renameAlert()->isVisible());
}

} // namespace
