// The Devices settings page as the application builds it, over the device service's mock devices: a low-battery
// alert made in a device's alert editor shows the real device toast on Test and, once saved, fires when the device
// falls under it; the first pin shows the pin tip once, and a later launch shows it no more.

#include "ShellHarness.h"

#include "app/SettingsScene.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "ui/kit/PushButton.h"
#include "ui/settings/devices/DeviceAlertEditorCard.h"
#include "ui/settings/devices/DeviceAlertPreviewPanel.h"
#include "ui/settings/devices/DevicesSettingsView.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace devices;
using namespace devicespage;
using namespace settings;

namespace {

const QString kMouse = QStringLiteral("mock:mouse");

// Holds one shell for the whole test and starts runs of the application on it, so that launching
// again behaves like a restart over the same stored state.
class DevicesPageEndToEnd : public testing::Test {
protected:
    DevicesPageEndToEnd()
    {
        // Has to be set before the first launch, as the shell reads its options when it builds a
        // run.
        shell.realDevicePins = true;
        launch();
    }
    ~DevicesPageEndToEnd() override { closePage(); }

    void launch()
    {
        // The open page was made by the current run's application, so it must be gone before
        // another run takes its place.
        closePage();
        run = &shell.start(62);
        run->launch();
    }
    DevicesSettingsView& openPage()
    {
        QWidget* made = run->app->settingsScene()->makePage(SettingsPage::devices, nullptr);
        // The page is made without a parent, so this pointer owns it and closePage() is what
        // deletes it.
        page.reset(qobject_cast<DevicesSettingsView*>(made));
        EXPECT_NE(page, nullptr) << "the Devices page is the page's own view";
        page->resize(760, 1400);
        page->show();
        return *page;
    }
    void closePage()
    {
        page.reset();
        // No event loop runs here to carry out deleteLater(), so the pending deletions are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    BluetoothDeviceService& devices() { return run->app->bluetoothService(); }
    void setMouse(int percent)
    {
        devices().setMockSetting(kMouse, BluetoothDeviceService::MockSetting{percent, false});
        // The service's reaction to the new setting waits in the manual scheduler until it is run.
        run->scheduler.runPending();
    }

    ShellHarness shell;
    ShellRun* run = nullptr;
    std::unique_ptr<DevicesSettingsView> page;
};

TEST_F(DevicesPageEndToEnd, AnAlertMadeInTheEditorTestsAsTheDeviceToastAndFiresOnceSaved)
{
    // 45% lies above the 20% limit chosen below, so the toast seen before saving can come only
    // from the Test button.
    setMouse(45);
    DevicesSettingsView& view = openPage();
    DeviceSettingsRow* row = view.row(kMouse);
    ASSERT_NE(row, nullptr);
    row->bellButton()->click();
    DeviceAlertEditorCard* editor = row->alertEditor();
    ASSERT_NE(editor, nullptr) << "the bell opens the editor's popover";

    editor->addLowBatteryButton()->click();
    DeviceAlertCard* draft = editor->draftCard();
    ASSERT_NE(draft, nullptr);
    draft->editPercentage(20);
    draft->previewPanel()->testButton()->click();
    EXPECT_TRUE(run->presentation.events.contains(QStringLiteral("device toast")));

    draft->saveButton()->click();
    // Carries out the deletions that saving left pending, before the row is looked at again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row->state().hasEnabledAlerts);
    EXPECT_EQ(row->detailLine(), QStringLiteral("45% \u00B7 Alerts: Low 20%"));
    // The Test button has already recorded a toast. Emptying the events and reading off the log
    // lines so far makes the checks below see only what the drop to 15% causes.
    run->presentation.events.clear();
    run->newLogLines();

    // 15% is under the saved 20%, and one crossing must give one trigger line.
    setMouse(15);
    const QStringList fired = run->newLogLines().filter(QStringLiteral("Triggering device alert for Magic Mouse: "));
    ASSERT_EQ(fired.size(), 1);
    EXPECT_TRUE(fired[0].contains(QStringLiteral("Low Battery Alert at 20%"))) << fired[0].toStdString();
    EXPECT_TRUE(run->presentation.events.contains(QStringLiteral("device toast")));
}

TEST_F(DevicesPageEndToEnd, TheFirstPinShowsTheTipOnceAndALaterLaunchNever)
{
    setMouse(45);
    // A second device is needed so that there is another pin to make after the first.
    devices().setMockSetting(QStringLiteral("mock:keyboard"), BluetoothDeviceService::MockSetting{60, false});
    run->scheduler.runPending();
    DevicesSettingsView& view = openPage();
    view.row(kMouse)->pinButton()->click();
    EXPECT_TRUE(
        run->shared->devicePins().isPinned(*std::find_if(devices().devices().begin(), devices().devices().end(),
                                                         [](const BluetoothDevice& d) { return d.id == kMouse; })));
    EXPECT_EQ(view.pinTipDeviceID(), kMouse);
    EXPECT_NE(view.row(kMouse)->pinTip(), nullptr);
    // The tip is dismissed first, so that if it showed for the keyboard it would have to be a new
    // one.
    view.dismissPinTip();
    view.row(QStringLiteral("mock:keyboard"))->pinButton()->click();
    EXPECT_FALSE(view.pinTipDeviceID()) << "only the first pin shows it";

    launch();
    setMouse(45);
    DevicesSettingsView& again = openPage();
    // The button toggles, so of two clicks one pins the mouse, whether or not its pin from the
    // first run was still there.
    again.row(kMouse)->pinButton()->click();
    again.row(kMouse)->pinButton()->click();
    EXPECT_FALSE(again.pinTipDeviceID()) << "the seen flag survives the restart";
}

} // namespace
