/*
 * Drives a real GeneralSettingsView through its switches and pickers and checks what it shows,
 * stores, logs and asks of the system. The fixture gives the page fakes for the login item and the
 * accessibility permission, a defaults file in a temporary home, and a scheduler that moves only
 * when a test tells it to. System queries run on a worker and their answers come back through that
 * scheduler, so a test has to call settle() after a click or a show before it checks a result that
 * depends on an answer. Callbacks the page would use to reach the rest of the program are recorded
 * in lists instead.
 */
#include "ui/settings/GeneralSettingsView.h"

#include "charging/ChargingStateKeys.h"
#include "foundation/AnalyticsSignals.h"

#include "platform/Accessibility.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/LogLines.h"
#include "support/PictureChecks.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/OverlaySettingKeys.h"
#include "ui/overlays/ToastPreview.h"
#include "ui/settings/GeneralSettingsRules.h"
#include "ui/settings/ScreenGlowPreview.h"
#include "ui/settings/SettingsCardSection.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using namespace foundation;
using namespace overlays;
using namespace kit;

namespace {

using platform::LoginItemStatus;
using namespace settings;

// Plays the system's list of login items. A test sets the current status directly to mimic a
// change made outside the program, and sets what the next registration leads to.
class FakeLoginItem final : public platform::LoginItem {
public:
    LoginItemStatus currentStatus = LoginItemStatus::notRegistered;
    // What a successful change leaves; none refuses it.
    std::optional<LoginItemStatus> afterRegister = LoginItemStatus::enabled;
    std::optional<LoginItemStatus> afterUnregister = LoginItemStatus::notRegistered;

    LoginItemStatus status() override { return currentStatus; }
    platform::Result<void, platform::LoginItemError> registerItem() override { return change(afterRegister); }
    platform::Result<void, platform::LoginItemError> unregisterItem() override { return change(afterUnregister); }

private:
    platform::Result<void, platform::LoginItemError> change(std::optional<LoginItemStatus> next)
    {
        // Returns before the status is touched, so a refused registration leaves notRegistered in
        // place and the page logs that as the new status. The code, domain and text here reappear
        // word for word in the expected log lines.
        if (!next)
            return platform::Result<void, platform::LoginItemError>::failure(
                {1, QStringLiteral("SMAppServiceErrorDomain"), QStringLiteral("Operation not permitted")});
        currentStatus = *next;
        return platform::Result<void, platform::LoginItemError>::success();
    }
};

// Asked on the worker; the test reads and sets it only while the worker is idle. Holding `answering` keeps a
// query from answering, as a slow system would.
class FakeAccessibility final : public platform::Accessibility {
public:
    bool trusted = false;
    int silentQueries = 0;
    int promptQueries = 0;
    std::mutex answering;

    bool isProcessTrusted() override
    {
        // Taken before the count goes up, so a query that is held back is not yet counted while
        // the test holds the mutex.
        std::lock_guard slow(answering);
        ++silentQueries;
        return trusted;
    }
    bool isProcessTrustedWithPrompt() override
    {
        std::lock_guard slow(answering);
        // Counted apart from the silent queries, because the tests must tell a prompt the user
        // would see from a poll that stays unseen.
        ++promptQueries;
        return trusted;
    }
    // The remaining overrides only satisfy the interface; the tests here look at nothing but the
    // two trust queries.
    platform::AccessibilityElement applicationElement(std::int64_t) override { return {}; }
    std::optional<platform::Value> copyAttribute(platform::AccessibilityElement, const QString&) override
    {
        return std::nullopt;
    }
    std::vector<platform::AccessibilityElement> children(platform::AccessibilityElement) override { return {}; }
    QStringList actionNames(platform::AccessibilityElement) override { return {}; }
    std::optional<QString> actionDescription(platform::AccessibilityElement, const QString&) override
    {
        return std::nullopt;
    }
    void performAction(platform::AccessibilityElement, const QString&) override {}
};

// Members are built in the order written and destroyed in reverse, and the page under test borrows
// from them. The temporary home has to come before the defaults that live in it, and a view made
// by a test goes before all of them because it is a local of the test body.
class GeneralSettingsViewTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    FakeLoginItem loginItem;
    FakeAccessibility accessibility;
    QStringList scans;
    std::vector<bool> telemetryCalls;
    std::vector<ToastContent> toasts;
    std::vector<QColor> glows;
    // Last, so its thread has stopped before the fakes it calls go.
    platform::BackgroundWork work{scheduler};

