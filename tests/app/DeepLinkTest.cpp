/*
 * Follows a URL from the application delegate to what the user sees, in two stages. The first
 * fixture holds the delegate alone, with observers recording its posts, and covers parsing,
 * logging, activation timing, reopening and quitting. The second launches an application with
 * onboarding completed and follows widget links on to the panel, the settings windows and the
 * opened system URLs. The delegate both posts a link and keeps it as a pending action, so a link
 * delivered before its observer exists can still be replayed. Delays run on a scheduler that the
 * tests advance by hand.
 */
#include "ShellHarness.h"
#include "support/LogLines.h"

#include "app/AppNotifications.h"
#include "app/RegisteredDefaults.h"
#include "app/SettingsScene.h"
#include "fakes/FakeWidgetBridge.h"
#include "foundation/Localized.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/StartupSettingsFallbackWindowManager.h"
#include "widgets/model/WidgetShared.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace app;
using namespace devices;
using namespace foundation;
using namespace settings;
using namespace kit;

namespace {

using Action = widgetmodel::WidgetShared::URLs::Action;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The delegate alone, on the manual scheduler, with what it posts recorded.
class DelegateTest : public ::testing::Test {
protected:
    DelegateTest()
    {
        LogManager::Environment environment;
        environment.applicationSupportFolder = [] { return std::optional<QString>(); };
        log = std::make_unique<LogManager>(environment);
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("io.tarnwick.ambrel"),
                                                            home.file(QStringLiteral("defaults.json")));
        delegate = std::make_unique<AmbrelAppDelegate>(notifications, scheduler, *defaults, *log, bridge);
        // The first function tells whether a relaunch is under way, the second starts one. The
        // fake sets the flag as it counts, so a second reopen finds the relaunch already running.
        delegate->setRelaunch({[this] { return relaunching; },
                               [this] {
                                   ++relaunches;
                                   relaunching = true;
                               }});
        opens = notifications.addObserver(
            QString::fromLatin1(kAmbrelUserRequestedOpen), nullptr, [this](const platform::Notification& n) {
                // Both kinds of open share one notification name; a non-empty userInfo is what
                // marks an explicit reopen.
                posted << (n.userInfo.empty() ? QStringLiteral("open") : QStringLiteral("explicit reopen"));
            });
        links = notifications.addObserver(
            QString::fromLatin1(kAmbrelWidgetDeepLink), nullptr, [this](const platform::Notification& n) {
                posted << *n.userInfo.at(QString::fromLatin1(kWidgetActionKey)).asString();
            });
    }

    QStringList logLines() { return testing_support::loggedMessages(*log); }

    // Members are destroyed in reverse order: the observer tokens go before the list they write
    // to, the delegate before the services handed to it, and the folder last, after the defaults
    // whose file lies in it.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    std::unique_ptr<LogManager> log;
    std::unique_ptr<platform::UserDefaults> defaults;
    FakeWidgetBridge bridge;
    std::unique_ptr<AmbrelAppDelegate> delegate;
    bool relaunching = false;
    int relaunches = 0;
    QStringList posted;
    platform::ObserverToken opens;
    platform::ObserverToken links;
};

