/*
 * Puts the dropdown's devices section into a known state for the shots and back again. Showing the
 * mocks comes first and hands back the former expanded setting; the check and the scroll work on
 * the panel in between; restoring comes last and needs that same value.
 */
#include "tools/shots/DevicesPanelShots.h"

#include "devices/BluetoothDeviceService.h"
#include "platform/UserDefaults.h"
#include "ui/devices/ConnectedDevicesSection.h"
#include "ui/devices/DeviceRowView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

namespace shots {

using namespace devices;
using namespace devicesui;

namespace {

// Two-slot earbuds with a case, an orange level and a red one.
constexpr const char* kReviewMocks[] = {"mock:airpods", "mock:mouse", "mock:mx"};

} // namespace

platform::Value showMockDevicesForReview(BluetoothDeviceService& service, platform::UserDefaults& defaults)
{
    // Read before the write below, or the value handed back would be the one set here.
    platform::Value before = defaults.object(ConnectedDevicesSection::kExpanded.key()).value_or(platform::Value());
    ConnectedDevicesSection::kExpanded.writeTo(defaults, true);
    for (const char* mock : kReviewMocks) {
        const QString id = QString::fromLatin1(mock);
        service.setMockSetting(id, BluetoothDeviceService::mockDevice(id));
    }
    return before;
}

void restoreDevicesForReview(BluetoothDeviceService& service, platform::UserDefaults& defaults,
                             const platform::Value& before)
{
    // Walks the same list that turned the mocks on, so an id added to it is cleared here too.
    for (const char* mock : kReviewMocks)
        service.setMockSetting(QString::fromLatin1(mock), std::nullopt);
    defaults.set(ConnectedDevicesSection::kExpanded.key(), before);
}

bool devicesListedForReview(const QWidget& panel, int rows)
{
    const auto* section = panel.findChild<ConnectedDevicesSection*>();
    if (!section) return false;
    const ConnectedDevicesContent content = section->content();
    // The row count is a minimum, so further devices listed beside the mocks do not fail the
    // check.
    return content.isContentShown && content.permissionNeeded && content.dividerAboveNudge &&
           section->bluetoothAuthorization() == BluetoothAuthorization::denied &&
           static_cast<int>(section->findChildren<DeviceRowView*>().size()) >= rows;
}

void showDevicesSectionForReview(QWidget& panel)
{
    auto* section = panel.findChild<ConnectedDevicesSection*>();
    auto* scroll = panel.findChild<QScrollArea*>();
    if (!section || !scroll || !scroll->widget()) return;
    // Pending layout runs first, so the scroll works from the section's current geometry.
    QApplication::processEvents();
    scroll->ensureWidgetVisible(section, 0, 0);
    QApplication::processEvents();
}

} // namespace shots
