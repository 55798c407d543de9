/*
 * Runs the low-battery and charged sections against a real alert store and checks both what the
 * cards show and what the store holds. A click or edit on a card goes to the AlertManager, whose
 * change signal makes the fixture hand both sections their new lists, so a test sees the full
 * round trip. Time moves only when a test advances the harness's scheduler. Each test calls
 * start() first, since the sections don't exist before it.
 */
#include "ui/settings/alerts/CleanAlertSection.h"

#include "AlertsPageFixture.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/settings/SettingsPlateButton.h"
#include "ui/settings/alerts/ModernAlertCard.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace battery;
using namespace settings;
using namespace alertspage;
using namespace kit;

namespace {

using namespace std::chrono_literals;

// Two sections over a real store, redrawn from the store after each change as the page does.
class CleanAlertSectionTest : public ::testing::Test {
protected:
    // May be called again within one test. The old sections go first, which also drops the signal
    // connection tied to the low-battery one, so refilling the store can't reach them. The
    // services are reused, and the new sections are built once the store holds the alerts.
    void start(std::vector<BatteryAlert> alerts)
    {
        lows.reset();
        chargeds.reset();
        AlertsPageServices& services = f.services ? *f.services : f.makeServices();
        f.harness.manager->setBatteryAlerts(std::move(alerts));
        lows = std::make_unique<CleanAlertSection>(CleanAlertSection::Fields{QStringLiteral("Low Battery Alerts"),
                                                                             QStringLiteral("below"), "battery.25"_sym,
                                                                             Qt::red, AlertType::lowBattery},
                                                   listed(AlertType::lowBattery), services);
        chargeds = std::make_unique<CleanAlertSection>(
            CleanAlertSection::Fields{QStringLiteral("Charged Alerts"), QStringLiteral("reaches"),
                                      "battery.100.bolt"_sym, Qt::green, AlertType::charged},
            listed(AlertType::charged), services);
        // The low-battery section is the context object, so the connection ends when it is
        // destroyed. From then on the charged section isn't redrawn either, because both are
        // served by this one lambda.
        QObject::connect(f.harness.manager.get(), &AlertManager::batteryAlertsChanged, lows.get(), [this] {
            lows->setAlerts(listed(AlertType::lowBattery));
            chargeds->setAlerts(listed(AlertType::charged));
        });
    }

    // The page's list for a section: the Mac's alerts of the type, in store order.
    std::vector<BatteryAlert> listed(AlertType type) const
    {
        std::vector<BatteryAlert> list;
        for (const BatteryAlert& a : f.harness.manager->batteryAlerts())
            if (a.type == type && a.isMacAlert()) list.push_back(a);
        return list;
    }

    static std::vector<std::int64_t> percentages(const CleanAlertSection& section)
    {
        std::vector<std::int64_t> list;
        for (ModernAlertCard* card : section.cards())
            list.push_back(card->alert().percentage);
        return list;
    }

    static std::vector<bool> openCards(const CleanAlertSection& section)
    {
        std::vector<bool> list;
        for (ModernAlertCard* card : section.cards())
            list.push_back(card->isExpanded());
        return list;
    }

    // An unknown id gives a default-made alert instead of a failure, so a missing alert shows up
    // as a mismatch in the caller's check. It is static because a reference to it is returned.
    const BatteryAlert& stored(const QUuid& id) const
    {
        for (const BatteryAlert& a : f.harness.manager->batteryAlerts())
            if (a.id == id) return a;
        static const BatteryAlert none;
        return none;
    }

    // Writes a picture for a person to look at; nothing is compared with it. The width is fixed at
    // 720 and the height follows the content.
    static void saveShot(QWidget& widget, const QString& name)
    {
        widget.resize(720, widget.sizeHint().height());
        widget.show();
        QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
        widget.grab().save(QDir(QStringLiteral(AMBREL_TEST_OUTPUT_DIR)).filePath(name));
    }