TEST_F(DelegateTest, AWidgetLinkIsPostedAndKeptAndEveryOtherURLIsOnlyLogged)
{
    struct Case {
        const char* url;
        QStringList lines;
        QStringList posted;
    };
    // The port, query and trailing slash do not matter to a widget link, so
    // "widget:80/settings?from=small" still yields settings. A recognised link logs one line;
    // another ambrel URL logs its receipt and then the reason; a foreign scheme logs only that it
    // is ignored. An unknown action on the right host ends in the same "unknown host" line, and a
    // missing scheme or host is written as nil.
    const Case cases[] = {
        {"ambrel://widget/devices", {"🔗 widget deep link: devices"}, {"devices"}},
        {"ambrel://widget:80/settings?from=small", {"🔗 widget deep link: settings"}, {"settings"}},
        {"ambrel://widget/open/", {"🔗 widget deep link: open"}, {"open"}},
        {"ambrel://settings", {"🔗 deep link received: ambrel://settings", "🔗 deep link: unknown host settings"}, {}},
        {"ambrel://widget/nothing",
         {"🔗 deep link received: ambrel://widget/nothing", "🔗 deep link: unknown host widget"},
         {}},
        {"ambrel:open", {"🔗 deep link received: ambrel:open", "🔗 deep link: unknown host nil"}, {}},
        {"https://example.com/widget/open", {"🔗 deep link: ignoring unknown scheme https"}, {}},
        // Scheme and host compare exactly, as written.
        {"AMBREL://widget/open", {"🔗 deep link: ignoring unknown scheme AMBREL"}, {}},
        {"ambrel://WIDGET/open",
         {"🔗 deep link received: ambrel://WIDGET/open", "🔗 deep link: unknown host WIDGET"},
         {}},
        {"ambrel://user@Widget:80/open",
         {"🔗 deep link received: ambrel://user@Widget:80/open", "🔗 deep link: unknown host Widget"},
         {}},
        {"no scheme at all", {"🔗 deep link: ignoring unknown scheme nil"}, {}},
    };
    for (const Case& c : cases) {
        // The log grows through the whole loop, so only the lines added after this point belong to
        // the current URL.
        const qsizetype before = logLines().size();
        posted.clear();
        delegate->application({QString::fromUtf8(c.url)});
        EXPECT_EQ(logLines().mid(before), c.lines) << c.url;
        EXPECT_EQ(posted, c.posted) << c.url;
    }
    // The third row set this action, and the eight rejected URLs after it left it in place.
    EXPECT_EQ(delegate->pendingWidgetAction(), Action::open) << "the last widget action waits for the observer";
}

TEST_F(DelegateTest, HostileURLsCannotBreakOrFloodTheLog)
{
    const QString longPath = QString(20000, u'a');
    // The samples mix a percent-encoded line feed, raw line breaks, a Unicode line separator, a
    // right-to-left override and over-long hosts and paths. The last two put such characters
    // inside the scheme, which is logged on a different branch from the host.
    const QStringList hostile{
        QStringLiteral("ambrel://evil/%0A2026-01-05 09:00:00 ⁝ [1.6.2 - 162] ✅ forged"),
        QStringLiteral("ambrel://evil/\r\nforged\u2028line\u202Eesrever"),
        QStringLiteral("ambrel://") + longPath,
        QStringLiteral("ambrel://host/") + longPath,
        QStringLiteral("x\ny://evil"),
        QStringLiteral("amb\u202Erel://widget/open"),
    };
    for (const QString& text : hostile)
        delegate->application({text});
    const QStringList lines = logLines();
    // Without any lines the loop below would pass while checking nothing.
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_LT(line.size(), 400) << line.left(80).toStdString();
        for (const QChar ch : line) {
            // Everything below 0x20 is refused, which covers CR and LF, then DELETE, the Unicode
            // line and paragraph separators and the right-to-left override. Any of these could
            // split a log entry or change the order in which it is displayed.
            const char16_t u = ch.unicode();
            EXPECT_TRUE(u >= 0x20 && u != 0x7F && u != 0x2028 && u != 0x2029 && u != 0x202E)
                << "control character U+" << std::hex << int(u) << " in " << line.left(80).toStdString();
        }
    }
    // This includes the last sample, whose host and path alone would make a valid open link.
    EXPECT_THAT(posted, IsEmpty());
}

TEST_F(DelegateTest, AnActivationSoonAfterAnyDeliveryOfURLsIsNotAnOpenRequest)
{
    const QString link = QStringLiteral("ambrel://widget/settings");
    delegate->application({link});
    scheduler.advance(std::chrono::milliseconds(500));
    delegate->application({link});
    // Drops the two link posts, so that from here on the list can hold only open requests.
    posted.clear();
    // 1.2 s after the first delivery, but only 0.7 s after the second.
    scheduler.advance(std::chrono::milliseconds(700));
    EXPECT_TRUE(delegate->isHandlingDeepLink());
    delegate->applicationDidBecomeActive();
    // Longer than the 150 ms an open request waits, so one scheduled by the activation would show
    // up here. It also brings the time to 1.1 s after the second delivery, by which point the
    // handling window has closed.
    scheduler.advance(std::chrono::milliseconds(400));
    EXPECT_THAT(posted, IsEmpty());

    EXPECT_FALSE(delegate->isHandlingDeepLink());
    delegate->applicationDidBecomeActive();
    // Stopping 1 ms short pins the delay: nothing is posted at 149 ms, and the open request comes
    // at 150.
    scheduler.advance(std::chrono::milliseconds(149));
    EXPECT_THAT(posted, IsEmpty());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_THAT(posted, ElementsAre("open"));
}