    // Lets the queries the page sent come back.
    void settle()
    {
        // The order matters: the worker must finish first, since its answers are delivered by the
        // scheduler. Run the other way round, an answer that arrives late would stay pending and
        // the page would look unanswered.
        work.waitUntilIdle();
        scheduler.runPending();
    }
    // The guide's poll for that long, each tick's answer back before the next.
    void poll(int seconds)
    {
        for (int second = 0; second < seconds; ++second) {
            // One second at a time, not one jump: ticks that pass while an answer is out send no
            // further query, so a single jump of three seconds would give one query where three
            // steps give three.
            scheduler.advance(std::chrono::milliseconds(1000));
            settle();
        }
    }

    // Builds the page with recording callbacks and lets its first queries come back. With show set
    // to false the page stays hidden, for tests of what must wait until it appears.
    std::unique_ptr<GeneralSettingsView> makeView(bool show = true)
    {
        // The values are positional and must follow the order of the fields in Dependencies. The
        // callbacks start empty, and those the tests observe are filled in by name below.
        GeneralSettingsView::Dependencies deps{defaults, scheduler, work, log, loginItem, accessibility,
                                               nullptr,  {},        {},   {},  {},        {}};
        deps.scanAndDismissBatteryAlert = [this](const QString& reason, bool verbose) {
            // The suffix makes the flag part of the recorded text, so a test that expects plain
            // "userEnabledToggle" also checks that the scan was not verbose.
            scans << reason + (verbose ? QStringLiteral(" verbose") : QString());
        };
        deps.setTelemetryEnabled = [this](bool enabled) {
            telemetryCalls.push_back(enabled);
            // Writes the key as well as recording the call, because the switch follows the stored
            // key and would otherwise not see the result of its own click.
            defaults.set(QString::fromLatin1(AnalyticsSignals::kTelemetryEnabled.name), platform::Value(enabled));
        };
        deps.showToast = [this](const ToastContent& content) { toasts.push_back(content); };
        deps.showScreenGlow = [this](const QColor& color) { glows.push_back(color); };
        auto view = std::make_unique<GeneralSettingsView>(std::move(deps));
        view->resize(700, 1800);
        if (show) view->show();
        settle();
        return view;
    }

