/*
 * Checks the onboarding decisions that need no window: which alerts exist after Finish, how pages
 * turn, when the nudge is offered, which alert is expected next, and what is stored for the login
 * item and the icon style. Each test calls free functions of the onboarding namespace with plain
 * values and compares what comes back. Where a function needs sounds or stored settings, the test
 * builds its own AlertHarness and passes in the registry or the defaults it holds. Several tests
 * run through a table of cases, and the row's name or values in the failure message tell which
 * case broke.
 */
#include "ui/onboarding/OnboardingRules.h"

#include "battery/AlertHarness.h"
#include "ui/menubar/MenuBarIconType.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace foundation;

using namespace battery;
using namespace menubar;
using namespace onboarding;

namespace {

using onboarding::FinishStep;

// Gives every alert a fresh random id, so two calls with the same arguments still yield different
// alerts. Position, sound and device identifier are not set here and keep the defaults of
// BatteryAlert; a test that needs a device alert sets the identifier afterwards.
BatteryAlert alert(AlertType type, std::int64_t percentage, AlertColor color = AlertColor::red, bool enabled = true)
{
    BatteryAlert a;
    a.id = QUuid::createUuid();
    a.type = type;
    a.percentage = percentage;
    a.color = color;
    a.isEnabled = enabled;
    return a;
}

TEST(OnboardingDefaultAlerts, AreTheThreeLowBatteryAlertsSortedWithTheirOwnSoundsAndLooks)
{
    AlertHarness harness;
    const SoundRegistry& sounds = *harness.registry;
    const auto alerts = onboarding::defaultAlerts(sounds);
    struct Expected {
        std::int64_t percentage;
        AlertColor color;
        AlertPosition position;
        bool glow;
        QString sound;
    };
    // The rows ascend by percentage, so comparing index by index checks the sort order too. The
    // sounds of the first two rows are asked from the registry instead of being spelled out, while
    // the 15 % row expects no sound at all.
    const Expected expected[] = {
        {3, AlertColor::red, AlertPosition::center, true, sounds.defaultLowBatterySound(3).filename},
        {5, AlertColor::red, AlertPosition::center, false, sounds.defaultLowBatterySound(5).filename},
        {15, AlertColor::yellow, AlertPosition::top, false, QString()},
    };
    // This has to stop the test on failure: the loop below runs to alerts.size() and indexes
    // expected with it, so a longer list would read past the three rows.
    ASSERT_EQ(alerts.size(), 3u);
    // If the registry found no sound for 3 %, both sides of the comparison in the loop would be
    // empty and would match. This line rules that out.
    EXPECT_FALSE(expected[0].sound.isEmpty()) << "the critical sound is among the built-in ones";
    EXPECT_NE(expected[0].sound, expected[1].sound) << "3 % and 5 % sound different";
    // Collects the ids for two checks: three entries in the set mean no two alerts share an id,
    // and the second call further down must not bring back one of them.
    QSet<QUuid> ids;
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        SCOPED_TRACE(i);
        const BatteryAlert& a = alerts[i];
        EXPECT_EQ(a.percentage, expected[i].percentage);
        EXPECT_EQ(a.type, AlertType::lowBattery);
        EXPECT_EQ(a.color, expected[i].color);
        EXPECT_EQ(a.position, expected[i].position);
        EXPECT_EQ(a.showGlow, expected[i].glow);
        EXPECT_EQ(a.soundFilename, expected[i].sound);
        EXPECT_TRUE(a.isEnabled);
        EXPECT_FALSE(a.keepUntilDismissed);
        EXPECT_FALSE(a.deviceIdentifier.has_value());
        EXPECT_FALSE(a.useAsChargeLimit);
        ids.insert(a.id);
    }
    EXPECT_EQ(ids.size(), 3);
    for (const BatteryAlert& again : onboarding::defaultAlerts(sounds))
        EXPECT_FALSE(ids.contains(again.id)) << "each call makes new identifiers";

    // The charged alert is made apart from the default list, which holds low-battery alerts only.
    // It joins them in finishedAlertList.
    const BatteryAlert charged = onboarding::finishChargedAlert(sounds);
    EXPECT_EQ(charged.type, AlertType::charged);
    EXPECT_EQ(charged.percentage, 80);
    EXPECT_EQ(charged.color, AlertColor::green);
    EXPECT_EQ(charged.position, AlertPosition::top);
    EXPECT_FALSE(charged.showGlow);
    EXPECT_EQ(charged.soundFilename, QStringLiteral("ambrel-success.wav"));
    EXPECT_FALSE(charged.deviceIdentifier.has_value());
}

