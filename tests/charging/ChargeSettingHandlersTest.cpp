/*
 * Writes charge settings and checks which calls ChargeSettingHandlers makes on its host, in what
 * order and when. A write reaches the handlers through the settings object; they call the host at
 * once, and for the slider-like values they put off the decision until the debounce has passed.
 * RecordingHost logs each request as a short word, so a whole reaction compares as one list. Time
 * moves only when a test advances the scheduler, so the pending decision can be observed before
 * and after it runs.
 */
#include "charging/ChargeSettingHandlers.h"
#include "battery/ChargeControlSettings.h"
#include "battery/FakeMac.h"
#include "charging/ChargingStateKeys.h"
#include "platform/NotificationCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace battery;
using namespace charging;
using namespace foundation;

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using namespace std::chrono_literals;

// Records what the handling asks of the service, in order.
class RecordingHost final : public ChargeSettingHandlers::Host {
public:
    // The two queries answer from plain fields and leave no entry in calls, so a test sets the
    // fields before the write and the log holds requests alone.
    ChargingHelperStatus helperStatus() const override { return status; }
    ChargingCapabilityMode capabilityMode() const override { return mode; }
    void registerHelper() override { calls << QStringLiteral("register"); }
    void resetHold() override { calls << QStringLiteral("reset"); }
    void reevaluate() override { calls << QStringLiteral("decide"); }
    void autoDischargeDidChange(bool enabled) override
    {
        calls << QStringLiteral("latch ") + (enabled ? QStringLiteral("on") : QStringLiteral("off"));
    }
    void notify(NotificationKind kind) override
    {
        // Must produce the same text as toast() below, which the expected lists use.
        calls << QStringLiteral("toast ") + QString::number(static_cast<int>(kind));
    }
    void announceLimitPercent(std::int64_t percent) override { calls << QStringLiteral("limit %1").arg(percent); }
    void settingDidChange() override { calls << QStringLiteral("changed"); }

    // With no helper registered and a mode that needs one, switching management on has to ask for
    // registration. The table rows that expect no "register" on switching on change one of these
    // two fields.
    ChargingHelperStatus status = ChargingHelperStatus::notRegistered();
    ChargingCapabilityMode mode = ChargingCapabilityMode::inhibitKeys;
    QStringList calls;
};

// The handling over real settings in a fresh defaults domain, on the manual scheduler.
struct Handling {
    FakeMac mac;
    platform::NotificationCenter notifications;
    ChargeControlSettings settings{*mac.defaults, notifications};
    RecordingHost host;
    // Declared last because it is built from the members above; members are destroyed in reverse
    // order, so it also goes before the settings and scheduler it refers to.
    ChargeSettingHandlers handlers{host, settings, *mac.defaults, mac.scheduler};
};

class ChargeSettingHandlersTest : public testing::Test, protected Handling {};

QString toast(NotificationKind kind)
{
    return QStringLiteral("toast ") + QString::number(static_cast<int>(kind));
}

