/*
 * Tests the live toast from its text and colour rules up to the animated widget. The rule tests
 * feed a ToastContent or a border model to free functions and compare the results with tables. The
 * view tests build a Toast on a manually driven scheduler, advance the clock by set amounts and
 * compare the animated values with the expected curve at that instant. Exits pass through a
 * ToastManager, whose flags the toast or the test sets, and end in a callback that the fixture
 * counts. The picture test sets the animated values directly and compares rendered images.
 */
#include "MotionChecks.h"
#include "support/AnimationTestClock.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include "battery/TimeRemainingText.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/PictureChecks.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/BatteryGradientBorder.h"
#include "ui/overlays/CalculatingIndicator.h"
#include "ui/overlays/NotificationScale.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/Toast.h"
#include "ui/overlays/ToastCloseButton.h"
#include "ui/overlays/ToastRules.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace foundation;

using namespace battery;
using namespace overlays;
using namespace kit;

namespace {

using namespace std::chrono_literals;

QColor standard(SystemColor color)
{
    return systemColor(color, ColorScheme::dark);
}

BatteryAlert alertIn(AlertColor color)
{
    BatteryAlert alert;
    alert.color = color;
    return alert;
}

// A toast's content, set field by field: the cases below name only what matters to them.
struct Content {
    // Content(15) alone is the plainest toast: the cases use it as on battery, at the top, with no
    // alert and no custom text. Changing a default in ToastContent would therefore change what
    // many cases below test.
    explicit Content(std::int64_t level) { value.level = level; }
    Content& charging()
    {
        value.isCharging = true;
        return *this;
    }
    Content& centred()
    {
        value.isCentered = true;
        return *this;
    }
    Content& type(AlertType type)
    {
        value.alertType = type;
        return *this;
    }
    Content& alert(AlertColor color)
    {
        value.alert = alertIn(color);
        return *this;
    }
    Content& title(const char* text)
    {
        value.customTitle = QString::fromUtf8(text);
        return *this;
    }
    Content& subtitle(const char* text)
    {
        value.customSubtitle = QString::fromUtf8(text);
        return *this;
    }
    Content& icon(SymbolName name)
    {
        value.customIcon = std::move(name);
        return *this;
    }
    Content& tint(QColor color)
    {
        value.customIconTint = std::move(color);
        return *this;
    }
    Content& hollow()
    {
        value.useHollowBorder = true;
        return *this;
    }
    // Takes an optional so that a case can pass no text at all as well as a null string; the
    // fallback test needs both.
    Content& time(std::optional<QString> text)
    {
        value.timeRemaining = std::move(text);
        return *this;
    }
    // Implicit, so that a chain can stand directly in a table or an argument list. It returns a
    // copy, which matters because the setters return a reference to a temporary that is gone at
    // the end of the full expression.
    operator ToastContent() const { return value; }

