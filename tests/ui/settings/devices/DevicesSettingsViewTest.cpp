/*
 * Drives the devices settings page and its alert editor as a user would, by clicking their
 * buttons, and then looks at the widgets, the service, the stored defaults and the alert manager.
 * The page is built over a shared fixture whose service, permission state and recorders for opened
 * links, mails, toasts and sounds the tests set or read. The editor tests extend the page fixture
 * and build the editor card on its own over the same alert manager. Widgets that are replaced may
 * be deleted later, so tests flush deferred deletions before checking what is left. The last tests
 * measure the chevron's animation and the alignment of the option row.
 */
#include "ui/settings/devices/DevicesSettingsView.h"

#include "DevicesPageFixture.h"

#include "support/AnimationTestClock.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/alerts/AlertCardEditor.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"
#include "ui/settings/devices/DeviceAlertEditorCard.h"
#include "ui/settings/devices/DeviceAlertPreviewPanel.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"
#include "ui/settings/devices/FAQRow.h"
#include "ui/settings/devices/MenuBarPinTipCard.h"

#include <QtTest/QTest>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <set>

using namespace devices;
using namespace battery;
using namespace settings;
using namespace alertspage;
using namespace devicespage;
using namespace kit;

namespace {

// DevicesPageFixture is a base class, so its harness and service are ready before this constructor
// runs and are still alive while the destructor body takes the page down.
class DevicesSettingsViewTest : public testing::Test, protected DevicesPageFixture {
protected:
    DevicesSettingsViewTest()
    {
        // Records each request to change the settings page. A notification without a "page" entry,
        // or with one that is no string, is stored as an empty string, so it makes a comparison
        // with `navigated` fail instead of going unnoticed.
        navigation = harness.notifications.addObserver(
            QString::fromLatin1(kSettingsNavigateToPageNotification), nullptr, [this](const platform::Notification& n) {
                const auto target = n.userInfo.find(QStringLiteral("page"));
                navigated << (target == n.userInfo.end() ? QString() : target->second.asString().value_or(QString()));
            });
    }
    ~DevicesSettingsViewTest() override
    {
        // The page goes first, while the service and pins it works with still exist. Left to the
        // member destructors, it would go only after the deferred deletions below had been sent,
        // and those it caused itself would be missed.
        page.reset();
        // The popovers and retired cards go on the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Services and permission have to be set before this call if the first look of the page is
    // under test. A second call builds the new page and then destroys the old one, so references
    // and row pointers from an earlier call must not be used again.
    DevicesSettingsView& open()
    {
        page = makePage();
        page->show();
        return *page;
    }
    // Carries out pending deleteLater calls without running an event loop. Any pointer to a card
    // or tip that was being replaced is dangling afterwards and has to be fetched again.
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<DevicesSettingsView> page;
    platform::ObserverToken navigation;
    QStringList navigated;
};

TEST_F(DevicesSettingsViewTest, CardsFollowMonitoringTheShimAndThePermission)
{
    // Monitoring governs the Watch and devices cards, and the shim is a second condition for the
    // Watch card alone. The permission card depends on neither: in the "off" row monitoring is off
    // and the card still shows because access is denied.
    const struct {
        const char* what;
        bool monitoring;
        bool shim;
        BluetoothAuthorization authorization;
        bool watch, permission, devices;
    } cases[] = {
        {"on, shim, allowed", true, true, BluetoothAuthorization::allowedAlways, true, false, true},
        {"on, no shim: never the Watch card", true, false, BluetoothAuthorization::allowedAlways, false, false, true},
        {"off: no Watch or devices card", false, true, BluetoothAuthorization::denied, false, true, false},
        {"restricted asks too", true, true, BluetoothAuthorization::restricted, true, true, true},
        {"not determined asks nothing", true, true, BluetoothAuthorization::notDetermined, true, false, true},
    };
    for (const auto& c : cases) {
        // All three inputs are set before the page is opened, so each row tests how a new page
        // starts and not how an open one reacts.
        service->setIsEnabled(c.monitoring);
        shimPresent = c.shim;
        authorization = c.authorization;
        DevicesSettingsView& view = open();
        // isVisibleTo asks whether the card would show if the page did, so the answer does not
        // hang on the state of the page's own window.
        EXPECT_TRUE(view.monitoringCard()->isVisibleTo(&view)) << c.what;
        EXPECT_EQ(view.monitoringSwitch()->isChecked(), c.monitoring) << c.what;
        EXPECT_EQ(view.watchCard()->isVisibleTo(&view), c.watch) << c.what;
        EXPECT_EQ(view.permissionCard()->isVisibleTo(&view), c.permission) << c.what;
        EXPECT_EQ(view.devicesCard()->isVisibleTo(&view), c.devices) << c.what;
        EXPECT_TRUE(view.troubleshootingCard()->isVisibleTo(&view)) << c.what;
    }
}

TEST_F(DevicesSettingsViewTest, TheSwitchesWriteTheServiceAndAGrantedPermissionGoesOnTheNextShow)
{
    authorization = BluetoothAuthorization::denied;
    DevicesSettingsView& view = open();
    // Monitoring starts on, so the first click turns it off. The second click further down is
    // needed to bring the Watch card back for the relay checks.
    view.monitoringSwitch()->click();
    EXPECT_FALSE(service->isEnabled());
    EXPECT_FALSE(view.devicesCard()->isVisibleTo(&view));
    EXPECT_FALSE(view.watchCard()->isVisibleTo(&view)) << "off removes the Watch card at once";
    view.monitoringSwitch()->click();

    EXPECT_FALSE(view.watchStatusLabel()->isVisibleTo(&view)) << "relay off: no status line";
    view.watchRelaySwitch()->click();
    EXPECT_TRUE(service->isAppleWatchRelayEnabled());
    EXPECT_TRUE(view.watchStatusLabel()->isVisibleTo(&view));
    // Sent through the service while the page is open: the label has to follow the signal without
    // the page being shown again.
    service->setWatchRelayStatus(CompanionWatchSource::Status::of(CompanionWatchSource::Status::Kind::noWatch));
    EXPECT_EQ(view.watchStatusLabel()->text(), QStringLiteral("No Apple Watch is paired with your iPhone."));

    view.findChild<QAbstractButton*>(QStringLiteral("openSystemSettingsButton"))->click();
    EXPECT_EQ(openedURLs, QList<QUrl>{QUrl(QString::fromLatin1(DevicesSettingsView::kBluetoothPrivacyURL))});
    // Changing the permission does not tell the page anything. It is read again when the page is
    // shown, hence the hide and show before the card is expected to be gone.
    authorization = BluetoothAuthorization::allowedAlways;
    view.hide();
    view.show();
    EXPECT_FALSE(view.permissionCard()->isVisibleTo(&view));
}

TEST_F(DevicesSettingsViewTest, TheListHoldsEveryDeviceAndItsHeightStopsAtEightRows)
{
    DevicesSettingsView& view = open();
    EXPECT_TRUE(view.devicesEmptyState()->isVisibleTo(&view));
    EXPECT_FALSE(view.devicesList()->isVisibleTo(&view));

    // The page is already open, so this also covers rows being added live. They are sorted by
    // level: 30, 45, 80 puts the keyboard first.
    showMocks({{"mock:mouse", 45}, {"mock:keyboard", 30}, {"mock:trackpad", 80}});
    ASSERT_EQ(view.rows().size(), 3u);
    EXPECT_EQ(view.rows().front()->device().id, QStringLiteral("mock:keyboard")) << "lowest first";
    // Three rows: 8 + 3 × 52 = 164.
    EXPECT_EQ(view.devicesList()->height(), 164);
    EXPECT_FALSE(view.devicesEmptyState()->isVisibleTo(&view));

    // Turns on each built-in mock, including the three already there, which must not appear twice.
    // The list then holds all rows but stops growing at the eight-row height of 424.
    for (const BluetoothDevice& mock : BluetoothDeviceService::builtInMockDevices())
        service->setMockSetting(mock.id, BluetoothDeviceService::mockDevice(mock.id));
    EXPECT_EQ(view.rows().size(), BluetoothDeviceService::builtInMockDevices().size());
    EXPECT_EQ(view.devicesList()->height(), 424);
}

TEST_F(DevicesSettingsViewTest, HidingWritesEveryAliasSortedAndTheRowStaysFaded)
{
    showMocks({{"mock:mouse", 45}, {"mock:keyboard", 30}});
    DevicesSettingsView& view = open();
    int announced = 0;
    // Counts announcements, so that one click leads to exactly one: neither a missed update nor a
    // second one from the page reacting to its own write.
    QObject::connect(service.get(), &BluetoothDeviceService::hiddenIDsChanged, [&announced] { ++announced; });

    // The mouse is hidden first and the keyboard second, the reverse of the expected text. The
    // order in the defaults therefore comes from sorting and not from the order of clicks.
    view.row(QStringLiteral("mock:mouse"))->eyeButton()->click();
    view.row(QStringLiteral("mock:keyboard"))->eyeButton()->click();
    EXPECT_EQ(harness.defaults->stringForKey(QStringLiteral("hiddenBluetoothDeviceIDs")),
              QStringLiteral("mock:keyboard,mock:mouse"));
    EXPECT_EQ(announced, 2);
    // Hiding takes a device out of the service's visible list only. The page lists hidden devices
    // too, since its eye button is the way to bring them back.
    EXPECT_TRUE(service->visibleDevices().empty());
    DeviceSettingsRow* mouse = view.row(QStringLiteral("mock:mouse"));
    ASSERT_NE(mouse, nullptr) << "a hidden device stays on the page";
    EXPECT_TRUE(mouse->state().isHidden);
    EXPECT_DOUBLE_EQ(mouse->iconOpacity(), 0.35);
    EXPECT_EQ(mouse->eyeButton()->look().toolTip, QStringLiteral("Show in dropdown"));

    mouse->eyeButton()->click();
    EXPECT_EQ(harness.defaults->stringForKey(QStringLiteral("hiddenBluetoothDeviceIDs")),
              QStringLiteral("mock:keyboard"));
    EXPECT_FALSE(view.row(QStringLiteral("mock:mouse"))->state().isHidden);
}

TEST_F(DevicesSettingsViewTest, TheFirstPinShowsTheTipOnceClosingTheEditorAndNeverAgain)
{
    showMocks({{"mock:mouse", 45}, {"mock:keyboard", 30}});
    DevicesSettingsView& view = open();
    // An editor on another row is opened first, to show that the tip and the editor exclude each
    // other across the whole page and not just within one row.
    view.toggleAlertEditor(QStringLiteral("mock:keyboard"));
    DeviceSettingsRow* mouse = view.row(QStringLiteral("mock:mouse"));
    mouse->pinButton()->click();
    EXPECT_TRUE(pins.isPinned(listed("mock:mouse")));
    EXPECT_EQ(view.pinTipDeviceID(), QStringLiteral("mock:mouse"));
    EXPECT_FALSE(view.expandedAlertDeviceID()) << "the tip closes an open editor";
    // The flag is set as soon as the tip appears, not when it is dismissed, so a tip that is never
    // answered still counts as seen.
    EXPECT_TRUE(view.hasSeenMenuBarPinTip());
    ASSERT_NE(mouse->pinTip(), nullptr);
    EXPECT_TRUE(mouse->pinTip()->body()->text().startsWith(QStringLiteral("Magic Mouse now shows its battery")));
    EXPECT_EQ(mouse->pinButton()->look().symbol, "pin.fill"_sym);

    mouse->pinButton()->click();
    EXPECT_FALSE(view.pinTipDeviceID()) << "unpinning hides the tip";
    // The page forgets the tip at once, but the card itself is deleted later. Only after the flush
    // may the row be expected to have none.
    flush();
    EXPECT_EQ(mouse->pinTip(), nullptr);
    view.row(QStringLiteral("mock:keyboard"))->pinButton()->click();
    EXPECT_FALSE(view.pinTipDeviceID()) << "a later pin shows no tip";

    // Drops the first page before the second is built, so nothing but the stored defaults can
    // carry the flag over. The mouse was unpinned above, which makes the next click a real pin and
    // not an unpin.
    page.reset();
    DevicesSettingsView& again = open();
    again.row(QStringLiteral("mock:mouse"))->pinButton()->click();
    EXPECT_FALSE(again.pinTipDeviceID()) << "the flag is kept in the defaults";
}

TEST_F(DevicesSettingsViewTest, TheTipsButtonsDismissOrGoToTheMenuBarPage)
{
    showMocks({{"mock:mouse", 45}});
    DevicesSettingsView& view = open();
    view.row(QStringLiteral("mock:mouse"))->pinButton()->click();
    MenuBarPinTipCard* tip = view.row(QStringLiteral("mock:mouse"))->pinTip();
    ASSERT_NE(tip, nullptr);
    // This one click has two effects: it asks for the "Menu Bar" page and takes the tip away.
    tip->menuBarSettingsButton()->click();
    EXPECT_EQ(navigated, QStringList{QStringLiteral("Menu Bar")});
    EXPECT_FALSE(view.pinTipDeviceID());
    flush();

    // A tip the user closes by clicking elsewhere reports its dismissal.
    pins.unpin(listed("mock:mouse"));
    // Together with the unpin above this restores the state before any tip was shown. With the
    // flag still set, the next toggle would pin the mouse without a tip and there would be no
    // popover to close.
    harness.defaults->set(QStringLiteral("hasSeenMenuBarPinTip"), false);
    view.togglePinned(QStringLiteral("mock:mouse"));
    AnchoredPopover* popover = view.row(QStringLiteral("mock:mouse"))->pinTipPopover();
    ASSERT_NE(popover, nullptr);
    // Closes the popover directly instead of through the page, the way a click elsewhere does. The
    // page has to learn of it from the popover, or it would go on naming the mouse as the device
    // with a tip.
    popover->close();
    EXPECT_FALSE(view.pinTipDeviceID());
    EXPECT_TRUE(view.hasSeenMenuBarPinTip());
}

// The page keeps a single expanded device ID, and each way of closing has to clear it: another
// row's bell, the same bell again, the popover closing by itself and the editor's own close
// button.
TEST_F(DevicesSettingsViewTest, OneAlertEditorIsOpenAtATimeAndAnOutsideClickClosesIt)
{
    showMocks({{"mock:mouse", 45}, {"mock:keyboard", 30}});
    DevicesSettingsView& view = open();
    DeviceSettingsRow* mouse = view.row(QStringLiteral("mock:mouse"));
    DeviceSettingsRow* keyboard = view.row(QStringLiteral("mock:keyboard"));
    mouse->bellButton()->click();
    EXPECT_EQ(view.expandedAlertDeviceID(), QStringLiteral("mock:mouse"));
    EXPECT_EQ(mouse->bellButton()->look().toolTip, QStringLiteral("Close alerts editor"));
    ASSERT_NE(mouse->alertEditor(), nullptr);
    EXPECT_EQ(mouse->alertEditorPopover()->content()->width(), 520);

    keyboard->bellButton()->click();
    EXPECT_EQ(view.expandedAlertDeviceID(), QStringLiteral("mock:keyboard"));
    // Checked without a flush: the row lets go of its popover at once when another editor opens,
    // even if the widget is deleted later.
    EXPECT_EQ(mouse->alertEditorPopover(), nullptr);
    keyboard->bellButton()->click();
    EXPECT_FALSE(view.expandedAlertDeviceID()) << "the same bell twice closes it";

    // Opened anew before each of the two remaining ways to close, since the step before has left
    // no editor open.
    keyboard->bellButton()->click();
    keyboard->alertEditorPopover()->close();
    EXPECT_FALSE(view.expandedAlertDeviceID());
    keyboard->bellButton()->click();
    keyboard->alertEditor()->closeButton()->click();
    EXPECT_FALSE(view.expandedAlertDeviceID());
}

TEST_F(DevicesSettingsViewTest, TheFooterLinkAndOtherLinksGoWhereTheirSchemeSays)
{
    DevicesSettingsView& view = open();
    EXPECT_TRUE(view.pinNoteLabel()->text().contains(QStringLiteral("href=\"ambrel://settings\"")));
    // The note is written with Markdown links. A leftover "](" would mean that a link was not
    // turned into HTML and shows as raw text.
    EXPECT_FALSE(view.pinNoteLabel()->text().contains(QStringLiteral("](")));
    // Stands in for a click on the link in the label. It and the direct handleLink call below each
    // add one "Menu Bar" entry.
    Q_EMIT view.pinNoteLabel()->linkActivated(QStringLiteral("ambrel://settings"));
    EXPECT_TRUE(view.handleLink(QUrl(QStringLiteral("ambrel://anything/else"))));
    EXPECT_EQ(navigated, (QStringList{QStringLiteral("Menu Bar"), QStringLiteral("Menu Bar")}));
    // The return value tells whether the app handled the link itself. For ambrel: links it is true
    // whatever follows the scheme; a web address is passed on to be opened and gives false.
    EXPECT_FALSE(view.handleLink(QUrl(QStringLiteral("https://example.org/help"))));
    EXPECT_EQ(openedURLs, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help"))});
}

TEST_F(DevicesSettingsViewTest, QuestionsStartCollapsedAndOpenOneByOne)
{
    DevicesSettingsView& view = open();
    ASSERT_EQ(view.faqRows().size(), 7u);
    for (FAQRow* row : view.faqRows())
        EXPECT_FALSE(row->answerLabel()->isVisibleTo(row));
    // Picked because its answer holds both quotation marks and a blank line, so it shows the
    // escaping to &quot; and the turning of a paragraph break into <br><br>. Indexing is only
    // valid because the count of seven was asserted above.
    FAQRow* wake = view.faqRows()[4];
    wake->questionButton()->click();
    EXPECT_TRUE(wake->answerLabel()->isVisibleTo(wake));
    EXPECT_FALSE(view.faqRows()[3]->isExpanded());
    EXPECT_TRUE(wake->answerLabel()->text().contains(QStringLiteral("&quot;last seen X min ago&quot;")));
    EXPECT_TRUE(wake->answerLabel()->text().contains(QStringLiteral("<br><br>If a device")));
    wake->questionButton()->click();
    EXPECT_FALSE(wake->isExpanded());
}

TEST_F(DevicesSettingsViewTest, ContactSupportHandsTheFixedEnglishMailToTheSupportMail)
{
    DevicesSettingsView& view = open();
    view.findChild<QAbstractButton*>(QStringLiteral("contactSupportButton"))->click();
    // A fatal check, because the lines below index the first mail. Both bodies are prepared in
    // advance: one for a mail that carries the log file, one that asks the user to attach it.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, QStringLiteral("Ambrel - Connected Devices Issue"));
    EXPECT_TRUE(mails[0].bodyWithAttachment.endsWith(QStringLiteral("Diagnostics log file is attached.\n---")));
    EXPECT_TRUE(
        mails[0].fallbackBody.contains(QStringLiteral("Please attach the log file that was opened in Finder.")));
}

// The alert editor, over the page's real store.
class DeviceAlertEditorTest : public DevicesSettingsViewTest {
protected:
    // The base class is complete by now, so the service can take the mock. The device is copied
    // from the service's list, which lets a test change its aliases without touching the service.
    DeviceAlertEditorTest()
    {
        showMocks({{"mock:mouse", 45}});
        mouse = listed("mock:mouse");
    }
    // Uses `mouse` as it is at the time of the call, so changes to it belong before this. The test
    // owns the editor and destroys it at the end of its body, before the fixture goes. The close
    // callback does nothing, as there is no popover around the card here.
    std::unique_ptr<DeviceAlertEditorCard> makeEditor()
    {
        auto editor = std::make_unique<DeviceAlertEditorCard>(mouse, *harness.manager, alertServices(), [] {});
        editor->resize(484, 900);
        editor->show();
        return editor;
    }
    // Returns a copy. Changing it has no effect until it goes back through the manager, and
    // references into one call's result end with that expression.
    std::vector<BatteryAlert> stored() const { return harness.manager->batteryAlerts(); }
    // Appends to what the manager already holds instead of replacing it, so the alert stored last
    // is the one stored().back() finds. An open editor picks the change up through the manager.
    void store(std::vector<BatteryAlert> alerts)
    {
        std::vector<BatteryAlert> all = stored();
        all.insert(all.end(), alerts.begin(), alerts.end());
        harness.manager->setBatteryAlerts(std::move(all));
    }
    BluetoothDevice mouse;
};

TEST_F(DeviceAlertEditorTest, ADraftIsMadeSavedAtTheEndAndShownExpanded)
{
    auto editor = makeEditor();
    EXPECT_TRUE(editor->emptyState()->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->addButtons()->isVisibleTo(editor.get()));
    // Measured and not assumed to be zero, since the manager may hold alerts that do not belong to
    // this device.
    const std::size_t before = stored().size();

    editor->addLowBatteryButton()->click();
    EXPECT_FALSE(editor->emptyState()->isVisibleTo(editor.get()));
    // The add buttons are gone while a draft is open, so there can be only one draft at a time.
    // They return once it is saved or discarded.
    EXPECT_FALSE(editor->addButtons()->isVisibleTo(editor.get()));
    ASSERT_EQ(editor->cards().size(), 1u);
    DeviceAlertCard* draft = editor->draftCard();
    EXPECT_TRUE(draft->isExpanded());
    EXPECT_EQ(draft->deleteButton()->look().toolTip, QStringLiteral("Discard this draft"));
    EXPECT_EQ(draft->saveButton()->objectName(), QStringLiteral("saveDraftButton"));
    EXPECT_EQ(stored().size(), before) << "a draft is not stored";

    // Marks the place in the log so that the line found later must come from this save.
    harness.markLog();
    draft->editPercentage(20);
    draft->saveButton()->click();
    // Saving replaces the draft card by a card for the stored alert. `draft` must not be used
    // after this point; the checks below fetch the card anew.
    flush();
    ASSERT_EQ(stored().size(), before + 1);
    EXPECT_EQ(stored().back().percentage, 20);
    EXPECT_EQ(stored().back().deviceIdentifier, QStringLiteral("mock:mouse"));
    EXPECT_TRUE(harness.newLogLines().contains(QStringLiteral("Alerts saved to UserDefaults")));
    // The stored alert stays expanded under its own ID, so saving a draft does not fold away what
    // the user was editing. Saving a card that was already stored does collapse it.
    EXPECT_EQ(editor->expandedAlertID(), stored().back().id);
    ASSERT_EQ(editor->cards().size(), 1u);
    EXPECT_FALSE(editor->cards()[0]->isDraft());
    EXPECT_TRUE(editor->cards()[0]->isExpanded());
    EXPECT_TRUE(editor->addButtons()->isVisibleTo(editor.get()));
}

TEST_F(DeviceAlertEditorTest, DiscardingStoresNothingAndDeletingTheExpandedAlertCollapsesAll)
{
    auto editor = makeEditor();
    editor->addChargedButton()->click();
    editor->draftCard()->deleteButton()->click();
    flush();
    EXPECT_TRUE(editor->emptyState()->isVisibleTo(editor.get()));
    EXPECT_TRUE(devicespage::deviceAlerts(stored(), mouse).empty());

    BatteryAlert a = alertOf(AlertType::lowBattery, 20, QStringLiteral("mock:mouse"));
    BatteryAlert b = alertOf(AlertType::charged, 90, QStringLiteral("mock:mouse"));
    // Stored after the editor was built, so the list has to follow the manager. The alert for the
    // keyboard is there to be filtered out.
    store({a, b, alertOf(AlertType::lowBattery, 30, QStringLiteral("mock:keyboard"))});
    ASSERT_EQ(editor->cards().size(), 2u) << "only this device's alerts";
    // Expands the second card, b, so that deleting the first one tests whether expansion follows
    // the alert's ID and not its position.
    editor->cards()[1]->expandButton()->click();
    EXPECT_EQ(editor->expandedAlertID(), b.id);
    harness.markLog();
    editor->cards()[0]->deleteButton()->click();
    flush();
    EXPECT_EQ(editor->expandedAlertID(), b.id) << "deleting a collapsed alert keeps the expanded one";
    EXPECT_TRUE(harness.newLogLines().contains(QStringLiteral("--- AlertManager State (after deleting alert) ---")));
    // With the first alert gone, index 0 now means b, the expanded one. The card has to be fetched
    // again after the flush because the earlier list is out of date.
    editor->cards()[0]->deleteButton()->click();
    flush();
    EXPECT_FALSE(editor->expandedAlertID());
    EXPECT_TRUE(editor->emptyState()->isVisibleTo(editor.get()));
}

TEST_F(DeviceAlertEditorTest, AStoredCardEditsItsCopyUntilSaveAndKeepsItAgainstOutsideChanges)
{
    store({alertOf(AlertType::lowBattery, 20, QStringLiteral("mock:mouse"))});
    auto editor = makeEditor();
    DeviceAlertCard* card = editor->cards()[0];
    EXPECT_EQ(card->summaryText(), QStringLiteral("Top of Screen"));
    // The editor is expanded first because the save button and swatches are part of the open card.
    // There is no save button until something changes.
    card->expandButton()->click();
    EXPECT_EQ(card->expandButton()->look().symbol, "chevron.up"_sym);
    EXPECT_EQ(card->saveButton(), nullptr);
    EXPECT_EQ(card->swatch(AlertColor::green), nullptr) << "low battery offers red and orange";
    EXPECT_EQ(card->slider()->lower(), 1);
    EXPECT_EQ(card->slider()->upper(), 50);

    card->swatch(AlertColor::red)->click();
    // Any click on a swatch marks the card as changed, without comparing old and new values. From
    // then on the save button takes the place of the collapse button, so edits cannot be folded
    // away unsaved.
    EXPECT_TRUE(card->hasUnsavedChanges()) << "the colour already chosen still counts as a change";
    ASSERT_NE(card->saveButton(), nullptr);
    EXPECT_EQ(card->expandButton(), nullptr) << "no collapse until saved";
    card->editPosition(AlertPosition::center);
    card->glowSwitch()->click();

    // Changed elsewhere while this card has unsaved edits: the copy stays.
    BatteryAlert elsewhere = stored().back();
    elsewhere.percentage = 35;
    harness.manager->updateAlert(elsewhere);
    EXPECT_EQ(card->editingAlert().percentage, 20);
    EXPECT_EQ(card->editingAlert().position, AlertPosition::center);

    // Saving writes the whole edited copy. The 35 % set elsewhere in the meantime is overwritten
    // by the card's 20 %, so the last save wins.
    card->saveButton()->click();
    EXPECT_FALSE(card->hasUnsavedChanges());
    EXPECT_FALSE(editor->expandedAlertID()) << "saving collapses";
    EXPECT_EQ(stored().back().position, AlertPosition::center);
    EXPECT_EQ(stored().back().percentage, 20);
    EXPECT_EQ(card->summaryLabel()->text(), QStringLiteral("Center of Screen \u2022 Glow"));

    // Read again after the save, so that the update carries the new position and glow. With the
    // older copy it would put the former position back.
    elsewhere = stored().back();
    elsewhere.percentage = 40;
    harness.manager->updateAlert(elsewhere);
    EXPECT_EQ(card->editingAlert().percentage, 40) << "without unsaved edits the copy follows";
    EXPECT_EQ(card->badge()->text(), QStringLiteral("40%"));
}

TEST_F(DeviceAlertEditorTest, TestShowsTheDeviceToastWithTheEditedAlertAndPlaysItsSound)
{
    auto editor = makeEditor();
    editor->addChargedButton()->click();
    DeviceAlertCard* draft = editor->draftCard();
    EXPECT_EQ(draft->slider()->lower(), 50);
    // The slider works with fractions but alerts hold whole percents, and the value is cut off,
    // not rounded: 95.7 becomes 95, in the preview line as well as in the toast.
    draft->editPercentage(95.7);
    draft->swatch(AlertColor::yellow)->click();
    draft->editPosition(AlertPosition::center);
    EXPECT_EQ(draft->previewPanel()->statusText(), QStringLiteral("95% Charged"));
    // Testing uses the card's unsaved copy: the toast carries yellow and the centre position
    // although neither has been stored, and the draft still counts as unsaved afterwards.
    draft->previewPanel()->testButton()->click();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].deviceID, QStringLiteral("mock:mouse"));
    EXPECT_EQ(toasts[0].percent, 95);
    EXPECT_EQ(toasts[0].alert.color, AlertColor::yellow);
    EXPECT_EQ(toasts[0].alert.position, AlertPosition::center);
    EXPECT_EQ(played().size(), 1) << "the draft's success sound";
    EXPECT_TRUE(draft->hasUnsavedChanges());

