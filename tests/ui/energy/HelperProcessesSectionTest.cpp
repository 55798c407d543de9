#include "ui/energy/HelperProcessesSection.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimProcessList.h"
#include "platform/sim/SimWorkspace.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "tests/support/AnimationTestClock.h"
#include "tests/ui/energy/EnergyDashboardTestSupport.h"
#include "ui/energy/HelperGroupBlock.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/FoldingBox.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

using namespace energy;
using namespace energyui;

using namespace helperprocesses;
using namespace kit;

namespace {

// The simulated Mac's process table, counting how often the whole table is walked.
class CountingProcessList final : public platform::ProcessList {
public:
    explicit CountingProcessList(platform::ProcessList& inner) : inner_(inner) {}
    std::vector<std::int32_t> pids() override
    {
        ++walks;
        return inner_.pids();
    }
    std::optional<QByteArray> executablePath(std::int32_t pid) override { return inner_.executablePath(pid); }
    std::optional<QByteArray> argumentArea(std::int32_t pid) override { return inner_.argumentArea(pid); }
    std::optional<std::uint64_t> billedEnergy(std::int32_t pid) override { return inner_.billedEnergy(pid); }

    std::atomic<int> walks{0};

private:
    platform::ProcessList& inner_;
};

EnergyAppAggregate orbit()
{
    EnergyAppAggregate app;
    app.bundleId = QStringLiteral("com.example.orbit");
    app.displayName = QStringLiteral("Orbit");
    app.appPath = QStringLiteral("/Applications/Orbit.app");
    return app;
}

HelperInfo process(std::int32_t pid, const char* name, Category category, std::optional<std::uint64_t> nj = {},
                   std::optional<QString> detail = {}, std::optional<QString> title = {})
{
    return {pid, pid, QString::fromUtf8(name), category, std::move(title), std::move(detail), nj};
}

// The browser of the simulated Mac (a main process, two renderers, a GPU, a plugin and a network helper), the
// section over its process table and a workspace that records opened addresses.
class HelperProcessesSectionTest : public testing::Test {
protected:
    HelperProcessesSectionTest()
    {
        mac.advance(300);
        host.resize(640, 900);
        auto* column = new QVBoxLayout(&host);
        section = new HelperProcessesSection(orbit(), dependencies(), &host);
        column->addWidget(section);
        column->addStretch(1);
        host.show();
    }

    HelperProcessesSection::Dependencies dependencies()
    {
        return {counting, work.queue(), scheduler,
                [this](const QUrl& url) { work.run([this, url] { workspace.openURL(url); }); }};
    }

    void deliver()
    {
        work.waitUntilIdle();
        scheduler.runPending();
        clock.settle();
    }

    HelperGroupBlock* block(const QString& primary) const
    {
        for (HelperGroupBlock* b : section->groupBlocks())
            if (b->group().primary == primary) return b;
        return nullptr;
    }

    EnglishTables english;
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    std::unique_ptr<sim::Machine> owned = std::make_unique<sim::Machine>();
    sim::Machine& mac = *owned;
    sim::InProcessChannel channel{std::move(owned)};
    platform::SimProcessList processes{channel};
    CountingProcessList counting{processes};
    platform::SimWorkspace workspace{channel, scheduler};
    platform::BackgroundWork work{scheduler};
    QWidget host;
    HelperProcessesSection* section = nullptr;
};

} // namespace

TEST_F(HelperProcessesSectionTest, SimulatedBrowserShowsItsSentenceChipsAndGroups)
{
    section->loadHelpersIfNeeded();
    EXPECT_TRUE(section->isHidden()); // nothing known until the lookup answers
    section->loadHelpersIfNeeded();
    deliver();

    EXPECT_EQ(counting.walks.load(), 1); // looked up once per section
    ASSERT_EQ(section->helpers().size(), 6u);
    EXPECT_FALSE(section->isHidden());
    EXPECT_EQ(section->titleLabel()->text(), QStringLiteral("What Orbit is made of"));
    EXPECT_EQ(section->summaryLabel()->text(), QStringLiteral("Orbit is running 6 background processes, mostly open "
                                                              "tabs / windows (2) and extensions & plugins (1)."));
    std::vector<std::pair<Category, int>> chips;
    for (HelperCategoryChip* chip : section->chips())
        chips.emplace_back(chip->category(), chip->count());
    EXPECT_EQ(chips, (std::vector<std::pair<Category, int>>{{Category::renderer, 2},
                                                            {Category::main, 1},
                                                            {Category::plugin, 1},
                                                            {Category::gpu, 1},
                                                            {Category::utility, 1}}));
    EXPECT_EQ(section->listHeaderLabel()->text(), QStringLiteral("ALL PROCESSES"));
    // The renderers bill the most energy together, so their group leads; every group has a figure.
    ASSERT_FALSE(section->groupBlocks().empty());
    EXPECT_EQ(section->groupBlocks().front()->group().primary, QStringLiteral("Orbit Helper (Renderer)"));
    EXPECT_EQ(section->groupBlocks().front()->header()->figure().count, QStringLiteral("×2"));

    // Under the plugin filter the extension host is named by its extension, not by its raw argument.
    section->toggleCategory(Category::plugin);
    clock.settle();
    ASSERT_EQ(section->groupBlocks().size(), 1u);
    EXPECT_EQ(section->groupBlocks()[0]->group().primary, QStringLiteral("adblock"));
    EXPECT_EQ(section->groupBlocks()[0]->group().secondary, QStringLiteral("Orbit Helper (Plugin)"));

    section->activityMonitorButton()->click();
    work.waitUntilIdle();
    ASSERT_FALSE(mac.system().openedURLs().empty());
    EXPECT_EQ(mac.system().openedURLs().back(),
              QStringLiteral("file:///System/Applications/Utilities/Activity%20Monitor.app"));
}

