/*
 * Checks the connected devices section from its expansion rule up to its drawn picture.
 * ConnectedDevicesExpansion is tested alone as a value; the section then has to apply the same
 * rule through the header, the shortcut and the stored settings. The device service, the defaults
 * and the notification centre are shared between the test and the section, so a test drives the
 * section by changing them and reads the result from the widget or from the stored keys. Whether
 * the machine is a desktop is passed in, so both variants run anywhere.
 */
#include "ui/devices/ConnectedDevicesSection.h"

#include "SectionPanel.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/DeviceServiceFixture.h"
#include "support/LogLines.h"
#include "support/PictureChecks.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/SectionDragFlag.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Builds a connected device whose id is its name, so two devices in one list need different names.
// Without a percent the battery stays but has no level, which the section shows as a dash.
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
    // The section shows expanded when the stored flag says so, or on a desktop as long as the user
    // has never toggled. A toggle reverses what shows, not the stored flag: for a desktop that is
    // untouched and stored collapsed, the stored false shows as true, so the toggle stores false
    // again and the section closes. Reversing the stored flag would leave it open.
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
        // The toggle returns a new value and leaves the one it started from unchanged.
        const ConnectedDevicesExpansion after = c.before.toggled();
        EXPECT_TRUE(after.userToggled);
        EXPECT_EQ(after.isExpanded, c.expandedAfterToggle);
        EXPECT_EQ(after.showsExpanded(), c.expandedAfterToggle) << "a toggle always changes what shows";
    }
}

class ConnectedDevicesSectionTest : public testing::Test {
protected:
    // Builds the section over the fixture's shared services. Defaults that should shape its first
    // state must be set before this call.
    std::unique_ptr<ConnectedDevicesSection> make(bool desktop)
    {
        return std::make_unique<ConnectedDevicesSection>(devices.service, defaults, notifications, desktop,
                                                         BluetoothAuthorization::allowedAlways);
    }
    // An empty result means the key was never written, which is different from a stored false.
    std::optional<platform::Value> stored(const char* key) const { return defaults.object(QString::fromLatin1(key)); }
    void toggleByShortcut() { notifications.post(QString::fromLatin1(ambrelShortcutToggleDevices)); }

    // The order matters: the defaults file lies in the temporary home, and the device fixture is
    // built on the defaults, the scheduler and the log above it.
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    DeviceServiceFixture devices{defaults, scheduler, log};
};

TEST_F(ConnectedDevicesSectionTest, OnADesktopTheFirstShortcutCollapsesWhateverWasStored)
{
    // Stored as collapsed, yet the desktop hint wins until the user toggles.
    defaults.set(QString::fromLatin1(ConnectedDevicesSection::kExpanded.name), platform::Value(false));
    auto section = make(true);
    EXPECT_TRUE(section->isExpanded()) << "auto-expanded before any toggle";

    toggleByShortcut();
    EXPECT_FALSE(section->isExpanded());
    EXPECT_EQ(section->lastTransition(), std::nullopt) << "collapsing is not animated";
    // Both keys are written: the first switches off the desktop hint for good, so that from now on
    // the second one decides.
    EXPECT_EQ(stored(ConnectedDevicesSection::kUserToggled.name), platform::Value(true));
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

    // The section was showing expanded by default, so the first click stores false along with the
    // mark that the user has toggled.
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
    // While the drag lasts a header click has no effect at all: the section stays open and the
    // user-toggled mark is not written, which would otherwise count as a choice.
    drag.beginDrag();
    section->header()->click();
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(stored(ConnectedDevicesSection::kUserToggled.name), std::nullopt) << "nothing written";

    toggleByShortcut();
    EXPECT_FALSE(section->isExpanded());

    // The drag flag clears after its delay, so the scheduler is moved by that much. The shortcut
    // closed the section during the drag, and the click now opens it.
    drag.scheduleReset(scheduler);
    scheduler.advance(std::chrono::milliseconds(SectionDragFlag::kResetDelayMs));
    section->header()->click();
    EXPECT_TRUE(section->isExpanded());
}

