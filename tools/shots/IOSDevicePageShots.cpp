/*
 * Photographs the settings window on its iOS device page four times, live and Intel variant in
 * light and dark. The same two sample phones, settings store and scheduler serve the four rounds,
 * while the window and its page are built anew in each. A round selects the page, which makes the
 * window call the factory, then shows and grows the window, checks its controls and saves the
 * grab. The first failure ends the run, and pictures saved before it stay on disk.
 */
#include "tools/shots/IOSDevicePageShots.h"

#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tools/shots/SettingsShots.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/devices/IOSDeviceView.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace shots {

using namespace devices;
using namespace settings;
using namespace kit;
using namespace devicesui;

namespace {

// Two phones as the service reports them: one read in full, one over Wi-Fi with an older battery.
std::vector<IOSDevice> samplePhones()
{
    IOSDevice pro;
    pro.udid = QStringLiteral("00008130-001A2C3E0E48001C");
    pro.name = QStringLiteral("Anna's iPhone");
    pro.productType = QStringLiteral("iPhone16,1");
    pro.marketingName = QStringLiteral("iPhone 15 Pro");
    pro.osName = QStringLiteral("iOS");
    pro.osVersion = QStringLiteral("18.5");
    pro.storageBytes = 256'000'000'000;
    pro.serialNumber = QStringLiteral("F2LXK9QJ7N");
    IOSBattery battery;
    // The readings are chosen to agree: 2409 of 3088 is the 78 percent charge, and 3131 of 3274 is
    // 95.6, which rounds to the health metric of 96. Change one and its partners need to follow.
    battery.designCapacity = 3274;
    battery.fullChargeCapacity = 3088;
    battery.nominalChargeCapacity = 3131;
    battery.currentCapacity = 2409;
    battery.uiChargePercent = 78;
    battery.appleHealthMetric = 96;
    battery.cycleCount = 212;
    battery.temperatureC = 29.4;
    battery.voltage = 4.012;
    // Negative while the battery drains, the same sign as the lifetime's largest discharge current
    // below.
    battery.amperageMA = -412;
    battery.serial = QStringLiteral("F5D33214Q1KPWL5AP");
    battery.dateOfFirstUse = QDateTime(QDate(2023, 10, 2), QTime(12, 0), Qt::UTC);
    // A constant like the date above, not worked out from today, so the sample data stays the same
    // from run to run.
    battery.ageDays = 813;
    battery.manufacturerCode = QStringLiteral("F5D");
    battery.manufacturer = QStringLiteral("Desay");
    battery.manufacturerPrefix = QStringLiteral("F5D");
    IOSBatteryLifetime lifetime;
    lifetime.averageTemperatureC = 27.8;
    lifetime.minTemperatureC = 9.5;
    lifetime.maxTemperatureC = 41.2;
    lifetime.maxChargeCurrentMA = 4721;
    lifetime.maxDischargeCurrentMA = -5833;
    lifetime.minPackVoltage = 3.211;
    lifetime.maxPackVoltage = 4.452;
    lifetime.totalOperatingHours = 18902;
    // Assignment copies, so the lifetime has to be complete here, and the battery complete before
    // it goes into the phone below.
    battery.lifetime = lifetime;
    pro.battery = battery;

    IOSDevice mini;
    mini.udid = QStringLiteral("00008110-000E6D1A3C92801E");
    mini.name = QStringLiteral("Work iPhone");
    mini.productType = QStringLiteral("iPhone14,4");
    mini.marketingName = QStringLiteral("iPhone 13 mini");
    mini.osName = QStringLiteral("iOS");
    mini.osVersion = QStringLiteral("17.6.1");
    mini.storageBytes = 128'000'000'000;
    mini.connection = IOSDevice::Connection::wifi;
    // Leaves the lifetime, serial and first use unset, so the second phone covers a battery with
    // fewer readings. Its full charge of 2017 against 2406 is 83.8 percent, close to the metric of
    // 85 but not equal to it.
    IOSBattery older;
    older.designCapacity = 2406;
    older.fullChargeCapacity = 2017;
    older.appleHealthMetric = 85;
    older.cycleCount = 611;
    older.temperatureC = 33.1;
    older.voltage = 3.874;
    older.uiChargePercent = 41;
    older.isCharging = true;
    older.externalConnected = true;
    mini.battery = older;
    return {pro, mini};
}

} // namespace

platform::Result<QStringList, QString> renderIOSDevicePageShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    // Holds the settings file, so the run does not write to the user's own settings. Declared
    // before the defaults, it is destroyed after them and removes the folder then.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath("defaults.json"));
    platform::NotificationCenter notifications;
    IOSDevicePageState state;
    state.devices = samplePhones();

    QStringList written;
    for (const bool intel : {false, true}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString name = QStringLiteral("ios-page%1-%2.png")
                                     .arg(intel ? QStringLiteral("-intel") : QString(), schemeName(scheme));
            QWidget window;
            setWindowColorScheme(&window, scheme);
            window.setAutoFillBackground(true);
            IOSDeviceView* page = nullptr;
            // The window owns the view. The factory captures locals by reference, which holds
            // because the window goes at the end of the round, before the state, scheduler and
            // defaults declared outside the loops.
            auto* view = new SettingsWindowView(
                notifications, defaults, &window, [&](SettingsPage shown, QWidget* parent) -> QWidget* {
                    if (shown != SettingsPage::iosDevices) return nullptr;
                    page =
                        new IOSDeviceView(state, IOSDeviceView::Environment{scheduler, defaults, {}, !intel}, parent);
                    return page;
                });
            view->select(SettingsPage::iosDevices);
            // The factory sets this pointer during select. Were it still null, the shot would show
            // a settings window without the page.
            if (!page) return Rendered::failure(QStringLiteral("the page was not created"));
            showSettingsWindowForShot(window, *view);
            growSettingsWindowToPage(window, *view);
            if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
            const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
            if (!saved) return Rendered::failure(saved.error());
            written << saved.value();
        }
    }
    return Rendered::success(written);
}

} // namespace shots
