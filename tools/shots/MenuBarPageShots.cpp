/*
 * Photographs the settings window on its Menu Bar page in light and dark, over devices made up
 * here. The accessories are put straight into the device service, which merges them into its list;
 * the pins manager then pins from that list, and the page reads both. Services are set up once and
 * shared by the two rounds, while the window and page are new in each. Work the page posts to the
 * manual scheduler runs only when the round asks for it, before the window is sized.
 */
#include "tools/shots/MenuBarPageShots.h"

#include "devices/BluetoothDeviceService.h"
#include "devices/DefaultsMenuBarDevicePinsManager.h"
#include "foundation/LogManager.h"
#include "platform/Bluetooth.h"
#include "platform/ClassicBluetooth.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeRegistry.h"
#include "tools/shots/SettingsShots.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/devices/MenuBarDevicePinsUi.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/menubar/MenuBarSettingsView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace shots {

using namespace devices;
using namespace foundation;
using namespace settings;
using namespace menubarpage;
using namespace tutorial;
using namespace kit;
using namespace devicesui;

namespace {

// Builds a connected device with a single battery and its own id as the sole alias. The texts are
// read as Latin-1, so names passed here must keep to that range.
BluetoothDevice accessory(const char* id, const char* name, DeviceKind kind, int percent)
{
    BluetoothDevice device;
    device.id = QString::fromLatin1(id);
    device.aliasIDs = {device.id};
    device.name = QString::fromLatin1(name);
    device.kind = kind;
    device.isConnected = true;
    device.batteries.push_back({BluetoothBattery::Slot::single, percent, false, false});
    return device;
}

} // namespace

platform::Result<QStringList, QString> renderMenuBarPageShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    platform::ManualScheduler scheduler;
    LogManager log(memoryOnlyLog());
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath("defaults.json"));
    platform::NotificationCenter notifications;
    platform::UnsupportedBluetooth bluetooth;
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
    BluetoothDeviceService devices(BluetoothDeviceService::Dependencies{
        defaults, notifications, DeviceSourceContext{scheduler, log}, {bluetooth, registry, classic}});
    BluetoothDeviceService::DeviceMap map;
    // The map is keyed by id, so two accessories with the same id would leave only the later one.
    for (const BluetoothDevice& device : {accessory("hid:mouse", "Magic Mouse", DeviceKind::magicMouse, 64),
                                          accessory("hid:keys", "Magic Keyboard", DeviceKind::magicKeyboard, 81),
                                          accessory("ble:buds", "AirPods Pro", DeviceKind::airpodsPro, 45)})
        map[device.id] = device;
    devices.ioregDevices = map;
    // Setting the source map alone does not refresh the merged list. Without this call the loop
    // below would not find the three accessories to pin.
    devices.recomputeDevices();
    DefaultsMenuBarDevicePinsManager pins(withMenuBarUi({defaults, notifications, scheduler, log, {}}));
    // The earbuds stay unpinned, so the page has a device in each state to show.
    for (const BluetoothDevice& device : devices.devices())
        if (device.id != QLatin1String("ble:buds")) pins.pin(device);
    // Counts the pins ahead of the icon: with two pinned, 0 would put it first, 1 puts it between
    // them and 2 last. A change to the pins above calls for another look at this number.
    pins.setAmbrelIconIndex(1);

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("settings-menu-bar-%1.png").arg(schemeName(scheme));
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        MenuBarSettingsView* page = nullptr;
        auto* view = new SettingsWindowView(
            notifications, defaults, &window, [&](SettingsPage shown, QWidget* parent) -> QWidget* {
                if (shown != SettingsPage::menuBar) return nullptr;
                // The link handler returns false and opens nothing, so drawing the page cannot
                // start a browser.
                page = new MenuBarSettingsView({defaults, devices, pins,
                                                TutorialEnvironment{scheduler,
                                                                    log,
                                                                    {15, 2, 0},
                                                                    TutorialEnvironment::bundledResourcesFolder(),
                                                                    [](const QUrl&) { return false; }}},
                                               parent);
                return page;
            });
        view->select(SettingsPage::menuBar);
        if (!page) return Rendered::failure(QStringLiteral("the Menu Bar page was not created"));
        showSettingsWindowForShot(window, *view);
        // Runs what the page posted to the scheduler, then the Qt events that follow from it. Both
        // come before the window grows to the page, since late content could change the height it
        // needs.
        scheduler.runPending();
        QApplication::processEvents();
        growSettingsWindowToPage(window, *view);
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
        // Leaves at the first picture that cannot be saved; a light one already written stays in
        // the folder.
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