    ToastContent value;
};

// --- The size setting ------------------------------------------------------------------------------------------

TEST(NotificationScale, EachStoredSizeHasItsFactorAndAnyOtherTextScalesByOne)
{
    // The match is exact: a different case, a leading space or a shortened name gives no size, and
    // the factor falls back to 1.0.
    const struct {
        const char* raw;
        double factor;
    } cases[] = {
        {"Extra Small", 0.7}, {"Smaller", 0.85}, {"Default", 1.0}, {"Larger", 1.15},
        {"larger", 1.0},      {"Large", 1.0},    {"", 1.0},        {" Larger", 1.0},
    };
    for (const auto& c : cases) {
        const std::optional<NotificationScale> scale = notificationScaleFromRawValue(QString::fromUtf8(c.raw));
        EXPECT_DOUBLE_EQ(notificationScaleFactor(scale), c.factor) << c.raw;
        if (scale) {
            EXPECT_EQ(rawValue(*scale), QString::fromUtf8(c.raw)) << "raw values round-trip";
        }
    }
}

TEST(NotificationScale, AStoredValueThatIsNotTextOrIsMissingScalesByOne)
{
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    EXPECT_DOUBLE_EQ(storedNotificationScaleFactor(defaults), 1.0);
    // A number is not taken as an index into the sizes: the stored 2 counts as no size. The store
    // is read again on each call, so the text set next takes effect at once.
    defaults.set(QStringLiteral("notificationScale"), platform::Value(std::int64_t(2)));
    EXPECT_DOUBLE_EQ(storedNotificationScaleFactor(defaults), 1.0);
    defaults.set(QStringLiteral("notificationScale"), platform::Value(QStringLiteral("Smaller")));
    EXPECT_DOUBLE_EQ(storedNotificationScaleFactor(defaults), 0.85);
}

// --- Texts ---------------------------------------------------------------------------------------------------------

TEST(ToastRules, TheTitleFollowsTheCustomTitleThenTheAlertTypeThenTheChargingState)
{
    // The telling rows are those where two sources compete: a low battery alert at 15 says 15%
    // Remaining even while charging, and a charged alert says 80% Charged even when not charging.
    // The custom flag is true only for the caller's own title.
    const struct {
        const char* name;
        ToastContent content;
        const char* title;
        bool custom;
    } cases[] = {
        {"custom title shown unchanged", Content(50).title("Charge limit reached"), "Charge limit reached", true},
        {"charged alert", Content(80).charging().type(AlertType::charged), "80% Charged", false},
        {"charged alert while not charging still says charged", Content(80).type(AlertType::charged), "80% Charged",
         false},
        {"low battery alert while charging", Content(15).charging().type(AlertType::lowBattery), "15% Remaining",
         false},
        {"no alert, charging", Content(15).charging(), "Charging", false},
        {"no alert, on battery", Content(15), "15% Remaining", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toastTitleText(c.content), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(toastTitleIsCustom(c.content), c.custom) << c.name;
    }
}

TEST(ToastRules, TheSubtitleIsTheCustomTextThenTheCriticalWarningThenTheTimeLeft)
{
    const QColor white75 = withOpacity(Qt::white, 0.75);
    const QColor red80 = withOpacity(standard(SystemColor::red), 0.8);
    // Text and colour are decided separately. At level 3 the custom text replaces the warning, but
    // the colour stays red because the toast is still critical. Level 4 counts as ordinary once it
    // is charging.
    const struct {
        const char* name;
        ToastContent content;
        const char* text;
        bool indicator;
        QColor color;
    } cases[] = {
        {"critical on battery", Content(4), "Connect charger immediately", false, red80},
        {"custom subtitle at a critical level stays, in red", Content(3).subtitle("Plug in now"), "Plug in now", false,
         red80},
        {"level 4 charging is not critical", Content(4).charging().time(QStringLiteral("2h 5m")), "2h 5m until full",
         false, white75},
        {"level 5 is not critical", Content(5).time(QStringLiteral("12m")), "12m until empty", false, white75},
        {"infinity while charging", Content(100).charging().time(QStringLiteral("∞")), "Fully charged", false, white75},
        {"infinity on battery shows the indicator", Content(60).time(QStringLiteral("∞")), "Calculating…", true,
         white75},
        {"calculating shows the indicator", Content(60).time(QStringLiteral("Calculating…")), "Calculating…", true,
         white75},
        {"three plain dots are a time text like any other", Content(60).time(QStringLiteral("...")), "... until empty",
         false, white75},
    };
    // The same ∞ means two things: fully charged while charging, but an unknown time on battery,
    // where the indicator appears. Only the single ellipsis character marks a calculating text;
    // three dots get the usual ending.
    for (const auto& c : cases) {
        const ToastSubtitle subtitle = toastSubtitle(c.content);
        EXPECT_EQ(subtitle.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(subtitle.showsCalculatingIndicator, c.indicator) << c.name;
        EXPECT_EQ(subtitle.color, c.color) << c.name;
    }
}

TEST(ToastRules, WithoutATimeTextTheFallbackEstimateComesFromTheLevel)
{
    // The rows at 20 and 19 mark a jump from 72 minutes to 11. The last three rows fit 0.6 minutes
    // per percent with the fraction cut: 19 × 0.6 = 11.4 becomes 11min. On the charging side, 100
    // still gives 1min, not 0.
    const struct {
        std::int64_t level;
        bool charging;
        const char* text;
    } cases[] = {
        {50, true, "60min until full"},      {49, true, "1h 1min until full"},    {100, true, "1min until full"},
        {0, true, "2h 0min until full"},     {80, false, "4h 48min until empty"}, {50, false, "2h 30min until empty"},
        {20, false, "1h 12min until empty"}, {19, false, "11min until empty"},    {10, false, "6min until empty"},
        {5, false, "3min until empty"},
    };
    for (const auto& c : cases) {
        // An absent text and a present but null string both count as no text and must lead to the
        // same estimate.
        for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString())}) {
            ToastContent content = Content(c.level).time(none);
            content.isCharging = c.charging;
            EXPECT_EQ(toastTimeText(content), QString::fromUtf8(c.text)) << c.level << (c.charging ? " charging" : "");
        }
    }
}