    // Declared before the sections so that it is destroyed after them: they are built on its
    // services.
    AlertsPageFixture f;
    std::unique_ptr<CleanAlertSection> lows;
    std::unique_ptr<CleanAlertSection> chargeds;
};

TEST_F(CleanAlertSectionTest, AddedAlertOpensAtItsSortedPlaceAfterATenthOfASecond)
{
    const BatteryAlert top = low(20);
    start({top, low(5), charged(80)});
    // Opens the 20% card beforehand, so the test can see it close when the new card takes over.
    lows->card(top.id)->settingsButton()->click();

    lows->addButton()->click();
    // The new alert starts at 15%, which places it between 20 and 5 rather than at the end.
    EXPECT_EQ(percentages(*lows), (std::vector<std::int64_t>{20, 15, 5}));
    EXPECT_EQ(openCards(*lows), (std::vector<bool>{true, false, false})) << "not yet";
    // 99 ms and then 1 ms pin the delay to exactly 100 ms: the old card is still open just before
    // it, and the new one opens on it.
    f.harness.scheduler.advance(99ms);
    EXPECT_EQ(openCards(*lows), (std::vector<bool>{true, false, false}));
    f.harness.scheduler.advance(1ms);
    EXPECT_EQ(openCards(*lows), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(lows->expandedAlertId(), lows->cards()[1]->alert().id);
    EXPECT_EQ(percentages(*chargeds), (std::vector<std::int64_t>{80}));
}

TEST_F(CleanAlertSectionTest, DelayedOpenOnAGoneSectionDoesNothing)
{
    start({low(20)});
    lows->addAlert();
    // The section goes while its delayed opening is still waiting. Advancing 200 ms passes the 100
    // ms mark, so a callback that still used the section would run here.
    lows.reset();
    f.harness.scheduler.advance(200ms);
    EXPECT_EQ(f.harness.scheduler.pendingTimers(), 0u);
    EXPECT_EQ(listed(AlertType::lowBattery).size(), 2u) << "the alert itself was added";
}

TEST_F(CleanAlertSectionTest, LinkingOneChargedAlertUnlinksEveryOtherAndDropsItsEdits)
{
    const BatteryAlert first = linked(charged(80));
    const BatteryAlert second = charged(90);
    start({first, second});
    ModernAlertCard* firstCard = chargeds->card(first.id);
    chargeds->setExpanded(true, first);
    // Leaves an unsaved 82 over the stored 80, which is what linking the other alert has to throw
    // away.
    firstCard->editPercentage(82);
    ASSERT_TRUE(firstCard->hasUnsavedChanges());
    chargeds->setExpanded(true, second); // the first closes with its edits kept
    ASSERT_TRUE(firstCard->hasUnsavedChanges());

    // Linking the 90% alert clears the link on the 80% one in the store. That changes the first
    // card's stored alert, so its copy is replaced: the 82 is gone and the store still reads 80.
    chargeds->card(second.id)->chargeLimitSwitch()->click();
    EXPECT_TRUE(stored(second.id).useAsChargeLimit);
    EXPECT_FALSE(stored(first.id).useAsChargeLimit);
    EXPECT_EQ(stored(first.id).percentage, 80);
    EXPECT_FALSE(firstCard->hasUnsavedChanges()) << "its stored alert changed";
    EXPECT_EQ(firstCard->editingAlert(), stored(first.id));
    EXPECT_TRUE(chargeds->card(second.id)->chargeLimitSwitch()->isChecked()) << "redrawn by the owner";
}

TEST_F(CleanAlertSectionTest, DeletingClosesOnlyTheOpenCard)
{
    struct Case {
        const char* name;
        int deleted;
        // The state of the one card that is left. Deleting the open card must not open its
        // neighbour, and deleting the closed one must not shut the open one.
        std::vector<bool> openAfter;
    };
    const Case cases[] = {
        {"the open card", 0, {false}},
        {"a closed card", 1, {true}},
    };
    for (const Case& c : cases) {
        const std::vector<BatteryAlert> alerts{low(20), low(10)};
        start(alerts);
        lows->setExpanded(true, alerts[0]);
        // Sets the starting point for newLogLines(), so the line looked for below must come from
        // this pass's deletion.
        f.harness.markLog();

        lows->card(alerts[c.deleted].id)->deleteButton()->click();
        EXPECT_EQ(lows->cards().size(), 1) << c.name;
        EXPECT_EQ(openCards(*lows), c.openAfter) << c.name;
        // Both sides are true for the open card and both false for the closed one, so the
        // remembered id must go exactly when its card does.
        EXPECT_EQ(c.deleted == 0, !lows->expandedAlertId().has_value()) << c.name;
        EXPECT_TRUE(
            f.harness.newLogLines().contains(QStringLiteral("--- AlertManager State (after deleting alert) ---")))
            << c.name;
        // Deletion takes effect on the click, without asking for confirmation.
        EXPECT_TRUE(f.modals.empty()) << c.name;
    }
}

TEST_F(CleanAlertSectionTest, UpdateFromADeletedAlertsCardChangesNothing)
{
    const BatteryAlert gone = low(20);
    start({gone, low(10)});
    // The section stops listing the card before the card is destroyed, so a QPointer is used to
    // tell whether it still exists.
    QPointer<ModernAlertCard> card = lows->card(gone.id);
    lows->setExpanded(true, gone);
    card->editPercentage(30);

    // Keeps just the second alert, the 10% one, as if the first had been removed elsewhere while
    // its card was open with an unsaved 30.
    f.harness.manager->setBatteryAlerts({f.harness.manager->batteryAlerts()[1]});
    ASSERT_EQ(lows->card(gone.id), nullptr);
    ASSERT_TRUE(card) << "deleted later, not under its own click";
    const std::vector<BatteryAlert> before = f.harness.manager->batteryAlerts();
    // The card can still try to save until it is destroyed. Its alert's id is no longer in the
    // store, so the update must neither bring the alert back nor touch the other one.
    card->save();
    EXPECT_EQ(f.harness.manager->batteryAlerts(), before);
}

TEST_F(CleanAlertSectionTest, OpeningACardClosesTheOtherInItsSectionOnly)
{
    const std::vector<BatteryAlert> alerts{low(20), low(10), charged(80)};
    start(alerts);
    // Opened first, so the two clicks in the low-battery section would show up here if closing
    // reached across sections.
    chargeds->card(alerts[2].id)->settingsButton()->click();
    lows->card(alerts[0].id)->settingsButton()->click();
    lows->card(alerts[1].id)->settingsButton()->click();
    EXPECT_EQ(openCards(*lows), (std::vector<bool>{false, true}));
    EXPECT_EQ(openCards(*chargeds), (std::vector<bool>{true}));
    saveShot(*chargeds, QStringLiteral("alert-section-charged-open.png"));
    saveShot(*lows, QStringLiteral("alert-section-low-open.png"));

    // A second click on the open card's own button closes it and leaves no card open.
    lows->card(alerts[1].id)->settingsButton()->click();
    EXPECT_EQ(openCards(*lows), (std::vector<bool>{false, false}));
    EXPECT_FALSE(lows->expandedAlertId().has_value());
}

TEST_F(CleanAlertSectionTest, SavedEditReachesTheStoreAndTheCardKeepsItsPlace)
{
    const BatteryAlert edited = low(20);
    start({edited, low(10)});
    lows->setExpanded(true, edited);
    ModernAlertCard* card = lows->card(edited.id);
    // 5 is below the neighbour's 10, so saving moves the alert from first place to second.
    card->editPercentage(5);
    card->saveButton()->click();
    EXPECT_EQ(stored(edited.id).percentage, 5);
    EXPECT_EQ(percentages(*lows), (std::vector<std::int64_t>{10, 5})) << "re-sorted by the store";
    // Compares pointers: the section must reuse the card for the same id when the order changes,
    // not build another one.
    EXPECT_EQ(lows->card(edited.id), card) << "the same card, moved";
    EXPECT_FALSE(card->isExpanded());
}

} // namespace