TEST(ChargeSettingHandlersTableTest, EachSettingRunsItsOwnHandlingAndThenPublishes)
{
    using Settings = ChargeControlSettings;
    struct Case {
        const char* name;
        std::function<void(Settings&, RecordingHost&)> arrange;
        std::function<void(Settings&)> write;
        // Calls made before the write returns, as no time passes until they are checked.
        QStringList atOnce;
        // Calls made when the debounce runs out. An empty list also proves that no decision was
        // left pending.
        QStringList afterDebounce;
    };
    const auto nothing = [](Settings&, RecordingHost&) {};
    // Each write must differ from the stored value, or nothing would be reported; sailing and the
    // cable light are therefore switched off, not on. Where one switch ends another, the ended
    // one's calls come first: forced discharge during a charge to full logs "reset", "decide",
    // "changed" for the override going off, then its own "decide", "changed".
    const Case cases[] = {
        {"management on asks for the helper",
         nothing,
         [](Settings& s) { s.manageEnabled.set(true); },
         {"reset", "decide", "register", "changed"},
         {}},
        {"management on with the helper running",
         [](Settings&, RecordingHost& h) { h.status.kind = ChargingHelperStatus::Kind::running; },
         [](Settings& s) { s.manageEnabled.set(true); },
         {"reset", "decide", "changed"},
         {}},
        {"management on with macOS's own limit",
         [](Settings&, RecordingHost& h) { h.mode = ChargingCapabilityMode::nativeLimit; },
         [](Settings& s) { s.manageEnabled.set(true); },
         {"reset", "decide", "changed"},
         {}},
        {"management off",
         [](Settings& s, RecordingHost&) { s.manageEnabled.set(true); },
         [](Settings& s) { s.manageEnabled.set(false); },
         {"reset", "decide", "changed"},
         {}},
        {"the limit",
         nothing,
         [](Settings& s) { s.limitPercent.set(70); },
         {"reset", "limit 70", "changed"},
         {"decide"}},
        {"sailing", nothing, [](Settings& s) { s.sailingModeEnabled.set(false); }, {"reset", "decide", "changed"}, {}},
        {"the sailing threshold",
         nothing,
         [](Settings& s) { s.sailingThresholdPercent.set(10); },
         {"reset", "changed"},
         {"decide"}},
        {"the heat threshold keeps the hold",
         nothing,
         [](Settings& s) { s.heatThresholdCelsius.set(42); },
         {"changed"},
         {"decide"}},
        {"heat protection", nothing, [](Settings& s) { s.heatProtectionEnabled.set(true); }, {"changed"}, {}},
        {"sleep prevention", nothing, [](Settings& s) { s.sleepPreventionEnabled.set(true); }, {"changed"}, {}},
        {"the cable light", nothing, [](Settings& s) { s.cableLEDEnabled.set(false); }, {"changed"}, {}},
        {"automatic discharge",
         nothing,
         [](Settings& s) { s.autoDischargeEnabled.set(true); },
         {"latch on", "decide", "changed"},
         {}},
        {"forced discharge", nothing, [](Settings& s) { s.forceDischargeActive.set(true); }, {"decide", "changed"}, {}},
        {"forced discharge ends the charge to full",
         [](Settings& s, RecordingHost&) { s.limitOverrideActive.set(true); },
         [](Settings& s) { s.forceDischargeActive.set(true); },
         {"reset", "decide", "changed", "decide", "changed"},
         {}},
        {"the charge to full announces itself",
         nothing,
         [](Settings& s) { s.limitOverrideActive.set(true); },
         {toast(NotificationKind::overrideOn), "reset", "decide", "changed"},
         {}},
        {"the charge to full ends forced discharge",
         [](Settings& s, RecordingHost&) { s.forceDischargeActive.set(true); },
         [](Settings& s) { s.limitOverrideActive.set(true); },
         {"decide", "changed", toast(NotificationKind::overrideOn), "reset", "decide", "changed"},
         {}},
        {"the charge to full switched off is not announced",
         [](Settings& s, RecordingHost&) { s.limitOverrideActive.set(true); },
         [](Settings& s) { s.limitOverrideActive.set(false); },
         {"reset", "decide", "changed"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings, host and scheduler for each row, so a value stored by one row cannot
        // turn the next row's write into a rewrite.
        Handling h;
        c.arrange(h.settings, h.host);
        // Lets any decision still pending from the arranging run out before the log is cleared;
        // otherwise it would show up in afterDebounce.
        h.mac.scheduler.advance(1s);
        h.host.calls.clear();

        c.write(h.settings);
        EXPECT_THAT(h.host.calls, ElementsAreArray(c.atOnce));
        h.host.calls.clear();
        h.mac.scheduler.advance(ChargeSettingHandlers::kDebounce);
        EXPECT_THAT(h.host.calls, ElementsAreArray(c.afterDebounce));
    }
}

TEST_F(ChargeSettingHandlersTest, WritesWithinTheDebounceDecideOnceAfterTheLast)
{
    // Each request restarts the wait. They come at 0, 200 and 400 ms, so the single decision is
    // due at 650 ms; had the first one kept its own timer, a "decide" would appear at 250 ms.
    settings.limitPercent.set(70);
    mac.scheduler.advance(200ms);
    settings.sailingThresholdPercent.set(10);
    mac.scheduler.advance(200ms);
    handlers.scheduleReevaluate(); // the heat threshold slider's own request
    mac.scheduler.advance(249ms);
    // The log has not been cleared since the start, so this rules out a decision at any point up
    // to 649 ms.
    EXPECT_FALSE(host.calls.contains(QStringLiteral("decide")));
    mac.scheduler.advance(1ms);
    EXPECT_EQ(host.calls.count(QStringLiteral("decide")), 1);
}

TEST_F(ChargeSettingHandlersTest, ARewriteOfTheSameValueIsNoChange)
{
    // 80 and false are what a fresh domain already holds. The advance below gives a wrongly
    // scheduled decision time to appear.
    settings.limitPercent.set(80);
    settings.manageEnabled.set(false);
    mac.scheduler.advance(1s);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ChargeSettingHandlersTest, TheChargeToFullSwitchedEitherWayForgetsThatItSawTheAdapter)
{
    // True has to come first: the override starts off, so writing false first would be no change
    // and would leave the stored flag alone.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Set again on each pass, since the previous switch has just cleared it.
        charging::state::kOverrideSawAC.writeTo(*mac.defaults, true);
        settings.limitOverrideActive.set(on);
        EXPECT_FALSE(charging::state::kOverrideSawAC.readFrom(*mac.defaults));
    }
}

TEST(ChargeSettingHandlersLifetimeTest, NothingRunsOnceTheHandlingIsGone)
{
    FakeMac mac;
    platform::NotificationCenter notifications;
    ChargeControlSettings settings(*mac.defaults, notifications);
    RecordingHost host;
    // Held by pointer so that it can be destroyed while the settings, host and scheduler live on.
    auto handlers = std::make_unique<ChargeSettingHandlers>(host, settings, *mac.defaults, mac.scheduler);
    // Leaves a decision pending, which the destruction must cancel. The write after reset() covers
    // the other route, a setting change reaching a handler that is gone.
    settings.limitPercent.set(70);
    host.calls.clear();

    handlers.reset();
    settings.manageEnabled.set(true);
    mac.scheduler.advance(1s);
    EXPECT_THAT(host.calls, ElementsAre()) << "no handling and no pending pass";
}

} // namespace
