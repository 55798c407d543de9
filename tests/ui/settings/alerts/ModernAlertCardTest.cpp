/*
 * Tests one alert card, which edits a copy of its alert and reports to an owner through callbacks.
 * Clicks and edits change the copy, and Save or the charge limit switch hands it over; the stored
 * alert and the open state change when the owner calls setAlert or setExpanded. Here the tests
 * play the owner: callbacks just add a line to events, whose order is part of what is checked. The
 * last tests follow the info button to the settings window's charging page.
 */
#include "ui/settings/alerts/ModernAlertCard.h"

#include "AlertsPageFixture.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/alerts/AlertCardEditor.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"
#include "ui/settings/alerts/IntegratedPreviewPanel.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace battery;
using namespace settings;
using namespace alertspage;
using namespace kit;

namespace {

// A card whose callbacks only record what they are called with, in order.
class ModernAlertCardTest : public ::testing::Test {
protected:
    // Each callback writes a short text to events, and an update carries the percentage so that a
    // test can see whether the edited or the old value was handed over. The charge limit callback
    // starts out empty and is filled in only when withLink is set.
    std::unique_ptr<ModernAlertCard> makeCard(const BatteryAlert& alert, bool expanded, bool withLink = true)
    {
        ModernAlertCard::Callbacks callbacks{
            [this](bool open) { events << (open ? "expand true" : "expand false"); },
            [this](const BatteryAlert& a) { events << QStringLiteral("update %1").arg(a.percentage); },
            [this] { events << "delete"; },
            {},
        };
        if (withLink)
            callbacks.onSetAsChargeLimit = [this](bool link) { events << (link ? "link true" : "link false"); };
        auto card = std::make_unique<ModernAlertCard>(alert, expanded, false, std::move(callbacks), f.makeServices());
        // A card that has not been shown has no useful size yet, so it gets a fixed width and the
        // height it asks for.
        card->resize(720, card->sizeHint().height());
        return card;
    }

