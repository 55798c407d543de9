/*
 * Checks the values returned by the charging-debug rules and by the updater state functions,
 * without building a widget. The charging tests hand literal inputs to free functions and compare
 * the results with small tables, so they share no state. The updater tests use a fixture with a
 * settings store in a temporary home; GoogleTest builds it anew for each test, so both begin with
 * nothing stored. There the path runs from raw stored values to display lines, and then from a
 * reset to the observers that see the keys go.
 */
#include "ui/developer/ChargingDebugRules.h"
#include "foundation/LogManager.h"
#include "platform/UpdaterSettingKeys.h"
#include "platform/UserDefaults.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/developer/DeveloperDataRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace foundation;
using namespace kit;
using namespace developer;

namespace {

namespace rules = chargingdebug;
using ::testing::ElementsAre;
using E = charging::ChargingDebugEmulation;

// Raises the named flags through pointers to members and leaves the others at their defaults:
// emulating({&E::intelUI}) differs from E{} in intelUI alone.
E emulating(std::initializer_list<bool E::*> on)
{
    E e;
    for (auto flag : on)
        e.*flag = true;
    return e;
}

TEST(ChargingDebugRules, EachLayoutDisablesTheSwitchesBelowItInThePrecedence)
{
    using S = rules::EmulationSwitch;
    // The expected lists are compared element by element, so they have to stand in the order in
    // which emulationSwitches() returns the switches.
    const struct {
        const char* what;
        E emulation;
        std::vector<S> disabled;
    } cases[] = {
        {"nothing on", {}, {}},
        {"Intel greys unsupported, native and firmware-managed",
         emulating({&E::intelUI}),
         {S::unsupportedUI, S::nativeLimitUI, S::firmwareManagedUI}},
        {"unsupported greys native and firmware-managed",
         emulating({&E::unsupportedUI}),
         {S::nativeLimitUI, S::firmwareManagedUI}},
        {"firmware-managed and native grey nothing", emulating({&E::firmwareManagedUI, &E::nativeLimitUI}), {}},
        {"the hold and beta switches grey nothing", emulating({&E::macOSLimitHold, &E::betaOS}), {}},
    };
    for (const auto& c : cases) {
        // Collects the greyed switches by walking the catalogue. With unsupportedUI on, the walk
        // has to yield nativeLimitUI and then firmwareManagedUI, and not unsupportedUI itself.
        std::vector<S> disabled;
        for (const rules::EmulationSwitchInfo& info : rules::emulationSwitches())
            if (rules::isDisabled(info.which, c.emulation)) disabled.push_back(info.which);
        EXPECT_EQ(disabled, c.disabled) << c.what;
    }
    // Each switch sets its own flag.
    for (const rules::EmulationSwitchInfo& info : rules::emulationSwitches()) {
        E e;
        e.*info.flag = true;
        // Holds only while the flag starts out false and takes part in the comparison of E; a flag
        // left out of the comparison would go unnoticed elsewhere.
        EXPECT_NE(e, E{}) << info.label;
        EXPECT_FALSE(info.tooltip.isEmpty()) << info.label;
    }
}

TEST(ChargingDebugRules, TheHelperStatusReadsAsAWordInItsColour)
{
    // The error status carries a message, but its look is the bare word "error": the reason must
    // not leak into the label.
    const struct {
        charging::ChargingHelperStatus status;
        rules::HelperStatusLook look;
    } cases[] = {
        {charging::ChargingHelperStatus::notRegistered(), {"not registered", SystemColor::secondaryLabel}},
        {charging::ChargingHelperStatus::requiresApproval(), {"needs approval", SystemColor::orange}},
        {charging::ChargingHelperStatus::running(), {"running", SystemColor::green}},
        {charging::ChargingHelperStatus::error(QStringLiteral("registration refused")), {"error", SystemColor::red}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::helperStatusLook(c.status), c.look) << c.status.logName().toStdString();
}

TEST(ChargingDebugRules, TheLabWritesOnlyWholeValuesFromZeroToEight)
{
    // Fractions are cut off, not rounded, so 3.9 writes 3. Values beyond the ends are held to 0
    // and 8. NaN must be caught before the conversion, because turning it into an integer is
    // undefined in C++; here it writes 0.
    const struct {
        double slider;
        std::int64_t written;
    } cases[] = {{0, 0}, {3.9, 3}, {8, 8}, {-0.5, 0}, {-3, 0}, {9, 8}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(rules::ledWriteInteger(c.slider), c.written) << c.slider;
    EXPECT_EQ(rules::ledValueReadout(0), QStringLiteral("value 0"));
    EXPECT_EQ(rules::ledValueReadout(8), QStringLiteral("value 8"));
    // The list is compared by position, so a changed order fails as well as a changed key.
    EXPECT_EQ(rules::ledCandidateKeys(), (QStringList{"ACLC", "ACEN", "ACFP", "ACIN", "ACID", "CHLC", "ACGN", "ACPW"}));
}

TEST(ChargingDebugRules, ThePreviewLevelChangesOnlyTheFirstAndLastTile)
{
    // Two levels are built side by side so that the loop below can show which subtitles do not
    // depend on the level.
    const auto at80 = rules::previewTiles(80);
    const auto at50 = rules::previewTiles(50);
    EXPECT_EQ(at80[0].subtitle, QStringLiteral("Normal pause at 80%"));
    EXPECT_EQ(at80[5].subtitle, QStringLiteral("80% Charged"));
    EXPECT_EQ(at50[0].subtitle, QStringLiteral("Normal pause at 50%"));
    EXPECT_EQ(at50[5].subtitle, QStringLiteral("50% Charged"));
    EXPECT_EQ(rules::previewTiles(140)[0].subtitle, QStringLiteral("Normal pause at 100%")) << "held to 50…100";
    // Indexes 1 to 4 are the tiles between the two that quote the level.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(at80[i].subtitle, at50[i].subtitle);
    // The five announcements in the service's order, then the generic toast.
    std::vector<std::optional<charging::NotificationKind>> kinds;
    // The last tile has no kind, which is why the list holds optionals and ends in nullopt.
    for (const auto& tile : at80)
        kinds.push_back(tile.kind);
    EXPECT_THAT(kinds, ElementsAre(charging::NotificationKind::limitHit, charging::NotificationKind::sailingReengage,
                                   charging::NotificationKind::heatPaused, charging::NotificationKind::overrideOn,
                                   charging::NotificationKind::dischargeActive, std::nullopt));
    EXPECT_EQ(rules::previewLimitText(80), QStringLiteral("Preview at: 80%"));
}

TEST(ChargingDebugRules, ThePauseButtonFollowsTheFlag)
{
    // The button names what a press will do, not the present state: while paused it offers play
    // and "Resume".
    const rules::PauseButtonLook paused = rules::pauseButtonLook(true);
    EXPECT_EQ(paused.symbol, "play.fill"_sym);
    EXPECT_EQ(paused.title, QStringLiteral("Simulate: Resume"));
    EXPECT_EQ(paused.tint, SystemColor::blue);
    const rules::PauseButtonLook running = rules::pauseButtonLook(false);
    EXPECT_EQ(running.symbol, "pause.fill"_sym);
    EXPECT_EQ(running.title, QStringLiteral("Simulate: Pause"));
    EXPECT_EQ(running.tint, SystemColor::orange);
    EXPECT_EQ(rules::intelSwitchTitle(true), QStringLiteral("Emulate Intel UI: ON"));
    EXPECT_EQ(rules::intelSwitchTint(false), SystemColor::gray);
}

class UpdateCardRulesTest : public ::testing::Test {
protected:
    // Must stay above the store, which takes its file path from it: members are built in this
    // order and destroyed in reverse.
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Fixed, so that the expected time text does not depend on the machine's regional settings.
    QLocale locale{QLocale::English, QLocale::UnitedStates};
};

TEST_F(UpdateCardRulesTest, TheStatusLinesReadTheFrameworksKeys)
{
    namespace keys = platform::updatersettings;
    // For the two automatic settings a missing value reads differently from a stored false, while
    // a missing first-launch flag simply reads NO.
    EXPECT_THAT(updateStateLines(defaults, locale), ElementsAre("HasLaunchedBefore: NO", "AutoCheckEnabled: NOT SET",
                                                                "AutoDownload: NOT SET", "LastCheck: never"))
        << "before the framework stored anything";

    defaults.set(keys::kHasLaunchedBefore.key(), true);
    defaults.set(keys::kAutomaticChecks.key(), false);
    defaults.set(keys::kAutomaticDownload.key(), QStringLiteral("YES")); // as the updater reads it: on
    // Text that is no date gives the same "never" as a missing value.
    defaults.set(keys::kLastCheckTime.key(), QStringLiteral("yesterday"));
    EXPECT_THAT(updateStateLines(defaults, locale),
                ElementsAre("HasLaunchedBefore: YES", "AutoCheckEnabled: NO", "AutoDownload: YES", "LastCheck: never"));

    defaults.set(keys::kAutomaticChecks.key(), true);
    // 15:07:09 has single-digit parts on purpose: the US form drops the zero of the hour but keeps
    // those of minutes and seconds.
    const QDateTime checked(QDate(2026, 3, 4), QTime(15, 7, 9));
    defaults.set(keys::kLastCheckTime.key(), platform::Value(checked));
    const QStringList lines = updateStateLines(defaults, locale);
    EXPECT_EQ(lines[1], QStringLiteral("AutoCheckEnabled: YES"));
    EXPECT_EQ(lines[3], QStringLiteral("LastCheck: 3:07:09 PM")) << "a time of day with seconds, no date";
    EXPECT_EQ(formatLastCheckTime(checked, QLocale(QLocale::German)), QStringLiteral("15:07:09"));
}

TEST_F(UpdateCardRulesTest, TheResetRemovesTheFiveKeysInOrder)
{
    // Declared before the tokens because the observers write into it by reference, so it is
    // destroyed after them.
    QStringList removed;
    std::vector<platform::ObserverToken> tokens;
    for (const QString& key : platform::updatersettings::allKeys()) {
        // Stored before the observer is attached, so that the reset has a value to remove and the
        // removal reaches the observer as null.
        defaults.set(key, true);
        tokens.push_back(defaults.observe(key, [&removed](const QString& k, const platform::Value& v) {
            if (v.isNull()) removed << k;
        }));
    }
    LogManager log{testing_support::memoryLogEnvironment()};

    resetUpdateFrameworkState(defaults, log);

    EXPECT_EQ(removed, (QStringList{"AmbrelUpdaterHasLaunchedBefore", "AmbrelUpdaterEnableAutomaticChecks",
                                    "AmbrelUpdaterAutomaticallyUpdate", "AmbrelUpdaterLastCheckTime",
                                    "AmbrelUpdaterSendProfileInfo"}));
    // Drained before the messages are read, so that a line still on its way is counted.
    log.drain();
    EXPECT_EQ(testing_support::loggedMessages(log).filter(QStringLiteral("🔧 Ambrel Updater state reset")).size(), 1);
}

} // namespace
