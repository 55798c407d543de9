/*
 * Tests the whole alerts page on top of an AlertManager and checks that the two stay in step in
 * both directions: controls on the page change the store, and changes made in the store show up on
 * the page. makePage fills the store, marks the log and only then builds the page, so the saves
 * counted later belong to the page or to the test's own actions. Questions and file panels are
 * answered from queues in the fixture, where an answer is the index of the pressed button. An
 * imported sound needs the scheduler to run before it appears.
 */
#include "AlertsPageFixture.h"

#include "battery/AlertManager.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/settings/SettingsPlateButton.h"
#include "ui/settings/alerts/AlertsPageRules.h"
#include "ui/settings/alerts/CleanAlertSection.h"
#include "ui/settings/alerts/CustomSoundsSection.h"
#include "ui/settings/alerts/ModernAlertCard.h"
#include "ui/settings/alerts/NewAlertsSettingsView.h"
#include "ui/settings/alerts/PowerSourceSettingsRow.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

using namespace foundation;

using namespace battery;
using namespace settings;
using namespace alertspage;

namespace {

std::vector<QUuid> idsOf(const std::vector<BatteryAlert>& alerts)
{
    std::vector<QUuid> ids;
    for (const BatteryAlert& alert : alerts)
        ids.push_back(alert.id);
    return ids;
}

// The alerts as the user sees them: everything but the random id.
std::vector<BatteryAlert> withoutIds(std::vector<BatteryAlert> alerts)
{
    // The parameter is a copy, so the caller's alerts keep their ids. With every id null,
    // comparing two lists compares all the other fields.
    for (BatteryAlert& alert : alerts)
        alert.id = QUuid();
    return alerts;
}

class NewAlertsSettingsViewTest : public ::testing::Test {
protected:
    AlertManager& store() { return *fixture.harness.manager; }

    // The store holds `alerts` (and nothing logged yet counts) when the page is made.
    NewAlertsSettingsView& makePage(std::vector<BatteryAlert> alerts)
    {
        // The alerts are set before the page is built, so that the page finds them when it first
        // fills its sections.
        fixture.harness.makeManager().setBatteryAlerts(std::move(alerts));
        fixture.harness.markLog();
        page = std::make_unique<NewAlertsSettingsView>(fixture.makeServices());
        return *page;
    }
    // Matches part of a line, so text around "Alerts saved" does not matter. Tests that make
    // changes during setup mark the log again first.
    qsizetype savesSinceMark() { return fixture.harness.newLogLines().filter(QStringLiteral("Alerts saved")).size(); }

