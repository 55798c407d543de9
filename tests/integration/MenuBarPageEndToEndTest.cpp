// The Menu Bar page of the real application, built in this process over a real `ambrel-sim` with the built-in
// menu-bar strip: a device pinned from the Add Device menu appears as a segment beside the icon in the strip and
// uses up the Devices page's pin tip; dragging the Ambrel chip first puts the icon before the device.

#include "integration/InProcessApp.h"
#include "integration/SystemProcesses.h"

#include "app/AmbrelApp.h"
#include "app/MenuBarExtra.h"
#include "app/MenuBarServices.h"
#include "app/StatusItemImage.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/DefaultsMenuBarDevicePinsManager.h"
#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "ui/devices/MenuBarPinTipSettingKeys.h"
#include "ui/settings/menubar/DeviceBatteriesSection.h"
#include "ui/settings/menubar/MenuBarSettingsView.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace devices;
using namespace menubarpage;
using namespace menubar;
using namespace settings;
using namespace kit;

namespace {

using testing_support::InProcessApp;
using testing_support::SystemHome;

const QString kMouse = QStringLiteral("mock:mouse");

class MenuBarPageEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
    }
    void TearDown() override { testing_support::stop(sim_); }

    SystemHome home_;
    QProcess sim_;
};

// The width of the application's item in the strip, in points.
double itemWidth(const AmbrelApp& app)
{
    const platform::StatusItem* item = app.menuBarExtra() ? app.menuBarExtra()->statusItem() : nullptr;
    return item && item->window() ? item->window()->frame().width() : 0;
}

// How many segments the status item draws before the icon.
std::size_t segmentsBeforeIcon(const AmbrelApp& app)
{
    return composeStatusItemLayout(app.menuBarServices()->imageInput(), StaticLogoColor::automatic,
                                   BatteryIconAppearance::automatic, false)
        .leadingCount;
}

TEST_F(MenuBarPageEndToEndTest, PinningFromAddDeviceShowsTheSegmentAndDraggingTheIconFirstMovesIt)
{
    InProcessApp ambrel(home_);
    ASSERT_TRUE(ambrel.error.isEmpty()) << ambrel.error.toStdString();
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🚀 SESSION START"), 15000)) << home_.logTail();
    AmbrelApp& app = *ambrel.app;
    ASSERT_TRUE(testing_support::waitFor([&] { return itemWidth(app) > 0; }, 10000)) << "the item is in the strip";
    const double bareWidth = itemWidth(app);

    app.bluetoothService().setMockSetting(kMouse, BluetoothDeviceService::MockSetting{54, false});
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            const auto& devices = app.bluetoothService().devices();
            return std::any_of(devices.begin(), devices.end(), [](const BluetoothDevice& d) { return d.id == kMouse; });
        },
        10000));

    std::unique_ptr<QWidget> widget(app.makeSettingsPageView(SettingsPage::menuBar, nullptr, *ambrel.presentation));
    auto* page = qobject_cast<MenuBarSettingsView*>(widget.get());
    ASSERT_NE(page, nullptr);
    page->resize(700, 1400);
    page->show();
    DeviceBatteriesSection& section = *page->deviceBatteries();

    const std::vector<PopUpItem> offered = section.addDeviceButton()->items();
    const auto mouse =
        std::find_if(offered.begin(), offered.end(), [](const PopUpItem& item) { return item.data == kMouse; });
    ASSERT_NE(mouse, offered.end()) << "the mouse is offered";
    section.addDeviceButton()->choose(*mouse);

    platform::UserDefaults& defaults = ambrel.machine->standardUserDefaults();
    EXPECT_TRUE(devicesui::kHasSeenMenuBarPinTip.readFrom(defaults));
    ASSERT_TRUE(testing_support::waitFor([&] { return itemWidth(app) > bareWidth + 20; }, 10000))
        << "the segment is drawn beside the icon in the strip: " << itemWidth(app) << " vs " << bareWidth;
    EXPECT_EQ(segmentsBeforeIcon(app), 1u) << "a new pin goes before the icon, which stays last";

    // The Ambrel chip dragged over the mouse's chip and dropped there.
    std::unique_ptr<QMimeData> mime(section.beginStripDrag(QStringLiteral("ambrel.icon")));
    StripChip* target = section.chip(kMouse);
    ASSERT_NE(target, nullptr);
    QDragEnterEvent enter(QPoint(4, 4), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(4, 4), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    section.endStripDrag();

    const std::optional<platform::Value> index =
        defaults.object(QString::fromLatin1(DefaultsMenuBarDevicePinsManager::kIconIndexKey));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->asInt64(), 0);
    EXPECT_TRUE(testing_support::waitFor([&] { return segmentsBeforeIcon(app) == 0; }, 10000))
        << "the icon is drawn before the device";
}

} // namespace