TEST(OnboardingDefaultAlerts, FinishReplacesOnlyTheMacsOwnAlertsAndKeepsEveryDeviceAlertInOrder)
{
    BatteryAlert mouse = alert(AlertType::lowBattery, 10);
    // The device identifier decides who owns an alert. mouse and phone carry one and must survive;
    // oldMac carries none and counts as the Mac's own.
    mouse.deviceIdentifier = QStringLiteral("mouse");
    BatteryAlert phone = alert(AlertType::charged, 90);
    phone.deviceIdentifier = QStringLiteral("phone");
    const BatteryAlert oldMac = alert(AlertType::lowBattery, 20);
    const std::vector<BatteryAlert> prepared{alert(AlertType::lowBattery, 3), alert(AlertType::lowBattery, 15)};
    const BatteryAlert charged = alert(AlertType::charged, 80, AlertColor::green);

    // oldMac lies between the two device alerts, so the result shows both that it is dropped and
    // that the others keep their order: 2 prepared + 1 charged + 2 device alerts = 5.
    const auto list = onboarding::finishedAlertList(prepared, charged, {mouse, oldMac, phone});
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], prepared[0]);
    EXPECT_EQ(list[1], prepared[1]);
    EXPECT_EQ(list[2], charged) << "the charged alert comes right after the prepared ones";
    EXPECT_EQ(list[3], mouse);
    EXPECT_EQ(list[4], phone);

    // Feeds the result back in. Its first three alerts have no device identifier, so they are
    // dropped and put in again: 5 - 3 + 3 = 5. Plain adding would give 8.
    const auto again = onboarding::finishedAlertList(prepared, charged, list);
    EXPECT_EQ(again.size(), 5u) << "a second run replaces its own Mac alerts instead of adding to them";
}