    // Finds a descendant by object name and type. When there is none it records a failure and
    // returns null, as a fatal assertion cannot be used in a function that returns a value.
    template <typename T> static T* child(QWidget& view, const char* name)
    {
        T* found = view.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QStringList messages() { return testing_support::loggedMessages(log); }
    bool stored(const char* key) { return defaults.boolForKey(QString::fromLatin1(key)); }

    // Leaves a picture of the page for people to look at. Nothing compares it, and a picture that
    // cannot be written does not fail the test.
    static void save(QWidget& view, const QString& name)
    {
        QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
        view.grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
    }
};

TEST_F(GeneralSettingsViewTest, LaunchAtLoginLogsTheSequenceAndShowsTheRealState)
{
    // Each row is one answer of the system to the same click. Refusal logs the error and the
    // status read back, then turns the switch off again. Pending approval counts as a success
    // here: the key and the switch stay on and the hint appears, although the item would not
    // launch yet.
    const struct {
        const char* name;
        std::optional<LoginItemStatus> afterRegister;
        QStringList lines;
        bool storedAfter;
        bool hint;
    } cases[] = {
        {"success",
         LoginItemStatus::enabled,
         {"🚀 Setting Launch at Login to: true", "├─ Current status: 0", "✅ Successfully registered as login item",
          "└─ New status: enabled"},
         true,
         false},
        {"refusal",
         std::nullopt,
         {"🚀 Setting Launch at Login to: true", "├─ Current status: 0",
          "❌ Failed to register as login item: Operation not permitted", "├─ Error code: 1",
          "├─ Error domain: SMAppServiceErrorDomain", "🔄 Login Item Status: notRegistered (isEnabled: false)",
          "└─ New status: notRegistered"},
         false,
         false},
        {"requiresApproval",
         LoginItemStatus::requiresApproval,
         {"🚀 Setting Launch at Login to: true", "├─ Current status: 0", "✅ Successfully registered as login item",
          "└─ New status: requiresApproval"},
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so key and status go back to the start before the next page
        // is made; otherwise the first row's success would leave the second one already switched
        // on.
        defaults.removeObject(QString::fromLatin1(settings::kOpenAtLogin.name));
        loginItem.currentStatus = LoginItemStatus::notRegistered;
        loginItem.afterRegister = c.afterRegister;
        auto view = makeView();
        log.drain();
        // Appearing writes log lines of its own. They are drained and counted here, so that
        // mid(before) below yields just the lines caused by the click.
        const int before = static_cast<int>(messages().size());

        auto* toggle = child<SettingsSwitch>(*view, "launchAtLoginSwitch");
        toggle->click();
        EXPECT_TRUE(toggle->isChecked()) << "the user's choice stays while the system answers";
        settle();
        log.drain();
        EXPECT_EQ(messages().mid(before), c.lines);
        EXPECT_EQ(stored(settings::kOpenAtLogin.name), c.storedAfter);
        // The switch must agree with the stored key once the answer is in, which for the refusal
        // means it has gone back to off.
        EXPECT_EQ(toggle->isChecked(), c.storedAfter);
        EXPECT_EQ(view->isApprovalHintVisible(), c.hint);
        if (c.hint) save(*view, QStringLiteral("general-login-item-approval"));
    }
}

TEST_F(GeneralSettingsViewTest, ApprovalPendingTurnsOffTheNextTimeTheCardAppears)
{
    loginItem.afterRegister = LoginItemStatus::requiresApproval;
    auto view = makeView();
    child<SettingsSwitch>(*view, "launchAtLoginSwitch")->click();
    settle();
    ASSERT_TRUE(stored(settings::kOpenAtLogin.name));

    // Hiding and showing makes the page read the status again. It is still requiresApproval, which
    // does not launch at login, so the key that was on after registration is now rewritten to off
    // and the hint goes with it.
    view->hide();
    view->show();
    settle();
    EXPECT_FALSE(stored(settings::kOpenAtLogin.name));
    EXPECT_FALSE(child<SettingsSwitch>(*view, "launchAtLoginSwitch")->isChecked());
    EXPECT_FALSE(view->isApprovalHintVisible());
}

TEST_F(GeneralSettingsViewTest, AppearingRewritesAStaleOpenAtLoginAndLogsOnlyARealChange)
{
    // The key claims the item is on while the system no longer knows it: the page must believe the
    // system.
    defaults.set(QString::fromLatin1(settings::kOpenAtLogin.name), platform::Value(true));
    loginItem.currentStatus = LoginItemStatus::notFound; // removed in System Settings
    auto view = makeView();
    log.drain();
    EXPECT_FALSE(stored(settings::kOpenAtLogin.name));
    EXPECT_FALSE(child<SettingsSwitch>(*view, "launchAtLoginSwitch")->isChecked());
    // The status line comes with each appearance; the second line is there because the stored true
    // had to become false.
    EXPECT_EQ(messages(), (QStringList{"🔄 Login Item Status: notFound (isEnabled: false)",
                                       "🔄 Synced openAtLogin UI state to: false"}));

    view->hide();
    view->show();
    settle();
    log.drain();
    // Two lines from the first appearance plus one status line. The key is already false, so no
    // further sync line may follow.
    EXPECT_EQ(messages().size(), 3);
    EXPECT_EQ(messages().last(), QStringLiteral("🔄 Login Item Status: notFound (isEnabled: false)"));
}

TEST_F(GeneralSettingsViewTest, DismissalWhileUntrustedPromptsShowsGuideAndPollsUntilGranted)
{
    auto view = makeView();
    EXPECT_FALSE(view->isGuideVisible());
    EXPECT_FALSE(view->isAccessibilityPollRunning());

    child<SettingsSwitch>(*view, "dismissSwitch")->click();
    settle();
    EXPECT_TRUE(stored(kDismissSystemBatteryNotifications.name));
    // One click leads to exactly one prompt, and the count is checked again after the poll.
    EXPECT_EQ(accessibility.promptQueries, 1);
    EXPECT_TRUE(view->isGuideVisible());
    EXPECT_FALSE(view->isGrantedLineVisible());
    EXPECT_TRUE(view->isAccessibilityPollRunning());
    EXPECT_EQ(scans, QStringList{QStringLiteral("userEnabledToggle")});
    save(*view, QStringLiteral("general-accessibility-guide"));

    // Still untrusted: the poll asks silently and never prompts again.
    poll(3);
    EXPECT_TRUE(view->isGuideVisible());
    EXPECT_EQ(accessibility.promptQueries, 1);

    accessibility.trusted = true; // granted in System Settings
    // A single tick is enough: its silent query finds the permission, swaps the guide for the
    // granted line and stops the poll.
    poll(1);
    EXPECT_TRUE(view->isGrantedLineVisible());
    EXPECT_FALSE(view->isGuideVisible());
    EXPECT_FALSE(view->isAccessibilityPollRunning());

    // The count is kept so that five more seconds can show the poll has really ended and not
    // merely been reported as stopped.
    const int queries = accessibility.silentQueries;
    poll(5);
    EXPECT_EQ(accessibility.silentQueries, queries);
}

TEST_F(GeneralSettingsViewTest, TrustIsUnknownUntilItsAnswerAndASlowAnswerHoldsBackThePoll)
{
    defaults.set(QString::fromLatin1(kDismissSystemBatteryNotifications.name), platform::Value(true));
    accessibility.trusted = true;
    // Built by hand because makeView() settles before it returns, and this test needs the moment
    // before the first answer. The callbacks may stay empty, as nothing here clicks a switch.
    GeneralSettingsView::Dependencies deps{defaults, scheduler, work, log, loginItem, accessibility,
                                           nullptr,  {},        {},   {},  {},        {}};
    GeneralSettingsView view(std::move(deps));
    view.show();
    // Neither the guide (which would flash for a trusted user) nor the line before the system has answered.
    EXPECT_FALSE(view.isGuideVisible());
    EXPECT_FALSE(view.isGrantedLineVisible());
    settle();
    EXPECT_TRUE(view.isGrantedLineVisible());

    accessibility.trusted = false;
    // A new appearance asks for trust again; with the permission now gone, the guide returns and
    // the poll starts.
    view.hide();
    view.show();
    settle();
    ASSERT_TRUE(view.isAccessibilityPollRunning());
    const int before = accessibility.silentQueries;
    // Three ticks while the first answer is still out: one query, not three queued behind it.
    {
        // Holding the mutex blocks the worker inside the query while three ticks pass on this
        // thread. The inner scope must end before settle(), which waits for the worker and would
        // never return with the lock still held.
        std::lock_guard slow(accessibility.answering);
        scheduler.advance(std::chrono::milliseconds(3000));
    }
    settle();
    // The first tick sends the query; the second and third find it unanswered and send none.
    EXPECT_EQ(accessibility.silentQueries, before + 1);
}

TEST_F(GeneralSettingsViewTest, GuidePollLivesOnlyWhileTheGuideIsOnScreen)
{
    defaults.set(QString::fromLatin1(kDismissSystemBatteryNotifications.name), platform::Value(true));
    auto view = makeView(false);
    // The key is on and the permission is missing, yet a page that has not been shown must not
    // poll.
    EXPECT_FALSE(view->isAccessibilityPollRunning()); // not shown yet
    view->show();
    settle();
    EXPECT_TRUE(view->isAccessibilityPollRunning());
    view->hide();
    // Checked without settling: hiding stops the poll at once and does not wait for an answer.
    EXPECT_FALSE(view->isAccessibilityPollRunning());
    view->show();
    settle();
    child<SettingsSwitch>(*view, "dismissSwitch")->click(); // off: guide and poll go, nothing else happens
    settle();
    EXPECT_FALSE(view->isGuideVisible());
    EXPECT_FALSE(view->isAccessibilityPollRunning());
    // The feature was on from the stored key and the only click turned it off, so no step of this
    // test may prompt or start a scan.
    EXPECT_EQ(accessibility.promptQueries, 0);
    EXPECT_TRUE(scans.isEmpty());
}

TEST_F(GeneralSettingsViewTest, DismissalWithPermissionShowsGrantedLineAtOnceAndClosesAnOpenNotification)
{
    accessibility.trusted = true;
    auto view = makeView();
    // With the permission in place the click goes straight to the granted line, and the scan for a
    // notification already open still runs once.
    child<SettingsSwitch>(*view, "dismissSwitch")->click();
    settle();
    EXPECT_TRUE(view->isGrantedLineVisible());
    EXPECT_FALSE(view->isAccessibilityPollRunning());
    EXPECT_EQ(scans, QStringList{QStringLiteral("userEnabledToggle")});

    // A revoked permission leaves the line until the card comes into view again.
    accessibility.trusted = false;
    poll(2);
    EXPECT_TRUE(view->isGrantedLineVisible());
    view->hide();
    view->show();
    settle();
    EXPECT_TRUE(view->isGuideVisible());
}

// The page's own symbols take the colour of the scheme the window has when they are drawn: made while light and
// shown dark, the usage data's info button and the permission's check draw in their dark colours, not the light
// ones that vanish on a dark card.
TEST_F(GeneralSettingsViewTest, SymbolsFollowTheWindowIntoDarkMode)
{
    accessibility.trusted = true;
    auto view = makeView();
    child<SettingsSwitch>(*view, "dismissSwitch")->click();
    settle();
    ASSERT_TRUE(view->isGrantedLineVisible());

    const struct {
        const char* name;
        SystemColor color;
    } symbols[] = {
        {"telemetryInfoButton", SystemColor::secondaryLabel},
        {"accessibilityGrantedCheck", SystemColor::green},
    };
    // Dark comes first because the page was made in light; going back to light then shows that the
    // colours are not fixed at the first change either.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        setWindowColorScheme(view.get(), scheme);
        for (const auto& symbol : symbols) {
            QWidget* widget = child<QWidget>(*view, symbol.name);
            ASSERT_NE(widget, nullptr);
            QImage pixels(widget->size(), QImage::Format_ARGB32_Premultiplied);
            pixels.fill(Qt::transparent);
            // Only DrawChildren is passed, which leaves out the window background, so the
            // transparent image receives the symbol and not the card behind it.
            widget->render(&pixels, QPoint(), QRegion(), QWidget::DrawChildren);
            const QColor ink = inkColor(pixels);
            const QColor expected = systemColor(symbol.color, scheme);
            // Makes sure something was drawn at all, as the colour of an almost transparent
            // picture would say little.
            EXPECT_GT(ink.alpha(), 100) << symbol.name;
            // The mask drops the alpha, so the comparison covers red, green and blue only and is
            // not upset by translucent or softened edges.
            EXPECT_EQ(ink.rgb() & RGB_MASK, expected.rgb() & RGB_MASK) << symbol.name;
        }
    }
    save(*view, QStringLiteral("general-dark-to-light"));
}

// The usage data's popover is made before it reaches its window, yet its text takes the scheme it is shown in.
TEST_F(GeneralSettingsViewTest, TelemetryInfoReadsInTheSchemeOfTheWindow)
{
    auto view = makeView();
    setWindowColorScheme(view.get(), ColorScheme::dark);
    child<QAbstractButton>(*view, "telemetryInfoButton")->click();

    QWidget* popover = nullptr;
    // The popover is a window of its own, so it is looked for among the top-level widgets.
    // Requiring it to be visible passes over one that exists but is not open.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("telemetryInfoPopoverWindow") && window->isVisible())
            popover = window;
    ASSERT_NE(popover, nullptr);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, ColorScheme::dark);
    for (const char* name : {"popoverBody", "popoverFooter"})
        EXPECT_EQ(child<QLabel>(*popover, name)->palette().color(QPalette::WindowText), secondary) << name;
    // Closed by hand so that it does not stay on screen into the next test, which runs in the same
    // process.
    popover->close();
}

