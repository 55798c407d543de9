// The dropdown's Battery Information section of the real application, built in this process over a real
// `ambrel-sim`: the simulator's temperature moves the open section's temperature block through its bands, a weak
// adapter shows the Draining pill, and "Open Battery Insights" opens the settings window on the Battery page.

#include "integration/InProcessApp.h"
#include "integration/SystemProcesses.h"

#include "app/MenuBarExtra.h"
#include "app/OnboardingManager.h"
#include "app/SettingsScene.h"
#include "battery/BatteryService.h"
#include "foundation/KeyboardShortcut.h"
#include "platform/StatusBar.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/battery/BatteryDetailRules.h"
#include "ui/dropdown/battery/BatteryElectricalView.h"
#include "ui/dropdown/battery/BatterySpecsView.h"
#include "ui/dropdown/battery/BatteryTemperatureView.h"
#include "ui/kit/OpenSettingsOnceKeys.h"
#include "ui/power/PowerFlowView.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace app;
using namespace foundation;
using namespace battery;
using namespace powerui;
using namespace settings;
using namespace kit;
using namespace dropdownbattery;
using namespace dropdown;

namespace {

using testing_support::InProcessApp;
using testing_support::SystemHome;
using testing_support::waitFor;

// The application runs inside the test process and only the simulator is separate, so tests can
// click real widgets and read the services directly.
class BatterySectionEndToEndTest : public ::testing::Test {
protected:
    // Called by each test rather than from SetUp, because the tests need different scenarios. The
    // simulator comes up before the app, and a percentage above 0 shows that a first battery
    // reading has arrived.
    void start(const char* scenario)
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(scenario)));
        ambrel_ = std::make_unique<InProcessApp>(home_);
        ASSERT_TRUE(ambrel_->error.isEmpty()) << ambrel_->error.toStdString();
        ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("🚀 SESSION START"), 15000)) << home_.logTail();
        ASSERT_TRUE(waitFor([&] { return battery().percent() > 0; }, 10000));
    }
    void TearDown() override
    {
        // The app is destroyed while the simulator it reads from is still running.
        ambrel_.reset();
        testing_support::stop(sim_);
    }

    // Valid only between start() and TearDown, since it goes through ambrel_.
    BatteryService& battery() { return ambrel_->app->battery(); }
    MenuBarExtra& extra() { return *ambrel_->app->menuBarExtra(); }

    // Opens the dropdown through the status item, as a click on it does, and expands the battery section.
    BatterySpecsView* openSection()
    {
        ambrel_->app->onboardingManager().completeOnboarding();
        // Clicks only when there is no content window yet. One that exists but does not become
        // visible within 5 s gives nullptr.
        if (!extra().contentWindow()) extra().statusItem()->performClick();
        if (!waitFor([&] { return extra().contentWindow() && extra().contentWindow()->isVisible(); }, 5000))
            return nullptr;
        // The section belongs to the content window, so callers only borrow the pointer and look
        // it up again after reopening the dropdown.
        auto* section = extra().contentWindow()->findChild<BatterySpecsView*>();
        if (!section) return nullptr;
        ambrel_->machine->notificationCenter().post(QString::fromLatin1(ambrelExpandBatteryInfo));
        return section;
    }
    static QString text(const QWidget* view, const char* name)
    {
        // A missing label reads as empty text, so a renamed object name shows up as a failed
        // comparison instead of a null dereference.
        const auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    SystemHome home_;
    QProcess sim_;
    std::unique_ptr<InProcessApp> ambrel_;
};

