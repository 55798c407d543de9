// The developer tools of a developer build of the real application, built in this process over a real `ambrel-sim`
// and the helper the app registers: a fake battery level is shown only (the helper writes and the Mac's charging
// follow the measured battery), the critical preset plays its sound and shows the centred toast, and the mock
// earbuds reach the device list with both buds and the case.

#include "integration/ManagedAppTest.h"

#include "app/AmbrelApp.h"
#include "app/MenuBarExtra.h"
#include "app/OnboardingManager.h"
#include "battery/BatteryService.h"
#include "devices/BluetoothDeviceService.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"
#include "ui/dropdown/MenuBarDropdownView.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

using namespace devices;
using namespace battery;
using namespace overlays;
using namespace kit;
using namespace dropdown;

namespace {

using testing_support::InProcessApp;
using testing_support::waitFor;

class DeveloperToolsEndToEndTest : public testing_support::ManagedAppTest {
protected:
    QJsonObject status() const { return home_.simulatorJson({QStringLiteral("status")}); }
    bool charging() const
    {
        return status().value(QStringLiteral("battery")).toObject().value(QStringLiteral("isCharging")).toBool();
    }
    // The managed app, once it reads the 60 % the Mac charges from.
    void startManagedApp()
    {
        ManagedAppTest::startManagedApp([this](const ToastContent& toast) { toasts_.push_back(toast); });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitFor([&] { return battery().percent() == 60 && battery().isCharging(); }, 10000));
    }

    BatteryService& battery() { return ambrel_->app->battery(); }
    static QAbstractButton* button(QWidget* root, const char* name)
    {
        return root ? root->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }

    std::vector<ToastContent> toasts_;
};

TEST_F(DeveloperToolsEndToEndTest, AFakeLevelIsShownWhileTheHelperAndTheMacFollowTheMeasuredBattery)
{
    startManagedApp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(developersettings::kDeveloperToolsBuiltIn) << "a developer build";
    MenuBarDropdownView view(dropdown());
    // On screen, as in the open dropdown: a view off screen follows no service and no setting.
    view.show();
    QWidget* section = developerSection(view);
    ASSERT_NE(section, nullptr);

    // Fake 85 %, charging: past the limit on display only.
    battery().setFakeBatteryState(85, true, false);
    ASSERT_TRUE(waitFor(
        [&] {
            const auto* header = qobject_cast<MenuBarBatteryStatusHeaderView*>(view.header());
            return header && header->inputs().percent == 85 && header->inputs().fakeOn;
        },
        5000))
        << "the dropdown shows the fake level";
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("decisions use the measured battery (60%, charging)"), 5000))
        << home_.logTail();
    // A few of the service's decision rounds later the Mac still charges and nothing was inhibited.
    const qsizetype logged = home_.log().size();
    ASSERT_TRUE(waitFor([&] { return home_.log().size() > logged; }, 10000));
    EXPECT_FALSE(waitFor([&] { return inhibited(); }, 4000)) << home_.logTail();
    EXPECT_TRUE(charging());
    EXPECT_FALSE(ambrel_->app->dropdownEnvironment()->charging.isHoldingCharge());
}

TEST_F(DeveloperToolsEndToEndTest, TheCriticalPresetPlaysItsSoundAndShowsTheCentredToast)
{
    startManagedApp();
    if (HasFatalFailure()) return;
    // The measured battery over the 80 % limit, so a decision taken on the fake 3 % would show as a released hold.
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("85")}), 0);
    ASSERT_TRUE(waitFor([&] { return inhibited() && !charging(); }, 15000)) << home_.logTail();
    dropdown().defaults.set(QStringLiteral("showCenteredToastAtCritical"), platform::Value(true));
    dropdown().defaults.set(QStringLiteral("testAlertDelay"), platform::Value(0.0));
    MenuBarDropdownView view(dropdown());
    // On screen, as in the open dropdown: a view off screen follows no service and no setting.
    view.show();
    QWidget* section = developerSection(view);
    QAbstractButton* critical = button(section, "preset3");
    ASSERT_NE(critical, nullptr);
    critical->click();
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🔊 Playing test alert sound: Ambrel Critical for 3%"), 5000))
        << home_.logTail();
    // Among the toasts, the limit's own at 80 % may come first.
    const auto criticalToast = [&]() -> const ToastContent* {
        for (const ToastContent& toast : toasts_)
            if (toast.level == 3) return &toast;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return criticalToast() != nullptr; }, 5000));
    EXPECT_TRUE(criticalToast()->isCentered);
    EXPECT_EQ(battery().effectivePercent(), 3);
    // A new measured reading runs a decision while the fake critical level shows: the measured battery still
    // decides, so over the limit the hold stays.
    ASSERT_EQ(home_.simulator({QStringLiteral("level"), QStringLiteral("86")}), 0);
    ASSERT_TRUE(waitFor([&] { return battery().percent() == 86; }, 10000));
    EXPECT_EQ(battery().effectivePercent(), 3) << "the fake level still shows";
    EXPECT_FALSE(waitFor([&] { return !inhibited() || charging(); }, 4000)) << home_.logTail();
}

TEST_F(DeveloperToolsEndToEndTest, TheMockEarbudsReachTheDeviceListWithBothBudsAndTheCase)
{
    ambrel_ = std::make_unique<InProcessApp>(home_);
    ASSERT_TRUE(ambrel_->error.isEmpty()) << ambrel_->error.toStdString();
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🚀 SESSION START"), 15000)) << home_.logTail();
    MenuBarDropdownView view(dropdown());
    // On screen, as in the open dropdown: a view off screen follows no service and no setting.
    view.show();
    QWidget* section = developerSection(view);
    ASSERT_NE(section, nullptr);
    QWidget* airpods = nullptr;
    for (QWidget* row : section->findChildren<QWidget*>(QStringLiteral("mockDeviceRow")))
        if (row->property("mockID").toString() == QStringLiteral("mock:airpods")) airpods = row;
    ASSERT_NE(airpods, nullptr);
    button(airpods, "mockSwitch")->click();

    const auto listed = [&]() -> std::optional<BluetoothDevice> {
        for (const BluetoothDevice& device : ambrel_->app->bluetoothService().devices())
            if (device.id == QStringLiteral("mock:airpods")) return device;
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return listed().has_value(); }, 5000));
    const BluetoothDevice earbuds = *listed();
    QStringList slots;
    for (const BluetoothBattery& part : earbuds.batteries)
        slots << BluetoothBattery::rawValue(part.slot) + QStringLiteral("=") +
                     QString::number(part.percent.value_or(-1));
    EXPECT_EQ(slots, (QStringList{QStringLiteral("left=45"), QStringLiteral("right=48"),
                                  QStringLiteral("caseCompartment=90")}));
    // The device test rows list it like any other device.
    ASSERT_TRUE(waitFor(
        [&] {
            for (QWidget* row : section->findChildren<QWidget*>(QStringLiteral("deviceTestRow")))
                if (row->property("deviceID").toString() == QStringLiteral("mock:airpods")) return true;
            return false;
        },
        5000));
}

} // namespace