    draft->soundPicker()->choose(AlertSound::noSound());
    EXPECT_EQ(draft->editingAlert().soundFilename, QString());
    EXPECT_FALSE(draft->summaryText().contains(QStringLiteral("Sound")));
    // Calls the test directly instead of through the button. The second toast appears as before
    // while the count of played sounds stays at one, so an empty file name silences the test
    // without stopping it.
    draft->testAlert();
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_EQ(played().size(), 1) << "no sound plays for No Sound";
}

TEST_F(DeviceAlertEditorTest, AlertsUnderAnAliasAreListedAndTheMacsAreNot)
{
    // Must happen before the editor is built. The second alert stored below has no device
    // identifier, which makes it one of the Mac's own.
    mouse.aliasIDs.insert(QStringLiteral("hid:mouse"));
    store({alertOf(AlertType::lowBattery, 20, QStringLiteral("hid:mouse")), alertOf(AlertType::lowBattery, 15)});
    auto editor = makeEditor();
    ASSERT_EQ(editor->cards().size(), 1u);
    EXPECT_EQ(editor->cards()[0]->alert().deviceIdentifier, QStringLiteral("hid:mouse"));
}

} // namespace

namespace {

TEST(FAQRowMotion, TheChevronTurnsOverAFifthOfASecondBothWaysAndTheWholeLineToggles)
{
    // Time moves only when the test advances it, so the positions halfway through the turn can be
    // checked without waiting. The clock works on the scheduler, which therefore comes first.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    FAQRow row(QStringLiteral("Can I see *my* Apple Watch battery?"),
               QStringLiteral("Yes, see [the page](ambrel://settings).\n\n• one"));
    row.resize(500, 200);
    row.show();
    // A press in the padding, far from the text, toggles too.
    QAbstractButton* line = row.questionButton();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 4, 3));
    EXPECT_TRUE(row.isExpanded());
    // Checked before the clock moves: the answer appears at once and only the chevron takes time.
    EXPECT_TRUE(row.answerLabel()->isVisibleTo(&row));
    clock.advance(std::chrono::milliseconds(100));
    // Halfway through 200 ms the turn must be neither at its start nor at its end. The wide range
    // leaves room for an easing curve.
    EXPECT_GT(row.chevronTurn(), 0.2);
    EXPECT_LT(row.chevronTurn(), 0.8);
    // Brings the total to 220 ms, past the end, where the value has to be exactly 1 and not
    // overshoot.
    clock.advance(std::chrono::milliseconds(120));
    EXPECT_DOUBLE_EQ(row.chevronTurn(), 1.0);
    EXPECT_TRUE(row.answerLabel()->text().contains(QStringLiteral("<a href=\"ambrel://settings\"")));

    line->click();
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_GT(row.chevronTurn(), 0.2);
    // Runs the closing turn to its end. Only then are the resting position and the hidden answer
    // checked.
    clock.settle();
    EXPECT_DOUBLE_EQ(row.chevronTurn(), 0.0);
    EXPECT_FALSE(row.answerLabel()->isVisibleTo(&row));
    // The asterisks stay in the question, while the link in the answer became HTML: only answers
    // go through the Markdown conversion.
    EXPECT_EQ(line->text(), QStringLiteral("Can I see *my* Apple Watch battery?")) << "a question shows as typed";
}

} // namespace

