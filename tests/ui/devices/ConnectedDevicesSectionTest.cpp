/*
 * Tests the connected devices section as a widget: when it is expanded, what its body lists, how
 * the nudge and refresh button behave, and how it draws in light and dark. The fixture supplies
 * defaults in a temporary home, a manual scheduler, a device service fed by hand and a permission
 * answer that tests can change. Tests act through clicks, a posted shortcut or show, then read
 * widgets, stored flags or log messages. The section reads the permission only at certain moments,
 * so the order of changing authorization and calling show or click matters.
 */
#include "ui/devices/ConnectedDevicesSection.h"

#include "foundation/KeyboardShortcut.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/DeviceServiceFixture.h"
#include "support/LogLines.h"
#include "support/PictureChecks.h"
#include "support/SectionPanel.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/devices/DeviceRowView.h"
#include "ui/kit/SectionDragFlag.h"

#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace devices;
using namespace foundation;
using namespace kit;
using namespace devicesui;

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Name, id and alias are all the same, so devices with different names count as different ones.
// The result is connected and read live; tests that need a last seen device change the flags
// afterwards.
BluetoothDevice device(const char* name, std::optional<std::int64_t> percent)
{
    BluetoothDevice d;
    d.id = QString::fromUtf8(name);
    d.name = QString::fromUtf8(name);
    d.aliasIDs = {d.id};
    // A battery even without a level: the service drops devices that have none.
    d.batteries = {{BluetoothBattery::Slot::single,
                    percent ? std::optional<int>(static_cast<int>(*percent)) : std::nullopt, false, false}};
    d.isConnected = true;
    d.isReadingLive = true;
    return d;
}

TEST(ConnectedDevicesExpansionTest, ShowsExpandedAndTogglesByTheStoredFlagsAndTheDesktopHint)
{
    struct Case {
        const char* name;
        ConnectedDevicesExpansion before; // isExpanded, userToggled, autoExpandOnDesktop
        bool showsExpanded;
        bool expandedAfterToggle;
    };
    // On a desktop the stored flag counts only once the user has toggled. A toggle flips what is
    // shown, not what is stored: {false, false, true} shows expanded, so toggling keeps isExpanded
    // false, sets userToggled, and the section then shows collapsed.
    const Case cases[] = {
        {"laptop, defaults", {true, false, false}, true, false},
        {"laptop, collapsed", {false, true, false}, false, true},
        {"desktop, never toggled, stored collapsed", {false, false, true}, true, false},
        {"desktop, never toggled, stored expanded", {true, false, true}, true, false},
        {"desktop, toggled, collapsed", {false, true, true}, false, true},
        {"desktop, toggled, expanded", {true, true, true}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.before.showsExpanded(), c.showsExpanded);
        // The case is const, so toggled has to hand back a new value; writing it to the defaults
        // is left to the section.
        const ConnectedDevicesExpansion after = c.before.toggled();
        EXPECT_TRUE(after.userToggled);
        EXPECT_EQ(after.isExpanded, c.expandedAfterToggle);
        EXPECT_EQ(after.showsExpanded(), c.expandedAfterToggle) << "a toggle always changes what shows";
    }
}

class ConnectedDevicesSectionTest : public testing::Test {
protected:
    // Both lambdas capture the fixture and run when the section calls them, so a later change to
    // authorization reaches an existing section at its next read. URLs are only recorded, not
    // opened.
    ConnectedDevicesSection::Dependencies dependencies()
    {
        return {devices.service,
                defaults,
                notifications,
                scheduler,
                [this] { return authorization; },
                [this](const QUrl& url) { opened << url.toString(); }};
    }
    // The desktop hint makes a section that was never toggled show expanded whatever is stored.
    std::unique_ptr<ConnectedDevicesSection> make(bool desktop)
    {
        return std::make_unique<ConnectedDevicesSection>(dependencies(), desktop);
    }
    // Counts requests by their log message, so it depends on the exact wording of that message.
    int refreshRequests()
    {
        return static_cast<int>(
            testing_support::loggedMessages(log).count(QStringLiteral("Bluetooth devices: manual refresh requested")));
    }
    // An empty result means that nothing was written under the key, which tests use to show that
    // an action stored nothing.
    std::optional<platform::Value> stored(const char* key) const { return defaults.object(QString::fromLatin1(key)); }
    // Posts the notification directly, so no key press or keyboard focus is involved.
    void toggleByShortcut() { notifications.post(QString::fromLatin1(ambrelShortcutToggleDevices)); }