TEST_F(GeneralSettingsViewTest, AbsentKeysShowDefaultsAndNothingIsWritten)
{
    auto view = makeView();
    EXPECT_EQ(child<PopUpButton>(*view, "notificationScalePicker")->currentData().toString(),
              QStringLiteral("Default"));
    EXPECT_EQ(child<PopUpButton>(*view, "screenGlowPicker")->currentData().toString(), QStringLiteral("Default"));
    EXPECT_EQ(child<PopUpButton>(*view, "appearancePicker")->currentData().toString(), QStringLiteral("auto"));
    EXPECT_FALSE(child<SettingsSwitch>(*view, "telemetrySwitch")->isChecked());
    // Asks whether a value is stored, not what it reads as, because a default written back would
    // look the same as an absent key. The login item is not registered here, so the sync on
    // appearing has nothing to correct.
    for (const char* key :
         {AnalyticsSignals::kTelemetryEnabled.name, kNotificationScale.name, overlays::kScreenGlowIntensity.name,
          kAppAppearanceSetting.name, kDismissSystemBatteryNotifications.name,
          charging::state::kLowPowerRestoreBrightness.name, settings::kOpenAtLogin.name})
        EXPECT_FALSE(defaults.hasStoredValue(QString::fromLatin1(key))) << key;
    save(*view, QStringLiteral("general-defaults"));
}