namespace {

TEST_F(DeviceAlertEditorTest, TheOptionTitlesShareOneBaselineAndTheControlsOneMiddle)
{
    auto editor = makeEditor();
    editor->addLowBatteryButton()->click();
    DeviceAlertCard* card = editor->draftCard();
    ASSERT_NE(card, nullptr);
    // Gives the editor the height it asks for, so spare space cannot stretch the rows. Posted
    // events and the explicit activate then finish the layout; positions read earlier could be out
    // of date.
    editor->resize(484, editor->sizeHint().height());
    QCoreApplication::sendPostedEvents();
    card->layout()->activate();

    QStringList titles;
    std::set<int> baselines;
    for (const QLabel* title : card->findChildren<QLabel*>(QStringLiteral("optionTitle"))) {
        titles << title->text();
        // Finds the baseline of text centred in its label, in the card's coordinates. With
        // contents 20 high, a font height of 16 and an ascent of 12, it lies (20 - 16) / 2 + 12 =
        // 14 below the top of the contents. Equal values collapse in the set, so one entry means
        // one shared line.
        baselines.insert(title->mapTo(card, QPoint(0, 0)).y() + title->contentsRect().top() +
                         (title->contentsRect().height() - QFontMetrics(title->font()).height()) / 2 +
                         QFontMetrics(title->font()).ascent());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Color"), QStringLiteral("Sound"), QStringLiteral("Position"),
                                   QStringLiteral("Border Glow"), QStringLiteral("Persistent")}));
    EXPECT_EQ(baselines.size(), 1u) << "the titles sit on one line";

    const auto* grid = card->findChild<QGridLayout*>(QStringLiteral("optionsRow"));
    ASSERT_NE(grid, nullptr);
    std::set<int> middles;
    for (int column = 0; column < grid->columnCount(); ++column) {
        QLayoutItem* item = grid->itemAtPosition(1, column);
        // Row 1 may have empty cells or items that are no widgets, such as spacers; neither has a
        // middle to compare.
        if (item == nullptr || item->widget() == nullptr) continue;
        const QWidget* control = item->widget();
        // Twice the middle, so that it stays a whole number: top 5 and height 22 give 32, top 5
        // and height 21 give 31.
        middles.insert(control->mapTo(card, QPoint(0, 0)).y() * 2 + control->height());
    }
    // Has to be fatal, since the comparison below dereferences both ends of the set and an empty
    // one has none.
    ASSERT_FALSE(middles.empty());
    // In half points: a control of odd height centred in an even row sits half a point off.
    EXPECT_LE(*middles.rbegin() - *middles.begin(), 1) << "the controls are centred on one line";
}

} // namespace
