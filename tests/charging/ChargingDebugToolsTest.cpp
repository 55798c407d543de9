/*
 * Exercises the debug switches and previews of the charging service, then the safety latch that
 * stops discharging. The emulation switches may alter the effective mode that the service reports,
 * but not the detected mode it acts on. The service tests run a ChargingHarness: they start the
 * service with management on, trigger something, let it settle, and compare the helper calls with
 * what was there before. The latch test follows one trip from the running discharge through
 * release, stored state and notification to clearing.
 */
#include "ChargingHarness.h"

#include "charging/DischargeSafetyLatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace charging;

namespace {

using helperproto::Method;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Mode = ChargingCapabilityMode;

// Takes pointers to members, so a case names just the switches it wants on; the rest keep their
// default.
ChargingDebugEmulation emulation(std::initializer_list<bool ChargingDebugEmulation::*> on)
{
    ChargingDebugEmulation e;
    for (auto flag : on)
        e.*flag = true;
    return e;
}

TEST(ChargingDebugEmulationTest, TheFirstLayoutSwitchOnDecidesTheMode)
{
    using E = ChargingDebugEmulation;
    const struct {
        const char* what;
        ChargingDebugEmulation emulation;
        // What the probe would have found. It comes back unchanged when no layout switch is on,
        // even when it is unknown.
        Mode detected;
        Mode expected;
    } cases[] = {
        {"none on → the detected mode", {}, Mode::inhibitKeys, Mode::inhibitKeys},
        {"none on, nothing detected yet", {}, Mode::unknown, Mode::unknown},
        {"Intel alone", emulation({&E::intelUI}), Mode::inhibitKeys, Mode::firmwareLimit},
        {"Intel wins over every other layout",
         emulation({&E::intelUI, &E::unsupportedUI, &E::firmwareManagedUI, &E::nativeLimitUI}), Mode::inhibitKeys,
         Mode::firmwareLimit},
        {"unsupported over firmware-managed and native",
         emulation({&E::unsupportedUI, &E::firmwareManagedUI, &E::nativeLimitUI}), Mode::inhibitKeys,
         Mode::unsupported},
        {"firmware-managed over native", emulation({&E::firmwareManagedUI, &E::nativeLimitUI}), Mode::inhibitKeys,
         Mode::firmwareManaged},
        {"native alone", emulation({&E::nativeLimitUI}), Mode::firmwareLimit, Mode::nativeLimit},
        {"the hold and beta switches change no mode", emulation({&E::macOSLimitHold, &E::betaOS}),
         Mode::firmwareManaged, Mode::firmwareManaged},
    };
    // The rows fix the precedence by dropping the strongest switch each time: Intel, unsupported,
    // firmware-managed, native. With all four on, the result is firmwareLimit, the Intel layout's
    // mode.
    for (const auto& c : cases)
        EXPECT_EQ(effectiveCapabilityMode(c.emulation, c.detected), c.expected) << c.what;
}

class ChargingDebugToolsTest : public ::testing::Test {
protected:
    void launchManaged(BatteryState state = {70})
    {
        // Has to be stored before start() so that the service comes up already managing.
        h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
        h.start(state);
        // Throws away the writes made during launch, so that a test sees just those it causes
        // itself.
        h.helper.takeWrites();
    }
    ChargingHarness h;
};

TEST_F(ChargingDebugToolsTest, EmulationSwitchesNeverReachTheDecisionOrTheHelper)
{
    launchManaged({85});
    ASSERT_EQ(h.service->capabilityMode(), Mode::inhibitKeys);
    // Marks where the launch traffic ends; the loop further down examines the calls from this
    // index on.
    const std::size_t sentBefore = h.helper.sent.size();
    const bool pausedBefore = h.service->isChargingPausedByUs();
    using E = ChargingDebugEmulation;
    // Each switch is tried alone and given several chances to leak into a decision: an explicit
    // pass, the timed re-assertion and a battery update.
    for (auto flag :
         {&E::intelUI, &E::unsupportedUI, &E::macOSLimitHold, &E::firmwareManagedUI, &E::nativeLimitUI, &E::betaOS}) {
        h.service->setDebugEmulation(emulation({flag}));
        h.service->reevaluate();
        h.advance(std::chrono::minutes(6)); // past the inhibit re-assertion
        h.setBattery({86});
    }
    h.service->setDebugEmulation(emulation({&E::intelUI, &E::nativeLimitUI, &E::betaOS}));
    h.service->reevaluate();
    h.settle();

    EXPECT_EQ(h.service->capabilityMode(), Mode::inhibitKeys) << "the detected mode stays";
    // Intel beats native here as in the table, so the effective mode reads firmwareLimit while the
    // detected one is still inhibitKeys.
    EXPECT_EQ(h.service->effectiveCapabilityMode(), Mode::firmwareLimit);
    EXPECT_EQ(h.service->isChargingPausedByUs(), pausedBefore);
    // Only what the inhibit mode itself sends: the re-assertion of the hold, never a firmware limit, band or native
    // call that the emulated layouts would make.
    for (std::size_t i = sentBefore; i < h.helper.sent.size(); ++i) {
        const Method method = h.helper.sent[i].method;
        EXPECT_NE(method, Method::setFirmwareChargeLimit);
        EXPECT_NE(method, Method::setFirmwareManagedChargeLimit);
        EXPECT_NE(method, Method::setBatteryDischarge);
    }
    // A write that allows charging would mean that an emulated layout had lifted the pause.
    EXPECT_THAT(h.helper.takeWrites().filter(QStringLiteral("setChargingAllowed(true)")), IsEmpty());
}

TEST_F(ChargingDebugToolsTest, ThePausedFlagPreviewFlipsWhatIsShownAndSendsNothing)
{
    launchManaged({60});
    ASSERT_FALSE(h.service->isChargingPausedByUs());
    std::vector<bool> published;
    QObject::connect(h.service.get(), &ChargingService::isChargingPausedByUsChanged,
                     [&](bool value) { published.push_back(value); });
    const std::size_t sentBefore = h.helper.sent.size();

    // Passes the opposite of the current value, so the second call restores the real state: false,
    // true, false.
    h.service->previewChargingPausedByUs(!h.service->isChargingPausedByUs());
    h.settle();
    EXPECT_TRUE(h.service->isChargingPausedByUs());
    h.service->previewChargingPausedByUs(!h.service->isChargingPausedByUs());
    h.settle();

    // One signal for each flip and none in between, so settling neither reverts the preview nor
    // publishes it twice.
    EXPECT_THAT(published, ElementsAre(true, false));
    EXPECT_EQ(h.helper.sent.size(), sentBefore) << "no helper call";
}

TEST_F(ChargingDebugToolsTest, PreviewsRequestEachKindsToast)
{
    launchManaged();
    std::vector<NotificationKind> requested;
    QObject::connect(h.service.get(), &ChargingService::chargingNotificationRequested,
                     [&](NotificationKind kind) { requested.push_back(kind); });
    for (NotificationKind kind :
         {NotificationKind::limitHit, NotificationKind::sailingReengage, NotificationKind::heatPaused,
          NotificationKind::overrideOn, NotificationKind::dischargeActive})
        h.service->previewNotification(kind);
    // Compares the whole sequence: one request for each preview, in the order called, with no kind
    // dropped or merged.
    EXPECT_THAT(requested,
                ElementsAre(NotificationKind::limitHit, NotificationKind::sailingReengage, NotificationKind::heatPaused,
                            NotificationKind::overrideOn, NotificationKind::dischargeActive));
}

TEST_F(ChargingDebugToolsTest, TripDuringAForcedDischargeReleasesItThenLatches)
{
    launchManaged({70});
    h.service->setForceDischargeActive(true);
    h.settle();
    // An ASSERT, since the release checked below means nothing unless the discharge really
    // started. Taking the writes here also keeps this "true" out of the later comparison.
    ASSERT_THAT(h.helper.takeWrites(), ElementsAre(QStringLiteral("setBatteryDischarge(true)")));
    ASSERT_TRUE(h.service->isDischargingByUs());
    h.mac.newLogLines();

    h.service->dischargeSafetyLatch().trip(DischargeSafetyReason::rebootLoop);
    h.settle();

    EXPECT_FALSE(h.service->forceDischargeActive());
    EXPECT_FALSE(h.service->autoDischargeEnabled());
    // Exactly one write: the trip turns the setting off, and the decision that follows sends the
    // release once.
    EXPECT_THAT(h.helper.takeWrites(), ElementsAre(QStringLiteral("setBatteryDischarge(false)")))
        << "released through the ordinary decision";
    EXPECT_FALSE(h.service->isDischargingByUs());
    EXPECT_TRUE(h.service->dischargeSafetyLatched());
    EXPECT_EQ(h.service->dischargeSafetyReason(), DischargeSafetyReason::rebootLoop);
    // The latch is stored as well as held in memory, with the flag as a boolean and the reason
    // under its name, rebootLoop.
    EXPECT_EQ(h.mac.defaults->object(QStringLiteral("chargingDischargeSafetyLatched")), platform::Value(true));
    EXPECT_EQ(h.mac.defaults->stringForKey(QStringLiteral("chargingDischargeSafetyReason")),
              QStringLiteral("rebootLoop"));
    // Stops the test if no notification was posted, because the next line reads element 0.
    ASSERT_EQ(h.userNotifications.requests.size(), 1u);
    EXPECT_EQ(h.userNotifications.requests[0].identifier, QStringLiteral("discharge-safety-latch"));
    EXPECT_THAT(
        h.newServiceLines().filter(QStringLiteral("SAFETY LATCH")),
        ElementsAre(QStringLiteral(
            "ChargingService: 🛑 discharge SAFETY LATCH engaged (rebootLoop) — Auto/Force Discharge disabled")));

    // Clearing switches nothing back on and sends nothing.
    h.service->dischargeSafetyLatch().clearForDebug();
    h.settle();
    EXPECT_FALSE(h.service->dischargeSafetyLatched());
    EXPECT_EQ(h.service->dischargeSafetyReason(), std::nullopt);
    EXPECT_FALSE(h.service->forceDischargeActive());
    // The stored reason is removed, not blanked, in step with the empty optional above.
    EXPECT_FALSE(h.mac.defaults->contains(QStringLiteral("chargingDischargeSafetyReason")));
    EXPECT_THAT(h.helper.takeWrites(), IsEmpty());
}

} // namespace