TEST_F(GeneralSettingsViewTest, UnknownStoredStringsLeavePickersEmptyAndPreviewAtDefaults)
{
    // None of the three is a known value; "bold" differs from "Bold" only in case. The two size
    // pickers then select nothing, whereas the appearance picker falls back to "auto".
    defaults.set(QString::fromLatin1(kNotificationScale.name), platform::Value(QStringLiteral("Huge")));
    defaults.set(QString::fromLatin1(overlays::kScreenGlowIntensity.name), platform::Value(QStringLiteral("bold")));
    defaults.set(kAppAppearanceSetting.key(), platform::Value(QStringLiteral("Dark")));
    auto view = makeView();
    EXPECT_EQ(child<PopUpButton>(*view, "notificationScalePicker")->currentIndex(), -1);
    EXPECT_EQ(child<PopUpButton>(*view, "screenGlowPicker")->currentIndex(), -1);
    EXPECT_EQ(child<PopUpButton>(*view, "appearancePicker")->currentData().toString(), QStringLiteral("auto"));
    // The previews cannot be empty as a picker can, so they draw the default scale of 1.0 and the
    // normal glow.
    EXPECT_DOUBLE_EQ(child<ToastPreview>(*view, "toastPreview")->scale(), 1.0);
    EXPECT_EQ(child<ScreenGlowPreview>(*view, "screenGlowPreview")->intensity(), ScreenGlowIntensity::normal);
    // Never rewritten by the page.
    EXPECT_EQ(defaults.stringForKey(QString::fromLatin1(kNotificationScale.name)), QStringLiteral("Huge"));
}