    // Declared before page, so it is destroyed after it; the page uses the store and the services
    // that belong to the fixture.
    AlertsPageFixture fixture;
    std::unique_ptr<NewAlertsSettingsView> page;
};

TEST_F(NewAlertsSettingsViewTest, SectionsListTheMacsOwnAlertsOfTheirTypeAndNoDeviceAlert)
{
    // 20 comes before 10, so the comparison below also shows that the section keeps the order of
    // the store. The two alerts with a device id are of both types, and neither may appear in its
    // section.
    const BatteryAlert low20 = low(20), low10 = low(10), charged80 = charged(80);
    makePage({low20, low10, charged80, alertOf(AlertType::lowBattery, 15, QStringLiteral("watch-1")),
              alertOf(AlertType::charged, 90, QStringLiteral("watch-1"))});

    EXPECT_EQ(idsOf(page->lowBatterySection()->alerts()), (std::vector<QUuid>{low20.id, low10.id}));
    EXPECT_EQ(idsOf(page->chargedSection()->alerts()), (std::vector<QUuid>{charged80.id}));

    // A device alert added later stays off the page too.
    std::vector<BatteryAlert> more = store().batteryAlerts();
    more.push_back(alertOf(AlertType::lowBattery, 30, QStringLiteral("phone-2")));
    // Setting replaces the whole list, which is why the test extends a copy of the current one.
    // The page is already built here, so this checks how it follows a change and not how it is
    // first filled.
    store().setBatteryAlerts(more);
    EXPECT_EQ(idsOf(page->lowBatterySection()->alerts()), (std::vector<QUuid>{low20.id, low10.id}));
}

TEST_F(NewAlertsSettingsViewTest, ATypeWithoutAlertsStillShowsItsSectionWithTheAddButton)
{
    makePage({low(20), alertOf(AlertType::charged, 90, QStringLiteral("watch-1"))});

    CleanAlertSection* charged = page->chargedSection();
    // The store does hold a charged alert, but it belongs to a device, so for this section it
    // counts as none.
    EXPECT_TRUE(charged->alerts().empty());
    EXPECT_TRUE(charged->cards().isEmpty());
    // isVisibleTo works on a page that has not been shown: it tells whether the section would be
    // visible once the page is.
    EXPECT_TRUE(charged->isVisibleTo(page.get()));
    ASSERT_NE(charged->addButton(), nullptr);
    EXPECT_TRUE(charged->addButton()->isVisibleTo(page.get()));
}

TEST_F(NewAlertsSettingsViewTest, MasterSwitchSavesEachChangeButNotOnFirstShowAndDisablesNothing)
{
    makePage({low(20), charged(80)});
    // Really shown, because isVisible() further down is false for parts of a hidden page.
    page->show();
    EXPECT_TRUE(page->masterSwitch()->isChecked());
    EXPECT_EQ(savesSinceMark(), 0) << "showing the page writes nothing";

    // The log is marked before each change, so each count stands for that change alone.
    fixture.harness.markLog();
    page->masterSwitch()->click();
    EXPECT_FALSE(store().notificationsEnabled());
    EXPECT_EQ(savesSinceMark(), 1);
    EXPECT_EQ(fixture.harness.defaults->boolForKey(QStringLiteral("notificationsEnabled")), false);

    // Off, every part of the page is still there and usable.
    const QList<QWidget*> parts{page->lowBatterySection(), page->chargedSection(),      page->pluggedInRow(),
                                page->unpluggedRow(),      page->customSoundsSection(), page->resetButton()};
    for (QWidget* part : parts) {
        EXPECT_TRUE(part->isVisible()) << part->objectName().toStdString();
        EXPECT_TRUE(part->isEnabled()) << part->objectName().toStdString();
    }

    fixture.harness.markLog();
    page->masterSwitch()->click();
    EXPECT_TRUE(store().notificationsEnabled());
    EXPECT_EQ(savesSinceMark(), 1);
    EXPECT_EQ(fixture.harness.defaults->boolForKey(QStringLiteral("notificationsEnabled")), true);

    // A change made elsewhere moves the switch and is not saved a second time by the page.
    fixture.harness.markLog();
    store().setNotificationsEnabled(false);
    EXPECT_FALSE(page->masterSwitch()->isChecked());
    // The store changed without a save of its own here. If the switch treated being moved by the
    // page like a click, the count would be 1.
    EXPECT_EQ(savesSinceMark(), 0);
}

TEST_F(NewAlertsSettingsViewTest, CancelLeavesEveryAlertAsItWas)
{
    makePage({low(20), charged(90), alertOf(AlertType::lowBattery, 15, QStringLiteral("watch-1"))});
    // Besides the alerts, one power-source field is changed, so that the comparison below covers
    // that part of the store as well.
    PowerSourceAlert power = store().powerSourceAlert();
    power.unpluggedSoundFilename = QStringLiteral("Ambrel Success.wav");
    store().setPowerSourceAlert(power);
    const std::vector<BatteryAlert> before = store().batteryAlerts();
    // Marked again because the changes above are setup; from here on the count has to stay at
    // zero.
    fixture.harness.markLog();

    // 1 is "Cancel", the second of the buttons checked below.
    fixture.modalAnswers = {1};
    page->resetButton()->click();

    ASSERT_EQ(fixture.modals.size(), 1u);
    EXPECT_EQ(fixture.modals[0].title, QStringLiteral("Reset to Default Alerts"));
    EXPECT_EQ(fixture.modals[0].buttons, (QStringList{QStringLiteral("Reset"), QStringLiteral("Cancel")}));
    EXPECT_EQ(fixture.modals[0].style, ModalAlert::Style::warning);
    EXPECT_EQ(store().batteryAlerts(), before);
    EXPECT_EQ(store().powerSourceAlert(), power);
    EXPECT_EQ(savesSinceMark(), 0);
}

TEST_F(NewAlertsSettingsViewTest, ResetLeavesExactlyTheDefaultsAndLogsWhy)
{
    makePage({low(20), charged(90), alertOf(AlertType::lowBattery, 15, QStringLiteral("watch-1"))});
    // Opens a card first, so that the check for closed cards at the end has something to prove.
    page->lowBatterySection()->setExpanded(true, page->lowBatterySection()->alerts().front());
    PowerSourceAlert power;
    store().setPowerSourceAlert(power);
    fixture.harness.markLog();

    // 0 is "Reset". The next line calls confirmReset directly, while the cancel test goes through
    // the button.
    fixture.modalAnswers = {0};
    page->confirmReset();

    // The whole list is compared, so this also proves that the device alert is gone and that
    // nothing was left over or added twice.
    EXPECT_EQ(withoutIds(store().batteryAlerts()), withoutIds(store().defaultAlerts()));
    EXPECT_EQ(store().powerSourceAlert(), store().defaultPowerSourceAlert());
    EXPECT_TRUE(fixture.harness.newLogLines().contains(
        QStringLiteral("--- AlertManager State (after resetting to defaults) ---")));
    // The page shows the defaults, with no card open.
    std::vector<std::int64_t> lows;
    for (const BatteryAlert& alert : page->lowBatterySection()->alerts())
        lows.push_back(alert.percentage);
    EXPECT_EQ(lows, (std::vector<std::int64_t>{15, 5, 3}));
    EXPECT_EQ(page->chargedSection()->alerts().size(), 1u);
    // The card is looked up by the id of the alert now in the section, because the id of the card
    // opened earlier belonged to an alert that the reset removed.
    EXPECT_FALSE(page->lowBatterySection()->card(page->lowBatterySection()->alerts().front().id)->isExpanded());
    EXPECT_TRUE(page->pluggedInRow()->enabledSwitch()->isChecked());
    EXPECT_TRUE(page->unpluggedRow()->enabledSwitch()->isChecked());
}

TEST_F(NewAlertsSettingsViewTest, ConfirmationNamesTheDeviceAlertsOnlyWhenThereAreAny)
{
    const QString base = QStringLiteral("This will remove all custom alerts and restore the default low battery and "
                                        "charged alerts. This action cannot be undone.");
    // The sentence about other devices is added to the unchanged base text: nothing for 0, a fixed
    // singular for 1, and the number itself for more, as in "the 3 alerts".
    struct Case {
        const char* name;
        int devices;
        QString message;
    };
    const Case cases[] = {
        {"no device alerts: the plain message", 0, base},
        {"one device alert: singular", 1,
         base + QStringLiteral(" It also removes the alert set up for another device.")},
        {"three device alerts: counted", 3,
         base + QStringLiteral(" It also removes the 3 alerts set up for other devices.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture of its own for each case, so that the messages and the alerts start empty.
        AlertsPageFixture local;
        std::vector<BatteryAlert> alerts{low(20), charged(80)};
        // With 3 devices this adds alerts at 10, 11 and 12 percent for device-0 to device-2, each
        // for a different device.
        for (int i = 0; i < c.devices; ++i)
            alerts.push_back(alertOf(AlertType::lowBattery, 10 + i, QStringLiteral("device-%1").arg(i)));
        local.harness.makeManager().setBatteryAlerts(alerts);
        NewAlertsSettingsView view(local.makeServices());
        view.confirmReset(); // no answer: nothing pressed
        ASSERT_EQ(local.modals.size(), 1u);
        EXPECT_EQ(local.modals[0].message, c.message);
        // Leaving the question unanswered must not count as "Reset": all alerts are still there,
        // the two of the Mac and one for each device.
        EXPECT_EQ(local.harness.manager->batteryAlerts().size(), alerts.size());
    }
}

TEST_F(NewAlertsSettingsViewTest, ImportingASoundRebuildsTheSoundsSectionAndLeavesAnOpenCardOpen)
{
    const BatteryAlert low20 = low(20);
    makePage({low20, charged(80)});
    page->show();
    page->lowBatterySection()->setExpanded(true, low20);
    // A QPointer turns null when its object is destroyed, so the test can see that the old section
    // was replaced. A plain pointer would just dangle.
    const QPointer<CustomSoundsSection> before = page->customSoundsSection();
    ASSERT_TRUE(before->customSounds().empty());

    fixture.panelAnswers = {fixture.importable(QStringLiteral("Chime.wav"))};
    before->presentImportPanel();
    // The first pass handles the chosen file, and the second runs what that pass may have
    // scheduled in turn. The section that started the import is replaced along the way, so it must
    // not be used after this.
    fixture.harness.scheduler.runPending();
    fixture.harness.scheduler.runPending();

    EXPECT_TRUE(before.isNull()) << "the old section is gone";
    // Asked for again, since the page now has a different section object.
    CustomSoundsSection* after = page->customSoundsSection();
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->customSounds().size(), 1u);
    EXPECT_EQ(after->customSounds().front().name, QStringLiteral("Chime"));
    // Only the sounds section may be rebuilt. Had the alert sections been rebuilt too, the open
    // card could have closed and taken its unsaved edits with it.
    EXPECT_EQ(page->lowBatterySection()->expandedAlertId(), std::optional<QUuid>(low20.id));
    EXPECT_TRUE(page->lowBatterySection()->card(low20.id)->isExpanded());
}

} // namespace
