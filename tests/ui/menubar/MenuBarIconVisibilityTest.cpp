/*
 * Checks the object that finds the application's own status window, judges whether its icon can be
 * seen, logs the result, and relaunches the application to move the icon. A fixture connects it to
 * a fake status bar and workspace, defaults in a temporary folder and a scheduler that runs by
 * hand, so hidden windows, failed launches and delayed callbacks occur on demand. Most tests place
 * an item, capture its window and then ask or log, because the answers rest on the last capture.
 * Work handed to the background or to the scheduler has no effect until the test lets it run.
 */
#include "ui/menubar/MenuBarIconVisibility.h"
#include "support/LogLines.h"

#include "fakes/FakeStatusBar.h"
#include "fakes/FakeWorkspace.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace foundation;
using namespace menubar;

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TempHome;

// Compared literally with the logged text, so a change of wording, even of the dash, has to be
// made in both places.
constexpr const char* kNotCaptured = "unknown (status window not captured)";
constexpr const char* kUnderNotch = "HIDDEN under the notch (menu bar full)";
constexpr const char* kOccluded = "HIDDEN (occluded — menu bar overflow or Bartender/Ice)";

// Decodes UTF-8, which the dash in the texts above needs; a Latin-1 conversion would garble it.
QString str(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a fresh set of fakes for each test, with the object under test wired to them. Tests
// change the fakes and read the counters and records that the callbacks fill.
class MenuBarIconVisibilityTest : public testing::Test {
protected:
    MenuBarIconVisibilityTest()
    {
        LogManager::Environment environment;
        // Captured by value below, so the logger's callback holds its own copy of the path.
        const QString folder = home.paths().applicationSupport();
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        logger = std::make_unique<LogManager>(std::move(environment));
        // Created after the logger, which it is given by reference. Its two callbacks stand in for
        // starting a new instance and ending this one: they count and record, so the test process
        // goes on running.
        visibility = std::make_unique<MenuBarIconVisibility>(
            bar, workspace, defaults, *logger, scheduler, work,
            [this] {
                // Counts attempts, including those that fail. The error is looked up at the time
                // of the call, so a test can set or clear it after the object exists.
                ++relaunches;
                using Launched = platform::Result<void, QString>;
                return launchError ? Launched::failure(*launchError) : Launched::success();
            },
            [this](const QString& reason) { terminations.push_back(reason); });
    }

    // The running applications read on the worker, and what they tell handed back.
    void settle()
    {
        // The worker must finish first, because it hands its results to the scheduler. The other
        // way round they would still be waiting when the test looks at them.
        work.waitUntilIdle();
        scheduler.runPending();
    }

    // The log without its version prefix.
    std::vector<QString> logLines() { return testing_support::loggedMessageVector(*logger); }

    // The application's item, in a status window with the given frame.
    FakeStatusItem& addItem(const QRectF& frame = QRectF(1400, 958, 34, 24))
    {
        // Applies to the next item created, so it has to come before the creation.
        bar.setNextItemFrame(frame);
        // The fixture owns the item, and the returned reference stays valid until the vector is
        // cleared. Growth does not disturb it, since the vector holds pointers.
        items.push_back(bar.createItem(QStringLiteral("Item-0")));
        return static_cast<FakeStatusItem&>(*items.back());
    }

    // Declared first and so destroyed last, after the logger and the defaults that keep their
    // files in it.
    TempHome home;
    std::unique_ptr<LogManager> logger;
    platform::ManualScheduler scheduler;
    // Backed by a file in the temporary home, so each test starts with no stored settings.
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    FakeStatusBar bar{&defaults};
    FakeWorkspace workspace;
    platform::BackgroundWork work{scheduler}; // after the workspace it reads
    // When set, the next relaunch fails with this text.
    std::optional<QString> launchError;
    int relaunches = 0;
    std::vector<QString> terminations;
    std::vector<std::unique_ptr<platform::StatusItem>> items;
    // Declared last so that it is destroyed first, while the objects it was given still exist.
    std::unique_ptr<MenuBarIconVisibility> visibility;
};

TEST_F(MenuBarIconVisibilityTest, CapturesTheVisibleStatusWindowElseTheFirst)
{
    const QString status = str(platform::kStatusBarWindowClassName);
    const QRectF frame(100, 958, 30, 24);

    // Hidden but first, so it must lose to a visible window and win when none is visible.
    FakeStatusBarWindow* hiddenFirst = bar.addWindow(status, frame, false);
    // Visible, yet of another class, so it must never be captured.
    bar.addWindow(QStringLiteral("NSWindow"), frame, true);
    FakeStatusBarWindow* visibleSecond = bar.addWindow(status, frame, true);
    visibility->captureStatusWindow();
    EXPECT_EQ(visibility->statusWindow(), visibleSecond);

    // With no visible status window left, the choice falls back to the first one. The change takes
    // effect at the next capture, not by itself.
    visibleSecond->setOcclusionVisible(false);
    visibility->captureStatusWindow();
    EXPECT_EQ(visibility->statusWindow(), hiddenFirst);

    // The system destroying the window empties the capture by itself.
    bar.destroyWindow(hiddenFirst);
    EXPECT_EQ(visibility->statusWindow(), nullptr);
}

TEST_F(MenuBarIconVisibilityTest, WithoutAStatusWindowEveryCheckStandsDown)
{
    // A window exists, but not of the status class, so the capture stays empty.
    bar.addWindow(QStringLiteral("NSWindow"), QRectF(0, 0, 10, 10));
    visibility->captureStatusWindow();
    visibility->statusBarButton();
    visibility->logVisibility(QStringLiteral("launch"));
    settle();

    EXPECT_EQ(visibility->statusWindow(), nullptr);
    // Without a window the darkness is unknown, which is kept apart from light. The notch question
    // simply answers no.
    EXPECT_EQ(visibility->isMenuBarDark(), std::nullopt);
    EXPECT_FALSE(visibility->isUnderNotch());
    // The log holds this one line, so asking for the button without a status window writes
    // nothing. Values that cannot be found out are printed as n/a, unset or none.
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("Menu bar icon [launch]: ") + str(kNotCaptured) +
                                        QStringLiteral("; frame: n/a; notch display: no; menu bar auto-hide: no; "
                                                       "preferred position: unset; manager: none")));
}