TEST_F(BatterySectionEndToEndTest, TheSimulatorsTemperatureMovesTheOpenBlockThroughItsBands)
{
    start(testing_support::kTestScenario);
    BatterySpecsView* section = openSection();
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->isLive());
    ASSERT_NE(section->electricalView()->powerFlow(), nullptr) << "the power-flow card is made on the first expansion";
    EXPECT_TRUE(section->electricalView()->powerFlow()->isLive());
    // Live sampling is tied to the section being open; the end of this test checks that closing
    // the dropdown stops it.
    EXPECT_TRUE(battery().isLivePowerRunning()) << "expanded and on screen, the section samples live power";

    // Fetched once and kept through the loop, so the same widget must update in place for each
    // band.
    const QWidget* block = section->temperatureView();
    struct Band {
        const char* celsius;
        const char* label;
    };
    // One sample value inside each band; the exact limits between bands are not tested here.
    for (const Band& band : {Band{"30", "Normal"}, Band{"40", "Warm"}, Band{"50", "Hot"}, Band{"60", "Critical"}}) {
        SCOPED_TRACE(band.celsius);
        ASSERT_EQ(home_.simulator({QStringLiteral("temperature"), QString::fromLatin1(band.celsius)}), 0);
        // The health metrics are read on the service's own cadence; the refresh row reads them now.
        section->refreshRow()->click();
        // The label is the signal that the new reading has arrived. The texts below are compared
        // only after it, or they could still show the previous band.
        ASSERT_TRUE(waitFor([&] { return text(block, "statusLabel") == QString::fromLatin1(band.label); }, 10000))
            << text(block, "celsius").toStdString();
        // Expected texts are formatted from the service's own reading rather than from the number
        // sent, so the view and the service must agree.
        const double t = battery().temperature();
        EXPECT_EQ(text(block, "celsius"), celsiusText(t));
        // When the rule gives no Fahrenheit text, the label is expected to be empty or absent.
        EXPECT_EQ(text(block, "fahrenheit"), fahrenheitText(t).value_or(QString()));
        // Only the leading digit is compared, which leaves room for small differences: for "30", a
        // text starting "30.4" passes and one still starting "40" fails.
        EXPECT_TRUE(text(block, "celsius").startsWith(QString::fromLatin1(band.celsius).left(1)));
    }

    extra().closeContent();
    EXPECT_TRUE(waitFor([&] { return !section->isLive(); }, 5000)) << "closing the dropdown lets the claim go";
    EXPECT_FALSE(battery().isLivePowerRunning());
}

TEST_F(BatterySectionEndToEndTest, AWeakAdapterShowsTheDrainingPill)
{
    start("laptop-weak-adapter");
    BatterySpecsView* section = openSection();
    ASSERT_NE(section, nullptr);
    // The drain detector confirms after 10 s of live samples at or below -150 mA.
    ASSERT_TRUE(waitFor([&] { return section->showsDrainingPill(); }, 30000)) << home_.logTail();
    EXPECT_TRUE(section->drainingPill()->isVisible());
    EXPECT_TRUE(waitFor([&] { return text(section->electricalView(), "chargeState") == "Draining on charger"; }, 5000))
        << text(section->electricalView(), "chargeState").toStdString();
}

TEST_F(BatterySectionEndToEndTest, OpenBatteryInsightsOpensTheBatteryPageAndClearsTheFlag)
{
    start(testing_support::kTestScenario);
    BatterySpecsView* section = openSection();
    ASSERT_NE(section, nullptr);
    section->insightsLink()->click();
    ASSERT_TRUE(waitFor(
        [&] {
            // The window may not exist yet while this polls, hence the null check before
            // isVisible().
            QWidget* window = ambrel_->app->settingsScene()->window();
            return window && window->isVisible();
        },
        5000));
    auto* settings = ambrel_->app->settingsScene()->window()->findChild<SettingsWindowView*>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->selectedPage(), SettingsPage::battery);
    // The request flag must be used up by the opening, or it would still be set for a later one.
    EXPECT_FALSE(opensettingsonce::kBattery.readFrom(ambrel_->app->dropdownEnvironment()->defaults));
    EXPECT_TRUE(waitFor([&] { return !section->isLive(); }, 5000)) << "the dropdown closed and let the claim go";

    // Again with the settings window open on another page: it switches at once and leaves no flag behind.
    settings->select(SettingsPage::general);
    // The dropdown closed after the first click, so it is opened again and the old section pointer
    // is replaced.
    section = openSection();
    ASSERT_NE(section, nullptr);
    section->insightsLink()->click();
    // Checked without waiting: with the window already open, the click itself must change the page
    // before it returns.
    EXPECT_EQ(settings->selectedPage(), SettingsPage::battery);
    EXPECT_FALSE(opensettingsonce::kBattery.readFrom(ambrel_->app->dropdownEnvironment()->defaults));
}

} // namespace
