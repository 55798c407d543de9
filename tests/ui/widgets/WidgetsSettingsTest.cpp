/*
 * Checks the rules behind the widgets settings page, then the page built on them. The rule tests
 * compare free functions with tables of sizes, option rows, snapshots and configurations. The page
 * tests run the view over a fixture that holds its defaults, clock and bridge; they click chips,
 * write defaults, set the bridge's snapshot or advance the clock, and read the result from the
 * page's own widgets. The clock moves only when a test advances it, so expected times are exact.
 */
#include "ui/widgets/WidgetsSettingsRules.h"
#include "ui/widgets/WidgetsSettingsView.h"

#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeWidgetBridge.h"
#include "ui/kit/PushButton.h"
#include "ui/widgets/WidgetPreviewFrame.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace widgetpages;
using F = widgetmodel::WidgetFamily;

namespace {

TEST(WidgetsSettingsRules, EachTypeOffersItsChipSizesAndOptionRows)
{
    const struct {
        WidgetType type;
        const char* title;
        const char* symbol;
        std::vector<F> sizes;
        // The size a type starts with is stated apart from the list because it need not be the
        // first: the Mac offers small first but starts at medium.
        F onSelection;
        bool sizeChips;
        QStringList optionTitles;
    } cases[] = {
        {WidgetType::batteries,
         "All Batteries",
         "square.grid.2x2",
         {F::systemSmall, F::systemMedium, F::systemLarge},
         F::systemSmall,
         true,
         {"Devices", "Style", "", "Appearance"}},
        {WidgetType::mac,
         "Mac Battery",
         "laptopcomputer",
         {F::systemSmall, F::systemMedium},
         F::systemMedium,
         true,
         {"Gauge", "", "Appearance"}},
        {WidgetType::device,
         "Device Battery",
         "airpods.pro",
         {F::systemSmall},
         F::systemSmall,
         false,
         {"Device", "", "Appearance"}},
    };
    for (const auto& c : cases) {
        // Adds the type's title to each failure in this pass, since the checks below share the
        // same lines for all three types.
        SCOPED_TRACE(c.title);
        EXPECT_EQ(chipTitle(c.type), QString::fromLatin1(c.title));
        EXPECT_EQ(chipSymbol(c.type).toString(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(families(c.type), c.sizes);
        EXPECT_EQ(familyOnSelection(c.type), c.onSelection);
        EXPECT_EQ(showsSizeChips(c.type), c.sizeChips);
        QStringList titles;
        // A row without a title is kept as an empty entry, so its place among the titled rows is
        // checked too: third for the batteries, second for the others.
        for (const OptionRow& row : optionRows(c.type))
            titles << row.title.value_or(QString());
        EXPECT_EQ(titles, c.optionTitles);
    }
    // Extra large is never offered, and a size the type does not offer falls back to its selection size.
    EXPECT_EQ(effectiveFamily(WidgetType::batteries, F::systemExtraLarge), F::systemSmall);
    // The Mac offers small and medium, so large becomes medium, its selection size. The batteries
    // do offer large, so the next check gets it back unchanged.
    EXPECT_EQ(effectiveFamily(WidgetType::mac, F::systemLarge), F::systemMedium);
    EXPECT_EQ(effectiveFamily(WidgetType::batteries, F::systemLarge), F::systemLarge);
    EXPECT_EQ(sizeChipLabel(F::systemExtraLarge), QStringLiteral("Large"));
    // Index 1 is the Mac's untitled row, which carries its text in the detail alone.
    EXPECT_EQ(optionRows(WidgetType::mac)[1].detail, QStringLiteral("Time remaining · Battery health · Segmented bar"));
}

TEST(WidgetsSettingsRules, PreviewShowsTheLiveSnapshotOnlyWhenItHasDevices)
{
    // The sample depends on the time it is made for, so the expected one and the call under test
    // must share this value.
    const QDateTime now(QDate(2026, 4, 1), QTime(8, 0), Qt::UTC);
    const widgetmodel::WidgetSnapshot sample = widgetmodel::WidgetSnapshot::sample(now);
    widgetmodel::WidgetSnapshot macOnly = sample;
    macOnly.devices.clear();
    // Marks the snapshot as different from the sample in more than its devices, so a result that
    // kept any of it would not compare equal to the sample.
    macOnly.appVersion = QStringLiteral("live");
    widgetmodel::WidgetSnapshot live = macOnly;
    // Differs from the Mac-only snapshot by this single device, which makes the device list the
    // one thing that decides between the last two cases.
    live.devices = {sample.devices.front()};
    const struct {
        const char* name;
        std::optional<widgetmodel::WidgetSnapshot> last;
        widgetmodel::WidgetSnapshot expected;
    } cases[] = {
        {"nothing written yet", std::nullopt, sample},
        {"a Mac but no device", macOnly, sample},
        {"one device", live, live},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewSnapshot(c.last, now), c.expected) << c.name;
}

TEST(WidgetsSettingsRules, PreviewConfigurationsAreTheWidgetsDefaultsInColour)
{
    EXPECT_EQ(previewBatteriesConfig(), widgetmodel::WidgetBatteriesConfig{});
    const widgetmodel::WidgetMacConfig mac = previewMacConfig();
    EXPECT_EQ(mac.gauge, widgetmodel::WidgetMacGaugeStyle::bar);
    EXPECT_TRUE(mac.showTimeRemaining && mac.showHealth);
    EXPECT_FALSE(mac.segmentedBar || mac.monochrome);
    // No device is picked in the default configuration, hence the empty first value.
    EXPECT_EQ(previewDeviceConfig(), (widgetmodel::WidgetDeviceConfig{std::nullopt, true, false}));
}

// The page over a fake bridge, its own defaults and the manual clock.
class WidgetsSettingsPage : public ::testing::Test {
protected:
    // The defaults are kept in a file inside the temporary folder, so each test starts with none
    // stored and leaves nothing behind.
    WidgetsSettingsPage() : defaults_(QStringLiteral("test"), dir_.filePath("defaults.json")) {}

    // The page is wired to the fixture's members and its callback captures the fixture, so a page
    // must not outlive the test. Tests hold it in a local variable, which is destroyed before
    // them.
    std::unique_ptr<WidgetsSettingsView> makePage()
    {
        return std::make_unique<WidgetsSettingsView>(
            WidgetsSettingsView::Dependencies{defaults_, scheduler_, bridge_, 26, [this] { ++opened_; }});
    }
    // Puts a star after a selected chip's text, so that one list comparison covers the labels,
    // their order and which chip is selected.
    static QStringList chipTexts(const std::vector<WidgetsPageChip*>& chips)
    {
        QStringList texts;
        for (const WidgetsPageChip* chip : chips)
            texts << chip->text() + (chip->isSelected() ? QStringLiteral("*") : QString());
        return texts;
    }

    // Declared before the defaults because members are built in this order and the defaults take a
    // path inside the folder. Destruction runs the other way, so the folder goes after them.
    QTemporaryDir dir_;
    platform::ManualScheduler scheduler_;
    platform::UserDefaults defaults_;
    FakeWidgetBridge bridge_;
    int opened_ = 0;
};

TEST_F(WidgetsSettingsPage, SelectingATypeShowsItsSizesWithTheSelectionSizeChosen)
{
    const auto page = makePage();
    EXPECT_EQ(chipTexts(page->typeChips()), (QStringList{"All Batteries*", "Mac Battery", "Device Battery"}));
    EXPECT_EQ(chipTexts(page->sizeChips()), (QStringList{"Small*", "Medium", "Large"}));
    EXPECT_EQ(page->preview()->family(), F::systemSmall);

    page->choosePreviewFamily(F::systemLarge);
    EXPECT_EQ(page->preview()->family(), F::systemLarge);
    EXPECT_EQ(chipTexts(page->sizeChips()), (QStringList{"Small", "Medium", "Large*"}));

    // Goes through the chip itself, where later steps call selectType directly. Large was chosen
    // before, yet the Mac starts at its own medium.
    page->typeChips()[1]->click();
    EXPECT_EQ(chipTexts(page->sizeChips()), (QStringList{"Small", "Medium*"}));
    EXPECT_EQ(page->preview()->family(), F::systemMedium);
    // A titled row reads as title, colon and detail; the untitled one is its detail alone.
    EXPECT_EQ(page->optionTexts(), (QStringList{"Gauge: Bar or Ring", "Time remaining · Battery health · Segmented bar",
                                                "Appearance: Color or Monochrome"}));

    // With a single size there is nothing to choose, so the chips go while the preview still takes
    // that size.
    page->selectType(WidgetType::device);
    EXPECT_TRUE(page->sizeChips().empty());
    EXPECT_EQ(page->preview()->family(), F::systemSmall);
    EXPECT_EQ(page->descriptionLabel()->text(), description(WidgetType::device));

    // Back to All Batteries: the size starts again at Small.
    page->selectType(WidgetType::batteries);
    EXPECT_EQ(chipTexts(page->sizeChips()), (QStringList{"Small*", "Medium", "Large"}));
}

TEST_F(WidgetsSettingsPage, LastRowAppearsInDeveloperModeOrWhileSampleDataIsFed)
{
    const auto page = makePage();
    // Qt reports a child as visible only while its window is shown, so without this the row and
    // warning checks could never be true.
    page->show();
    // The row needs either condition, the warning needs a feed whatever the developer mode.
    const struct {
        const char* name;
        bool developer;
        const char* fed;
        bool row;
        bool warning;
    } cases[] = {
        {"neither: the page ends with Good to Know", false, "", false, false},
        {"developer mode: the button alone", true, "", true, false},
        {"a feed outside developer mode: warning and button", false, "household", true, true},
        {"both", true, "custom", true, true},
    };
    for (const auto& c : cases) {
        // Both keys are written in every pass, so no case inherits a value from the one before.
        // The same page stays open and must follow at once, as the clock is not advanced.
        defaults_.set(QStringLiteral("developerModeVisible"), platform::Value(c.developer));
        defaults_.set(QStringLiteral("widgetSampleScenarioOverride"), platform::Value(QString::fromLatin1(c.fed)));
        EXPECT_EQ(page->developerRow()->isVisible(), c.row) << c.name;
        EXPECT_EQ(page->sampleWarning()->isVisible(), c.warning) << c.name;
        // Asks whether the button would show within the page, which takes a hidden row between
        // them into account.
        EXPECT_EQ(page->playgroundButton()->isVisibleTo(page.get()), c.row) << c.name << ": the button is the row's";
    }
    page->playgroundButton()->click();
    EXPECT_EQ(opened_, 1);
    EXPECT_TRUE(bridge_.publications().empty()) << "the page never publishes";
}

TEST_F(WidgetsSettingsPage, PreviewFollowsTheBridgeAndTheClock)
{
    const auto page = makePage();
    // The clock has not moved since the page was made, so this is also the time the page took for
    // its sample.
    const QDateTime opened = scheduler_.now();
    EXPECT_EQ(page->previewSnapshot(), widgetmodel::WidgetSnapshot::sample(opened));
    EXPECT_EQ(page->preview()->settings().now, opened);

    // Differs from the sample on show in both time and version, so the page cannot pass by keeping
    // the old one. It has the sample's devices, which a live snapshot needs to be shown.
    widgetmodel::WidgetSnapshot live = widgetmodel::WidgetSnapshot::sample(opened.addSecs(-30));
    live.appVersion = QStringLiteral("9.9");
    bridge_.setLastSnapshot(live);
    EXPECT_EQ(page->previewSnapshot(), live);

    // The preview's time moves on, so a snapshot that is not renewed ages as on the desktop.
    scheduler_.advance(std::chrono::minutes(2));
    // Two minutes are 120 s, so the snapshot made for 30 s before the opening is now 150 s old in
    // the preview.
    EXPECT_EQ(page->preview()->settings().now, opened.addSecs(120));
}

} // namespace