struct NotchCase {
    const char* name;
    double middle;
    bool underNotch;
};

// The middle of the window decides, not its edges. An icon 34 wide centred on 656 spans 639 to 673
// and reaches into the gap, yet it does not count as under the notch.
TEST_F(MenuBarIconVisibilityTest, UnderTheNotchIsStrictlyBetweenTheAuxiliaryAreas)
{
    // The areas end at 656 and start again at 856.
    const NotchCase cases[] = {
        {"1 pt right of the left area", 657, true}, {"on the left area's edge", 656, false},
        {"1 pt left of the right area", 855, true}, {"on the right area's edge", 856, false},
        {"in the left area", 400, false},
    };
    bar.setScreens({FakeStatusBar::notchedScreen()});
    FakeStatusItem& item = addItem();
    visibility->captureStatusWindow();
    for (const NotchCase& c : cases) {
        // The window is moved without a new capture, so the frame has to be read at each question
        // and not remembered.
        item.fakeWindow()->centreOn(c.middle);
        EXPECT_EQ(visibility->isUnderNotch(), c.underNotch) << c.name;
    }

    // Without a screen there are no auxiliary areas to compare with, so the answer is no.
    item.fakeWindow()->setScreen(std::nullopt);
    EXPECT_FALSE(visibility->isUnderNotch()) << "a window on no screen";
}