TEST_F(HelperProcessesSectionTest, AnswerForASectionThatHasGoneIsDropped)
{
    section->loadHelpersIfNeeded();
    delete section;
    section = nullptr;
    deliver(); // the lookup runs, its answer finds nobody
    EXPECT_EQ(counting.walks.load(), 1);
}

TEST_F(HelperProcessesSectionTest, FewerThanTwoProcessesHideTheSection)
{
    section->setHelpers({process(1, "Orbit", Category::main, 5)});
    EXPECT_TRUE(section->isHidden());
    section->setHelpers({process(1, "Orbit", Category::main, 5), process(2, "Orbit", Category::main, 5)});
    EXPECT_FALSE(section->isHidden());
    EXPECT_EQ(section->summaryLabel()->text(), QStringLiteral("Orbit is running as a single process."));
}

TEST_F(HelperProcessesSectionTest, ChipsFilterExplainAndShowAllClears)
{
    section->setHelpers({process(1, "Orbit", Category::main, 10), process(2, "R", Category::renderer, 30),
                         process(3, "R", Category::renderer, 20), process(4, "U", Category::utility),
                         process(5, "U", Category::utility), process(6, "U", Category::utility)});
    HelperCategoryChip* renderers = section->chips()[1];
    ASSERT_EQ(renderers->category(), Category::renderer);

    renderers->click();
    clock.settle();
    EXPECT_TRUE(renderers->isChecked());
    EXPECT_EQ(section->explainCategory(), Category::renderer);
    EXPECT_TRUE(section->explanationBox()->isOpen());
    ASSERT_NE(section->explanationText(), nullptr);
    EXPECT_TRUE(section->explanationText()->text().startsWith(QStringLiteral("Each tab or window")));
    EXPECT_EQ(section->listHeaderLabel()->text(), QStringLiteral("RENDERERS"));
    EXPECT_FALSE(section->showAllButton()->isHidden());
    ASSERT_EQ(section->groupBlocks().size(), 1u);

    renderers->click(); // again: everything clears
    clock.settle();
    EXPECT_EQ(section->explainCategory(), std::nullopt);
    EXPECT_FALSE(section->explanationBox()->isOpen());
    EXPECT_EQ(section->groupBlocks().size(), 3u);

    section->chips()[0]->click(); // utility (3) leads the chips
    clock.settle();
    section->showAllButton()->click();
    clock.settle();
    EXPECT_EQ(section->explainCategory(), std::nullopt);
    EXPECT_TRUE(section->showAllButton()->isHidden());
    EXPECT_EQ(section->listHeaderLabel()->text(), QStringLiteral("ALL PROCESSES"));

    section->toggleCategory(Category::network); // a filter nothing matches
    ASSERT_NE(section->emptyListText(), nullptr);
    EXPECT_EQ(section->emptyListText()->text(), QStringLiteral("Nothing matched this filter."));
    EXPECT_TRUE(section->groupBlocks().empty());
}

