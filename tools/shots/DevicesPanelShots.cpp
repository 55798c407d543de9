#include "tools/shots/DevicesPanelShots.h"
#include "tools/shots/StockControlCheck.h"

#include "devices/BluetoothDeviceService.h"
#include "foundation/LogManager.h"
#include "platform/ClassicBluetooth.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimBluetooth.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "tests/fakes/FakeRegistry.h"
#include "ui/devices/ConnectedDevicesSection.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtCore/QDir>
#include <QtCore/QJsonValue>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr int kPanelWidth = 320;
constexpr int kPanelPadding = 12;

LogManager::Environment memoryOnlyLog()
{
    LogManager::Environment environment;
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    return environment;
}

// Readings a reader remembers from earlier: an iPhone still in range that stopped sharing its level, and a
// keyboard last seen two hours ago.
std::vector<BluetoothDevice> rememberedDevices(const QDateTime& now)
{
    using Slot = BluetoothBattery::Slot;
    BluetoothDevice phone;
    phone.id = QStringLiteral("kvc:a4c3f0112233");
    phone.aliasIDs = {phone.id};
    phone.name = QStringLiteral("Maya's iPhone");
    phone.kind = DeviceKind::iPhone;
    phone.batteries = {{Slot::single, 54, false, true}};
    phone.isConnected = true;
    phone.lastSeen = now.addSecs(-4 * 60);
    BluetoothDevice keyboard;
    keyboard.id = QStringLiteral("kvc:f01898aabbcc");
    keyboard.aliasIDs = {keyboard.id};
    keyboard.name = QStringLiteral("Keychron K3 Ultra-Slim Wireless Mechanical Keyboard");
    keyboard.kind = DeviceKind::keyboard;
    keyboard.batteries = {{Slot::single, 81, false, false}};
    keyboard.lastSeen = now.addSecs(-2 * 3600 - 300);
    return {phone, keyboard};
}

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace

platform::Result<QStringList, QString> renderDevicesPanelShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir home;
    if (!home.isValid()) return Rendered::failure(QStringLiteral("no temporary folder for the devices shots"));

    // The permission comes from a simulated Mac on which the user denied it.
    auto machine = std::make_unique<sim::Machine>();
    if (auto denied = machine->set(QStringLiteral("bluetooth.authorization"), QJsonValue(QStringLiteral("denied")));
        !denied)
        return Rendered::failure(denied.error());
    platform::ManualScheduler scheduler;
    sim::InProcessChannel channel(std::move(machine));
    platform::SimBluetooth bluetooth(channel, scheduler);
    FakeRegistry registry;
    platform::UnsupportedClassicBluetooth classic;
    LogManager log(memoryOnlyLog());
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.filePath(QStringLiteral("d.json")));
    platform::NotificationCenter notifications;
    BluetoothDeviceService service(
        {defaults, notifications, DeviceSourceContext{scheduler, log}, {bluetooth, registry, classic}});
    for (const char* mock : {"mock:airpods", "mock:mouse", "mock:mx"}) {
        const QString id = QString::fromLatin1(mock);
        service.setMockSetting(id, BluetoothDeviceService::mockDevice(id));
    }
    service.kvcDevices = service.collapseDuplicateIDs(rememberedDevices(scheduler.now()), QStringLiteral("KVC"));
    service.recomputeDevices();

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        VisualEffectView window(VisualEffectMaterial::popover, VisualEffectBlendingMode::behindWindow);
        setWindowColorScheme(&window, scheme);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
        layout->setSpacing(0);
        auto* header = new Card(&window);
        header->setFixedHeight(64);
        auto* label = new QLabel(QStringLiteral("battery header"), header);
        label->setFont(systemFont(11));
        label->setEnabled(false);
        header->contentLayout()->addWidget(label);
        layout->addWidget(header);
        layout->addWidget(new ConnectedDevicesSection(
            {service, defaults, notifications, scheduler,
             [&bluetooth] { return bluetoothAuthorizationFromRaw(bluetooth.authorization()); }},
            false, &window));
        window.setFixedWidth(kPanelWidth);
        window.show();
        QApplication::processEvents();
        window.setFixedHeight(layout->totalSizeHint().height());
        QApplication::processEvents();
        const QString name = QStringLiteral("panel-devices-%1.png").arg(schemeName(scheme));
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const QString path = QDir(dir).filePath(name);
        if (!window.grab().save(path, "PNG")) return Rendered::failure(name);
        written << path;
    }
    return Rendered::success(written);
}