TEST_F(GeneralSettingsViewTest, PickersWriteRawValuesAndThePreviewFollows)
{
    auto view = makeView();
    auto* scale = child<PopUpButton>(*view, "notificationScalePicker");
    // Scales in menu order, from the smallest to the largest. The loop ends on index 3, which is
    // why the stored string afterwards is "Larger".
    const double expected[] = {0.7, 0.85, 1.0, 1.15};
    for (int index = 0; index < 4; ++index) {
        scale->showMenu();
        ASSERT_NE(scale->menu(), nullptr);
        scale->menu()->choose(index);
        EXPECT_DOUBLE_EQ(child<ToastPreview>(*view, "toastPreview")->scale(), expected[index]);
    }
    EXPECT_EQ(defaults.stringForKey(QString::fromLatin1(kNotificationScale.name)), QStringLiteral("Larger"));

    auto* glow = child<PopUpButton>(*view, "screenGlowPicker");
    auto* preview = child<ScreenGlowPreview>(*view, "screenGlowPreview");
    EXPECT_TRUE(preview->isHidden()); // "Show Glow" starts off
    child<SettingsSwitch>(*view, "showGlowSwitch")->click();
    // The preview appears in answer to the click itself, with no settling, since no system query
    // is involved.
    EXPECT_FALSE(preview->isHidden());
    glow->showMenu();
    ASSERT_NE(glow->menu(), nullptr);
    // The fourth entry: the key receives the raw string "Bold" and the preview follows to the bold
    // intensity.
    glow->menu()->choose(3);
    EXPECT_EQ(defaults.stringForKey(QString::fromLatin1(overlays::kScreenGlowIntensity.name)), QStringLiteral("Bold"));
    EXPECT_EQ(preview->intensity(), ScreenGlowIntensity::bold);
    EXPECT_EQ(preview->glowColor(), systemColor(SystemColor::orange, applicationColorScheme()));
    save(*view, QStringLiteral("general-preview-glow"));
}

