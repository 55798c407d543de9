/*
 * Checks when a charging toast is announced and when it is held back. The first tests drive
 * ChargingToasts directly, with confirmed pauses and with descriptions of a hold by macOS. The
 * later ones run the whole service over a fake native charge-limit framework, feed it power source
 * changes and collect the notifications it requests. Both levels share one rule: the limit toast
 * appears once per plug session, and unplugging makes it available again.
 */
#include "ChargingHarness.h"

#include "../fakes/FakeNativeChargeLimitFramework.h"
#include "charging/ChargingToasts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace battery;
using namespace charging;
using namespace foundation;

namespace {

using testing::ElementsAre;

const QString kSuppressed =
    QStringLiteral("ChargingService: limit-hit notification suppressed (already announced this plug session)");

TEST(ChargingToastsTest, AConfirmedPauseAnnouncesHeatEveryTimeAndTheLimitOncePerPlugSession)
{
    FakeMac mac;
    ChargingToasts toasts(*mac.logger);
    // The argument of pauseConfirmed() tells a heat pause (true) from a limit pause (false). The
    // two heat toasts in between must not use up or renew the limit's single announcement.
    toasts.notePlugged(true);
    EXPECT_EQ(toasts.pauseConfirmed(false), NotificationKind::limitHit);
    EXPECT_EQ(toasts.pauseConfirmed(true), NotificationKind::heatPaused);
    EXPECT_EQ(toasts.pauseConfirmed(true), NotificationKind::heatPaused) << "heat is no limit toast";
    // Discards the lines logged so far, so the check below sees just what the suppressed call
    // writes.
    mac.newLogLines();
    EXPECT_EQ(toasts.pauseConfirmed(false), std::nullopt);
    EXPECT_THAT(mac.newLogLines(), ElementsAre(kSuppressed));

    toasts.notePlugged(false);
    toasts.notePlugged(true);
    EXPECT_EQ(toasts.pauseConfirmed(false), NotificationKind::limitHit) << "a new plug session";
}

TEST(ChargingToastsTest, OnlyMacOSsOwnHoldNearTheManagedLimitAnnouncesIt)
{
    using Hold = ChargingToasts::SystemHold;
    // Starts from a hold that does announce and lets each case alter one field, so a missing toast
    // can be put down to that field. The initializer is positional: reordering the Boolean fields
    // of SystemHold would still compile but change this baseline.
    const auto held = [](auto change) {
        Hold hold{true, ChargingCapabilityMode::nativeLimit, true, false, 80, 80};
        change(hold);
        return hold;
    };
    struct Case {
        const char* name;
        Hold hold;
        bool toast;
    };
    // With the limit at 80 the tolerance is two points: 78 announces and 77 does not. An empty
    // percent, as without a battery service, gives no toast either.
    const Case cases[] = {
        {"held at the limit", held([](Hold&) {}), true},
        {"held at limit − 2", held([](Hold& h) { h.percent = 78; }), true},
        {"held at limit − 3", held([](Hold& h) { h.percent = 77; }), false},
        {"the hold ended", held([](Hold& h) { h.holding = false; }), false},
        {"the helper's inhibit keys", held([](Hold& h) { h.mode = ChargingCapabilityMode::inhibitKeys; }), false},
        {"management off", held([](Hold& h) { h.manageEnabled = false; }), false},
        {"the one-time charge to full", held([](Hold& h) { h.overrideActive = true; }), false},
        {"no battery service", held([](Hold& h) { h.percent.reset(); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMac mac;
        ChargingToasts toasts(*mac.logger);
        EXPECT_EQ(toasts.systemHoldDidChange(c.hold).has_value(), c.toast);
        // Holds for every case: where the first call announced, the session's toast is spent, and
        // where it did not, the same hold still fails the same condition.
        EXPECT_EQ(toasts.systemHoldDidChange(c.hold), std::nullopt) << "once per plug session";
    }
}

// The macOS charge-limit mode (macOS 27 with a drivable PowerUI) at the default limit of 80 %, managed.
struct NativeLimitMac {
    // The macOS version, the framework and the stored settings are in place before make() builds
    // the service. The signal is connected afterwards, since the service does not exist earlier,
    // but before the test calls start(), so toasts from starting up are collected too.
    explicit NativeLimitMac(bool overrideOn = false)
    {
        h.mac.systemInfo.setVersion({27, 0, 0});
        h.setNativeFramework(framework);
        h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
        h.mac.defaults->set(QStringLiteral("chargingLimitOverrideActive"), overrideOn);
        h.make();
        QObject::connect(h.service.get(), &ChargingService::chargingNotificationRequested,
                         [this](NotificationKind kind) { toasts.push_back(kind); });
    }
    // The adapter connected and macOS holding the charge at percent (or charging, when not held).
    void plugged(std::int64_t percent, bool held)
    {
        // A hold is reported as external power without charging plus the optimized-charging flag.
        // Both follow from held, so the two can't contradict each other.
        PowerSourceDescription description = PowerSourceDescription::onAC(percent, !held);
        description.optimizedChargingEngaged = held;
        h.mac.setPowerSource(description);
        h.mac.powerSources.emitChange();
        h.settle();
    }
    void unplugged(std::int64_t percent)
    {
        h.mac.setPowerSource(PowerSourceDescription::onBattery(percent));
        h.mac.powerSources.emitChange();
        h.settle();
    }

    // Declared before the harness that is handed it, so it is constructed first and destroyed
    // last.
    FakeNativeChargeLimitFramework framework;
    ChargingHarness h;
    std::vector<NotificationKind> toasts;
};

TEST(NativeLimitToastTest, TheSystemHoldNearTheLimitAnnouncesIt)
{
    struct Case {
        const char* name;
        std::int64_t percent;
        bool overrideOn;
        bool toast;
    };
    // Repeats the two-point edge through the whole service, and 83 shows that a charge above the
    // limit of 80 counts as near it as well.
    const Case cases[] = {
        {"held at limit − 2", 78, false, true},
        {"held at limit − 3", 77, false, false},
        {"held above the limit", 83, false, true},
        {"held with the one-time override on", 80, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeLimitMac mac(c.overrideOn);
        mac.h.start({c.percent, true});
        // Stops the test if the service chose another mode, in which the cases expecting no toast
        // could pass for the wrong reason.
        ASSERT_EQ(mac.h.service->capabilityMode(), ChargingCapabilityMode::nativeLimit);
        mac.plugged(c.percent, true);
        EXPECT_EQ(mac.toasts, c.toast ? std::vector{NotificationKind::limitHit} : std::vector<NotificationKind>{});
    }
}

TEST(NativeLimitToastTest, AHoldAfterAnUnplugIsAnnouncedAgainAndARepeatedHoldIsNot)
{
    NativeLimitMac mac;
    mac.h.start({75, true});
    ASSERT_EQ(mac.h.service->capabilityMode(), ChargingCapabilityMode::nativeLimit);
    mac.plugged(80, true);
    // The hold ends and returns with the adapter still connected. That is no new plug session, so
    // the second hold stays silent; the unplug further down is what allows another toast.
    mac.plugged(80, false);
    mac.plugged(80, true);
    EXPECT_THAT(mac.toasts, ElementsAre(NotificationKind::limitHit)) << "the same plug session";

    mac.unplugged(79);
    mac.plugged(80, true);
    EXPECT_THAT(mac.toasts, ElementsAre(NotificationKind::limitHit, NotificationKind::limitHit));
}

} // namespace