TEST_F(HelperProcessesSectionTest, OneGroupOpensAtATimeAndItsRowsKeepArgumentsPrivate)
{
    section->setHelpers({process(1, "Orbit", Category::main, 10),
                         process(2, "Helper", Category::utility, 30, QStringLiteral("Sync"),
                                 QStringLiteral("Helper: Sync --token=abcdef")),
                         process(3, "Helper", Category::utility, std::nullopt, std::nullopt,
                                 QStringLiteral("Helper --password=hunter2")),
                         process(4, "R", Category::renderer), process(5, "R", Category::renderer)});
    HelperGroupBlock* helper = block(QStringLiteral("Helper"));
    HelperGroupBlock* renderer = block(QStringLiteral("R"));
    HelperGroupBlock* main = block(QStringLiteral("Orbit"));
    ASSERT_TRUE(helper && renderer && main);

    main->header()->click(); // a single process never opens
    EXPECT_EQ(section->expandedGroupId(), std::nullopt);

    helper->header()->click();
    clock.settle();
    EXPECT_TRUE(helper->isExpanded());
    const std::vector<HelperMemberRow*> rows = helper->memberRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->label(), QStringLiteral("Sync"));
    EXPECT_EQ(rows[0]->shareText(), QStringLiteral("75%"));
    EXPECT_EQ(rows[1]->label(), QStringLiteral("Helper")); // the raw argument with its password is not shown
    EXPECT_EQ(rows[1]->shareText(), QStringLiteral("—"));
    EXPECT_EQ(rows[1]->energyText(), std::nullopt);

    renderer->header()->click(); // opening another closes the first
    clock.settle();
    EXPECT_TRUE(renderer->isExpanded());
    EXPECT_FALSE(helper->isExpanded());

    // The card's close button keeps the open group; a chip click closes it.
    section->toggleCategory(Category::renderer);
    section->setExpandedGroup(section->groupBlocks()[0]->group().id());
    section->closeExplanation();
    EXPECT_TRUE(block(QStringLiteral("R"))->isExpanded());
    section->toggleCategory(Category::main);
    section->toggleCategory(Category::main);
    EXPECT_EQ(section->expandedGroupId(), std::nullopt);

    block(QStringLiteral("R"))->header()->click();
    block(QStringLiteral("R"))->header()->click(); // the open group's header closes it
    EXPECT_EQ(section->expandedGroupId(), std::nullopt);
}

// What a widget drew into a grab of the host: its background (the area's corner, where nothing is drawn) and the
// pixel furthest from it in luminance, its ink.
struct Ink {
    double background = 0;
    double ink = 0;
};

double luminance(QRgb pixel)
{
    return (0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel)) / 255.0;
}

Ink inkOf(const QImage& image, const QWidget& host, const QWidget& widget)
{
    const QRect area = QRect(widget.mapTo(&host, QPoint(0, 0)), widget.size()).intersected(image.rect());
    Ink found;
    if (area.isEmpty()) return found;
    found.background = found.ink = luminance(image.pixel(area.topLeft()));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = luminance(image.pixel(x, y));
            if (std::abs(l - found.background) > std::abs(found.ink - found.background)) found.ink = l;
        }
    return found;
}

// Renders the section in both appearances, all processes with the renderers open and the plugin filter with its
// card: the title and every open row draw their text, dark on light and light on dark. With AMBREL_SECTION_PNG_DIR
// set the images are kept for a look.
TEST_F(HelperProcessesSectionTest, RendersInLightAndDark)
{
    section->loadHelpersIfNeeded();
    deliver();
    const QString dir = qEnvironmentVariable("AMBREL_SECTION_PNG_DIR");
    host.setAutoFillBackground(true);
    for (const char* state : {"all", "plugins"}) {
        SCOPED_TRACE(state);
        if (QLatin1String(state) == QLatin1String("plugins")) section->toggleCategory(Category::plugin);
        HelperGroupBlock* open = section->groupBlocks().front();
        section->setExpandedGroup(open->group().id());
        clock.settle();
        std::vector<const QWidget*> texts{section->titleLabel(), section->listHeaderLabel()};
        for (const HelperMemberRow* row : open->memberRows()) {
            EXPECT_FALSE(row->label().isEmpty());
            texts.push_back(row);
        }
        if (QLatin1String(state) == QLatin1String("all")) {
            EXPECT_EQ(open->memberRows().size(), 2u) << "the renderers";
        }
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const bool dark = scheme == ColorScheme::dark;
            SCOPED_TRACE(dark ? "dark" : "light");
            setWindowColorScheme(&host, scheme);
            host.setPalette(paletteFor(scheme));
            const QImage image = host.grab().toImage();
            ASSERT_FALSE(image.isNull());
            EXPECT_GT(section->height(), 200);
            for (const QWidget* text : texts) {
                ASSERT_TRUE(text->isVisibleTo(&host)) << text->metaObject()->className();
                const Ink ink = inkOf(image, host, *text);
                EXPECT_EQ(ink.background > 0.5, !dark) << text->metaObject()->className();
                // Anti-aliased text still reaches well past half of the way to its colour.
                EXPECT_GT(dark ? ink.ink - ink.background : ink.background - ink.ink, 0.4)
                    << text->metaObject()->className() << " background " << ink.background << " ink " << ink.ink;
            }
            if (!dir.isEmpty())
                image.save(QDir(dir).filePath(
                    QStringLiteral("helpers-%1-%2.png")
                        .arg(QLatin1String(state), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
    }
}