TEST_F(GeneralSettingsViewTest, TelemetrySwitchCallsTheOptInEachTimeAndFollowsTheKey)
{
    defaults.set(QString::fromLatin1(AnalyticsSignals::kTelemetryEnabled.name), platform::Value(true));
    auto view = makeView();
    auto* toggle = child<SettingsSwitch>(*view, "telemetrySwitch");
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    toggle->click();
    // The switch starts on, so two clicks ask for off and then on. Both must reach the callback,
    // not just the one that turns it on.
    EXPECT_EQ(telemetryCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(toggle->isChecked());

    // Another writer of the key moves the switch.
    defaults.set(QString::fromLatin1(AnalyticsSignals::kTelemetryEnabled.name), platform::Value(false));
    // The change arrives as the key is set, with no settling, and it must not be mistaken for a
    // click.
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(GeneralSettingsViewTest, PreviewNotificationShowsTheRealToastAndOrangeGlow)
{
    auto view = makeView();
    view->previewNotification();
    ASSERT_EQ(toasts.size(), 1u);
    ToastContent expected;
    // Only the level is set; the other fields keep their defaults, so the comparison also fails if
    // the page fills in anything else.
    expected.level = 15;
    EXPECT_EQ(toasts[0], expected);
    ASSERT_EQ(glows.size(), 1u);
    // Level 15 lies in the orange range from 11 to 40, so the glow matches the toast it comes
    // with.
    EXPECT_EQ(glows[0], systemColor(SystemColor::orange, applicationColorScheme()));
}

TEST_F(GeneralSettingsViewTest, CardsInPageOrderAndReviewGuideWithoutAskingTheSystem)
{
    accessibility.trusted = true;
    auto view = makeView();
    QStringList titles;
    for (SettingsCardSection* card : view->cards())
        titles << card->titleKey();
    // The order is part of the check: a card that is moved, added or dropped fails here.
    EXPECT_EQ(titles, (QStringList{"Language", "Appearance", "System Integration", "System Notifications",
                                   "Low Power Mode", "Notification Appearance", "Privacy"}));
    // The guide belongs under a switch that is on: with it off, the review shows none either.
    view->assumeAccessibilityMissingForReview();
    EXPECT_FALSE(view->isGuideVisible());
    // The first page goes before the key is written, so it is not there to react to the change.
    view.reset();

    // As a user would have turned it on before opening the page.
    kDismissSystemBatteryNotifications.writeTo(defaults, true);
    auto onView = makeView();
    onView->assumeAccessibilityMissingForReview();
    // Lets the system's answer arrive after the review's assumption was set, the order in which it
    // could overwrite it.
    settle();
    EXPECT_TRUE(onView->isGuideVisible()) << "the system's own answer (trusted) does not replace the review's";
    // Turning the feature on through the stored key is not a click on the switch, so opening the
    // page must not prompt.
    EXPECT_EQ(accessibility.promptQueries, 0);
}

} // namespace
