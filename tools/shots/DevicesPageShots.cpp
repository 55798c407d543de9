/*
 * Builds a fresh alert editor for each colour scheme in a window of its own, borrowing the alert
 * manager and services from the given page, and saves a grab of it. The device is picked once, so
 * both pictures show the same one. The first failure ends the run with its reason and leaves a
 * picture already saved on disk.
 */
#include "tools/shots/DevicesPageShots.h"

#include "devices/BluetoothDeviceService.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/devices/DeviceAlertEditorCard.h"
#include "ui/settings/devices/DevicesSettingsView.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace shots {

using namespace devices;
using namespace battery;
using namespace devicespage;
using namespace kit;

platform::Result<QStringList, QString> renderDeviceAlertEditorShots(const QString& dir, const DevicesSettingsView& page)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    const DevicesSettingsView::Dependencies& deps = page.dependencies();
    BluetoothDevice device;
    if (!deps.bluetoothService.devices().empty()) {
        device = deps.bluetoothService.devices().front();
    } else {
        // Should no mock carry this id, the device stays default-constructed and the editor is
        // still built.
        for (const BluetoothDevice& mock : BluetoothDeviceService::builtInMockDevices())
            if (mock.id == QLatin1String("mock:mouse")) device = mock;
    }

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("device-alert-editor-%1.png").arg(schemeName(scheme));
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(18, 18, 18, 18);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* editor = new DeviceAlertEditorCard(device, deps.alertManager, deps.alertServices, {}, &window);
        // 520 less the 18 margin on both sides leaves 484 for the card, so the window comes out
        // 520 wide.
        editor->setFixedWidth(520 - 2 * 18);
        editor->createDraft(AlertType::lowBattery);
        layout->addWidget(editor);
        window.show();
        QApplication::processEvents();
        // The size is taken after the first event pass has laid out the shown draft; the second
        // pass settles the resize before the grab.
        window.adjustSize();
        QApplication::processEvents();
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
