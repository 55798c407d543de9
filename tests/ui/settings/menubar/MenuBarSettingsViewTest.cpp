/*
 * Drives the real settings page with a device service and pins manager that share one defaults
 * store, and checks both what the page shows and what gets stored. Tests set defaults or devices,
 * let page() build the view on first use, then act through menus, clicks and drag events. Results
 * are read from the widgets, from the pins manager and from the stored keys. Input goes straight
 * to the widgets, so no test needs a real pointer drag.
 */
#include "ui/settings/menubar/MenuBarSettingsView.h"

#include "devices/BluetoothDeviceService.h"
#include "devices/DefaultsMenuBarDevicePinsManager.h"
#include "fakes/FakeRegistry.h"
#include "foundation/LogManager.h"
#include "platform/Bluetooth.h"
#include "platform/ClassicBluetooth.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/devices/MenuBarDevicePinsUi.h"
#include "ui/devices/MenuBarPinTipSettingKeys.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SymbolButton.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSelectionRow.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarSettingKeys.h"
#include "ui/settings/menubar/DeviceBatteriesSection.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace devices;
using namespace foundation;
using namespace menubar;
using namespace tutorial;
using namespace kit;
using namespace devicesui;

namespace {

using namespace menubarpage;
using Section = DeviceBatteriesSection;

// The id is added to the aliases, so pinning the device gives the pin something to match. Extra
// aliases describe a device that is also known under other identifiers.
BluetoothDevice device(const char* id, const char* name, DeviceKind kind, QSet<QString> extraAliases = {})
{
    BluetoothDevice d;
    d.id = QString::fromLatin1(id);
    d.aliasIDs = QSet<QString>{d.id} + extraAliases;
    d.name = QString::fromLatin1(name);
    d.kind = kind;
    d.isConnected = true;
    d.batteries.push_back({BluetoothBattery::Slot::single, 70, false, false});
    return d;
}

// Holds everything the page depends on, fresh for each test, and helpers that act on the page as a
// user would. The page itself is built on demand.
class MenuBarSettingsViewTest : public testing::Test {
protected:
    MenuBarSettingsViewTest()
        : service(BluetoothDeviceService::Dependencies{
              defaults, notifications, DeviceSourceContext{scheduler, log}, {bluetooth, registry, classic}}),
          pins(withMenuBarUi({defaults, notifications, scheduler, log, [](const QString&) { return true; }}))
    {
    }