// Minutes in a time text such as "1h 5m", "45m", "4h 48min until empty" or "60min until full"; -1 when none.
int minutesIn(const QString& text)
{
    // Hours are optional, and a single m ends the minutes, so both m and min match. Anchoring at
    // the start leaves endings such as until full out of the match. The object is static, so it is
    // built once for all the levels tried.
    static const QRegularExpression time(QStringLiteral(R"(^(?:(\d+)h )?(\d+)m)"));
    const QRegularExpressionMatch match = time.match(text);
    if (!match.hasMatch()) return -1;
    // Without hours the first capture is empty and toInt() gives 0: 60min is 0 × 60 + 60, while 4h
    // 48min is 4 × 60 + 48 = 288.
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

// The panel shows the battery model's own fallback ("4h 48m"); the toast tells the same time at every level, in its
// own words (it keeps minutes up to 60 while charging).
TEST(ToastRules, TheFallbackEstimateAgreesWithTheBatteryPanelAtEveryLevel)
{
    for (std::int64_t level = 5; level <= 100; ++level) {
        for (bool charging : {false, true}) {
            if (charging && level > 99) continue; // the panel says "∞" there
            TimeRemainingText::Input input;
            input.isPluggedIn = charging;
            input.percent = level;
            const int panel = minutesIn(TimeRemainingText::forInput(input));
            ToastContent content = Content(level);
            content.isCharging = charging;
            const QString toast = toastTimeText(content);
            // A text without minutes parses to -1, and two such texts would compare equal, so the
            // panel's value must be shown to be positive first.
            ASSERT_GT(panel, 0) << level;
            EXPECT_EQ(minutesIn(toast), panel) << level << (charging ? " charging: " : ": ") << toast.toStdString();
        }
    }
}

// --- Symbol and colours ------------------------------------------------------------------------------------------

TEST(ToastRules, TheSymbolIsTheCustomOneThenTheBoltThenTheBatteryStepOfTheLevel)
{
    const QColor purple(175, 82, 222);
    // Symbol and colour change at different levels: a new symbol has appeared by 6, 31, 61 and 86,
    // a new colour by 11 and 41. Hence 31 has a new symbol but is still orange, and 41 keeps that
    // symbol but is green.
    const struct {
        const char* name;
        ToastContent content;
        SymbolName symbol;
        QColor color;
        ToastSymbolOpacity opacity;
    } cases[] = {
        {"custom symbol in its tint", Content(80).icon("leaf.fill"_sym).tint(purple), "leaf.fill"_sym, purple,
         ToastSymbolOpacity::full},
        {"custom symbol without tint takes the alert colour",
         Content(80).alert(AlertColor::orange).icon("leaf.fill"_sym), "leaf.fill"_sym, standard(SystemColor::orange),
         ToastSymbolOpacity::full},
        {"custom symbol without tint or alert is green", Content(80).icon("leaf.fill"_sym), "leaf.fill"_sym,
         standard(SystemColor::green), ToastSymbolOpacity::full},
        {"charging at 4 shows the green bolt, fading in", Content(4).charging(), "bolt.fill"_sym,
         standard(SystemColor::green), ToastSymbolOpacity::chargingFadeIn},
        {"charging bolt in the alert colour", Content(90).alert(AlertColor::yellow).charging(), "bolt.fill"_sym,
         standard(SystemColor::yellow), ToastSymbolOpacity::chargingFadeIn},
        {"critical pulses red with the glow", Content(4), "battery.0"_sym, standard(SystemColor::red),
         ToastSymbolOpacity::criticalGlow},
        {"critical stays red whatever the alert colour", Content(2).alert(AlertColor::green), "battery.0"_sym,
         standard(SystemColor::red), ToastSymbolOpacity::criticalGlow},
        {"5 is red by level, at full opacity", Content(5), "battery.0"_sym, standard(SystemColor::red),
         ToastSymbolOpacity::full},
        {"6 steps up", Content(6), "battery.25"_sym, standard(SystemColor::red), ToastSymbolOpacity::full},
        {"11 turns orange", Content(11), "battery.25"_sym, standard(SystemColor::orange), ToastSymbolOpacity::full},
        {"31", Content(31), "battery.50"_sym, standard(SystemColor::orange), ToastSymbolOpacity::full},
        {"41 turns green", Content(41), "battery.50"_sym, standard(SystemColor::green), ToastSymbolOpacity::full},
        {"61", Content(61), "battery.75"_sym, standard(SystemColor::green), ToastSymbolOpacity::full},
        {"86", Content(86), "battery.100"_sym, standard(SystemColor::green), ToastSymbolOpacity::full},
        {"alert colour wins over the level", Content(86).alert(AlertColor::orange), "battery.100"_sym,
         standard(SystemColor::orange), ToastSymbolOpacity::full},
    };
    for (const auto& c : cases) {
        const ToastSymbol symbol = toastSymbol(c.content);
        EXPECT_EQ(symbol.name.toString(), c.symbol.toString()) << c.name;
        EXPECT_EQ(symbol.color, c.color) << c.name;
        EXPECT_EQ(symbol.opacity, c.opacity) << c.name;
    }
}

TEST(ToastRules, TheTitleIsInTheTintThenGreenOrTheAlertColourWhileChargingThenRedBelowFive)
{
    const QColor purple(175, 82, 222);
    EXPECT_EQ(toastTitleColor(Content(3).tint(purple)), purple);
    EXPECT_EQ(toastTitleColor(Content(3).charging()), standard(SystemColor::green));
    EXPECT_EQ(toastTitleColor(Content(90).alert(AlertColor::orange).charging()), standard(SystemColor::orange));
    EXPECT_EQ(toastTitleColor(Content(4)), standard(SystemColor::red));
    // On battery the alert colour does not reach the title: the orange alert leaves it white at 5,
    // although an alert colour does win for the symbol.
    EXPECT_EQ(toastTitleColor(Content(5).alert(AlertColor::orange)), QColor(Qt::white));
}

// --- The border ----------------------------------------------------------------------------------------------------

TEST(BatteryGradientBorder, TheFillTakesTheAlertColourElseGreenWhileChargingElseTheLevelColour)
{
    // Each model holds percentage, charging, alert colour and two animation positions, left at 0
    // here. 10 and 11, like 40 and 41, stand on either side of a colour change. The blue alert
    // wins both while charging and on battery.
    const struct {
        BatteryGradientBorderModel model;
        QColor color;
    } cases[] = {
        {{40, false, {}, 0, 0}, standard(SystemColor::orange)},  {{41, false, {}, 0, 0}, standard(SystemColor::green)},
        {{10, false, {}, 0, 0}, standard(SystemColor::red)},     {{11, false, {}, 0, 0}, standard(SystemColor::orange)},
        {{5, true, {}, 0, 0}, standard(SystemColor::green)},     {{5, true, QColor(Qt::blue), 0, 0}, QColor(Qt::blue)},
        {{90, false, QColor(Qt::blue), 0, 0}, QColor(Qt::blue)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(batteryBorderFillColor(c.model), c.color) << c.model.percentage;
        const auto layers = batteryBorderLayers(c.model);
        // Stops the test before the indexing below, which would read past the end if a layer were
        // missing. Index 0 is the track and index 1 the fill.
        ASSERT_GE(layers.size(), 2u);
        EXPECT_EQ(layers[1].colors.front(), c.color) << "the fill and its shadow use the fill colour";
        EXPECT_EQ(layers[1].shadows.front().color, withOpacity(c.color, 0.6));
    }
}

TEST(BatteryGradientBorder, OnBatteryItDrawsTheTrackAndTheFillToTheLevelAndWhileChargingAlsoTheSweep)
{
    using Kind = BatteryBorderLayer::Kind;
    // At 0 % the fill layer is still in the list and merely draws nothing, so its index does not
    // depend on the level.
    const auto idle = batteryBorderLayers({0, false, {}, 0, 0});
    ASSERT_EQ(idle.size(), 2u);
    EXPECT_EQ(idle[0].kind, Kind::track);
    EXPECT_FALSE(idle[0].drawsNothing());
    EXPECT_FALSE(idle[0].roundCaps) << "the track has butt caps";
    EXPECT_TRUE(idle[1].drawsNothing()) << "at 0 % the fill has no length";

    // Level 60 with the sweep at 0.3 and the trail at 0.6. The fill ends at 60 / 100 = 0.6, the
    // highlight and the sweep end at 0.3, and the trail, which begins at the level, has no length
    // yet.
    const auto charging = batteryBorderLayers({60, true, {}, 0.3, 0.6});
    ASSERT_EQ(charging.size(), 5u);
    EXPECT_EQ(charging[1].kind, Kind::fill);
    EXPECT_DOUBLE_EQ(charging[1].to, 0.6);
    EXPECT_EQ(charging[2].kind, Kind::trail);
    EXPECT_TRUE(charging[2].drawsNothing()) << "the trail is empty while it stands at the level";
    EXPECT_EQ(charging[3].kind, Kind::highlight);
    EXPECT_DOUBLE_EQ(charging[3].to, 0.3);
    EXPECT_EQ(charging[4].kind, Kind::sweep);
    EXPECT_DOUBLE_EQ(charging[4].to, 0.3);
    EXPECT_EQ(charging[4].colors.size(), 4u);
    for (std::size_t i = 1; i < charging.size(); ++i)
        EXPECT_TRUE(charging[i].rotated) << i;
}

TEST(BatteryGradientBorder, TheSweepAndTheTrailAlwaysTakeTwoPointTwoSecondsTogether)
{
    // The sweep takes 2.2 s times the fraction, and the trail waits exactly that long, then gets
    // what remains of the 2.2 s. At 1.2 the sweep takes 2.64 s, and the remainder of -0.44 s is
    // raised to 0.
    const struct {
        double fraction;
        BatteryBorderSweepTiming timing;
    } cases[] = {
        {1.0, {2.2, 2.2, 0.0}},
        {0.0, {0.0, 0.0, 2.2}},
        {0.5, {1.1, 1.1, 1.1}},
        {1.2, {2.64, 2.64, 0.0}}, // not clamped, but no negative duration
    };
    for (const auto& c : cases) {
        const BatteryBorderSweepTiming timing = batteryBorderSweepTiming(c.fraction);
        EXPECT_NEAR(timing.sweepSeconds, c.timing.sweepSeconds, 1e-9) << c.fraction;
        EXPECT_NEAR(timing.trailDelaySeconds, c.timing.trailDelaySeconds, 1e-9) << c.fraction;
        EXPECT_NEAR(timing.trailSeconds, c.timing.trailSeconds, 1e-9) << c.fraction;
    }
}

// --- The calculating indicator -------------------------------------------------------------------------------------

TEST(CalculatingIndicator, EachDotPulsesEveryOnePointTwoSecondsAndLagsTheOneBeforeBySeventeenHundredths)
{
    EXPECT_DOUBLE_EQ(calculatingDotOpacity(0, 0), 0.625);
    EXPECT_NEAR(calculatingDotOpacity(0, 0.3), 1.0, 1e-12) << "a quarter period: the brightest";
    EXPECT_NEAR(calculatingDotOpacity(0, 0.9), 0.25, 1e-12) << "three quarters: the faintest";
    // A double has less absolute precision at 812345.77 than near 0, so the tolerance in this loop
    // is 1e-6 instead of 1e-12.
    for (double t : {0.0, 0.41, 7.3, 812345.77}) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(calculatingDotOpacity(i, t + 1.2), calculatingDotOpacity(i, t), 1e-6) << t;
        // Dot 1 lags by 0.17 × 1.2 = 0.204 s and dot 2 by twice that, 0.408 s, so after its lag
        // each shows what dot 0 showed at t.
        EXPECT_NEAR(calculatingDotOpacity(1, t + 0.17 * 1.2), calculatingDotOpacity(0, t), 1e-6) << t;
        EXPECT_NEAR(calculatingDotOpacity(2, t + 0.34 * 1.2), calculatingDotOpacity(0, t), 1e-6) << t;
    }
    // The count starts at midnight UTC on 1 January 2001, so one minute past gives 60. Naming the
    // zone keeps the result independent of the machine's own.
    EXPECT_DOUBLE_EQ(secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 1), QTime(0, 1), QTimeZone::utc())), 60.0);
}