TEST_F(ConnectedDevicesSectionTest, ListsEachDeviceWithItsLowestPercentOrTheEmptyState)
{
    auto section = make(false);
    // isVisible() is true only when the whole chain of parents is shown, so the section has to be
    // on screen for the checks below.
    section->show();
    EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("emptyTitle"))->text(),
              QStringLiteral("No devices connected"));

    // The section is already showing when the list changes, so it has to replace its empty state
    // by rows on its own.
    devices.show({device("Magic Mouse", 42), device("AirPods Pro", std::nullopt)});
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
    const QList<QWidget*> rows = section->findChildren<QWidget*>(QStringLiteral("deviceRow"));
    ASSERT_EQ(rows.size(), 2);
    QStringList shown;
    // Name and percent are joined per row, so that one comparison covers the order of the rows and
    // which level belongs to which device.
    for (QWidget* row : rows)
        shown << row->findChild<QLabel*>(QStringLiteral("name"))->text() + u' ' +
                     row->findChild<QLabel*>(QStringLiteral("percent"))->text();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Magic Mouse 42%"), QStringLiteral("AirPods Pro —")}));
}

TEST_F(ConnectedDevicesSectionTest, WithMonitoringOffAndNoDeviceTheBodyStaysClosed)
{
    // The stored setting still says expanded. The body opens only if there is also something to
    // show: monitoring is on or at least one device is listed.
    devices.service.setIsEnabled(false);
    auto section = make(false);
    EXPECT_FALSE(section->isExpanded());

    devices.show({device("Magic Mouse", 42)});
    EXPECT_TRUE(section->isExpanded()) << "a listed device shows the body";
    // The list is emptied first, so that the last check rests on monitoring alone.
    devices.show({});
    devices.service.setIsEnabled(true);
    EXPECT_TRUE(section->isExpanded()) << "monitoring on shows the body";
}

// Drawn in the panel: each state shows ink over the material, three devices take more room than none and none
// more than the closed section, and the dark appearance draws it dark.
TEST_F(ConnectedDevicesSectionTest, PictureGrowsWithItsStateInEitherAppearance)
{
    // The second index follows the order of the states below: 0 collapsed, 1 empty, 2 with
    // devices.
    int heights[2][3] = {}; // [dark][state]
    double lightness[2][3] = {};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const int dark = scheme == ColorScheme::dark;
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
            // Both the flag and the list are set before the section is built, and in every round,
            // because the services are shared: the dark rounds start with the three devices that
            // the light ones left behind. As it is no desktop, the stored flag alone decides the
            // expansion.
            defaults.set(QString::fromLatin1(ConnectedDevicesSection::kExpanded.name), platform::Value(state.expanded));
            devices.show(state.devices);
            SectionPanel panel(scheme);
            panel.add(new ConnectedDevicesSection(devices.service, defaults, notifications, false,
                                                  BluetoothAuthorization::allowedAlways, &panel.window()));
            const QImage picture = panel.picture();
            EXPECT_GT(inkShare(SectionPanel::sections(picture), SectionPanel::backdrop(picture)), 0.01)
                << "nothing drawn: " << state.name;
            heights[dark][i] = picture.height();
            lightness[dark][i] = meanLightness(picture);
        }
    }
    // Heights are compared within one appearance, each state with the one before it.
    for (const int dark : {0, 1}) {
        EXPECT_GT(heights[dark][1], heights[dark][0]) << "dark " << dark;
        EXPECT_GT(heights[dark][2], heights[dark][1]) << "dark " << dark;
    }
    // Each state is compared with itself in the other appearance, by a margin too wide for small
    // rendering differences.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(lightness[1][i], lightness[0][i] - 60) << i;
}

} // namespace
