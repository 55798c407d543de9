/*
 * Checks the developer menu's data cards by building a card through its factory, pressing controls
 * found by object name and looking at what came out the other end. Requests to the data services
 * end in recorders that append text to `asked`, while the charging panel drives the real charging
 * service over a scripted helper. Stored settings are read back from the fake Mac's defaults, and
 * messages from its log. Where an effect can arrive later than the press, settle() runs before the
 * expectations. The last test lays out two cards at the dropdown's width in both colour schemes
 * and checks the pictures.
 */
#include "ui/developer/DeveloperDataCards.h"
#include "DeveloperFixture.h"
#include "energy/EnergySamplerService.h"
#include "platform/UpdaterSettingKeys.h"
#include "support/PictureChecks.h"
#include "ui/developer/ChargingDebugTestSection.h"
#include "ui/developer/DevSectionCard.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using namespace energy;
using namespace battery;
using namespace kit;
using namespace charging;
using namespace developer;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Searches the whole tree below `parent`, matching both the object name and the type T. A miss is
// recorded as a non-fatal failure and still returns null, so a caller that goes on to use the
// pointer has to check it when the test should survive a missing widget.
template <typename T = QWidget> T* child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void press(QWidget& parent, const char* name)
{
    // The null check lets a missing button fail the test through child() without crashing it.
    // click() does nothing on a disabled button, so a press on a greyed control shows up as a
    // missing effect.
    if (auto* button = child<QAbstractButton>(parent, name)) button->click();
}

// The data cards over the developer fixture, with the data services recording what they were asked.
class DeveloperDataCardsTest : public DeveloperFixture, public ::testing::Test {
protected:
    // The fixture's base constructor has already made `developer`, and section() builds lazily, so
    // these recorders are in place before the first card can ask for anything. They append in call
    // order to one shared list, which lets a test compare the exact sequence.
    DeveloperDataCardsTest()
    {
        DeveloperDataActions& data = developer->data;
        // Keeps the completion callback without calling it, so that a test decides when the store
        // is done and can look at the state in between.
        data.wipeEnergyHistory = [this](std::function<void(bool)> done) {
            asked << QStringLiteral("wipe");
            pendingWipe = std::move(done);
        };
        data.showSampleReport = [this] { asked << QStringLiteral("sample report"); };
        data.showCurrentYearReport = [this] { asked << QStringLiteral("current year report"); };
        // A missing detail is recorded as nothing after the slash, so the entry keeps the same
        // form with or without one.
        data.sendUserDiscovery = [this](const QString& source, const std::optional<QString>& detail) {
            asked << QStringLiteral("discovery ") + source + QStringLiteral(" / ") + detail.value_or(QString());
        };
        // Reads `usageData` at the moment of the call, so a test can change the answer between two
        // presses on the same card.
        data.sendAnalyticsTestSignal = [this] {
            asked << QStringLiteral("analytics");
            return usageData;
        };
        data.dismissAllNotifications = [this](const QString& reason) { asked << QStringLiteral("dismiss ") + reason; };
        data.debugDismissBatteryNotification = [this] { asked << QStringLiteral("battery scan"); };
        data.resetAllSettings = [this] { asked << QStringLiteral("reset all"); };
    }
    // Builds the charging card on the first call and returns the test section inside it; later
    // calls return the same section until `charging` is reset. The reference lives only as long as
    // that card.
    ChargingDebugTestSection& panel()
    {
        if (!charging) charging.reset(makeChargingCard(tests(), nullptr));
        return *charging->findChild<ChargingDebugTestSection*>();
    }

    QStringList asked;
    // Empty until a wipe has been confirmed, then the callback that the card handed over with it.
    std::function<void(bool)> pendingWipe;
    bool usageData = true;
    // The card has no parent widget, so this pointer is its owner. As a member of the derived
    // class it is destroyed before the fixture's services, which the card may still refer to.
    std::unique_ptr<DevCardFrame> charging;
};