    // Members are built in this order and destroyed in reverse, so the device service goes before
    // the defaults, scheduler and log it was given. Sections are locals of the tests and go before
    // all of these.
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    DeviceServiceFixture devices{defaults, scheduler, log};
    BluetoothAuthorization authorization = BluetoothAuthorization::allowedAlways;
    QStringList opened;
};

TEST_F(ConnectedDevicesSectionTest, OnADesktopTheFirstShortcutCollapsesWhateverWasStored)
{
    // Stored as collapsed, the case in which the desktop rule and the stored flag disagree.
    defaults.set(QString::fromLatin1(ConnectedDevicesSection::kExpanded.name), platform::Value(false));
    auto section = make(true);
    EXPECT_TRUE(section->isExpanded()) << "auto-expanded before any toggle";

    toggleByShortcut();
    EXPECT_FALSE(section->isExpanded());
    EXPECT_EQ(section->lastTransition(), std::nullopt) << "collapsing is not animated";
    EXPECT_EQ(stored(ConnectedDevicesSection::kUserToggled.name), platform::Value(true));
    // The same value as before the toggle: it is userToggled that changed, and this makes the
    // stored flag count.
    EXPECT_EQ(stored(ConnectedDevicesSection::kExpanded.name), platform::Value(false));

    toggleByShortcut();
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(section->lastTransition(), Motion::sectionExpand());
    EXPECT_EQ(stored(ConnectedDevicesSection::kExpanded.name), platform::Value(true));
}

TEST_F(ConnectedDevicesSectionTest, OnALaptopItStartsExpandedAndTheHeaderCollapsesIt)
{
    auto section = make(false);
    EXPECT_TRUE(section->isExpanded()) << "the stored setting defaults to expanded";
    EXPECT_EQ(section->title(), QStringLiteral("Connected Devices"));

    section->header()->click();
    EXPECT_FALSE(section->isExpanded());
    EXPECT_EQ(stored(ConnectedDevicesSection::kUserToggled.name), platform::Value(true));
    EXPECT_EQ(stored(ConnectedDevicesSection::kExpanded.name), platform::Value(false));
}

TEST_F(ConnectedDevicesSectionTest, HeaderClicksWaitForTheDragToEndWhileTheShortcutStillActs)
{
    auto section = make(false);
    SectionDragFlag drag;
    section->setSectionDragFlag(&drag);
    drag.beginDrag();
    section->header()->click();
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(stored(ConnectedDevicesSection::kUserToggled.name), std::nullopt) << "nothing written";

    toggleByShortcut();
    EXPECT_FALSE(section->isExpanded());

    // The flag stays set until the reset delay has passed on the scheduler, so the next click is
    // tried only after advancing by that delay.
    drag.scheduleReset(scheduler);
    scheduler.advance(std::chrono::milliseconds(SectionDragFlag::kResetDelayMs));
    section->header()->click();
    EXPECT_TRUE(section->isExpanded());
}

// The body as read from the top: rows by name, the sub-header, dividers and the nudge.
QStringList bodyOutline(const ConnectedDevicesSection& section)
{
    QStringList out;
    // Parts are found by object name, so renaming a widget in the section changes what this reader
    // sees.
    const QWidget* list = section.findChild<QWidget*>(QStringLiteral("list"));
    // Unlike isVisible, isHidden on a child doesn't depend on its parents being shown, so the
    // outline can be read before the section is.
    if (!list || list->isHidden()) return {QStringLiteral("empty state")};
    // Children come in the order they were added, not by position, so the outline matches the
    // screen only while the section keeps the two the same.
    for (const QObject* child : list->children()) {
        const QString name = child->objectName();
        // The nudge's divider is told apart by name before the general divider check, so it prints
        // as == and not as --. Children that match nothing, such as a layout, are left out.
        if (const auto* row = qobject_cast<const DeviceRowView*>(child))
            out << row->device().name;
        else if (name == QLatin1String("lastSeenHeader"))
            out << child->findChild<QLabel*>()->text();
        else if (name == QLatin1String("nudgeDivider"))
            out << QStringLiteral("==");
        else if (name == QLatin1String("permissionNudge"))
            out << QStringLiteral("nudge: ") + child->findChild<QLabel*>(QStringLiteral("nudgeTitle"))->text();
        else if (dynamic_cast<const SectionDivider*>(child))
            out << QStringLiteral("--");
    }
    return out;
}

