/*
 * Drives a real PowerFlowView through simulated plug, battery and USB changes and checks the
 * widgets and charger requests that follow. A change is made on the harness, a battery sample or
 * the USB poll carries it to the services, and the card updates its chain, sink tiles and clock
 * from them. Time is virtual and comes from one scheduler shared by the services, the animations
 * and the card, so ages and half-finished fades can be checked to the millisecond. The card is
 * built on first use, which lets a test set up the machine's state beforehand.
 */
#include "ui/power/PowerFlowView.h"

#include "power/ChargerCheckHarness.h"
#include "power/USBPeripheralService.h"
#include "support/AnimationTestClock.h"
#include "ui/kit/FoldingBox.h"
#include "ui/power/ChargerChainView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace power;
using namespace powerui;
using namespace kit;

namespace {

using namespace std::chrono_literals;

// The card over a real battery service, charger check and USB service on the fakes of a Mac. The smart battery
// sits at 12 V, so each ampere of battery current is 12 W of battery power; the charger check is not started unless
// a test starts it, so its readings come only from the card's own requests.
class PowerFlowViewTest : public ::testing::Test {
protected:
    // The first call creates the USB service and then the card that refers to it; later calls
    // return the same card. A test that needs state in place before construction has to arrange it
    // before calling this.
    PowerFlowView& card()
    {
        if (!view_) {
            peripherals_ = std::make_unique<USBPeripheralService>(
                USBPeripheralService::Dependencies{mac.mac.registry, mac.mac.scheduler, mac.log, mac.work});
            view_ = std::make_unique<PowerFlowView>(PowerFlowView::Dependencies{
                mac.battery(), *peripherals_, mac.service(), [] { return false; }, mac.mac.scheduler});
            view_->resize(360, 220);
        }
        return *view_;
    }

    // A new live sample at `milliamps` of battery current (negative while it supplies power).
    void sample(int milliamps)
    {
        // The current has to be in place before the sample is taken, and settling afterwards lets
        // the result reach the card before the test looks at it. At 12 V, -1500 mA becomes -18 W.
        mac.setBatteryCurrent(milliamps);
        mac.battery().sampleLivePower();
        mac.settle();
    }
    void plugIn(int milliamps = 1000)
    {
        // Plugging in alone does not tell the card anything about its power source. The sample
        // that follows does, so tests that want the gap between the two call the harness directly.
        mac.plugIn();
        sample(milliamps);
    }
    void unplug(int milliamps = -1000)
    {
        mac.unplug();
        sample(milliamps);
    }
    platform::RegistryEntryId attachDevice(const char* name, unsigned long long location)
    {
        // The location becomes the endpoint id in hexadecimal: 0x14200000 shows up as
        // usb-14200000. The returned registry id is what a test needs to remove the device again.
        const auto id = mac.mac.registry.add(QStringLiteral("IOUSBHostDevice"),
                                             {{QStringLiteral("idVendor"), 0x1234},
                                              {QStringLiteral("idProduct"), 0x0001},
                                              {QStringLiteral("USB Product Name"), QString::fromUtf8(name)},
                                              {QStringLiteral("Requested Power"), 250},
                                              {QStringLiteral("bDeviceClass"), 0},
                                              {QStringLiteral("locationID"), location}});
        mac.advance(3s); // the service's poll
        return id;
    }
    // Makes the card come on screen anew, which is the moment when it decides whether to ask for a
    // charger reading.
    void hideAndShow()
    {
        card().hide();
        card().show();
    }

    // Whether the animation clock asks for frames, once Qt has had its say.
    bool ticking()
    {
        clock.advance(0ms);
        return clock.clock().isTicking();
    }