// Takes three cards through the same path: press, cancel, press again, confirm. The request has to
// appear after the last step and at no earlier one.
TEST_F(DeveloperDataCardsTest, DestructiveToolsAskFirstAndRunOnlyWhenConfirmed)
{
    const struct {
        const char* card;
        const char* button;
        const char* confirmation;
        const char* asked;
    } cases[] = {
        {"energy", "wipeEnergyDatabaseButton", "wipeConfirmation", "wipe"},
        {"system", "dismissAllNotificationsButton", "dismissAllConfirmation", "dismiss debugButton"},
        {"danger", "resetAllSettingsButton", "resetAllConfirmation", "reset all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        // The list is shared by all rows; without this the request confirmed in one row would
        // break the next row's emptiness checks.
        asked.clear();
        // The last branch takes whatever is neither "energy" nor "system", so a row for a further
        // card needs a branch of its own here.
        std::unique_ptr<DevSectionCard> card(QByteArray(c.card) == "energy" ? makeEnergyAndWrappedCard(tests(), nullptr)
                                             : QByteArray(c.card) == "system" ? makeSystemToolsCard(tests(), nullptr)
                                                                              : makeDangerZoneCard(tests(), nullptr));
        auto* question = child<DevConfirmation>(*card, c.confirmation);
        ASSERT_NE(question, nullptr);
        // isHidden() reads the widget's own hidden state. The card is never shown in this test, so
        // isVisible() would be false throughout and could not tell an open question from a closed
        // one.
        EXPECT_TRUE(question->isHidden());
        press(*card, c.button);
        EXPECT_FALSE(question->isHidden());
        EXPECT_THAT(asked, IsEmpty()) << "nothing before the answer";
        press(*question, "cancelButton");
        EXPECT_TRUE(question->isHidden());
        EXPECT_THAT(asked, IsEmpty()) << "cancelled";
        // The question has to open again after a cancel. The exact match below then shows that one
        // confirmation makes one request and that the cancelled round left nothing behind.
        press(*card, c.button);
        press(*question, "confirmButton");
        EXPECT_THAT(asked, ElementsAre(QString::fromLatin1(c.asked)));
    }
}

// The test plays the store: it receives the wipe's callback, checks that no sample has been taken
// yet, and only then reports success.
TEST_F(DeveloperDataCardsTest, TheWipeReportsWhenTheStoreIsDoneAndThenSamplesAtOnce)
{
    std::unique_ptr<DevSectionCard> card(makeEnergyAndWrappedCard(tests(), nullptr));
    press(*card, "wipeEnergyDatabaseButton");
    press(*child(*card, "wipeConfirmation"), "confirmButton");
    // Stops the test here if no callback arrived, because calling an empty std::function throws.
    ASSERT_TRUE(pendingWipe);
    EXPECT_EQ(energy.sampleNowCalls, 0) << "the sample follows the wipe, not the tap";
    pendingWipe(true);
    // Runs before the counts, so that a sample or log line that is queued instead of made directly
    // is counted too.
    settle();
    EXPECT_EQ(energy.sampleNowCalls, 1);
    EXPECT_EQ(linesWith(QStringLiteral("energy database wiped")).size(), 1);
}

TEST_F(DeveloperDataCardsTest, TheEnergySwitchesWriteTheirKeysAndTheReportsCloseThePanelFirst)
{
    std::unique_ptr<DevSectionCard> card(makeEnergyAndWrappedCard(tests(), nullptr));
    child<QAbstractButton>(*card, "fakeEnergyDataSwitch")->click();
    // Reads the setting through the sampler service's own key, so the switch and the service must
    // agree on its name and type.
    EXPECT_TRUE(EnergySamplerService::kUseFakeEnergyData.readFrom(*h.mac.defaults));
    child<QAbstractButton>(*card, "emptyEnergyDataSwitch")->click();
    EXPECT_TRUE(EnergySamplerService::kForceEmptyEnergyData.readFrom(*h.mac.defaults));
    // This click also shows that the second switch left the first one on: had it been turned off
    // in the meantime, this click would turn it on and the next line would fail.
    child<QAbstractButton>(*card, "fakeEnergyDataSwitch")->click();
    EXPECT_FALSE(EnergySamplerService::kUseFakeEnergyData.readFrom(*h.mac.defaults));

    // Drops whatever was recorded while the switches were used, so the list below holds one window
    // close for each report.
    actions.clear();
    press(*card, "showMockReportButton");
    press(*card, "showRealReportButton");
    EXPECT_THAT(actions, ElementsAre("closeKeyWindow", "closeKeyWindow"));
    EXPECT_THAT(asked, ElementsAre("sample report", "current year report"));
}

TEST_F(DeveloperDataCardsTest, TheAnalyticsTestIsSkippedWithALineWhileUsageDataIsOff)
{
    std::unique_ptr<DevSectionCard> card(makeAnalyticsCard(tests(), nullptr));
    press(*card, "attributionEventButton");
    // The same event is sent again on a second press; nothing on the card limits it to one.
    press(*card, "attributionEventButton");
    EXPECT_THAT(asked, ElementsAre("discovery Test Source (Developer) / Testing from developer menu",
                                   "discovery Test Source (Developer) / Testing from developer menu"));
    usageData = false;
    press(*card, "analyticsSignalButton");
    EXPECT_EQ(linesWith(QStringLiteral("test signal skipped: usage data is off")).size(), 1);
    // The filter is just the start of the success line, so a success message with any ending would
    // be found. It has to run before usage data is turned on, since the lines are read from the
    // whole log.
    EXPECT_THAT(linesWith(QStringLiteral("✅ Ambrel Analytics")), IsEmpty());
    usageData = true;
    // The same card now succeeds without being rebuilt, so the answer is taken afresh at the press
    // and not kept from the skipped attempt.
    press(*card, "analyticsSignalButton");
    EXPECT_EQ(linesWith(QStringLiteral("✅ Ambrel Analytics test signal handed to the client")).size(), 1);
}

TEST_F(DeveloperDataCardsTest, SystemToolsResetTheTranslationRecordAndScanForTheBatteryNotification)
{
    translationFeedback.markSubmitted(QStringLiteral("de"));
    // Makes sure the record exists first; otherwise its absence after the reset would prove
    // nothing.
    ASSERT_TRUE(h.mac.defaults->contains(QStringLiteral("translationFeedbackSubmittedLanguages")));
    std::unique_ptr<DevSectionCard> card(makeSystemToolsCard(tests(), nullptr));
    press(*card, "resetTranslationFeedbackButton");
    EXPECT_TRUE(translationFeedback.submittedLanguages().isEmpty());
    // The reset removes the key itself. An empty list stored under it would pass the check above
    // but fail this one.
    EXPECT_FALSE(h.mac.defaults->contains(QStringLiteral("translationFeedbackSubmittedLanguages")));
    press(*card, "dismissBatteryNotificationButton");
    EXPECT_THAT(asked, ElementsAre("battery scan")) << "no confirmation for the battery scan";
}

TEST_F(DeveloperDataCardsTest, TheUpdateCardShowsTheKeysAsBuiltAndItsButtonsCheckAndReset)
{
    namespace keys = platform::updatersettings;
    // Both keys are set before the card is built, because its lines take their text at that
    // moment.
    h.mac.defaults->set(keys::kHasLaunchedBefore.key(), true);
    h.mac.defaults->set(keys::kAutomaticChecks.key(), true);
    std::unique_ptr<DevSectionCard> card(makeUpdatesCard(tests(), nullptr));
    EXPECT_EQ(child<QLabel>(*card, "updateStateLine0")->text(), QStringLiteral("HasLaunchedBefore: YES"));
    // This key was never written, and the card shows that as a state of its own, distinct from a
    // stored yes or no.
    EXPECT_EQ(child<QLabel>(*card, "updateStateLine2")->text(), QStringLiteral("AutoDownload: NOT SET"));

    actions.clear();
    press(*card, "checkForUpdatesButton");
    EXPECT_THAT(actions, ElementsAre("checkForUpdates"));
    press(*card, "resetUpdaterButton");
    EXPECT_FALSE(h.mac.defaults->contains(keys::kHasLaunchedBefore.key()));
    // The key is already gone here while the label still says YES: the lines are a snapshot, and a
    // new card is needed to see the new state.
    EXPECT_EQ(child<QLabel>(*card, "updateStateLine0")->text(), QStringLiteral("HasLaunchedBefore: YES"))
        << "the lines keep what the card was built with";
}

// --- the charging debug panel

TEST_F(DeveloperDataCardsTest, TheIntelSwitchGreysTheLayoutsBelowItAndTwoPressesReturn)
{
    ChargingDebugTestSection& section = panel();
    auto* intel = child<DevActionButton>(*charging, "intelEmulationButton");
    auto* native = child<SettingsSwitch>(section, "emulationSwitch1");
    // Turns a layout on before Intel emulation, so there is a position to keep while greyed and a
    // layout to fall back to afterwards.
    native->click();
    ASSERT_TRUE(h.service->debugEmulation().nativeLimitUI);

    intel->click();
    EXPECT_EQ(intel->text(), QStringLiteral("Emulate Intel UI: ON"));
    EXPECT_EQ(intel->tint(), SystemColor::green);
    // Intel emulation wins over the native layout that is still switched on.
    EXPECT_EQ(h.service->effectiveCapabilityMode(), ChargingCapabilityMode::firmwareLimit);
    // Under Intel emulation switches 0, 1 and 3 are greyed, while 2 and 4 stay usable.
    for (const char* name : {"emulationSwitch0", "emulationSwitch1", "emulationSwitch3"})
        EXPECT_FALSE(child<SettingsSwitch>(section, name)->isEnabled()) << name;
    for (const char* name : {"emulationSwitch2", "emulationSwitch4"})
        EXPECT_TRUE(child<SettingsSwitch>(section, name)->isEnabled()) << name;
    EXPECT_TRUE(native->isChecked()) << "a greyed switch keeps its position";

    intel->click();
    EXPECT_EQ(intel->text(), QStringLiteral("Emulate Intel UI: OFF"));
    EXPECT_EQ(intel->tint(), SystemColor::gray);
    EXPECT_TRUE(native->isEnabled());
    // Worked through: native on and Intel on gives firmwareLimit; Intel off again gives
    // nativeLimit, because the native switch was never cleared.
    EXPECT_EQ(h.service->effectiveCapabilityMode(), ChargingCapabilityMode::nativeLimit) << "the next layout";
}

TEST_F(DeveloperDataCardsTest, TheLabShowsTheInstructionUntilAProbeAndThenTheReport)
{
    ChargingDebugTestSection& section = panel();
    // Before a probe the instruction takes the place of the result box, and restoring is disabled.
    // The probe turns all three around.
    EXPECT_FALSE(child(section, "ledInstruction")->isHidden());
    EXPECT_TRUE(child(section, "ledResultBox")->isHidden());
    EXPECT_FALSE(child(section, "ledRestoreButton")->isEnabled());
    EXPECT_EQ(child<QLabel>(section, "ledHelperStatus")->text(), QStringLiteral("helper: running"));

    press(section, "probeKeysButton");
    settle();
    EXPECT_TRUE(child(section, "ledInstruction")->isHidden());
    EXPECT_FALSE(child(section, "ledResultBox")->isHidden());
    EXPECT_EQ(child<QLabel>(section, "ledResultText")->text(), h.helper.probeReport);
    EXPECT_TRUE(child<QLabel>(section, "ledResultText")->textInteractionFlags() & Qt::TextSelectableByMouse);
    // A widget without a cap of its own reports a maximum height in the millions, so this fails if
    // the limit that keeps a long report from stretching the card is lost.
    EXPECT_LE(child(section, "ledResultBox")->maximumHeight(), 140);
    EXPECT_TRUE(child(section, "ledRestoreButton")->isEnabled());
}

TEST_F(DeveloperDataCardsTest, AWriteToAKeyTheHelperRefusesShowsItsMessageAboveTheFreshReport)
{
    ChargingDebugTestSection& section = panel();
    // The refusal has to be scripted before the write button is pressed; its text is what must
    // reach both the result label and the service's last error.
    h.helper.set(helperproto::Method::writeLEDKey, ScriptedHelper::Answer::refuse, QStringLiteral("not allowlisted"));
    auto* picker = child<PopUpButton>(section, "ledKeyPicker");
    ASSERT_EQ(picker->count(), 8);
    section.setLEDSelectedKey(QStringLiteral("ACEN"));
    // deliverAt() takes a position along the track, not a value: 90 is a coordinate, and the
    // readout below shows the 8 it leads to.
    child<ModernSlider>(section, "ledValueSlider")->deliverAt(90); // the right end
    EXPECT_EQ(child<QLabel>(section, "ledValueReadout")->text(), QStringLiteral("value 8"));
    press(section, "ledWriteButton");
    settle();
    const auto writes = h.helper.argumentsOf(helperproto::Method::writeLEDKey);
    ASSERT_FALSE(writes.empty());
    // Looks at the last write sent to the helper. Its arguments are the key and then the value as
    // a 64-bit integer, in that order.
    EXPECT_EQ(writes.back(), (platform::Value::Array{platform::Value(QStringLiteral("ACEN")), platform::Value(8LL)}));
    // Compares the beginning only, up to the line break, because the fresh report follows it in
    // the same label.
    EXPECT_TRUE(child<QLabel>(section, "ledResultText")
                    ->text()
                    .startsWith(QStringLiteral("LED write ACEN=8 → FAILED (not allowlisted)\n")));
    EXPECT_EQ(h.service->lastErrorMessage(), std::optional<QString>(QStringLiteral("not allowlisted")));
}

TEST_F(DeveloperDataCardsTest, TheStatusWordFollowsTheHelper)
{
    ChargingDebugTestSection& section = panel();
    h.services.setStatus(platform::DaemonStatus::notRegistered);
    // Asks the service to read the status again after the fake's status was changed; the two
    // labels then show the same word, one of them with the "helper: " prefix.
    h.service->refreshHelperStatus();
    settle();
    EXPECT_EQ(child<QLabel>(section, "previewHelperStatus")->text(), QStringLiteral("not registered"));
    EXPECT_EQ(child<QLabel>(section, "ledHelperStatus")->text(), QStringLiteral("helper: not registered"));
    h.services.setStatus(platform::DaemonStatus::requiresApproval);
    h.service->refreshHelperStatus();
    settle();
    EXPECT_EQ(child<QLabel>(section, "previewHelperStatus")->text(), QStringLiteral("needs approval"));
}

TEST_F(DeveloperDataCardsTest, PreviewTilesAndThePauseFlipGoThroughTheService)
{
    ChargingDebugTestSection& section = panel();
    std::vector<NotificationKind> requested;
    // Listening to the service's own signal shows that the tiles go through it: tile 0 asks for
    // limitHit and tile 2 for heatPaused.
    QObject::connect(h.service.get(), &ChargingService::chargingNotificationRequested,
                     [&](NotificationKind kind) { requested.push_back(kind); });
    press(section, "previewTile0");
    press(section, "previewTile2");
    EXPECT_THAT(requested, ElementsAre(NotificationKind::limitHit, NotificationKind::heatPaused));

    // Position 0 is the left end of the track and stands for 50%, the lowest limit to preview.
    // That number travels from the slider to the label and on to the level of the toast that tile
    // 5 shows.
    child<ModernSlider>(section, "previewLimitSlider")->deliverAt(0);
    EXPECT_EQ(child<QLabel>(section, "previewLimitLabel")->text(), QStringLiteral("Preview at: 50%"));
    press(section, "previewTile5");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].level, 50);
    EXPECT_EQ(toasts[0].alertType, AlertType::charged);
    EXPECT_FALSE(toasts[0].isCharging);
    EXPECT_FALSE(toasts[0].customTitle);

    // Remembers the starting state and the number of messages sent, so the checks hold whichever
    // way the service begins.
    const bool before = h.service->isChargingPausedByUs();
    const std::size_t sent = h.helper.sent.size();
    auto* pause = child<DebugPanelButton>(section, "pauseSimulationButton");
    pause->click();
    EXPECT_NE(h.service->isChargingPausedByUs(), before);
    // The symbol shows what a press would do next. If charging was not paused before, the click
    // pauses it and the button offers "play.fill"; if it was paused, the button offers
    // "pause.fill".
    EXPECT_EQ(pause->symbol(), before ? "pause.fill"_sym : "play.fill"_sym);
    pause->click();
    EXPECT_EQ(h.service->isChargingPausedByUs(), before);
    EXPECT_EQ(h.helper.sent.size(), sent) << "the flip reaches no helper";
}