TEST_F(ConnectedDevicesSectionTest, ListsLiveDevicesThenTheLastSeenOnesOrTheEmptyState)
{
    auto section = make(false);
    section->show();
    EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("emptyTitle"))->text(),
              QStringLiteral("No devices connected"));

    BluetoothDevice earlier = device("Keyboard", 60), later = device("Trackpad", 30), inRange = device("iPad", 50);
    const QDateTime now = scheduler.now();
    for (BluetoothDevice* d : {&earlier, &later, &inRange})
        d->isReadingLive = false;
    // The iPad stays connected: having no live reading is enough to put it under the last seen
    // header.
    earlier.isConnected = later.isConnected = false;
    // Two hours, two minutes and ten minutes ago, so the list must run Trackpad, iPad, Keyboard
    // whatever order they are passed in.
    earlier.lastSeen = now.addSecs(-7200);
    later.lastSeen = now.addSecs(-120);
    inRange.lastSeen = now.addSecs(-600);
    // The live devices keep their order from this list, and AirPods Pro stays among them even
    // without a level.
    devices.show({device("Magic Mouse", 42), earlier, device("AirPods Pro", std::nullopt), later, inRange});
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
    EXPECT_EQ(bodyOutline(*section),
              QStringList({QStringLiteral("Magic Mouse"), QStringLiteral("--"), QStringLiteral("AirPods Pro"),
                           QStringLiteral("LAST SEEN"), QStringLiteral("Trackpad"), QStringLiteral("--"),
                           QStringLiteral("iPad"), QStringLiteral("--"), QStringLiteral("Keyboard")}));

    // This list replaces the earlier one, so the old rows and the sub-header have to disappear
    // again.
    devices.show({device("Magic Mouse", 42)});
    EXPECT_EQ(bodyOutline(*section), QStringList({QStringLiteral("Magic Mouse")})) << "no stale device, no sub-header";
}

TEST_F(ConnectedDevicesSectionTest, WithoutThePermissionANudgeFollowsTheRows)
{
    authorization = BluetoothAuthorization::notDetermined;
    auto section = make(false);
    // The section hasn't been shown yet, so this body rests on the permission read while it was
    // built.
    EXPECT_EQ(bodyOutline(*section), QStringList({QStringLiteral("nudge: See all your connected devices")}))
        << "no divider above a nudge without rows";

    authorization = BluetoothAuthorization::denied;
    devices.show({device("Magic Mouse", 42), device("Keyboard", 80)});
    section->show(); // the permission is read again each time the card shows
    EXPECT_EQ(bodyOutline(*section),
              QStringList({QStringLiteral("Magic Mouse"), QStringLiteral("--"), QStringLiteral("Keyboard"),
                           QStringLiteral("=="), QStringLiteral("nudge: Bluetooth permission needed")}));
    EXPECT_TRUE(section->findChild<QAbstractButton*>(QStringLiteral("nudgeButton"))->property("showsGear").toBool());

    // Monitoring off drops the readers' devices; what stays visible then (mock devices) asks for nothing.
    devices.service.setIsEnabled(false);
    devices.show({device("Magic Mouse", 42), device("Keyboard", 80)});
    EXPECT_EQ(bodyOutline(*section),
              QStringList({QStringLiteral("Magic Mouse"), QStringLiteral("--"), QStringLiteral("Keyboard")}))
        << "monitoring off asks for nothing";
}