// --- The view ------------------------------------------------------------------------------------------------------

class ToastViewTest : public ::testing::Test {
protected:
    // The callback counts instead of setting a flag, so a test can tell one dismissal from two.
    // The tests keep the toast in a local variable, which is destroyed before the fixture members
    // it was given.
    std::unique_ptr<Toast> makeToast(const ToastContent& content)
    {
        return std::make_unique<Toast>(context, content, manager, [this] { ++dismissals; });
    }

    // The order matters: members are built from top to bottom and destroyed in reverse. The
    // defaults and the log take their paths from home, the clock is built on the scheduler, and
    // the context is given the scheduler, the defaults and the log, so none may move above what it
    // uses.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    OverlayContext context{scheduler, defaults, log, {}};
    ToastManager manager;
    int dismissals = 0;
};

TEST_F(ToastViewTest, TheCloseButtonAsksForTheExitOnceAndTheViewDismissesHalfASecondAfterItStarts)
{
    auto toast = makeToast(Content(15).time(QStringLiteral("1h 5m")));
    toast->show();
    auto* close = toast->findChild<ToastCloseButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->label(), toastCloseButtonLabel(42, 0.46));

    close->click();
    EXPECT_TRUE(manager.hasTriggeredExit);
    EXPECT_TRUE(manager.shouldExit());
    EXPECT_TRUE(toast->isExiting());
    // The presenter's auto-dismiss fires while the toast is already leaving: it finds the flag and does nothing.
    close->click();
    toast->requestDismiss();

    // 499 ms and then 1 ms pin the callback to 500 ms after the first click. The 5 s that follow
    // would reveal a second callback caused by the repeated click or request.
    clock.advance(499ms);
    EXPECT_EQ(dismissals, 0);
    clock.advance(1ms);
    EXPECT_EQ(dismissals, 1);
    clock.advance(5s);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ToastViewTest, ThePresentersRequestRunsTheSameExitAndASecondShouldExitDoesNothing)
{
    auto toast = makeToast(Content(15).centred());
    toast->show();
    clock.advance(1s);

    // Read just before the exit, because the exit spring starts from wherever the scale stands,
    // which need not be exactly 1 after one second.
    const double from = toast->animationScale;
    manager.hasTriggeredExit = true;
    manager.setShouldExit(true);
    EXPECT_TRUE(toast->isExiting());
    clock.advance(100ms);
    EXPECT_NEAR(toast->animationScale, along(AnimationCurve::spring(0.5, 0.8), from, 0.7, 100ms), kMotionTolerance)
        << "a centred toast shrinks away";

    // shouldExit goes down and up again 300 ms into the exit. The callback is then expected at 100
    // + 200 + 200 = 500 ms; an exit restarted at that point would call back only at 800 ms.
    clock.advance(200ms);
    manager.setShouldExit(false);
    manager.setShouldExit(true);
    toast->requestDismiss();
    clock.advance(200ms);
    EXPECT_EQ(dismissals, 1) << "0.5 s after the first exit, not after the second shouldExit";
    clock.advance(2s);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ToastViewTest, AShouldExitAlreadyTrueWhenShownIsNotActedOn)
{
    // Here the flag is raised before the toast exists. The view acts on a change of shouldExit,
    // not on the value it finds when shown, so it neither exits nor calls back in the 5 s.
    manager.hasTriggeredExit = true;
    manager.setShouldExit(true);
    auto toast = makeToast(Content(15));
    toast->show();
    clock.advance(5s);
    EXPECT_FALSE(toast->isExiting());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(ToastViewTest, ThePresenterMayDeleteTheViewInsideOnDismiss)
{
    // Captured by reference, because the pointer gets its value only after the lambda is made. The
    // callback does the deletion, so no unique_ptr may hold this toast.
    Toast* raw = nullptr;
    raw = new Toast(context, Content(15), manager, [&] {
        ++dismissals;
        delete raw;
    });
    // QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<Toast> watched(raw);
    raw->show();
    raw->requestDismiss();
    clock.advance(500ms);
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(watched.isNull());
    // Time runs on after the deletion, so a timer still aimed at the deleted view would fire here.
    clock.advance(2s);
}

TEST_F(ToastViewTest, HoverShowsTheCloseButtonButNotWhileTheToastIsLeaving)
{
    auto toast = makeToast(Content(15));
    toast->show();
    clock.settle();
    toast->setHovering(true);
    EXPECT_TRUE(toast->isHovering());
    EXPECT_TRUE(toast->closeControl.isShown());
    clock.settle();
    EXPECT_DOUBLE_EQ(toast->hoverAmount, 1.0);
    EXPECT_DOUBLE_EQ(toast->closeControl.opacity, 1.0);

    toast->requestDismiss();
    EXPECT_FALSE(toast->closeControl.isShown()) << "the exit hides the control";
    toast->setHovering(false);
    toast->setHovering(true);
    EXPECT_FALSE(toast->closeControl.isShown()) << "hover is ignored while exiting";
    EXPECT_TRUE(toast->isHovering()) << "the last hover before the exit stands";
    EXPECT_DOUBLE_EQ(toast->hoverAmount.target(), 1.0);
}

TEST_F(ToastViewTest, ACentredCriticalToastOvershootsSettlesAndBouncesOnceOnTheSchedulersTime)
{
    auto toast = makeToast(Content(3).centred());
    toast->show();
    EXPECT_DOUBLE_EQ(toast->slideOffset, 0);
    EXPECT_DOUBLE_EQ(toast->animationScale, 0.7);

    // along() is given the curve, its start, its target and the time since it began. After 100 ms
    // the scale is still on its way to 1.08, which lies above its resting size of 1.
    const AnimationCurve grow = AnimationCurve::spring(0.6, 0.75);
    clock.advance(100ms);
    EXPECT_NEAR(toast->animationScale, along(grow, 0.7, 1.08, 100ms), kMotionTolerance);
    EXPECT_NEAR(toast->animationOpacity, along(grow, 0, 1, 100ms), kMotionTolerance);

    // Each later step takes over from where the scale stands when it starts.
    const struct {
        platform::Duration startsAt;
        AnimationCurve curve;
        double to;
        const char* step;
    } steps[] = {
        {300ms, AnimationCurve::spring(0.4, 0.8), 1.0, "the settle, 0.3 s after the entrance"},
        {1000ms, AnimationCurve::spring(0.3, 0.6), 1.02, "the bump, 1.0 s after the entrance"},
        {1200ms, AnimationCurve::spring(0.3, 0.8), 1.0, "back from the bump"},
    };
    // Counts from show(). The loop advances to the start of a step, samples the scale there and
    // checks it 100 ms later: at 300 and 400 ms, at 1000 and 1100 ms, then at 1200 and 1300 ms.
    platform::Duration now = 100ms;
    for (const auto& step : steps) {
        clock.advance(step.startsAt - now);
        const double from = toast->animationScale;
        clock.advance(100ms);
        now = step.startsAt + 100ms;
        EXPECT_NEAR(toast->animationScale, along(step.curve, from, step.to, 100ms), kMotionTolerance) << step.step;
    }
    clock.advance(2s);
    EXPECT_DOUBLE_EQ(toast->animationScale, 1.0);
}

TEST_F(ToastViewTest, OnlyACriticalToastPulsesAndOnlyACentredOneBounces)
{
    const struct {
        const char* name;
        ToastContent content;
        bool pulses;
        bool bounces;
    } cases[] = {
        {"centred at 3 % on battery", Content(3).centred(), true, true},
        {"centred at 4 % on battery", Content(4).centred(), true, true},
        {"centred at 5 %", Content(5).centred(), false, false},
        {"centred at 3 % charging", Content(3).charging().centred(), false, false},
        {"top at 2 % on battery", Content(2), true, false},
    };
    for (const auto& c : cases) {
        ToastManager own;
        Toast toast(context, c.content, own, [] {});
        toast.show();
        EXPECT_EQ(toast.isCritical(), c.pulses) << c.name;
        // 400 ms is half of the 0.8 s breath, and a symmetric ease is halfway at that point: 1.0 +
        // 0.03 / 2 = 1.015.
        clock.advance(400ms);
        // The breathing swings 1.0 → 1.03 in 0.8 s and the glow 0.7 → 0.2 in 1.2 s, each reversing.
        EXPECT_NEAR(toast.criticalPulse, c.pulses ? 1.015 : 1.0, kMotionTolerance) << c.name;
        EXPECT_NEAR(toast.criticalGlowOpacity, c.pulses ? along(AnimationCurve::easeInOut(1.2), 0.7, 0.2, 400ms) : 0.7,
                    kMotionTolerance)
            << c.name;
        // 400 + 600 = 1000 ms, when the bump begins. The target is compared, since the scale
        // itself has had no time to move towards it.
        clock.advance(600ms);
        EXPECT_EQ(toast.animationScale.target() == 1.02, c.bounces) << c.name << ": the bump at 1.0 s";
        clock.advance(200ms);
        // At 1200 ms the breath is 400 ms into its return, so the value is 1.015 again. The
        // isMoving() check then tells a running pulse from one that stands still.
        EXPECT_NEAR(toast.criticalPulse, c.pulses ? 1.015 : 1.0, kMotionTolerance) << c.name << ": on its way back";
        EXPECT_EQ(toast.criticalPulse.isMoving(), c.pulses) << c.name;
        clock.advance(1s);
    }
}

TEST_F(ToastViewTest, ATopToastSlidesDownOvershootsAndSettlesAfterPointFourSeconds)
{
    auto toast = makeToast(Content(50));
    toast->show();
    EXPECT_DOUBLE_EQ(toast->slideOffset, -150) << "starts above its place";
    EXPECT_DOUBLE_EQ(toast->animationScale, 0.85);
    const AnimationCurve drop = AnimationCurve::spring(0.8, 0.6);
    clock.advance(100ms);
    EXPECT_NEAR(toast->slideOffset, along(drop, -150, 0, 100ms), kMotionTolerance);
    EXPECT_NEAR(toast->animationScale, along(drop, 0.85, 1.05, 100ms), kMotionTolerance);
    EXPECT_NEAR(toast->animationOpacity, along(drop, 0, 1, 100ms), kMotionTolerance);
    // 100 + 300 = 400 ms, the moment the settle begins, so the scale read next is its starting
    // point.
    clock.advance(300ms);
    const double from = toast->animationScale;
    clock.advance(100ms);
    EXPECT_NEAR(toast->animationScale, along(AnimationCurve::spring(0.4, 0.8), from, 1.0, 100ms), kMotionTolerance)
        << "the settle, 0.4 s after the entrance";
    // Once everything is at rest the offset is 0 and the scale and opacity are 1. The exit curves
    // below use those constants as their starting points.
    clock.settle();

    toast->requestDismiss();
    const AnimationCurve rise = AnimationCurve::spring(0.6, 0.7);
    clock.advance(100ms);
    EXPECT_NEAR(toast->slideOffset, along(rise, 0, -120, 100ms), kMotionTolerance) << "a top toast rises as it fades";
    EXPECT_NEAR(toast->animationScale, along(rise, 1, 0.9, 100ms), kMotionTolerance);
    EXPECT_NEAR(toast->animationOpacity, along(rise, 1, 0, 100ms), kMotionTolerance);
}

TEST_F(ToastViewTest, WhileChargingTheBoltFadesInAndTheBorderStartsItsSweepUnlessTheBorderIsHollow)
{
    auto charging = makeToast(Content(60).charging());
    charging->show();
    EXPECT_DOUBLE_EQ(charging->borderAnimation().trailAnimation, 0.6) << "the trail starts empty, at the level";
    // At 60 % the sweep lasts 2.2 × 0.6 = 1.32 s, so after 660 ms it has covered half of the way
    // from 0 to 0.6.
    clock.advance(660ms);
    EXPECT_NEAR(charging->chargingIconOpacity, along(AnimationCurve::easeOut(0.8), 0.3, 1.0, 660ms), kMotionTolerance);
    EXPECT_NEAR(charging->borderAnimation().chargingAnimation, 0.3, kMotionTolerance) << "half of 1.32 s";
    EXPECT_DOUBLE_EQ(charging->borderAnimation().trailAnimation, 0.6) << "the trail waits for the sweep";
    // 660 + 1100 = 1760 ms: 1320 ms of waiting plus 440 ms, half of the trail's 880 ms. The middle
    // between 0.6 and 1.0 is 0.8.
    clock.advance(1100ms);
    EXPECT_NEAR(charging->borderAnimation().trailAnimation, 0.8, kMotionTolerance) << "half of the last 0.88 s";

    // Two separate conditions meet in this toast: the custom symbol keeps the icon from fading in,
    // and the hollow border keeps the sweep from starting. Each is checked through its own value.
    ToastManager other;
    Toast hollow(context, Content(60).charging().icon("leaf.fill"_sym).hollow(), other, [] {});
    hollow.show();
    clock.advance(400ms);
    EXPECT_DOUBLE_EQ(hollow.chargingIconOpacity, 0.3) << "a custom symbol does not fade in";
    EXPECT_DOUBLE_EQ(hollow.borderAnimation().trailAnimation, 0) << "no level border, no sweep";
}

TEST_F(ToastViewTest, TheSizeSettingScalesTheCapsuleInsideAnUnchangedWidget)
{
    defaults.set(QStringLiteral("notificationScale"), platform::Value(QStringLiteral("Larger")));
    auto toast = makeToast(Content(50).centred());
    const QSize widgetSize = toast->size();
    EXPECT_EQ(widgetSize, QSize(460, 310));
    EXPECT_DOUBLE_EQ(toast->sizeFactor(), 1.15);
    // The toast has not been shown, so the test places it by hand: no offset, and 1.08, the scale
    // a centred critical toast grows to. With Larger the capsule is 340 × 1.08 × 1.15 = 422.28
    // wide, within the widget's 460.
    toast->slideOffset.set(0);
    toast->animationScale.set(1.08);
    EXPECT_NEAR(toast->contentTransform().mapRect(toast->capsuleRect()).width(), 340 * 1.08 * 1.15, 1e-9);
    EXPECT_EQ(toast->contentTransform().mapRect(toast->capsuleRect()).center(), toast->capsuleRect().center());

    // The setting changes while the toast exists. sizeFactor() follows it at once, but the widget
    // keeps its size because the factor is applied in the transform.
    defaults.set(QStringLiteral("notificationScale"), platform::Value(QStringLiteral("Huge")));
    EXPECT_DOUBLE_EQ(toast->sizeFactor(), 1.0) << "a text that names no size behaves like Default";
    EXPECT_EQ(toast->size(), widgetSize);
}

TEST_F(ToastViewTest, TheIndicatorRedrawsOnlyWhileItsToastIsShownAndNothingTicksWhileHidden)
{
    auto toast = makeToast(Content(60).time(QStringLiteral("Calculating…")));
    auto* indicator = toast->findChild<CalculatingIndicator*>(QStringLiteral("calculatingIndicator"));
    ASSERT_NE(indicator, nullptr);
    // The ellipsis is gone from the text, since the indicator has pulsing dots of its own.
    EXPECT_EQ(indicator->text(), QStringLiteral("Calculating"));
    EXPECT_EQ(indicator->color(), withOpacity(Qt::white, 0.75));
    EXPECT_FALSE(indicator->isRedrawing());
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "a toast that is not shown schedules nothing";

    // Redrawing follows the toast's visibility, not its existence: off after construction, on
    // after show() and off again after hide().
    toast->show();
    EXPECT_TRUE(indicator->isRedrawing());
    toast->hide();
    EXPECT_FALSE(indicator->isRedrawing());

    auto plain = makeToast(Content(60).time(QStringLiteral("2h")));
    EXPECT_EQ(plain->findChild<CalculatingIndicator*>(), nullptr);
}

// --- Pictures --------------------------------------------------------------------------------------------------------

// The toast at rest over a desktop-like backdrop, as it sits on screen.
QImage settledPicture(Toast& toast, bool hovered, bool withToast = true)
{
    // Writes the resting values straight into the animations, so neither show() nor the clock is
    // needed. At 60 % the sweep is put at 0.6 and the trail at 1.0, the ends of their runs.
    toast.slideOffset.set(0);
    toast.animationScale.set(1);
    toast.animationOpacity.set(1);
    toast.chargingIconOpacity.set(1);
    toast.borderAnimation().chargingAnimation.set(static_cast<double>(toast.content().level) / 100.0);
    toast.borderAnimation().trailAnimation.set(1.0);
    if (hovered) {
        toast.hoverAmount.set(1);
        toast.closeControl.opacity.set(1);
        toast.closeControl.scale.set(1);
    }
    // The margin of 40 points on each side leaves room for the shadow, and the picture test counts
    // on this number. toAlignedRect() rounds outwards, so no edge is cut off.
    const QRect area = toast.capsuleRect().adjusted(-40, -40, 40, 40).toAlignedRect();
    QImage image(area.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    {
        // The painter has its own block because it must end before the toast is rendered onto the
        // same image; a QImage takes only one active painter at a time.
        QPainter painter(&image);
        QLinearGradient desktop(0, 0, area.width(), area.height());
        desktop.setColorAt(0, QColor(0x3A, 0x6E, 0xA5));
        desktop.setColorAt(1, QColor(0xC8, 0x8F, 0x6A));
        painter.fillRect(QRect(QPoint(), area.size()), desktop);
    }
    // Rendered onto the image itself (not through a painter), so the kit's blurs see its pixel ratio.
    if (withToast) toast.render(&image, QPoint(), QRegion(area), QWidget::DrawChildren);
    return image;
}

// Settled on a desktop gradient: each toast covers its capsule with its own drawing, leaves the desktop showing
// past its shadow, and a hovered one adds its close button.
TEST_F(ToastViewTest, PictureShowsTheCapsuleOverTheDesktop)
{
    const struct {
        const char* file;
        ToastContent content;
        bool hovered;
    } shots[] = {
        {"toast-low.png",
         Content(15).alert(AlertColor::orange).type(AlertType::lowBattery).time(QStringLiteral("1h 5m")), true},
        {"toast-critical.png", Content(3).centred(), false},
        {"toast-charging.png", Content(60).charging().time(QStringLiteral("45m")), false},
        {"toast-calculating.png", Content(72).time(QStringLiteral("Calculating…")), false},
        {"toast-custom.png",
         Content(80)
             .charging()
             .type(AlertType::charged)
             .title("Charging Paused")
             .subtitle("Holding at your 80% limit")
             .icon("pause.circle.fill"_sym)
             .tint(standard(SystemColor::orange))
             .hollow(),
         false},
    };
    for (const auto& shot : shots) {
        Toast toast(context, shot.content, manager, [] {});
        const QImage image = settledPicture(toast, shot.hovered);
        // The same toast supplies the area, so both images have the same size and differ only in
        // what the toast draws.
        const QImage desktop = settledPicture(toast, shot.hovered, false);
        // settledPicture draws the capsule with a 40-point margin around it.
        const QRect capsule(2 * 40, 2 * 40, image.width() - 4 * 40, image.height() - 4 * 40);
        // copy() works in device pixels, so the margin is 40 × 2 = 80 on each side. A capsule 340
        // points wide gives an area of 420 points, an image of 840 pixels and a cut-out of 680.
        EXPECT_GT(differingShare(image.copy(capsule), desktop.copy(capsule)), 0.6) << shot.file;
        EXPECT_EQ(differingShare(image.copy(0, 0, 4, 4), desktop.copy(0, 0, 4, 4)), 0) << shot.file;
        if (shot.hovered) {
            // A second toast is needed, because the first still has its hover values at 1 and
            // settledPicture does not set them back.
            Toast resting(context, shot.content, manager, [] {});
            EXPECT_GT(differingShare(image, settledPicture(resting, false)), 0.001) << shot.file;
        }
    }
}

} // namespace