TEST_F(MenuBarIconVisibilityTest, HiddenReasonFollowsTheNotch)
{
    struct Case {
        const char* name;
        platform::StatusBarScreen screen;
        const char* state;
    };
    // Both screens get the same hidden window, whose middle is 739 + 17 = 756, inside the gap from
    // 656 to 856. The result can therefore differ only through the screen.
    const Case cases[] = {
        {"notched screen, centred in the gap", FakeStatusBar::notchedScreen(), kUnderNotch},
        {"no auxiliary areas, same place", FakeStatusBar::plainScreen(), kOccluded},
    };
    for (const Case& c : cases) {
        // A bar of its own for each case, so that no window from the previous one can be captured.
        FakeStatusBar localBar(&defaults);
        localBar.setScreens({c.screen});
        localBar.setNextItemFrame(QRectF(739, 958, 34, 24));
        const auto item = localBar.createItem(QStringLiteral("Item-0"));
        // The reason is named for a hidden icon; a visible one would be logged as visible.
        static_cast<FakeStatusItem&>(*item).fakeWindow()->setOcclusionVisible(false);
        // This test relaunches nothing, so the relaunch callback can stay empty.
        MenuBarIconVisibility local(localBar, workspace, defaults, *logger, scheduler, work, {}, [](const QString&) {});
        local.captureStatusWindow();
        local.logVisibility(QStringLiteral("launch"));
        settle();
        // The log is shared by the cases, so the newest line is the one to read. Only its
        // beginning matters here; the fields after the semicolon depend on the screen too.
        EXPECT_TRUE(logLines().back().startsWith(QStringLiteral("Menu bar icon [launch]: ") + str(c.state) + u';'))
            << c.name << ": " << logLines().back().toStdString();
    }
}

TEST_F(MenuBarIconVisibilityTest, LogLineNamesStateFrameNotchAutoHidePositionAndManager)
{
    // The notched screen comes second, which shows that the log looks at more than the first
    // screen.
    bar.setScreens({FakeStatusBar::plainScreen(), FakeStatusBar::notchedScreen()});
    bar.setAutoHidePreference(platform::Value(true));
    defaults.set(QStringLiteral("NSStatusItem Preferred Position Item-0"), platform::Value(16.0));
    // An application that is not a known manager, placed first so that it has to be passed over.
    workspace.addApp(QStringLiteral("com.apple.finder"));
    workspace.addApp(QStringLiteral("com.surteesstudios.bartender"));
    // Fractions are cut off in the log: 1512.5 prints as 1512 and the width 34.9 as 34.
    addItem(QRectF(1512.5, 1079, 34.9, 24));
    visibility->captureStatusWindow();

    // The caller's reason appears in the brackets unchanged.
    visibility->logVisibility(QStringLiteral("user reopened app"));
    settle();

    // The complete line is compared, so the order, separators and spelling of the fields are fixed
    // here. Adding or moving a field means changing this text.
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("Menu bar icon [user reopened app]: visible; frame: 1512,1079 "
                                                       "w34; notch display: yes; menu bar auto-hide: yes; preferred "
                                                       "position: 16.0; manager: Bartender")));
}

TEST_F(MenuBarIconVisibilityTest, AutoHideCountsOnlyATrueBoolean)
{
    struct Case {
        const char* name;
        std::optional<platform::Value> stored;
        const char* shown;
    };
    // The stored type counts as well as the value: the text YES and the number 1 read as no, just
    // like an absent preference.
    const Case cases[] = {
        {"missing", std::nullopt, "no"},
        {"false", platform::Value(false), "no"},
        {"true", platform::Value(true), "yes"},
        {"the text YES", platform::Value("YES"), "no"},
        {"the number 1", platform::Value(1), "no"},
    };
    for (const Case& c : cases) {
        // Changed after the object was built, so the preference is read for each log line.
        bar.setAutoHidePreference(c.stored);
        visibility->logVisibility(QStringLiteral("launch"));
        settle();
        EXPECT_TRUE(logLines().back().contains(QStringLiteral("menu bar auto-hide: ") + str(c.shown) + u';')) << c.name;
    }
}

