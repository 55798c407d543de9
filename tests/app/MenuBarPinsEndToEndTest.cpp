// A device of the device service pinned to the menu bar, from the pin to the status item's image: its segment is
// drawn beside the icon, follows the device away through grace, missing and gone on the minute tick, and with bars
// on a low level takes the strip's warning colours.

#include "ShellHarness.h"

#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "ui/menubar/MenuBarDeviceSegments.h"
#include "ui/menubar/MenuBarSettingKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace devices;
using namespace menubar;

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

const QString kMouse = QStringLiteral("mock:mouse");

// How many pixels of the image are close to `colour`, opaque ones only.
int pixelsNear(const QImage& image, const QColor& colour)
{
    // Brings the image to one known format with straight alpha, so the colour test does not depend
    // on how the item stores it.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            // Each channel may differ by at most 39, so a target of 100 accepts 61 to 139. Pixels
            // with an alpha of 200 or less, such as soft edges, are skipped because their colour
            // is unreliable.
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

// Starts a run at 62 percent with the device pins switched on and gives the tests short ways to
// change the mouse and read the pins' log lines.
class MenuBarPinsEndToEnd : public testing::Test {
protected:
    MenuBarPinsEndToEnd()
    {
        // Set before start(), which builds the run with it.
        shell.realDevicePins = true;
        run = &shell.start(62);
        run->launch();
    }

    BluetoothDeviceService& devices() { return run->app->bluetoothService(); }
    MenuBarDevicePinsManager& pins() { return run->shared->devicePins(); }
    // Adds the mouse or changes its level, then runs the pending work so that the new level
    // reaches the pins and the image.
    void showMouse(int percent)
    {
        devices().setMockSetting(kMouse, BluetoothDeviceService::MockSetting{percent, false});
        run->scheduler.runPending();
    }
    // The reference points into the service's list, so it is passed on at once and not kept across
    // a change of the devices.
    const BluetoothDevice& listedMouse()
    {
        const auto& list = devices().devices();
        const auto it = std::find_if(list.begin(), list.end(), [](const BluetoothDevice& d) { return d.id == kMouse; });
        EXPECT_NE(it, list.end());
        return *it;
    }
    // Takes the new log lines each time, so an exact match on the result proves that one line was
    // written per change of state.
    QStringList pinLines() { return run->newLogLines().filter(QStringLiteral("Menu bar pins:")); }

    ShellHarness shell;
    ShellRun* run = nullptr;
};

TEST_F(MenuBarPinsEndToEnd, APinnedDeviceIsDrawnAndFadesOutOnTheTickWhenItGoes)
{
    // Measured before any pin exists. The last part of the test compares against it to show that
    // nothing of the segment is left.
    const int bareWidth = run->item()->image().width();
    showMouse(54);
    pins().pin(listedMouse());
    run->scheduler.runPending();
    ASSERT_EQ(pins().segments().size(), 1u);
    EXPECT_TRUE(pins().segments().front().isLive);
    EXPECT_EQ(pins().segments().front().percent, 54);
    const int pinnedWidth = run->item()->image().width();
    // The margin of 20 pixels rules out a mere change in the icon's own width.
    EXPECT_GT(pinnedWidth, bareWidth + 20) << "the segment is drawn beside the icon";
    EXPECT_THAT(pinLines(), ElementsAre(QStringLiteral("Menu bar pins: Magic Mouse 54% live")));

    devices().setMockSetting(kMouse, std::nullopt);
    run->scheduler.runPending();
    ASSERT_EQ(pins().segments().size(), 1u);
    EXPECT_FALSE(pins().segments().front().isLive);
    EXPECT_FALSE(pins().segments().front().isMissing) << "grace";
    // In grace the last known level, 54, is still shown although the device is gone.
    EXPECT_THAT(pinLines(), ElementsAre(QStringLiteral("Menu bar pins: Magic Mouse 54% grace")));

    // Two minutes of ticks carry the device past its grace. The segment stays but loses its
    // percent, which makes the image narrower.
    run->scheduler.advance(120s);
    ASSERT_EQ(pins().segments().size(), 1u);
    EXPECT_TRUE(pins().segments().front().isMissing);
    EXPECT_LT(run->item()->image().width(), pinnedWidth) << "no percent for a missing device";
    EXPECT_THAT(pinLines(), ElementsAre(QStringLiteral("Menu bar pins: Magic Mouse ?% missing")));

    // Another 30 minutes, so 32 in all since the mouse went away, after which the segment is
    // dropped.
    run->scheduler.advance(1800s);
    EXPECT_TRUE(pins().segments().empty());
    EXPECT_EQ(run->item()->image().width(), bareWidth);
    EXPECT_THAT(pinLines(), ElementsAre(QStringLiteral("Menu bar pins: none shown")));
    run->scheduler.advance(600s);
    EXPECT_TRUE(pinLines().isEmpty()) << "ticks that change nothing say nothing";
}

TEST_F(MenuBarPinsEndToEnd, WithBarsOnLowLevelsTakeTheStripsColours)
{
    // Switched on before the pin, so the first drawing already has bars.
    run->defaults().set(QString::fromLatin1(menubar::kMenuBarDevicePinBars.name), true);
    showMouse(5);
    pins().pin(listedMouse());
    run->scheduler.runPending();
    // A bar covers few pixels, so any match will do. The zero count for the other colour shows
    // that the tolerance of 40 keeps red and orange apart.
    EXPECT_GT(pixelsNear(run->item()->image(), menubar::kRed), 0) << "red at 5 %";
    EXPECT_EQ(pixelsNear(run->item()->image(), menubar::kOrange), 0);

    // The pin stays in place; only the level changes, and the image has to follow.
    showMouse(15);
    EXPECT_GT(pixelsNear(run->item()->image(), menubar::kOrange), 0) << "orange at 15 %";
    EXPECT_EQ(pixelsNear(run->item()->image(), menubar::kRed), 0);

    showMouse(80);
    EXPECT_EQ(pixelsNear(run->item()->image(), menubar::kOrange), 0);
    EXPECT_EQ(pixelsNear(run->item()->image(), menubar::kRed), 0);
}

} // namespace