    // Members are destroyed in reverse order, so the card goes first, then the USB service and the
    // animation clock, and last the harness whose services and scheduler they refer to. Keep this
    // order when adding members.
    ChargerCheckHarness mac;
    AnimationTestClock clock{mac.mac.scheduler};
    std::unique_ptr<USBPeripheralService> peripherals_;
    std::unique_ptr<PowerFlowView> view_;
};

// --- the charger chain ---

TEST_F(PowerFlowViewTest, ChainShowsOnlyWhilePluggedInWithAReading)
{
    // Starts the charger check, so that it reads by itself at the plug-in. Without this the
    // snapshot below would have to wait for a request from the card.
    mac.started();
    card().show();
    EXPECT_EQ(card().chain(), nullptr) << "on battery";

    // The charger check reads at the plug-in, before a live sample has told the card it is plugged in.
    mac.plugIn();
    ASSERT_TRUE(mac.service().snapshot().has_value());
    EXPECT_EQ(card().chain(), nullptr) << "a reading while the telemetry still says on battery";

    sample(1000);
    ASSERT_NE(card().chain(), nullptr);
    EXPECT_TRUE(card().chain()->isVisibleTo(&card()));
    EXPECT_EQ(card().chain()->inputs().snapshot, *mac.service().snapshot());

    unplug();
    EXPECT_EQ(card().chain(), nullptr);
}

// The fade lasts 250 ms, and an ease-in-out curve is symmetric, so after 125 ms the holder is open
// by 0.5 in either direction. The card's height hint follows the holder and has to return exactly
// to its starting value.
TEST_F(PowerFlowViewTest, ChainFadesInAndOutOverAQuarterSecondAsTheCardMakesRoom)
{
    mac.started();
    card().show();
    auto* holder = card().findChild<FoldingBox*>(QStringLiteral("powerFlowChainHolder"));
    ASSERT_NE(holder, nullptr);
    const int without = card().sizeHint().height();

    mac.plugIn();
    sample(1000);
    ASSERT_NE(card().chain(), nullptr);
    clock.advance(125ms);
    EXPECT_NEAR(holder->openAmount(), 0.5, 1e-3) << "half way through the ease-in-out";
    const int halfWay = card().sizeHint().height();
    EXPECT_GT(halfWay, without);
    clock.settle();
    EXPECT_GT(card().sizeHint().height(), halfWay);

    // The card stops reporting the chain as soon as the charger goes, while the widget lives on
    // for its fade. The guarded pointer follows that widget and turns null once it is deleted.
    const QPointer<QWidget> leaving = card().chain();
    unplug();
    EXPECT_EQ(card().chain(), nullptr) << "gone for the card at once";
    clock.advance(125ms);
    ASSERT_FALSE(leaving.isNull());
    EXPECT_TRUE(leaving->isVisible()) << "still fading out";
    EXPECT_NEAR(holder->openAmount(), 0.5, 1e-3);
    clock.settle();
    EXPECT_TRUE(holder->isHidden());
    EXPECT_EQ(card().sizeHint().height(), without);
    // Deferred deletions are not carried out by ordinary event processing outside an event loop,
    // so they are flushed explicitly before checking that the widget is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(leaving.isNull());
}

// --- the sink column ---

TEST_F(PowerFlowViewTest, SinkColumnKeepsOneTilePerEndpointIdAcrossUpdates)
{
    // Taken before the card exists, so the first tiles come from telemetry that was already there
    // at construction.
    unplug(-1000); // 12 W out of the battery
    card().show();
    ASSERT_EQ(card().sinkTileIds(), QStringList{QStringLiteral("mac-discharge")});
    // Guarded pointers tell a reused tile from a new one with the same id, and become null when a
    // tile is destroyed.
    const QPointer<QWidget> macTile = card().sinkTile(QStringLiteral("mac-discharge"));

    const auto device = attachDevice("Acme Gizmo", 0x14200000);
    EXPECT_EQ(card().sinkTileIds(), (QStringList{QStringLiteral("mac-discharge"), QStringLiteral("usb-14200000")}));
    EXPECT_EQ(card().sinkTile(QStringLiteral("mac-discharge")), macTile.data()) << "the Mac's tile is reused";
    const QPointer<QWidget> deviceTile = card().sinkTile(QStringLiteral("usb-14200000"));
    EXPECT_EQ(deviceTile->toolTip(), QStringLiteral("Acme Gizmo"));

    sample(-1500);
    EXPECT_EQ(card().sinkTile(QStringLiteral("mac-discharge")), macTile.data()) << "a new reading keeps the tiles";
    EXPECT_EQ(card().sinkTile(QStringLiteral("usb-14200000")), deviceTile.data());

    mac.mac.registry.remove(device);
    // Removing the registry entry has no effect on the column until the USB service polls again,
    // three seconds on.
    mac.advance(3s);
    EXPECT_EQ(card().sinkTileIds(), QStringList{QStringLiteral("mac-discharge")});
    EXPECT_TRUE(deviceTile.isNull()) << "a vanished endpoint's tile goes";
    EXPECT_EQ(card().sinkTile(QStringLiteral("mac-discharge")), macTile.data());

    // No reading worth a flow: the placeholder's one tile.
    sample(0);
    EXPECT_EQ(card().sinkTileIds(), QStringList{QStringLiteral("placeholder-mac")});
    EXPECT_EQ(card().sinkTile(QStringLiteral("placeholder-mac"))->toolTip(),
              QStringLiteral("Waiting for a power reading…"));
    EXPECT_TRUE(macTile.isNull());
}

// --- the animation clock ---

TEST_F(PowerFlowViewTest, TheClockRunsOnlyWhileLiveWithAReading)
{
    unplug(-1000);
    card().show();
    EXPECT_FALSE(card().clock().isRunning());
    EXPECT_FALSE(card().canvas()->isLive());
    EXPECT_FALSE(ticking());

    card().setIsLive(true);
    EXPECT_TRUE(card().clock().isRunning());
    EXPECT_TRUE(card().canvas()->isLive());
    EXPECT_TRUE(ticking());

    int ticks = 0;
    QObject::connect(&card().clock(), &FlowClock::ticked, [&ticks] { ++ticks; });
    // The window ends 3 ms short of three whole frame intervals and must still hold exactly three
    // ticks.
    clock.advance(FlowClock::kFrameInterval * 3 - 3ms);
    EXPECT_EQ(ticks, 3) << "one clock for the canvas and every tile, about 30 times a second";

    sample(0); // the placeholder never animates, even while live
    EXPECT_FALSE(card().clock().isRunning());
    EXPECT_FALSE(ticking());

    sample(-1000);
    EXPECT_TRUE(card().clock().isRunning());
    card().setIsLive(false);
    EXPECT_FALSE(card().clock().isRunning());
    EXPECT_FALSE(ticking());
}

// --- fresh charger readings ---

TEST_F(PowerFlowViewTest, ComingOnScreenPluggedInAsksForAReadingAfterTwoSeconds)
{
    plugIn();
    card().show();
    const QDateTime first = mac.service().lastRead();
    ASSERT_EQ(first, mac.mac.scheduler.now()) << "no reading yet: the first appearance asks";

    mac.advance(1900ms);
    hideAndShow();
    EXPECT_EQ(mac.service().lastRead(), first) << "1.9 s after the last reading";

    // Brings the age to 1.9 + 0.1 = 2.0 s. This relies on the appearance at 1.9 s not having read,
    // as that would have restarted the count.
    mac.advance(100ms);
    hideAndShow();
    EXPECT_EQ(mac.service().lastRead(), mac.mac.scheduler.now()) << "2.0 s after it";

    const QDateTime plugged = mac.service().lastRead();
    unplug();
    // Ten seconds is well past the limit, so the age cannot be what holds the request back; being
    // on battery is.
    mac.advance(10s);
    hideAndShow();
    EXPECT_EQ(mac.service().lastRead(), plugged) << "on battery the card never asks";
}

// Samples use a new current each time, so that the telemetry really changes. At 4.9 s the change
// is ignored, and 100 ms later the limit of 5.0 s is met, the boundary itself included.
TEST_F(PowerFlowViewTest, LiveTelemetryChangesAskForAReadingAfterFiveSeconds)
{
    plugIn();
    card().setIsLive(true);
    card().show();
    const QDateTime first = mac.service().lastRead();
    ASSERT_EQ(first, mac.mac.scheduler.now());

    mac.advance(4900ms);
    sample(1100);
    EXPECT_EQ(mac.service().lastRead(), first) << "4.9 s after the last reading";

    mac.advance(100ms);
    sample(1200);
    EXPECT_EQ(mac.service().lastRead(), mac.mac.scheduler.now()) << "5.0 s after it";

    const QDateTime live = mac.service().lastRead();
    card().setIsLive(false);
    mac.advance(10s);
    sample(1300);
    EXPECT_EQ(mac.service().lastRead(), live) << "paused cards never ask";

    // The last reading is at least 10 s old here. The final check thus also covers the switch back
    // to live, which must not ask for a reading by itself while the card is still visible.
    card().setIsLive(true);
    card().hide();
    sample(1400);
    EXPECT_EQ(mac.service().lastRead(), live) << "nor do cards off screen";
}

} // namespace