TEST_F(DelegateTest, AReopenPostsAnExplicitOpenOrRelaunchesOnceToRestoreARemovedIcon)
{
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(true));
    scheduler.advance(std::chrono::milliseconds(50));
    EXPECT_THAT(posted, ElementsAre("explicit reopen"));

    posted.clear();
    const QString inserted = QStringLiteral("menuBarIconInserted");
    // A stored false stands for an icon the user removed. The delegate answers by writing true
    // again and relaunching, so the setting is already restored for the next start.
    defaults->set(inserted, false);
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(relaunches, 1);
    EXPECT_TRUE(defaults->boolForKey(inserted));
    // Put back to false so that the second reopen takes the same branch; only the running relaunch
    // then keeps the count at 1, while the log line is still written.
    defaults->set(inserted, false);
    const qsizetype before = logLines().size();
    delegate->applicationShouldHandleReopen(false);
    EXPECT_EQ(relaunches, 1) << "a relaunch is already under way";
    EXPECT_THAT(logLines().mid(before),
                ElementsAre(QStringLiteral("Reopen with removed menu bar icon: restoring via relaunch")));
    // Gives a delayed post ample time to arrive: restoring the icon takes the place of the open
    // request.
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_THAT(posted, IsEmpty());
}

TEST_F(DelegateTest, TheLastWindowClosingKeepsTheApplicationAndQuittingWritesTheGoodbye)
{
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("Last window closed: keeping app alive (menu bar app)")));
    delegate->applicationWillTerminate();
    EXPECT_EQ(bridge.goodbyeSnapshots(), 1);
}

// Routing on a running application: the links arrive as the widget extension sends them.
class RoutingTest : public ::testing::Test {
protected:
    RoutingTest() : run(shell.start())
    {
        // Set before launch() so that the run starts as one whose onboarding is already done.
        run.defaults().set(QString::fromLatin1(onboardingsettings::kHasCompletedOnboarding.name), true);
        run.launch();
    }

    void open(const char* url) { run.app->delegate().application({QString::fromUtf8(url)}); }

    // Must be declared before the reference, which is initialised from shell.start().
    ShellHarness shell;
    ShellRun& run;
};

TEST_F(RoutingTest, OpenClicksTheStatusItemWhichOpensThePanel)
{
    open("ambrel://widget/open");
    EXPECT_EQ(run.item()->clickCount(), 1);
    EXPECT_NE(run.app->menuBarExtra()->contentWindow(), nullptr);
    EXPECT_THAT(run.logLines(), ::testing::Contains(QStringLiteral("🧩 Widgets: deep link → open")));
}

TEST_F(RoutingTest, OpenAgainLeavesTheOpenPanelOpenAndOpensItAgainOnceClosed)
{
    open("ambrel://widget/open");
    open("ambrel://widget/open");
    // The click count tells a panel left open apart from one closed and reopened, which the window
    // check alone could not.
    EXPECT_EQ(run.item()->clickCount(), 1) << "a second click would close the panel";
    EXPECT_NE(run.app->menuBarExtra()->contentWindow(), nullptr);

    run.app->menuBarExtra()->closeContent();
    ASSERT_EQ(run.app->menuBarExtra()->contentWindow(), nullptr);
    open("ambrel://widget/open");
    // The closed panel makes the third link click again, so the count goes from 1 to 2.
    EXPECT_EQ(run.item()->clickCount(), 2);
    EXPECT_NE(run.app->menuBarExtra()->contentWindow(), nullptr);
}

TEST_F(RoutingTest, BluetoothOpensTheSettingsOnlyWithThePermissionElseThePrivacyPane)
{
    struct Case {
        BluetoothAuthorization authorization;
        const char* url;
    };
    const Case cases[] = {
        {BluetoothAuthorization::allowedAlways, WidgetDeepLinkRouter::kBluetoothSettingsURL},
        {BluetoothAuthorization::notDetermined, WidgetDeepLinkRouter::kBluetoothPrivacyURL},
        {BluetoothAuthorization::restricted, WidgetDeepLinkRouter::kBluetoothPrivacyURL},
        {BluetoothAuthorization::denied, WidgetDeepLinkRouter::kBluetoothPrivacyURL},
    };
    for (const Case& c : cases) {
        // Changed while the application runs, so the permission has to be read for each link and
        // not once at launch. Of the four states only allowedAlways leads to the Bluetooth
        // settings.
        run.bluetooth = c.authorization;
        run.openedURLs.clear();
        open("ambrel://widget/bluetooth");
        EXPECT_THAT(run.openedURLs, ElementsAre(QUrl(QString::fromLatin1(c.url))));
    }
}