TEST_F(ConnectedDevicesSectionTest, DeniedOpensTheBluetoothPrivacyPaneOtherwiseThePermissionIsReadAgain)
{
    authorization = BluetoothAuthorization::denied;
    auto section = make(false);
    section->findChild<QAbstractButton*>(QStringLiteral("nudgeButton"))->click();
    EXPECT_EQ(
        opened,
        QStringList({QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Bluetooth")}));

    authorization = BluetoothAuthorization::notDetermined;
    // Showing the section takes in the undetermined answer; the change on the next line goes
    // unseen until the click.
    section->show();
    authorization = BluetoothAuthorization::allowedAlways; // the user answered the system's prompt
    // While the permission was last read as undetermined, the button opens no URL. The answer read
    // after the click is allowed, so the nudge gives way to the empty state.
    section->findChild<QAbstractButton*>(QStringLiteral("nudgeButton"))->click();
    EXPECT_EQ(opened.size(), 1) << "nothing more opened";
    EXPECT_EQ(section->bluetoothAuthorization(), BluetoothAuthorization::allowedAlways);
    EXPECT_EQ(bodyOutline(*section), QStringList({QStringLiteral("empty state")}));
}

TEST_F(ConnectedDevicesSectionTest, HideSwitchesMonitoringOffAndTheEmptyCardGoes)
{
    authorization = BluetoothAuthorization::notDetermined;
    auto section = make(false);
    section->show();
    // Hide turns off the service itself and stores the setting. With no device left to list, the
    // card goes as well.
    section->findChild<QAbstractButton*>(QStringLiteral("nudgeHide"))->click();
    EXPECT_FALSE(devices.service.isEnabled());
    EXPECT_EQ(defaults.object(QStringLiteral("bluetoothMonitoringEnabled")), platform::Value(false));
    EXPECT_FALSE(section->content().drawsCard);
    EXPECT_TRUE(section->card()->isHidden());
    EXPECT_EQ(section->sizeHint().height(), 0) << "no space left above a card that is not drawn";

    // With no card drawn, a toggle would change a setting without any visible effect, so the flag
    // must stay unwritten.
    toggleByShortcut();
    EXPECT_EQ(stored(ConnectedDevicesSection::kUserToggled.name), std::nullopt) << "the shortcut does nothing";
}

TEST_F(ConnectedDevicesSectionTest, RefreshResetsRunAtTheirOwnTimesWhateverLaterClicksDo)
{
    auto section = make(false);
    // Counting from this click, the press ends by 120 ms and the highlight at 900 ms. The second
    // click comes at 500 ms, with its own highlight reset due at 1400 ms. The steps add up to
    // those moments: 120 + 380 = 500, + 399 = 899, + 1 = 900, + 500 = 1400.
    section->refresh();
    EXPECT_TRUE(section->refreshPressed());
    EXPECT_TRUE(section->refreshHighlighted());
    scheduler.advance(std::chrono::milliseconds(120));
    EXPECT_FALSE(section->refreshPressed());
    EXPECT_TRUE(section->refreshHighlighted());

    scheduler.advance(std::chrono::milliseconds(380)); // 0.5 s after the first click
    section->refresh();
    // The second click makes a request of its own although the highlight of the first is still on.
    EXPECT_EQ(refreshRequests(), 2);
    scheduler.advance(std::chrono::milliseconds(399));
    EXPECT_TRUE(section->refreshHighlighted());
    scheduler.advance(std::chrono::milliseconds(1)); // 0.9 s after the first click
    EXPECT_FALSE(section->refreshHighlighted()) << "the first click's reset is not pushed back";
    scheduler.advance(std::chrono::milliseconds(500)); // the second click's reset finds it off
    EXPECT_FALSE(section->refreshHighlighted());

    section->refresh();
    // Destroyed while its resets are pending, so a callback that still used the section would
    // touch freed memory once the clock moves on.
    section.reset();
    scheduler.advance(std::chrono::seconds(1)); // pending resets of a closed dropdown touch nothing
}

TEST_F(ConnectedDevicesSectionTest, TheRefreshButtonShowsOnlyOverAnOpenHeaderWithMonitoringOn)
{
    // settle on this clock brings the fades to their end, so the checks see the final state and
    // not a half faded button.
    AnimationTestClock clock(scheduler);
    auto section = make(false);
    section->show();
    QAbstractButton* button = section->refreshButton();
    const auto hover = [&](bool in) {
        // Enter and leave events are sent by hand, which keeps the test independent of where the
        // real pointer is.
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(section->header(), &event);
        clock.settle();
    };
    EXPECT_TRUE(button->isHidden());
    hover(true);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Refresh"));
    hover(false);
    EXPECT_TRUE(button->isHidden()) << "faded out";

    devices.service.setIsEnabled(false);
    // Without a device the body would close too, and the missing button would no longer show that
    // monitoring alone removes it.
    devices.show({device("Magic Mouse", 42)});
    hover(true);
    EXPECT_TRUE(section->isExpanded()) << "a visible device keeps the list";
    EXPECT_TRUE(button->isHidden()) << "no refresh while monitoring is off";
}

TEST_F(ConnectedDevicesSectionTest, WithMonitoringOffAndNoDeviceTheBodyStaysClosed)
{
    // Switched off before the section exists, so the first check covers the state found at
    // construction; the later ones cover changes to a living section.
    devices.service.setIsEnabled(false);
    auto section = make(false);
    section->show();
    // Closed although the stored flag defaults to expanded, because there is neither a device nor
    // monitoring to show a body for.
    EXPECT_FALSE(section->isExpanded());

    devices.show({device("Magic Mouse", 42)});
    EXPECT_TRUE(section->isExpanded()) << "a listed device shows the body";
    devices.show({});
    // The device is gone again, so only monitoring can hold the body open here.
    devices.service.setIsEnabled(true);
    EXPECT_TRUE(section->isExpanded()) << "monitoring on shows the body";
}

// Drawn in the panel: each state shows ink over the material, three devices take more room than none and none
// more than the closed section, and the dark appearance draws it dark.
TEST_F(ConnectedDevicesSectionTest, PictureGrowsWithItsStateInEitherAppearance)
{
    int heights[2][3] = {}; // [dark][state]
    double lightness[2][3] = {};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Turns the scheme into an array index: 0 for light, 1 for dark.
        const int dark = scheme == ColorScheme::dark;
        // Ordered by expected height, since the checks after the loops compare each state with the
        // one before it.
        const struct {
            const char* name;
            bool expanded;
            std::vector<BluetoothDevice> devices;
        } states[] = {
            {"collapsed", false, {}},
            {"empty", true, {}},
            {"devices", true, {device("Magic Keyboard", 87), device("AirPods Pro", 40), device("Mouse", {})}},
        };
        for (int i = 0; i < 3; ++i) {
            const auto& state = states[i];
            // The flag and the devices are set before the section is built, so the picture shows a
            // starting state and not a change. For the collapsed state of the dark pass, show also
            // clears the three devices left by the light one.
            defaults.set(QString::fromLatin1(ConnectedDevicesSection::kExpanded.name), platform::Value(state.expanded));
            devices.show(state.devices);
            SectionPanel panel(scheme);
            // The panel's window is the parent, so Qt's ownership takes care of deleting the
            // section and the test must not.
            panel.add(new ConnectedDevicesSection(dependencies(), false, &panel.window()));
            const QImage picture = panel.picture();
            // Catches a blank picture, which the height comparisons alone could let through.
            EXPECT_GT(inkShare(SectionPanel::sections(picture), SectionPanel::backdrop(picture)), 0.01)
                << "nothing drawn: " << state.name;
            heights[dark][i] = picture.height();
            lightness[dark][i] = meanLightness(picture);
        }
    }
    for (const int dark : {0, 1}) {
        EXPECT_GT(heights[dark][1], heights[dark][0]) << "dark " << dark;
        EXPECT_GT(heights[dark][2], heights[dark][1]) << "dark " << dark;
    }
    // Each state is compared with itself in the other scheme and must be darker by more than 60,
    // so a slight difference isn't enough.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(lightness[1][i], lightness[0][i] - 60) << i;
}

} // namespace

// Every part at once in either appearance, saved for a look: live rows with earbud slots, the "Last seen" list with
// a phone's lock hint, and the nudge of a denied permission below them.
TEST_F(ConnectedDevicesSectionTest, RowsLastSeenAndNudgeDrawInEitherAppearance)
{
    // These three go in through the service's mock settings, while the phone and keyboard below go
    // through the fixture's show.
    for (const char* mock : {"mock:airpods", "mock:mouse", "mock:mx"})
        devices.service.setMockSetting(QString::fromLatin1(mock),
                                       BluetoothDeviceService::mockDevice(QString::fromLatin1(mock)));
    BluetoothDevice phone = device("Maya's iPhone", 54), keyboard = device("Keyboard", 81);
    phone.kind = DeviceKind::iPhone;
    // The phone stays connected and only lacks a live reading, while the keyboard is disconnected
    // too. Both belong in the last seen list, four minutes and just over two hours back.
    phone.isReadingLive = false;
    phone.lastSeen = scheduler.now().addSecs(-240);
    keyboard.isConnected = keyboard.isReadingLive = false;
    keyboard.lastSeen = scheduler.now().addSecs(-7500);
    devices.show({phone, keyboard});
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const bool dark = scheme == ColorScheme::dark;
        // Index 1 holds the height for the denied answer and 0 the one for allowed, so their
        // difference is the room the nudge takes.
        int heights[2] = {};
        for (const BluetoothAuthorization answer :
             {BluetoothAuthorization::allowedAlways, BluetoothAuthorization::denied}) {
            // Changed before the section is built, which reads the answer while it sets itself up.
            authorization = answer;
            SectionPanel panel(scheme);
            panel.add(new ConnectedDevicesSection(dependencies(), false, &panel.window()));
            const QImage picture = panel.picture();
            heights[answer == BluetoothAuthorization::denied] = picture.height();
            // Only the denied picture holds every part, so only that one is saved. If the folder
            // can't be made, saving is skipped and the height check still runs.
            if (answer == BluetoothAuthorization::denied && QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR)))
                picture.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/connected-devices-%1.png")
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        EXPECT_GT(heights[1], heights[0] + 60) << "the nudge takes its room below the rows";
    }
}