TEST_F(MenuBarIconVisibilityTest, PositionPrintsWithAFractionalDigitOrUnset)
{
    struct Case {
        const char* name;
        platform::Value stored;
        const char* shown;
    };
    // Both kinds of number are accepted and printed with a decimal, so the integer 200 becomes
    // "200.0". A text that looks like a number and a Boolean both count as unset.
    const Case cases[] = {
        {"whole double", platform::Value(16.0), "16.0"}, {"fraction", platform::Value(1234.5), "1234.5"},
        {"integer", platform::Value(200), "200.0"},      {"text", platform::Value("16"), "unset"},
        {"Boolean", platform::Value(true), "unset"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same key, so nothing is left over from the one before.
        defaults.set(QStringLiteral("NSStatusItem Preferred Position Item-0"), c.stored);
        visibility->logVisibility(QStringLiteral("launch"));
        settle();
        EXPECT_TRUE(logLines().back().contains(QStringLiteral("preferred position: ") + str(c.shown) + u';'))
            << c.name << ": " << logLines().back().toStdString();
    }
}

// Truncation and rounding down part ways below zero: -0.7 becomes 0 and -3.5 becomes -3, where
// rounding down would give -1 and -4. For positive values the fraction is dropped even when it is
// close to 1, as with 958.99.
TEST(MenuBarIconVisibilityFrame, DescriptionTruncatesTowardZero)
{
    struct Case {
        QRectF frame;
        const char* text;
    };
    const Case cases[] = {
        {QRectF(1512.5, 1079, 34, 24), "1512,1079 w34"},
        {QRectF(-0.7, 958.99, 33.99, 24), "0,958 w33"},
        {QRectF(-3.5, 0, 0, 24), "-3,0 w0"},
    };
    for (const Case& c : cases) {
        const FakeStatusBarWindow window(str(platform::kStatusBarWindowClassName), c.frame, std::nullopt);
        EXPECT_EQ(MenuBarIconVisibility::frameDescription(window), str(c.text));
    }
}

TEST_F(MenuBarIconVisibilityTest, ManagerIsTheFirstKnownRunningAppInAnyCase)
{
    using Manager = MenuBarIconVisibility::MenuBarManager;
    // Nothing has been looked up yet, so there is no name to give.
    EXPECT_EQ(visibility->runningMenuBarManagerName(), std::nullopt);

    // An application without an identifier, which the search has to pass over.
    workspace.addApp(QString());
    workspace.addApp(QStringLiteral("com.apple.Safari"));
    // Written in capitals to show that case is ignored. The result carries the lower-case
    // identifier of the table, not the text of the running application.
    workspace.addApp(QStringLiteral("COM.SURTEESSTUDIOS.BARTENDER"));
    // Known as well, but later in the list, so it must not be chosen.
    workspace.addApp(QStringLiteral("com.jordanbaird.ice"));
    EXPECT_EQ(visibility->runningMenuBarManagerName(), std::nullopt) << "known as of the last look only";
    // Starts the lookup on the worker. The name changes once the result has been handed back,
    // which is why settle follows before the next check.
    visibility->refreshRunningMenuBarManager();
    settle();
    EXPECT_EQ(visibility->runningMenuBarManagerName(),
              (Manager{QStringLiteral("Bartender"), QStringLiteral("com.surteesstudios.bartender")}));

    // Opening a manager without a bundle location does nothing and logs nothing.
    visibility->openMenuBarManager();
    settle();
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(MenuBarIconVisibilityTest, TheTableKnowsFiveManagers)
{
    const auto& table = MenuBarIconVisibility::menuBarManagers();
    // The exact size makes an added or removed entry fail here. Looking up an absent key throws,
    // which fails the test too.
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.at(QStringLiteral("com.jordanbaird.ice")), QStringLiteral("Ice"));
    EXPECT_EQ(table.at(QStringLiteral("com.mortennn.dozer")), QStringLiteral("Dozer"));
    // A second identifier with the name that the log test already expects for another one, so
    // names in the table need not be unique.
    EXPECT_EQ(table.at(QStringLiteral("com.surteesstudios.bartender-setapp")), QStringLiteral("Bartender"));
    EXPECT_EQ(table.at(QStringLiteral("com.dwarvesv.minimalbar")), QStringLiteral("Hidden Bar"));
}

TEST_F(MenuBarIconVisibilityTest, NotchDisplayIsAnyScreenWithATopInset)
{
    // The screens are replaced between the two checks with no capture in between, so the answer
    // does not depend on a status window.
    bar.setScreens({FakeStatusBar::plainScreen()});
    EXPECT_FALSE(visibility->hasNotchDisplay());
    bar.setScreens({FakeStatusBar::plainScreen(), FakeStatusBar::notchedScreen()});
    EXPECT_TRUE(visibility->hasNotchDisplay());
}

TEST_F(MenuBarIconVisibilityTest, AppearanceFollowsTheWindowAndReportsChangesOneHopLater)
{
    FakeStatusItem& item = addItem();
    visibility->captureStatusWindow();
    // A second capture replaces the observation instead of adding one.
    visibility->captureStatusWindow();
    int changes = 0;
    // Set after the captures and still called, so the order of the two does not matter.
    visibility->setOnAppearanceChange([&changes] { ++changes; });
    EXPECT_EQ(visibility->isMenuBarDark(), false);

    item.fakeWindow()->setAppearance(platform::StatusBarAppearance::dark);
    // The new appearance can be read at once, while the callback waits for the scheduler. Code
    // that needs the present state should ask, not count on having been told.
    EXPECT_EQ(visibility->isMenuBarDark(), true);
    EXPECT_EQ(changes, 0);
    scheduler.runPending();
    // Exactly one call; a second observation left over from the repeated capture would make it
    // two.
    EXPECT_EQ(changes, 1);

    // A change whose hop runs after the object has gone reaches nobody.
    item.fakeWindow()->setAppearance(platform::StatusBarAppearance::light);
    // The hop is already queued at this point, so it runs after the object is gone and must not
    // reach the callback.
    visibility.reset();
    scheduler.runPending();
    EXPECT_EQ(changes, 1);
}

TEST_F(MenuBarIconVisibilityTest, ButtonClickCapturesFirstAndReportsAMissingButton)
{
    FakeStatusItem& item = addItem();
    int clicks = 0;
    QObject::connect(&item, &platform::StatusItem::clicked, [&clicks](QRect) { ++clicks; });
    // No capture was made before this call, so the click on the item shows that the method
    // captures the window itself.
    visibility->statusBarButton();
    EXPECT_EQ(item.clickCount(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(logLines(), IsEmpty());

    // Destroys the item and with it the button. The window added next has the status class but no
    // item, so the capture succeeds and the missing button is reported with a warning.
    items.clear();
    bar.addWindow(str(platform::kStatusBarWindowClassName), QRectF(10, 958, 30, 24));
    visibility->statusBarButton();
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("⚠️ Global shortcut: status bar button not found")));
}

TEST_F(MenuBarIconVisibilityTest, PreferredPositionKeyPrefersTheItemsOwnThenKeyOrder)
{
    // With no stored position and no item, the key of the first item serves as the fallback.
    EXPECT_EQ(visibility->preferredPositionKey(), QStringLiteral("NSStatusItem Preferred Position Item-0"));

    // Stored before the other key and with the smaller position, so the result below can come only
    // from the order of the keys: Item-3 before Item-7.
    defaults.set(QStringLiteral("NSStatusItem Preferred Position Item-7"), platform::Value(80.0));
    defaults.set(QStringLiteral("NSStatusItem Preferred Position Item-3"), platform::Value(90.0));
    EXPECT_EQ(visibility->preferredPositionKey(), QStringLiteral("NSStatusItem Preferred Position Item-3"));

    bar.setNextItemFrame(QRectF(1400, 958, 34, 24));
    items.push_back(bar.createItem(QStringLiteral("Item-7")));
    // The item's name becomes known through the capture. Its own key then wins over Item-3, which
    // key order alone would pick.
    visibility->captureStatusWindow();
    EXPECT_EQ(visibility->preferredPositionKey(), QStringLiteral("NSStatusItem Preferred Position Item-7"));
}

TEST_F(MenuBarIconVisibilityTest, MoveToFrontWritesTheFallbackKeyAndRelaunchesOnce)
{
    visibility->moveToFrontViaRelaunch();
    // The second call comes while the first relaunch is under way, so it must do nothing: one
    // attempt and one log line.
    visibility->moveToFrontViaRelaunch();

    // Already written by now, before this instance ends, so the next one finds it when it starts.
    EXPECT_EQ(defaults.object(QStringLiteral("NSStatusItem Preferred Position Item-0")), platform::Value(16.0));
    EXPECT_EQ(relaunches, 1);
    EXPECT_TRUE(visibility->isRelaunching());
    // The old value is the one from before the write, so it reads unset although the new position
    // is stored by the time of this check.
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("Menu bar icon: move-to-front via relaunch (key: NSStatusItem "
                                                       "Preferred Position Item-0; old value: unset)")));
    // The new instance is on its way; this one ends one hop later.
    EXPECT_THAT(terminations, IsEmpty());
    scheduler.runPending();
    EXPECT_THAT(terminations, ElementsAre(QStringLiteral("Relaunch to apply menu bar icon state")));
    // Stays set after the termination request, so no further relaunch can start while the
    // application is closing.
    EXPECT_TRUE(visibility->isRelaunching());
}