    // Replaces the whole device list instead of adding to it. Entries are keyed by id, so of two
    // devices with one id the later wins.
    void setDevices(const std::vector<BluetoothDevice>& list)
    {
        BluetoothDeviceService::DeviceMap map;
        for (const BluetoothDevice& d : list)
            map[d.id] = d;
        service.ioregDevices = map;
        // The map is written behind the service's back, so the device list has to be derived again
        // before the page or devices() can reflect it.
        service.recomputeDevices();
    }
    // Builds the view on the first call and returns the same one afterwards. Values that the page
    // should find at construction must therefore be stored before anything calls page(), section()
    // or a helper that uses them.
    MenuBarSettingsView& page()
    {
        if (!view) {
            view = std::make_unique<MenuBarSettingsView>(MenuBarSettingsView::Dependencies{
                defaults, service, pins, TutorialEnvironment{scheduler, log, {15, 2, 0}, QString(), {}}});
            view->resize(640, 1400);
            view->show();
        }
        return *view;
    }
    Section& section() { return *page().deviceBatteries(); }
    // Chooses the option with `data` in the picker's menu, as the user does.
    static void choose(PopUpButton* picker, const QVariant& data)
    {
        // ASSERT macros return from the function they stand in, so the helper must return void. A
        // failure here ends this helper and not the calling test.
        ASSERT_NE(picker, nullptr);
        picker->showMenu();
        ASSERT_NE(picker->menu(), nullptr);
        picker->menu()->choose(picker->findData(data));
    }
    // Includes the placeholder entry that the menu shows when there is nothing to add.
    QStringList menuTexts()
    {
        QStringList texts;
        for (const PopUpItem& item : section().addDeviceButton()->items())
            texts << item.text;
        return texts;
    }
    void addFromMenu(const char* id)
    {
        // Returns right after the choice, because pinning the device changes the list of offered
        // items that the loop is walking.
        for (const PopUpItem& item : section().addDeviceButton()->items())
            if (item.data.toString() == QString::fromLatin1(id)) return section().addDeviceButton()->choose(item);
        ADD_FAILURE() << "not offered: " << id;
    }
    // Reads the chips in strip order, which lets tests check a move right after the event that
    // caused it.
    QStringList chipIDs()
    {
        QStringList list;
        for (StripChip* chip : section().chips())
            list << chip->id();
        return list;
    }
    // Sends the platform's drag events of one strip drag from `from` over each of `over` in turn, dropped on the last.
    void dragChip(const QString& from, const QStringList& over)
    {
        // Takes ownership of the MIME data. The events below hold just the raw pointer, so it has
        // to stay alive until the drop has been handled.
        std::unique_ptr<QMimeData> mime(section().beginStripDrag(from));
        for (const QString& target : over) {
            // Looked up anew for each target, since the previous entry may already have reordered
            // the strip.
            StripChip* chip = section().chip(target);
            ASSERT_NE(chip, nullptr) << target.toStdString();
            QDragEnterEvent enter(QPoint(4, 4), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(chip, &enter);
            EXPECT_TRUE(enter.isAccepted());
        }
        QDropEvent drop(QPointF(4, 4), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Needs at least one target, because back() on an empty list is not allowed.
        QApplication::sendEvent(section().chip(over.back()), &drop);
        EXPECT_TRUE(drop.isAccepted());
        // Runs after the drop has already ended the drag, so ending it a second time has to be
        // harmless.
        section().endStripDrag();
    }
    void saveShot(const QString& name)
    {
        // Layout requests travel up one container per turn of the event loop.
        for (int turn = 0; turn < 10; ++turn)
            QApplication::processEvents();
        // QPixmap::save does not create missing directories.
        QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
        page().grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
    }

    // The members are declared in order of dependence. The service and pins are built from the
    // ones above them, and destruction runs the other way round.
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::UnsupportedBluetooth bluetooth;
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
    BluetoothDeviceService service;
    DefaultsMenuBarDevicePinsManager pins;
    // Null until page() is called. As the last member it is destroyed first, while the service,
    // pins and defaults it uses still exist.
    std::unique_ptr<MenuBarSettingsView> view;
};

// Goes through the stored keys in both directions: the picker writes them, and a write from
// elsewhere must change the picker's text without the page being rebuilt.
TEST_F(MenuBarSettingsViewTest, TheDisplayPickerWritesTheThreeKeysAndFollowsOtherWriters)
{
    choose(page().displayPicker(), static_cast<int>(MenuBarDisplayMode::time));
    choose(page().displayPicker(), static_cast<int>(MenuBarDisplayMode::hidden));
    // Time stored {false, true, false}, and None then added the hide key to it.
    EXPECT_EQ(DisplayKeys::read(defaults), (DisplayKeys{true, true, false})) << "None keeps the time key";
    EXPECT_EQ(page().displayPicker()->currentText(), QStringLiteral("None"));

    // Another writer: hiding the text off again leaves the time key deciding.
    menubar::kHideMenuBarText.writeTo(defaults, false);
    EXPECT_EQ(page().displayPicker()->currentText(), QStringLiteral("Time Remaining"));
    // Both time keys are now true, and the time and percent key wins over the time key.
    menubar::kShowTimeAndPercentInMenuBar.writeTo(defaults, true);
    EXPECT_EQ(page().displayPicker()->currentText(), QStringLiteral("Time \u00b7 Percentage"));

    choose(page().displayPicker(), static_cast<int>(MenuBarDisplayMode::percentage));
    EXPECT_EQ(DisplayKeys::read(defaults), (DisplayKeys{false, false, false}));
}

TEST_F(MenuBarSettingsViewTest, EachIconTypeShowsItsRowsAndItsColourAndStatusKeys)
{
    using enum SettingRow;
    // Stored before the first page() call, so the page starts from them. The indicator and minimal
    // values differ, which makes a control bound to the wrong key visible.
    kBatteryIndicatorAppearanceSetting.writeTo(defaults, QStringLiteral("dark"));
    menubar::kMinimalStatusColors.writeTo(defaults, false);
    kMenuBarIconSizeSetting.writeTo(defaults, QStringLiteral("large"));

    EXPECT_EQ(page().shownRows(), (std::vector<SettingRow>{display, appearance, size, statusColors}));
    EXPECT_EQ(page().appearancePicker()->currentData().toString(), QStringLiteral("dark"));
    // Nothing is stored for the indicator, so its switch shows the default, on. The false above
    // belongs to the minimal icon.
    EXPECT_TRUE(page().statusColorsSwitch()->isChecked());

    // The minimal icon: its own keys behind the same controls; a choice there leaves the indicator's alone.
    page().typeSelectionRows()[1]->click();
    EXPECT_EQ(storedMenuBarIconType(defaults), MenuBarIconType::minimal);
    EXPECT_TRUE(page().typeSelectionRows()[1]->isSelected());
    // The minimal icon has no stored appearance and shows the default. If the picker still used
    // the indicator's key, it would say "dark".
    EXPECT_EQ(page().appearancePicker()->currentData().toString(), QStringLiteral("auto"));
    EXPECT_FALSE(page().statusColorsSwitch()->isChecked());
    choose(page().appearancePicker(), QStringLiteral("light"));
    page().statusColorsSwitch()->click();
    EXPECT_EQ(defaults.object(kBatteryIconAppearanceSetting.key())->asString(), QStringLiteral("light"));
    EXPECT_TRUE(menubar::kMinimalStatusColors.readFrom(defaults));
    // The last two choices must have gone to the minimal icon's keys, leaving the indicator's
    // "dark" and its status colours untouched.
    EXPECT_EQ(defaults.object(kBatteryIndicatorAppearanceSetting.key())->asString(), QStringLiteral("dark"));
    EXPECT_TRUE(menubar::kBatteryIndicatorStatusColors.readFrom(defaults));

    // The logo: only its colour row; the size stays as stored.
    page().typeSelectionRows()[2]->click();
    EXPECT_EQ(page().shownRows(), std::vector<SettingRow>{logoColor});
    choose(page().logoColorPicker(), QStringLiteral("white"));
    EXPECT_EQ(defaults.object(kStaticLogoColorSetting.key())->asString(), QStringLiteral("white"));
    // The logo has no size row, but the size is shared by the icon types and must survive the
    // switch.
    EXPECT_EQ(storedMenuBarIconSize(defaults), MenuBarIconSize::large);
    saveShot(QStringLiteral("menubar-page-logo"));
}

TEST_F(MenuBarSettingsViewTest, UnknownStoredValuesShowTheDefaultsAndStayStored)
{
    // Writes raw strings under the keys, as an edited defaults file could contain them.
    defaults.set(kMenuBarIconTypeSetting.key(), QStringLiteral("sparkly"));
    defaults.set(kMenuBarIconSizeSetting.key(), QStringLiteral("huge"));
    EXPECT_TRUE(page().typeSelectionRows()[0]->isSelected());
    EXPECT_FALSE(page().typeSelectionRows()[1]->isSelected());
    EXPECT_EQ(page().sizePicker()->currentData().toString(), QStringLiteral("default"));
    // Showing the default must not write it back: the unknown value stays until the user makes a
    // choice.
    EXPECT_EQ(defaults.object(kMenuBarIconTypeSetting.key())->asString(), QStringLiteral("sparkly"));
}

TEST_F(MenuBarSettingsViewTest, TheAutoLogoSwatchFollowsTheApplicationAppearance)
{
    // The index is kept for both readings, so before and after refer to the same menu entry.
    const int automatic = page().logoColorPicker()->findData(QStringLiteral("auto"));
    const QColor before = *page().logoColorPicker()->item(automatic).swatch;
    EXPECT_EQ(before, isSystemAppearanceDark() ? QColor(Qt::white) : QColor(Qt::black));
    // The palette belongs to the whole application, so it is put back below to keep the change out
    // of later tests.
    const QPalette original = QApplication::palette();
    QApplication::setPalette(paletteFor(isSystemAppearanceDark() ? ColorScheme::light : ColorScheme::dark));
    // The click that opens the menu.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the menu has been opened, and its swatch brought up to date,
    // by the next line.
    QApplication::sendEvent(page().logoColorPicker(), &press);
    const QColor after = *page().logoColorPicker()->item(automatic).swatch;
    QApplication::setPalette(original);
    // An open popup would outlast the check and could take the events meant for other widgets.
    page().logoColorPicker()->hideMenu();
    EXPECT_NE(after, before) << "black turns white (or back) when the appearance changes";
}

TEST_F(MenuBarSettingsViewTest, TheAddDeviceMenuOffersUnpinnedDevicesAndPinningShowsTheStripAndUsesUpTheTip)
{
    EXPECT_EQ(menuTexts(), QStringList{"No devices detected yet"});
    // isVisibleTo asks whether the group would show whenever the page does, so the answer depends
    // on the group's own state and not on the window's.
    EXPECT_FALSE(section().pinnedGroup()->isVisibleTo(&page())) << "no strip and no switches without pins";

    // Hides the keyboard from the dropdown before the devices arrive. That choice must not affect
    // what can be pinned.
    defaults.set(QString::fromLatin1(BluetoothDeviceService::kHiddenDeviceIDsKey), QStringLiteral("kvc:keys"));
    setDevices({device("hid:mouse", "Magic Mouse", DeviceKind::magicMouse),
                device("kvc:keys", "Magic Keyboard", DeviceKind::magicKeyboard)});
    // The order of the entries is not part of this check.
    EXPECT_THAT(menuTexts(), testing::UnorderedElementsAre("Magic Mouse", "Magic Keyboard"))
        << "a device hidden from the dropdown is offered";

    addFromMenu("hid:mouse");
    EXPECT_EQ(pins.pins().size(), 1u);
    // Pinning from this menu counts as having found the feature, so the tip is marked as seen.
    EXPECT_TRUE(devicesui::kHasSeenMenuBarPinTip.readFrom(defaults));
    EXPECT_TRUE(section().pinnedGroup()->isVisibleTo(&page()));
    // No icon position has been stored, so the icon goes behind the pin.
    EXPECT_EQ(chipIDs(), (QStringList{"hid:mouse", "ambrel.icon"})) << "one pin: the device, then the icon";
    EXPECT_TRUE(section().hint()->isVisibleTo(&page()));

    addFromMenu("kvc:keys");
    EXPECT_EQ(menuTexts(), QStringList{"No more devices to add"});
    // The text is an ordinary menu item, so it has to refuse being chosen; otherwise it would act
    // like a device.
    EXPECT_FALSE(section().addDeviceButton()->items().front().isChoosable());
    saveShot(QStringLiteral("menubar-page-pinned"));
}

TEST_F(MenuBarSettingsViewTest, ADeviceKnownUnderAPinnedAliasIsNotOffered)
{
    setDevices({device("hid:mouse", "Magic Mouse", DeviceKind::magicMouse)});
    // Pins through the manager and not the menu, so the pin carries the alias hid:mouse before the
    // device reappears.
    pins.pin(service.devices().front());
    // The same mouse seen again under a new identifier that shares the old alias.
    setDevices({device("ble:mouse", "Magic Mouse", DeviceKind::magicMouse, {"hid:mouse"}),
                device("hid:pad", "Magic Trackpad", DeviceKind::magicTrackpad)});
    // The new id ble:mouse is not in the pin, but the shared alias hid:mouse is enough to count it
    // as pinned.
    EXPECT_EQ(menuTexts(), QStringList{"Magic Trackpad"});
}

// Sends the events one at a time instead of using dragChip, because the order has to be checked
// between them.
TEST_F(MenuBarSettingsViewTest, DraggingReordersLiveAndTheIconChipFirstMakesItsIndexZero)
{
    setDevices({device("hid:a", "Mouse A", DeviceKind::magicMouse), device("hid:b", "Keys B", DeviceKind::keyboard)});
    addFromMenu("hid:a");
    addFromMenu("hid:b");
    ASSERT_EQ(chipIDs(), (QStringList{"hid:a", "hid:b", "ambrel.icon"}));
    // Kept to check later that moving chips does not replace their widgets.
    StripChip* iconChip = section().chip(QStringLiteral("ambrel.icon"));

    // Over B then A: each entry moves at once, before any drop.
    std::unique_ptr<QMimeData> mime(section().beginStripDrag(QStringLiteral("ambrel.icon")));
    EXPECT_EQ(page().draggedStripKey(), QStringLiteral("ambrel.icon"));
    QDragEnterEvent overB(QPoint(2, 2), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(section().chip(QStringLiteral("hid:b")), &overB);
    // The dragged chip takes the place of the one it enters: from A, B, icon it moves to B's
    // position 1 and pushes B back.
    EXPECT_EQ(chipIDs(), (QStringList{"hid:a", "ambrel.icon", "hid:b"}));
    QDragEnterEvent overA(QPoint(2, 2), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(section().chip(QStringLiteral("hid:a")), &overA);
    EXPECT_EQ(chipIDs(), (QStringList{"ambrel.icon", "hid:a", "hid:b"}));
    EXPECT_EQ(pins.ambrelIconIndex(), 0);
    // The position is stored during the drag as well, not just held by the manager.
    EXPECT_EQ(defaults.object(QString::fromLatin1(DefaultsMenuBarDevicePinsManager::kIconIndexKey))->asInt64(), 0);
    // The pointer is used again below as the target of events, so rebuilding the chips on each
    // move would leave it dangling.
    EXPECT_EQ(section().chip(QStringLiteral("ambrel.icon")), iconChip) << "the dragged chip is the same widget";

    QDragEnterEvent overSelf(QPoint(2, 2), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(iconChip, &overSelf);
    EXPECT_EQ(chipIDs(), (QStringList{"ambrel.icon", "hid:a", "hid:b"})) << "over itself moves nothing";
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(iconChip, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // No endStripDrag() call has been made here, so the drop itself must have cleared the key.
    EXPECT_FALSE(page().draggedStripKey()) << "the drop ends the drag";
}

TEST_F(MenuBarSettingsViewTest, OutsideTextNeverReordersAndADragEndingAnywhereClearsTheKey)
{
    setDevices({device("hid:a", "Mouse A", DeviceKind::magicMouse), device("hid:b", "Keys B", DeviceKind::keyboard)});
    addFromMenu("hid:a");
    addFromMenu("hid:b");
    // Sets the dragged key. With no drag under way the text would be refused for that reason
    // alone, and the test would prove less.
    std::unique_ptr<QMimeData> strip(section().beginStripDrag(QStringLiteral("hid:b")));

    // While a strip drag is under way, text from elsewhere naming a chip is refused.
    QMimeData outside;
    // Names a real chip but has no strip token, so the refusal must come from the missing token.
    outside.setText(QStringLiteral("hid:b"));
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(section().chip(QStringLiteral("hid:a")), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(section().chip(QStringLiteral("hid:a")), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(chipIDs(), (QStringList{"hid:a", "hid:b", "ambrel.icon"}));

    // The strip drag let go outside every chip.
    section().endStripDrag();
    // No chip accepted a drop, so clearing the key is left to the end of the drag.
    EXPECT_FALSE(page().draggedStripKey());
}

TEST_F(MenuBarSettingsViewTest, AHiddenIconKeepsItsPlaceWhileReorderingAndTheSwitchesOnlyWriteTheirKeys)
{
    setDevices({device("hid:a", "Mouse A", DeviceKind::magicMouse), device("hid:b", "Keys B", DeviceKind::keyboard)});
    addFromMenu("hid:a");
    addFromMenu("hid:b");
    // Puts the icon between A and B before it is hidden, so its place has to follow the pins
    // without being seen.
    pins.setAmbrelIconIndex(1);
    section().showIconSwitch()->click();
    EXPECT_FALSE(menubar::kShowAmbrelIconInMenuBar.readFrom(defaults));
    // The chip goes, but the stored position 1 stays and takes part in the next move.
    EXPECT_EQ(chipIDs(), (QStringList{"hid:a", "hid:b"}));
    EXPECT_TRUE(section().hint()->isVisibleTo(&page()));

    dragChip(QStringLiteral("hid:b"), {QStringLiteral("hid:a")});
    // The full order was A, icon, B. B takes A's position 0, which moves A to 1 and the icon to 2.
    EXPECT_EQ(pins.ambrelIconIndex(), 2) << "B, A and the hidden icon last";
    section().showIconSwitch()->click();
    EXPECT_EQ(chipIDs(), (QStringList{"hid:b", "hid:a", "ambrel.icon"}));

    section().pinBarsSwitch()->click();
    EXPECT_TRUE(menubar::kMenuBarDevicePinBars.readFrom(defaults));
    // Turning on the bars changes how pins are drawn, not which ones exist.
    EXPECT_EQ(pins.pins().size(), 2u);

    // Removing every pin hides the group; the keys keep their values.
    for (const char* id : {"hid:a", "hid:b"})
        static_cast<MenuBarPinChip*>(section().chip(QString::fromLatin1(id)))->removeButton()->click();
    // Each chip was looked up by id just before its click, since removing one pin changes the
    // strip.
    EXPECT_TRUE(pins.pins().empty());
    EXPECT_FALSE(section().pinnedGroup()->isVisibleTo(&page()));
    EXPECT_TRUE(menubar::kMenuBarDevicePinBars.readFrom(defaults));
    EXPECT_TRUE(menubar::kShowAmbrelIconInMenuBar.readFrom(defaults));
}

TEST_F(MenuBarSettingsViewTest, ANegativeStoredIconIndexPutsTheIconChipFirst)
{
    setDevices({device("hid:a", "Mouse A", DeviceKind::magicMouse)});
    addFromMenu("hid:a");
    // Written straight to the store, past the manager, whose setter is the usual way to change the
    // position.
    defaults.set(QString::fromLatin1(DefaultsMenuBarDevicePinsManager::kIconIndexKey), platform::Value(-4));
    // A second manager on the same defaults reads the stored -4 when it is built, as a new start
    // of the program would.
    DefaultsMenuBarDevicePinsManager reloaded(
        withMenuBarUi({defaults, notifications, scheduler, log, [](const QString&) { return true; }}));
    MenuBarSettingsView other(MenuBarSettingsView::Dependencies{
        defaults, service, reloaded, TutorialEnvironment{scheduler, log, {15, 2, 0}, QString(), {}}});
    QStringList order;
    // chipIDs() reads the fixture's own page, so the order of this second view is collected by
    // hand. The view need not be shown for its chips to exist.
    for (StripChip* chip : other.deviceBatteries()->chips())
        order << chip->id();
    // One pin allows positions 0 to 1, so -4 is taken as 0.
    EXPECT_EQ(order, (QStringList{"ambrel.icon", "hid:a"}));
}

} // namespace