    AlertsPageFixture f;
    QStringList events;
};

TEST_F(ModernAlertCardTest, SaveHandsTheCopyOverThenAsksToClose)
{
    auto card = makeCard(charged(80), true);
    EXPECT_EQ(card->saveButton(), nullptr) << "nothing to save yet";
    // The expected update below says 85, so the fraction is cut off and not rounded to 86.
    card->editPercentage(85.9);
    ASSERT_NE(card->saveButton(), nullptr);
    EXPECT_EQ(card->settingsButton(), nullptr) << "Save takes the settings button's place";

    card->saveButton()->click();
    EXPECT_EQ(events, QStringList({"update 85", "expand false"}));
    // Handing the copy over is enough to clear the unsaved state: the owner here has not answered
    // with setAlert.
    EXPECT_FALSE(card->hasUnsavedChanges());
}

TEST_F(ModernAlertCardTest, SwitchHandsUnsavedEditsOverFirstAndKeepsShowingTheStoredLink)
{
    auto card = makeCard(charged(80), true);
    card->editPercentage(85);
    ASSERT_NE(card->chargeLimitSwitch(), nullptr);

    card->chargeLimitSwitch()->click();
    // The order is the point: the owner has the new 85 before it is asked to make this alert the
    // charge limit. The other way round, the link would be requested while the owner still held
    // 80.
    EXPECT_EQ(events, QStringList({"update 85", "link true"}));
    EXPECT_FALSE(card->hasUnsavedChanges());
    EXPECT_FALSE(card->chargeLimitSwitch()->isChecked()) << "the owner has not redrawn the card yet";
    EXPECT_FALSE(card->chargeLimitTag()->isVisibleTo(card.get()));

    // From here the test acts as the owner, storing what it was told and giving the card the
    // result. Only then do the switch and the tag change.
    BatteryAlert stored = card->alert();
    stored.percentage = 85;
    stored.useAsChargeLimit = true;
    card->setAlert(stored);
    EXPECT_TRUE(card->chargeLimitSwitch()->isChecked());
    EXPECT_TRUE(card->chargeLimitTag()->isVisibleTo(card.get()));

    events.clear();
    // The switch now shows a link, so a click asks for the opposite.
    card->chargeLimitSwitch()->click();
    EXPECT_EQ(events, QStringList({"link false"})) << "no edits, nothing to hand over";
}

TEST_F(ModernAlertCardTest, EditsShowAtOnceWhileTheStoredAlertStays)
{
    auto card = makeCard(charged(80), true);
    // Showing the card runs its layout, so the slider's width used below is the one it really has.
    card->show();
    ModernSlider* slider = card->controls()->slider();
    slider->deliverAt(slider->width()); // the right end: 100
    // The pill, the explanation and the preview follow the edited copy, while alert() still
    // returns the stored 80.
    EXPECT_EQ(card->percentPill()->text(), QStringLiteral("100%"));
    EXPECT_TRUE(card->chargeLimitExplanationLabel()->text().contains(QStringLiteral("at 100%:")));
    EXPECT_EQ(card->previewPanel()->alert().percentage, 100);
    EXPECT_EQ(card->alert().percentage, 80);
    EXPECT_FALSE(card->chargeLimitSwitch()->isChecked());

    card->controls()->swatch(AlertColor::yellow)->click();
    EXPECT_EQ(card->editingAlert().color, AlertColor::yellow);
    EXPECT_EQ(card->controls()->slider()->color(), SystemColor::yellow) << "the slider follows the copy's colour";
    card->controls()->glowSwitch()->click();
    EXPECT_TRUE(card->summaryLine().contains(QStringLiteral("Border Glow")));
    EXPECT_TRUE(card->previewPanel()->alert().showGlow);
    EXPECT_TRUE(events.isEmpty()) << "editing calls nothing";
}

TEST_F(ModernAlertCardTest, ClosingKeepsTheEditsAndAStoredChangeDropsThem)
{
    auto card = makeCard(charged(80), true);
    card->controls()->positionButton(AlertPosition::center)->click();
    card->setExpanded(false);
    // Closing removes the controls altogether, so the edits cannot live in them; the card keeps
    // the copy, and reopening builds new controls from it.
    EXPECT_EQ(card->editor(), nullptr);
    EXPECT_TRUE(card->summaryLine().startsWith(QStringLiteral("Center of Screen")));
    card->setExpanded(true);
    EXPECT_NE(card->saveButton(), nullptr) << "reopened with its edits";
    EXPECT_TRUE(card->controls()->positionButton(AlertPosition::center)->isSelected());

    // Taken from the stored alert, so it still has the old position. Once it is set, the unsaved
    // move to the centre is dropped and not merged with the new flag.
    BatteryAlert stored = card->alert();
    stored.keepUntilDismissed = true;
    card->setAlert(stored);
    EXPECT_EQ(card->editingAlert(), stored);
    EXPECT_EQ(card->saveButton(), nullptr);
}

TEST_F(ModernAlertCardTest, SettingsButtonAsksForTheOtherStateAndDeleteAsksNothing)
{
    auto collapsed = makeCard(low(20), false);
    collapsed->settingsButton()->click();
    EXPECT_FALSE(collapsed->isExpanded()) << "the owner decides";
    auto expanded = makeCard(low(20), true);
    expanded->settingsButton()->click();
    expanded->deleteButton()->click();
    // Both cards write to the same list, so this is the order of the three clicks. Each settings
    // button asks for the state its card is not in.
    EXPECT_EQ(events, QStringList({"expand true", "expand false", "delete"}));
    // The card reports the delete without a question of its own.
    EXPECT_TRUE(f.modals.empty());
}

TEST_F(ModernAlertCardTest, HoverTracksTheDeleteButton)
{
    auto card = makeCard(low(20), false);
    card->show();
    // The events are sent to the button directly, so no mouse is needed. sendEvent delivers before
    // it returns and does not take ownership, which is why events on the stack are fine and the
    // state can be read on the next line.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(card->deleteButton(), &enter);
    EXPECT_TRUE(card->isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card->deleteButton(), &leave);
    EXPECT_FALSE(card->isHovered());
}

TEST_F(ModernAlertCardTest, BuiltInYellowLowAlertShowsNeitherSwatchSelected)
{
    BatteryAlert alert = low(15);
    alert.color = AlertColor::yellow;
    auto card = makeCard(alert, true);
    AlertCardEditor* controls = card->controls();
    // A null swatch means that the colour is not offered for this type, so an alert can hold a
    // colour that no swatch stands for. It then shows no selection until the user picks one.
    EXPECT_EQ(controls->swatch(AlertColor::yellow), nullptr) << "low battery offers red and orange only";
    EXPECT_FALSE(controls->swatch(AlertColor::red)->isSelected());
    EXPECT_FALSE(controls->swatch(AlertColor::orange)->isSelected());
    controls->swatch(AlertColor::orange)->click();
    EXPECT_TRUE(controls->swatch(AlertColor::orange)->isSelected());
}

TEST_F(ModernAlertCardTest, ChargeLimitSectionOnlyWithALinkCallback)
{
    // The section needs both a charged alert and a link callback; the next two lines each take one
    // of them away. Each card is a temporary destroyed at the end of its statement, so the section
    // pointer may be compared with null but not used.
    EXPECT_NE(makeCard(charged(80), true)->chargeLimitSection(), nullptr);
    EXPECT_EQ(makeCard(charged(80), true, false)->chargeLimitSection(), nullptr);
    EXPECT_EQ(makeCard(low(20), true)->chargeLimitSection(), nullptr);
}

TEST_F(ModernAlertCardTest, PickingASoundWritesTheCopyAndPlaysItOnce)
{
    auto card = makeCard(low(20), true);
    // Any sound will do as long as it has a filename, which the next line makes sure of.
    const AlertSound pick = f.harness.registry->availableSounds().back();
    ASSERT_FALSE(pick.filename.isEmpty());

    card->controls()->soundPicker()->choose(pick);
    EXPECT_EQ(card->editingAlert().soundFilename, pick.filename);
    EXPECT_TRUE(card->hasUnsavedChanges());
    EXPECT_EQ(f.played().size(), 1);

    card->controls()->soundPicker()->choose(AlertSound::noSound());
    EXPECT_EQ(card->editingAlert().soundFilename, QString());
    // The list was not cleared, so a count still at 1 means that the second choice added nothing.
    EXPECT_EQ(f.played().size(), 1) << "No Sound plays nothing";
}

TEST_F(ModernAlertCardTest, InfoSetsTheFlagWhenNoSettingsWindowIsOnScreen)
{
    ASSERT_FALSE(SettingsWindowView::isAnyOnScreen(f.harness.notifications));
    // A view that is not on screen does not obey navigate.
    SettingsWindowView hidden(f.harness.notifications, *f.harness.defaults);
    ASSERT_FALSE(SettingsWindowView::isAnyOnScreen(f.harness.notifications));
    auto card = makeCard(charged(80), true);
    card->infoButton()->click();
    // With no window to navigate, the request for the charging page is left in the defaults and a
    // settings window is asked for.
    EXPECT_TRUE(f.harness.defaults->boolForKey(QString::fromLatin1(opensettingsonce::kCharging.name)));
    EXPECT_EQ(f.settingsWindowOpens, 1);
}

TEST_F(ModernAlertCardTest, InfoNavigatesAnOpenSettingsWindowOnTheScheduler)
{
    SettingsWindowView window(f.harness.notifications, *f.harness.defaults);
    window.show();
    ASSERT_TRUE(SettingsWindowView::isAnyOnScreen(f.harness.notifications));
    auto card = makeCard(charged(80), true);

    card->infoButton()->click();
    EXPECT_EQ(window.selectedPage(), SettingsPage::general) << "the page is switched later, not under the click";
    // The window is asked for at once even though one is already open; only the change of page
    // waits for the scheduler.
    EXPECT_EQ(f.settingsWindowOpens, 1);
    f.harness.scheduler.runPending();
    EXPECT_EQ(window.selectedPage(), SettingsPage::charging);
    // The open window was navigated directly, so no request may stay behind in the defaults.
    EXPECT_FALSE(f.harness.defaults->boolForKey(QString::fromLatin1(opensettingsonce::kCharging.name)));
}

} // namespace