TEST_F(MenuBarIconVisibilityTest, RelaunchRecordsTheCelebrationTimeInSeconds)
{
    visibility->relaunchApp();
    // Divided by 1000.0 so that the fraction stays: 1500 ms becomes 1.5 s. An exact comparison
    // works because the manual scheduler's clock does not move between the two calls.
    const double expected = static_cast<double>(scheduler.now().toMSecsSinceEpoch()) / 1000.0;
    EXPECT_EQ(defaults.object(QStringLiteral("menuBarMoveCelebrationPending")), platform::Value(expected));
}

TEST_F(MenuBarIconVisibilityTest, FailedRelaunchRemovesTheCelebrationAndStaysReadyForAnother)
{
    // Makes the relaunch callback fail; the object itself was already built in the fixture.
    launchError = QStringLiteral("The application could not be opened");
    visibility->moveToFrontViaRelaunch();
    scheduler.runPending();

    // The mark must not outlast a failed attempt, or the next start by hand would take itself for
    // the result of a completed move.
    EXPECT_FALSE(defaults.contains(QStringLiteral("menuBarMoveCelebrationPending")));
    EXPECT_FALSE(visibility->isRelaunching());
    EXPECT_THAT(terminations, IsEmpty());
    // What was written before the relaunch stays for the next launch by hand.
    EXPECT_EQ(defaults.object(QStringLiteral("NSStatusItem Preferred Position Item-0")), platform::Value(16.0));
    EXPECT_EQ(logLines().back(),
              QStringLiteral("⚠️ Relaunch failed (The application could not be opened) — state "
                             "stays primed for the next manual launch"));

    // Lets the second attempt succeed. It can start at all because the failure cleared the
    // relaunching state.
    launchError.reset();
    visibility->moveToFrontViaRelaunch();
    // Two attempts, the failed one included.
    EXPECT_EQ(relaunches, 2);
    // The first attempt's position was kept, so the second finds 16.0 where the first found
    // nothing.
    EXPECT_TRUE(logLines().back().endsWith(QStringLiteral("old value: 16.0)")));
}

TEST_F(MenuBarIconVisibilityTest, WithoutATerminatorASuccessfulRelaunchEndsTheApplication)
{
    // No terminator is passed, so ending the application falls to the workspace.
    MenuBarIconVisibility own(bar, workspace, defaults, *logger, scheduler, work,
                              [] { return platform::Result<void, QString>::success(); });
    own.relaunchApp();
    // The end comes one hop after the successful launch, so the workspace is asked only once the
    // scheduler has run.
    scheduler.runPending();

    EXPECT_EQ(workspace.terminateSelfCalls(), 1);
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("🛑 Terminating app: Relaunch to apply menu bar icon state")));
}

} // namespace
