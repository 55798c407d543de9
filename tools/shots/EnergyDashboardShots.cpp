/*
 * Renders the App Usage page and then one app's detail page in the same settings window, once per
 * colour scheme. A temporary store, a hand-driven clock and fake services are set up first and
 * shared by both schemes, while the window and its pages are built anew for each. Within a pass
 * the order matters: the page is selected and shown, its data settles, the window grows to fit and
 * is grabbed, and only then is the detail page opened from the first loaded row. The first failure
 * returns its reason and ends the run.
 */
#include "tools/shots/EnergyDashboardShots.h"

#include "energy/EnergyMockData.h"
#include "energy/EnergyReads.h"
#include "energy/EnergyStore.h"
#include "foundation/AppTerminator.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessList.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeEnergySamplerService.h"
#include "tests/fakes/FakeWorkspace.h"
#include "tools/shots/SettingsShots.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/energy/AppEnergyChart.h"
#include "ui/energy/EnergyDashboardDetail.h"
#include "ui/energy/EnergyDashboardView.h"
#include "ui/energy/HelperProcessesSection.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace shots {

using namespace energy;
using namespace foundation;
using namespace settings;
using namespace kit;
using namespace energyui;

namespace {

// A browser-like app's processes: the app, renderers, the GPU process, a plugin and the network service.
std::vector<helperprocesses::HelperInfo> reviewHelpers(const EnergyAppAggregate& app)
{
    using helperprocesses::Category;
    const QString name = app.displayName;
    std::int32_t pid = 400;
    const auto process = [&](const QString& executable, Category category, std::optional<QString> detail,
                             std::uint64_t energyNJ) {
        // Counts up before use, so the first process gets 401. The braced list below is evaluated
        // left to right, which makes the seventh 407.
        ++pid;
        return helperprocesses::HelperInfo{pid, pid, executable, category, std::nullopt, std::move(detail), energyNJ};
    };
    // Energies are in nanojoules, so the app's own process used 9.1 J. The three renderers share
    // one executable name and differ only in pid and energy; together they come to 6.4 + 2.9 + 1.1
    // = 10.4 J, more than the main process.
    return {process(name, Category::main, std::nullopt, 9'100'000'000),
            process(name + QStringLiteral(" Helper (Renderer)"), Category::renderer, std::nullopt, 6'400'000'000),
            process(name + QStringLiteral(" Helper (Renderer)"), Category::renderer, std::nullopt, 2'900'000'000),
            process(name + QStringLiteral(" Helper (Renderer)"), Category::renderer, std::nullopt, 1'100'000'000),
            process(name + QStringLiteral(" Helper (GPU)"), Category::gpu, std::nullopt, 4'800'000'000),
            process(name + QStringLiteral(" Helper (Plugin)"), Category::plugin, QStringLiteral("extension-host"),
                    700'000'000),
            process(name + QStringLiteral(" Helper"), Category::network, QStringLiteral("network.mojom.NetworkService"),
                    300'000'000)};
}

// Where the review's Mac has every synthetic app installed.
QString applicationPath(const QString& bundleId)
{
    return QStringLiteral("/Applications/") + bundleId + QStringLiteral(".app");
}

// The live tick: the synthetic apps in a busier order than the window's, so the two cards differ.
std::vector<LiveEnergyRow> liveTick()
{
    // The shares fall from row to row, so the rows come out already ranked. They add up to 0.96,
    // not 1.
    const double shares[] = {0.31, 0.22, 0.14, 0.11, 0.08, 0.06, 0.04};
    // Indexes into the synthetic seeds, one for each share: the two arrays must stay the same
    // length, and the seeds must number at least seven. The first row is seed 2 with 0.31 and a
    // value of 0.31 × 120 = 37.2, the second seed 0 with 0.22 and 26.4.
    const std::size_t order[] = {2, 0, 1, 4, 3, 6, 5};
    std::vector<LiveEnergyRow> rows;
    for (std::size_t i = 0; i < std::size(order); ++i) {
        const EnergyMockData::Seed& seed = EnergyMockData::seeds[order[i]];
        const QString bundleId = QString::fromLatin1(seed.bundleId);
        // A seed without a path of its own gets the one made from its bundle id.
        rows.push_back({bundleId, QString::fromUtf8(seed.name),
                        seed.appPath ? QString::fromUtf8(seed.appPath) : applicationPath(bundleId), shares[i] * 120,
                        shares[i]});
    }
    return rows;
}

} // namespace

platform::Result<QStringList, QString> renderEnergyDashboardShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    ShotEnergyStore history;
    if (!history.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));
    auto& [scratch, scheduler, paths, log, store, defaults] = history;
    platform::NotificationCenter notifications;
    // Goes into the defaults held by the shot store, the same ones handed to the reads and the
    // dashboard below.
    EnergySamplerService::kUseFakeEnergyData.writeTo(defaults, true);
    // Twelve days of samples behind the header's history line; the rows themselves are the synthetic ones.
    const QDateTime now = scheduler.now();
    store.queue().sync([&] {
        // Day 12 down to day 0 inclusive makes thirteen samples, oldest first, the newest ten
        // minutes before now.
        for (int day = 12; day >= 0; --day)
            store.insertSamples(now.addDays(-day).addSecs(-600), 60, true, {{"com.apple.Safari", {}, 5.0, {}}});
    });
    // The reads take their time from the scheduler, as the seeding above does, so the samples keep
    // their age relative to the page's now. The path lookup answers for any bundle id, by the same
    // rule the live tick falls back on.
    EnergyReads reads(
        store, defaults, scheduler, [&scheduler] { return scheduler.now(); },
        EnergyReads::MockInputs{QTimeZone::systemTimeZone(), nullptr,
                                [](const QString& bundleId) { return std::optional(applicationPath(bundleId)); }});
    FakeEnergySamplerService sampler;
    sampler.setAvailable(true);
    sampler.setLiveTop(liveTick());
    sampler.setLastSampleAt(now.addSecs(-38));
    FakeWorkspace workspace;
    platform::UnsupportedProcessList noProcesses;
    platform::BackgroundWork work(scheduler);
    AppTerminator terminator(workspace, scheduler, log);
    // The heaviest synthetic app runs, so its finding and its page offer Quit.
    workspace.addApp(QString::fromLatin1(EnergyMockData::seeds[0].bundleId), FakeWorkspace::OnTerminate::obey,
                     QString::fromUtf8(EnergyMockData::seeds[0].name));
    const auto settle = [&] { history.settle(&work); };

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("settings-app-usage-%1.png").arg(schemeName(scheme));
        // Lives on the stack inside the loop, so the window and the pages it parents are destroyed
        // before the next scheme starts, and before the services above that those pages refer to.
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        // Filled in by the page factory below when it builds the energy page. Still null after
        // settling means the factory never ran for it, which the check further down reports.
        EnergyDashboardView* dashboard = nullptr;
        auto* view = new SettingsWindowView(notifications, defaults, &window, [&](SettingsPage shown, QWidget* parent) {
            // Pages other than App Usage are left unbuilt. Both returns are cast to QWidget*
            // because a lambda's deduced return type has to be the same on each path.
            if (shown != SettingsPage::energy) return static_cast<QWidget*>(nullptr);
            dashboard = new EnergyDashboardView(
                EnergyDashboardView::Dependencies{
                    reads,
                    sampler,
                    scheduler,
                    defaults,
                    {terminator, workspace, work},
                    [&](const EnergyAppAggregate& app, EnergyDashboardView& page, QWidget* holder) {
                        auto* detail =
                            new EnergyDashboardDetail({reads, terminator, workspace, work}, app, page, holder);
                        // The app's processes as a browser-like app has them, without a lookup.
                        auto* helpers =
                            new HelperProcessesSection(app, {noProcesses, work.queue(), scheduler, {}}, detail);
                        // The list is filled before the section is handed to the detail page,
                        // which is also its parent and so deletes it.
                        helpers->setHelpers(reviewHelpers(app));
                        detail->setHelpersSection(helpers);
                        return detail;
                    }},
                parent);
            return static_cast<QWidget*>(dashboard);
        });
        view->select(SettingsPage::energy);
        showSettingsWindowForShot(window, *view);
        settle();
        // Shot once the store has answered and the insights and the consumers list have taken its answer.
        if (dashboard == nullptr || dashboard->sectionsPending() != 0 || dashboard->model().rows().empty())
            return Rendered::failure(name + QStringLiteral(": the App Usage page did not finish loading"));
        QApplication::processEvents();
        // Done only after the loaded rows have been laid out, as the page's height depends on
        // them.
        growSettingsWindowToPage(window, *view);
        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();

        // The first app's page, its peak card open and the pointer over the chart's highest bucket.
        const QString detailName = QStringLiteral("settings-app-usage-detail-%1.png").arg(schemeName(scheme));
        dashboard->selectApp(dashboard->model().rows().front().bundleId);
        settle();
        // The cast gives null both when no page opened and when it is of another type, and either
        // ends the run.
        auto* detail = qobject_cast<EnergyDashboardDetail*>(dashboard->detailPage());
        if (detail == nullptr) return Rendered::failure(detailName + QStringLiteral(": no detail page"));
        // This flips the card, so it is called just once on the newly opened page.
        detail->toggleStat(energydetail::StatKind::peak);
        QApplication::processEvents();
        // The window still has the height fitted to the dashboard, so it is fitted again to the
        // detail page with its card open.
        growSettingsWindowToPage(window, *view);
        QApplication::processEvents();
        // A missing peak, proxy or position skips the hover, and the shot is taken without it
        // instead of failing.
        if (const auto peak = energydetail::peakBucket(detail->chart()->series())) {
            if (const auto proxy = detail->chart()->proxy()) {
                // The position counts from the plot's left edge, so that edge is added to get
                // chart coordinates: a plot starting at 40 and a position of 100 put the pointer
                // at 140. Vertically the middle of the plot will do.
                if (const auto x = proxy->xForDate(peak->ts))
                    detail->chart()->updateHover(
                        QPointF(proxy->plotRect().left() + *x, proxy->plotRect().center().y()));
            }
        }
        // Checked a second time because the detail page brings controls the first check could not
        // see.
        if (auto clean = checkNoStockControls(window, detailName); !clean) return Rendered::failure(clean.error());
        const auto detailSaved = saveShot(window.grab(), QDir(dir).filePath(detailName));
        if (!detailSaved) return Rendered::failure(detailSaved.error());
        written << detailSaved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