TEST(OnboardingPaging, ButtonsStayInsideThePagesAndOnlyTheLastPageFinishes)
{
    struct Case {
        int page;
        int before;
        int after;
        bool last;
    };
    // Pages run from 0 to 2 and both steps clamp at the ends: before page 0 comes 0 again, after
    // page 2 comes 2 again. Callers therefore need no range check of their own.
    const Case cases[] = {{0, 0, 1, false}, {1, 0, 2, false}, {2, 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(onboarding::pageBefore(c.page), c.before);
        EXPECT_EQ(onboarding::pageAfter(c.page), c.after);
        EXPECT_EQ(onboarding::isLastPage(c.page), c.last);
    }
}

TEST(OnboardingPaging, ASwipeTurnsAPageOnlyBeyondFiftyPointsAndNeverPastTheEnds)
{
    struct Case {
        const char* name;
        int page;
        // Horizontal distance in points; negative means to the left, which leads to the next page.
        double translation;
        int expected;
    };
    // The rows at exactly 50, one for each direction, pin the comparison as strict. The two rows
    // with 300 show that a long swipe at either end is clamped like the buttons.
    const Case cases[] = {
        {"51 left on page 1 shows page 2", 1, -51, 2},
        {"40 left does not", 1, -40, 1},
        {"exactly 50 left does not", 1, -50, 1},
        {"exactly 50 right does not", 1, 50, 1},
        {"51 right goes back", 1, 51, 0},
        {"right on the first page stays", 0, 300, 0},
        {"left on the last page stays", 2, -300, 2},
        {"no movement", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onboarding::pageAfterSwipe(c.page, c.translation), c.expected) << c.name;
}

TEST(OnboardingPaging, TheNudgeIsOfferedOnceAndOnlyWhileStartAtLoginIsOff)
{
    // The first argument is the start-at-login choice, the second whether the nudge has been
    // shown. Only one of the four combinations offers it, so Finish can be held back once at most.
    EXPECT_EQ(onboarding::finishStep(false, false), FinishStep::showNudge);
    EXPECT_EQ(onboarding::finishStep(false, true), FinishStep::complete) << "after the nudge the next Finish finishes";
    EXPECT_EQ(onboarding::finishStep(true, false), FinishStep::complete);
    EXPECT_EQ(onboarding::finishStep(true, true), FinishStep::complete);
}

TEST(NextLikelyAlert, FollowsThePowerStateWithStrictThresholdsAndTheOtherKindAsFallback)
{
    const BatteryAlert low15 = alert(AlertType::lowBattery, 15, AlertColor::yellow);
    const BatteryAlert low5 = alert(AlertType::lowBattery, 5);
    const BatteryAlert low3 = alert(AlertType::lowBattery, 3);
    const BatteryAlert charged80 = alert(AlertType::charged, 80, AlertColor::green);
    // At level 50 this threshold is nearer than 15, so it would win if the enabled flag were
    // ignored.
    const BatteryAlert disabledLow40 = alert(AlertType::lowBattery, 40, AlertColor::red, false);
    const BatteryAlert orange15 = alert(AlertType::lowBattery, 15, AlertColor::orange);
    const std::vector<BatteryAlert> defaults{low3, low5, low15};
    const std::vector<BatteryAlert> withCharged{low3, low5, low15, charged80};

    struct Case {
        const char* name;
        std::int64_t level;
        bool ac;
        std::vector<BatteryAlert> alerts;
        std::optional<BatteryAlert> expected;
    };
    // On battery the highest threshold below the level wins, on AC the charged alert above it; if
    // that kind has no match, the other is tried just as strictly. On AC at 80, charged80 is not
    // above 80, so the low alerts are searched and 15 is the nearest below. On battery at 2, none
    // of 3, 5 and 15 lies below, so charged80 is taken. Of two equal thresholds, the one earlier
    // in the list stays.
    const Case cases[] = {
        {"on battery at 50: the nearest below", 50, false, defaults, low15},
        {"on battery at 15: a threshold at the level never counts", 15, false, defaults, low5},
        {"on battery at 3: nothing below", 3, false, defaults, std::nullopt},
        {"on AC without charged alerts: the nearest below", 50, true, defaults, low15},
        {"on AC: the charged alert above", 50, true, withCharged, charged80},
        {"on AC at 80: the charged alert at the level falls back", 80, true, withCharged, low15},
        {"on battery at 2: the charged alert as fallback", 2, false, withCharged, charged80},
        {"disabled alerts never count", 50, false, {disabledLow40, low15}, low15},
        {"all disabled: none", 50, false, {disabledLow40}, std::nullopt},
        {"empty list: none", 50, true, {}, std::nullopt},
        {"equal thresholds: the earlier one", 50, false, {orange15, low15}, orange15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onboarding::nextLikelyAlert(c.level, c.ac, c.alerts), c.expected) << c.name;
}

TEST(OnboardingLoginItem, StoresStartAtLoginOnlyForARegistrationThatTookEffect)
{
    using S = platform::LoginItemStatus;
    struct Case {
        bool succeeded;
        S after;
        bool stored;
    };
    // Both inputs must agree: a failed call stores false even if the status reads enabled. Waiting
    // for approval counts as in effect. The cast 7 checks that an unexpected status ends as false
    // and not as success.
    const Case cases[] = {
        {true, S::enabled, true},         {true, S::requiresApproval, true}, {true, S::notRegistered, false},
        {true, S::notFound, false},       {false, S::enabled, false},        {false, S::notRegistered, false},
        {true, static_cast<S>(7), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onboarding::storedOpenAtLogin(c.succeeded, c.after), c.stored)
            << c.succeeded << " " << static_cast<int>(c.after);
}

TEST(OnboardingIconStyle, TheLogoStyleIsWrittenOnlyWhenTheKeyAnswersNothing)
{
    AlertHarness harness;
    platform::UserDefaults& defaults = *harness.defaults;
    const QString key = kMenuBarIconTypeSetting.key();

    // The return value tells whether the function wrote the style, so it is true here and false in
    // the two cases below.
    EXPECT_TRUE(onboarding::storeLogoStyleIfAbsent(defaults));
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("logo"));

    defaults.set(key, QStringLiteral("minimal"));
    EXPECT_FALSE(onboarding::storeLogoStyleIfAbsent(defaults));
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("minimal"));

    // The stored value has to go first; otherwise it would answer for the key and the registered
    // default would not be put to the test.
    defaults.removeObject(key);
    defaults.registerDefaults({{key, QStringLiteral("battery")}});
    EXPECT_FALSE(onboarding::storeLogoStyleIfAbsent(defaults)) << "a registered default counts as a value";
    // stringForKey would also return the registered default, so only hasStoredValue shows that
    // nothing was written.
    EXPECT_FALSE(defaults.hasStoredValue(key));
}

TEST(OnboardingLanguageMenu, ListsEveryLanguageWithTheCurrentOneCheckedAndLabelsTheSystemChoiceByItsLanguage)
{
    const auto items = onboarding::languageMenuItems(AppLanguage::de, QStringLiteral("Match System"));
    // The system choice is one of the counted cases, so there is no extra row for it.
    ASSERT_EQ(items.size(), AppLanguage::kCaseCount);
    EXPECT_EQ(items.front().language, AppLanguage::system);
    EXPECT_EQ(items.front().title, QStringLiteral("Match System"));
    // The checks inside the loop run only for a checked item. Without this count, a menu with
    // nothing checked would pass.
    int checked = 0;
    for (const auto& item : items) {
        if (item.checked) {
            ++checked;
            EXPECT_EQ(item.language, AppLanguage::de);
            EXPECT_EQ(item.title, QStringLiteral("Deutsch"));
        }
    }
    EXPECT_EQ(checked, 1);

    // The second argument is the code of the language in effect. It matters only for the system
    // choice: there "ja" yields the Japanese name, while an explicit choice is labelled by its own
    // name.
    EXPECT_EQ(onboarding::languageMenuLabel(AppLanguage::fr, QStringLiteral("fr")),
              AppLanguage(AppLanguage::fr).nativeName());
    EXPECT_EQ(onboarding::languageMenuLabel(AppLanguage::system, QStringLiteral("ja")),
              AppLanguage(AppLanguage::ja).nativeName())
        << "the system choice shows its effective language";
}

} // namespace