TEST_F(DeveloperDataCardsTest, TheLatchButtonsTripAndClearTheRealLatch)
{
    ChargingDebugTestSection& section = panel();
    press(section, "tripLatchCyclingButton");
    settle();
    EXPECT_TRUE(h.service->dischargeSafetyLatched());
    EXPECT_EQ(h.service->dischargeSafetyReason(), DischargeSafetyReason::oscillation);
    // The reason is part of the searched text, so a line for another reason would not be counted.
    EXPECT_EQ(linesWith(QStringLiteral("🧪 debug: tripping discharge safety latch (oscillation)")).size(), 1);
    press(section, "tripLatchRebootButton");
    settle();
    EXPECT_EQ(h.service->dischargeSafetyReason(), DischargeSafetyReason::rebootLoop) << "the new reason replaces";
    // One notification for each trip: replacing the reason of a latch that is already set notifies
    // again.
    EXPECT_EQ(h.userNotifications.requests.size(), 2u);
    press(section, "clearLatchButton");
    // There is no settle() before this check, so clearing has to take effect within the press
    // itself.
    EXPECT_FALSE(h.service->dischargeSafetyLatched());
}

TEST_F(DeveloperDataCardsTest, TheIPhoneSwitchFollowsItsStoredKey)
{
    ChargingDebugTestSection& section = panel();
    auto* toggle = child<SettingsSwitch>(section, "iPhoneIntelSwitch");
    toggle->click();
    EXPECT_TRUE(developersettings::kForceIntelIOSView.readFrom(*h.mac.defaults));
    // Writes the key behind the switch's back. The switch has to notice the change by itself,
    // because nothing here tells it.
    developersettings::kForceIntelIOSView.writeTo(*h.mac.defaults, false);
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(DeveloperDataCardsTest, Screenshots)
{
    // Children each card must show, whole, inside its own bounds at the dropdown's width.
    const std::vector<const char*> chargingParts = {"pauseSimulationButton", "previewLimitSlider", "probeKeysButton",
                                                    "ledResultBox", "iPhoneIntelSwitch"};
    const std::vector<const char*> energyParts = {"wipeEnergyDatabaseButton", "showMockReportButton",
                                                  "showRealReportButton", "fakeEnergyDataSwitch",
                                                  "emptyEnergyDataSwitch"};
    std::map<ColorScheme, QImage> chargingPictures;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString suffix = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(suffix.toStdString());
        // Each scheme starts with a new panel, so the second picture does not inherit the probe
        // result or colours of the first.
        charging.reset();
        panel();
        press(*charging, "probeKeysButton");
        settle();
        std::unique_ptr<DevSectionCard> energyCard(makeEnergyAndWrappedCard(tests(), nullptr));
        for (QWidget* widget : std::initializer_list<QWidget*>{charging.get(), energyCard.get()}) {
            setWindowColorScheme(widget, scheme);
            // The width a card has in the dropdown's developer section.
            const int height = widget->heightForWidth(288);
            // heightForWidth() gives -1 for a widget whose height does not depend on its width;
            // the size hint's height is used then.
            widget->resize(288, height > 0 ? height : widget->sizeHint().height());
            widget->ensurePolished();
            // The cards are never shown, so no show event lays them out. Without polishing and
            // activating the layout here, the children could still have stale positions when they
            // are measured below.
            if (widget->layout()) widget->layout()->activate();
        }
        EXPECT_TRUE(saveScreenshot(*charging, QStringLiteral("charging-debug-panel-") + suffix + ".png"));
        EXPECT_TRUE(saveScreenshot(*energyCard, QStringLiteral("energy-wrapped-card-") + suffix + ".png"));

        // isVisibleTo() asks whether the child would be visible if the card were shown, which
        // works for a card that stays off screen.
        EXPECT_FALSE(child(*charging, "ledInstruction")->isVisibleTo(charging.get())) << "the probe's report shows";
        EXPECT_EQ(child<QLabel>(*charging, "ledResultText")->text(), h.helper.probeReport);
        const std::pair<QWidget*, const std::vector<const char*>*> cardsAndParts[] = {{charging.get(), &chargingParts},
                                                                                      {energyCard.get(), &energyParts}};
        for (const auto& [card, parts] : cardsAndParts) {
            for (const char* name : *parts) {
                QWidget* part = child(*card, name);
                // child() has already recorded the failure, so the remaining parts can still be
                // checked.
                if (!part) continue;
                EXPECT_TRUE(part->isVisibleTo(card)) << name;
                // Translates the part's corner into the card's coordinates, since it may sit
                // several widgets deep. On a card 288 wide the columns run from 0 to 287: a part
                // at x 200 and 90 wide ends at 289 and fails.
                const QRect placed(part->mapTo(card, QPoint(0, 0)), part->size());
                EXPECT_TRUE(!placed.isEmpty() && card->rect().contains(placed)) << name << " is clipped or empty";
            }
            const QImage drawn = picture(*card);
            // The background to compare with comes from the same scheme, so the dark picture is
            // measured against the dark window colour.
            EXPECT_GT(inkShare(drawn, paletteFor(scheme).window().color()), 0.05) << "the card draws over the window";
        }
        chargingPictures[scheme] = picture(*charging);
    }
    // If the scheme never reached the card, both pictures would come out alike and the share would
    // stay near zero.
    EXPECT_GT(differingShare(chargingPictures[ColorScheme::light], chargingPictures[ColorScheme::dark]), 0.2)
        << "the dark shot is drawn in the dark scheme";
}

} // namespace