TEST_F(RoutingTest, SettingsWithoutAnOpenWindowShowsTheSettingsOnTheWidgetsPage)
{
    open("ambrel://widget/settings");
    // No settings window is open in this run, so the page appears in the fallback window instead.
    QWidget* window = run.shared->settingsFallback().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(),
              localized(QStringLiteral("Ambrel Settings"), "StartupPresentation fallback settings window title"));
    auto* view = window->findChild<SettingsWindowView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedPage(), SettingsPage::widgets);
    EXPECT_FALSE(run.defaults().boolForKey(QString::fromLatin1(opensettingsonce::kWidgets.name)))
        << "the window consumed its one-shot flag";
    // Moving to another page first separates the two mechanisms: the flag chose the page when the
    // window was built, and only the delayed navigation can bring it back now.
    view->select(SettingsPage::general);
    run.scheduler.advance(WidgetDeepLinkRouter::kNavigateDelay);
    EXPECT_EQ(view->selectedPage(), SettingsPage::widgets) << "and the navigation 0.35 s later selects it too";
}

TEST_F(RoutingTest, DevicesWithTheSettingsWindowOpenSwitchesItsPageWithoutTheFlag)
{
    run.app->settingsScene()->open();
    QWidget* window = run.app->settingsScene()->window();
    EXPECT_EQ(window->objectName(), QStringLiteral("settings"));
    EXPECT_EQ(window->size(), QSize(900, 650)) << "the size before macOS 26";
    EXPECT_EQ(SettingsScene::defaultSize(26), QSize(930, 650));
    auto* view = window->findChild<SettingsWindowView*>();
    // Starts from a page other than the target, so that the switch to devices can be seen.
    view->select(SettingsPage::about);
    open("ambrel://widget/devices");
    EXPECT_EQ(view->selectedPage(), SettingsPage::devices);
    // contains() is stricter than reading the value: it shows that the flag is not stored at all,
    // where a consumed flag might simply read false.
    EXPECT_FALSE(run.defaults().contains(QString::fromLatin1(opensettingsonce::kDevices.name)));
    // The open window is reused, and no fallback window appears beside it.
    EXPECT_EQ(run.shared->settingsFallback().window(), nullptr);
}

TEST_F(RoutingTest, ANotificationWithoutAUsableActionRoutesNothingButClearsThePendingAction)
{
    run.app->delegate().setPendingWidgetAction(Action::open);
    // The action is the number 42 instead of a string, so it names no destination.
    run.platform->notificationCenter().post(QString::fromLatin1(kAmbrelWidgetDeepLink), nullptr,
                                            {{QString::fromLatin1(kWidgetActionKey), 42}});
    EXPECT_EQ(run.app->delegate().pendingWidgetAction(), std::nullopt);
    // The pending action was open, so a count of zero also shows that it is not used in place of
    // the unreadable one.
    EXPECT_EQ(run.item()->clickCount(), 0);
}

TEST(EarlyDeepLink, ALinkThatArrivesBeforeTheLabelIsReplayedAfterItsObserverExists)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.defaults().set(QString::fromLatin1(onboardingsettings::kHasCompletedOnboarding.name), true);
    // Only constructs the application. The label and its observer come with body() below, so the
    // link's notification finds nobody listening and just the pending action survives.
    run.construct();
    run.app->delegate().application({QStringLiteral("ambrel://widget/open")});
    run.app->body();
    run.scheduler.runPending();
    // The services have already taken the action over, but the replay waits for a delay; the click
    // comes only within the 400 ms advanced below.
    EXPECT_EQ(run.item()->clickCount(), 0);
    EXPECT_EQ(run.app->delegate().pendingWidgetAction(), std::nullopt) << "taken over by the menu-bar services";
    run.scheduler.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(run.item()->clickCount(), 1);
}

} // namespace
