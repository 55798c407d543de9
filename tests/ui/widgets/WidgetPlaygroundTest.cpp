/*
 * Checks the widget playground in layers, from plain functions over its state up to the view
 * working with the real bridge. The rules turn state and snapshots into picker rows,
 * configurations, diagnostics and reveal targets; the feed stores the chosen sample under one
 * defaults key and reports a reason for each publication; the view joins both to the bridge, the
 * widget center and the file revealer. That defaults key is what the parts share: the feed writes
 * it, a new view restores from it, and the last test shows the bridge acting on it. Time comes
 * from a manual scheduler set to a fixed moment where the view is involved, so ticks and delayed
 * reloads happen when a test advances it.
 */
#include "ui/widgets/PlaygroundControls.h"
#include "ui/widgets/WidgetPlaygroundRules.h"
#include "ui/widgets/WidgetPlaygroundView.h"
#include "widgets/bridge/WidgetSampleScenario.h"

#include "fakes/FakeDarwinNotifyCenter.h"
#include "fakes/FakeSleepWake.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "tests/fakes/FakeFileRevealer.h"
#include "tests/fakes/FakeWidgetBridge.h"
#include "tests/fakes/FakeWidgetCenter.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/PushButton.h"
#include "ui/widgets/WidgetDesignGallery.h"
#include "widgets/bridge/SnapshotWidgetBridge.h"
#include "widgets/model/WidgetSnapshotStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace foundation;

using namespace widgetpages;
using Mode = widgetviews::WidgetRenderContext::Mode;

namespace {

// Fixed and in UTC, so that formatted times such as 16:00:00 do not depend on the machine's clock
// or time zone.
const QDateTime kNow(QDate(2026, 5, 4), QTime(16, 0), Qt::UTC);

// --- the playground's rules --------------------------------------------------------------------------

TEST(WidgetPlaygroundRules, ANewViewStartsFromTheDocumentedState)
{
    // A fresh folder means the defaults start empty. It is declared before them, so it is removed
    // only after they are destroyed.
    QTemporaryDir dir;
    platform::UserDefaults defaults(QStringLiteral("test"), dir.filePath("d.json"));
    const PlaygroundState s = initialState(defaults, kNow);
    EXPECT_EQ(s.source, PlaygroundSource::live());
    EXPECT_EQ(s.customSample, widgetbridge::WidgetCustomSample{});
    EXPECT_EQ(s.style, widgetmodel::WidgetLayoutStyle::automatic);
    EXPECT_EQ(s.selection, widgetmodel::WidgetDeviceSelection::automatic);
    EXPECT_TRUE(s.showNames && s.includeMac && s.includeExtraLarge);
    EXPECT_EQ(s.macGauge, widgetmodel::WidgetMacGaugeStyle::bar);
    EXPECT_TRUE(s.macTime && s.macHealth && s.macSegmented);
    EXPECT_EQ(s.deviceKey, std::nullopt);
    EXPECT_TRUE(s.deviceShowName);
    EXPECT_EQ(s.galleryKind, WidgetGalleryKind::all);
    EXPECT_EQ(s.mode, Mode::fullColor);
    EXPECT_EQ(s.forcedScheme, std::nullopt);
    EXPECT_EQ(s.tick, kNow);
    // The configurations never turn monochrome: the mode reaches the views through the context only.
    EXPECT_FALSE(batteriesConfig(s).monochrome || macConfig(s).monochrome || deviceConfig(s).monochrome);
    // The segmented bar follows macSegmented, which starts switched on.
    EXPECT_TRUE(macConfig(s).segmentedBar);
}

TEST(WidgetPlaygroundRules, EachSourceGivesItsSnapshotAndFedValue)
{
    PlaygroundState s;
    s.tick = kNow;
    // Dated a minute before the tick and given its own version text, so it cannot be mistaken for
    // a snapshot made at the tick.
    widgetmodel::WidgetSnapshot written = widgetmodel::WidgetSnapshot::sample(kNow.addSecs(-60));
    written.appVersion = QStringLiteral("1.0 (sample)");
    const struct {
        const char* name;
        PlaygroundSource source;
        QString fed;
        std::optional<widgetmodel::WidgetSnapshot> expected;
    } cases[] = {
        {"live: what the bridge wrote", PlaygroundSource::live(), QString(), written},
        {"a scenario: made at the tick", PlaygroundSource::of(widgetbridge::WidgetSampleScenario::stale),
         QStringLiteral("stale"), widgetbridge::makeSampleSnapshot(widgetbridge::WidgetSampleScenario::stale, kNow)},
        {"the custom device", PlaygroundSource::customDevice(), QStringLiteral("custom"),
         widgetbridge::WidgetCustomSample{}.makeSnapshot(kNow)},
    };
    for (const auto& c : cases) {
        s.source = c.source;
        EXPECT_EQ(displayedSnapshot(s, written), c.expected) << c.name;
        EXPECT_EQ(fedValue(c.source), c.fed) << c.name;
        // Live has no fed value, so there is no way back from the empty string to test; the other
        // sources must survive the round trip.
        if (!c.fed.isEmpty()) {
            EXPECT_EQ(sourceForFed(c.fed), c.source) << c.name;
        }
    }
    s.source = PlaygroundSource::live();
    // Live makes up nothing: with no written snapshot there is nothing to display, unlike the
    // sample sources, which need none.
    EXPECT_EQ(displayedSnapshot(s, std::nullopt), std::nullopt) << "live before any write";
    EXPECT_EQ(sourceForFed(QStringLiteral("bogus")), std::nullopt);
}

TEST(WidgetPlaygroundRules, PickersFollowTheDisplayedSnapshot)
{
    // Names and keys are overwritten with short ones so that the expected rows do not depend on
    // what the sample contains.
    widgetmodel::WidgetSnapshot s = widgetmodel::WidgetSnapshot::sample(kNow);
    s.mac->name = QStringLiteral("M");
    s.devices.resize(2);
    s.devices[0].name = QStringLiteral("A");
    s.devices[0].key = QStringLiteral("a");
    s.devices[1].name = QStringLiteral("B");
    s.devices[1].key = QStringLiteral("b");
    // This device is known but not among the live ones, which is why its row is marked as away.
    s.knownDevices = {{QStringLiteral("c"), {}, QStringLiteral("C"), {}, {}, kNow, 40}};
    using Row = PickerRow<std::optional<QString>>;
    // The order is part of the check: the automatic choice without a value, the Mac, the live
    // devices in snapshot order, then those that are away.
    EXPECT_EQ(deviceRows(s), (std::vector<Row>{{"First device (automatic)", std::nullopt},
                                               {"M", QStringLiteral("mac:this")},
                                               {"A", QStringLiteral("a")},
                                               {"B", QStringLiteral("b")},
                                               {"C (away)", QStringLiteral("c")}}));
    // With the Mac gone the first device moves up to index 1, right behind the automatic row.
    s.mac.reset();
    EXPECT_EQ(deviceRows(s)[1].value, QStringLiteral("a")) << "no Mac, no mac:this";
    // Without any snapshot the automatic row remains, so the picker is never empty.
    EXPECT_EQ(deviceRows(std::nullopt).size(), 1u);

    const auto labels = [](const std::optional<widgetmodel::WidgetSnapshot>& displayed) {
        QStringList out;
        for (const auto& row : selectionRows(displayed))
            out << row.label;
        return out;
    };
    // One pinned key is enough to offer the menu bar's selection; with none pinned, or with no
    // snapshot, that choice is left out.
    s.pinnedKeys = {QStringLiteral("a")};
    EXPECT_EQ(labels(s), (QStringList{"Automatic", "Custom (configured in the widget)", "Same as menu bar"}));
    s.pinnedKeys.clear();
    EXPECT_EQ(labels(s), (QStringList{"Automatic", "Custom (configured in the widget)"}));
    EXPECT_EQ(labels(std::nullopt), (QStringList{"Automatic", "Custom (configured in the widget)"}));
}

TEST(WidgetPlaygroundRules, BackgroundSetterStoresOnlyTheSevenStyles)
{
    QTemporaryDir dir;
    platform::UserDefaults group(QStringLiteral("group"), dir.filePath("g.json"));
    // An unset style and missing group defaults both read as "regular", so a reader gets a usable
    // style either way.
    EXPECT_EQ(backgroundStyleValue(&group), QStringLiteral("regular"));
    EXPECT_EQ(backgroundStyleValue(nullptr), QStringLiteral("regular"));
    // Each style is written and read back in turn, which leaves the last row's value stored. The
    // check after the refused write relies on that row being "solid".
    for (const auto& row : backgroundRows()) {
        EXPECT_TRUE(writeBackgroundStyle(&group, row.value)) << row.value.toStdString();
        EXPECT_EQ(backgroundStyleValue(&group), row.value);
    }
    EXPECT_EQ(backgroundRows().size(), 7u);
    // Differs from the accepted "clear" only in its capital, so the match must be case-sensitive.
    const auto unknown = writeBackgroundStyle(&group, QStringLiteral("Clear"));
    // Asserted rather than expected, because error() is read next and makes sense only on a failed
    // result.
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(unknown.error().contains(QStringLiteral("Clear")));
    EXPECT_EQ(backgroundStyleValue(&group), QStringLiteral("solid")) << "a refused value stores nothing";
    // A valid style is refused too when there are no group defaults to hold it.
    EXPECT_FALSE(writeBackgroundStyle(nullptr, QStringLiteral("clear")));
}

TEST(WidgetPlaygroundRules, DiagnosticsShowDashesUntilThereIsSomethingToShow)
{
    const auto format = [](const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); };
    using Rows = std::vector<DiagnosticsRow>;
    // Inputs that were never set show a dash, while the reload count is a plain number and shows
    // 0. A missing language reads as "system".
    const auto none = diagnosticsColumns(DiagnosticsInputs{}, format);
    EXPECT_EQ(none,
              (std::vector<Rows>{
                  {{"Placed widgets", "—"}, {"Last snapshot", "—"}, {"Last reload", "—"}, {"Reloads / 24 h", "0"}},
                  {{"Devices in snapshot", "—"}, {"Pinned", "—"}, {"Language", "system"}},
                  {{"Container", "MISSING (entitlement?)"}}}));

    DiagnosticsInputs inputs;
    // Zero placed widgets is an answer, unlike an unset count, and must show as "0" and not as a
    // dash.
    inputs.installedWidgetCount = 0;
    inputs.lastWriteDate = kNow;
    inputs.reloadsLast24h = 7;
    widgetmodel::WidgetSnapshot empty = widgetmodel::WidgetSnapshot::sample(kNow);
    empty.devices.clear();
    empty.languageCode = QStringLiteral("de");
    inputs.lastSnapshot = empty;
    inputs.containerAvailable = true;
    inputs.lastError = QStringLiteral("disk full");
    const auto some = diagnosticsColumns(inputs, format);
    EXPECT_EQ(some[0][0].value, QStringLiteral("0"));
    EXPECT_EQ(some[0][1].value, QStringLiteral("16:00:00"));
    EXPECT_EQ(some[1][0].value, QStringLiteral("0 live · 0 remembered"));
    EXPECT_EQ(some[1][2].value, QStringLiteral("de"));
    // The error row is added only when there is an error; the case above has the container row
    // alone.
    EXPECT_EQ(some[2], (Rows{{"Container", "available"}, {"Error", "disk full"}}));
}

TEST(WidgetPlaygroundRules, RevealShowsTheFileTheFolderOrNothing)
{
    // The folder need not exist: whether the file is there is passed in as a flag, so the rule can
    // be tested without touching the disk.
    const QString folder = QStringLiteral("/group");
    EXPECT_EQ(revealTarget(folder, true), (RevealTarget{true, "/group/widget-snapshot.json", {}}));
    EXPECT_EQ(revealTarget(folder, false), (RevealTarget{true, "/group", {}}));
    // Without a container the target is disabled and carries a reason, so that the user can be
    // told why.
    const RevealTarget none = revealTarget(std::nullopt, false);
    EXPECT_FALSE(none.enabled);
    EXPECT_FALSE(none.reason.isEmpty());
}

// --- the feed ----------------------------------------------------------------------------------------

class PlaygroundFeedTest : public ::testing::Test {
protected:
    // The callback records each publication's reason in order, standing in for the bridge that
    // would act on it.
    PlaygroundFeedTest()
        : defaults_(QStringLiteral("test"), dir_.filePath("d.json")),
          feed_(defaults_, [this](const QString& reason) { published_.push_back(reason); })
    {
        // Samples are made at the tick, so the state needs a valid time before the feed is used.
        state_.tick = kNow;
    }
    // An absent key reads as an empty string, which is how the tests recognise a feed that is off.
    QString stored() const
    {
        return defaults_.stringForKey(QStringLiteral("widgetSampleScenarioOverride")).value_or("");
    }

    // The order of these members matters: the feed is built with the defaults and its callback
    // writes to the list, so both come before it, and the folder comes before the defaults file
    // inside it.
    QTemporaryDir dir_;
    platform::UserDefaults defaults_;
    std::vector<QString> published_;
    PlaygroundFeed feed_;
    PlaygroundState state_;
};

TEST_F(PlaygroundFeedTest, TurningTheFeedOnFromLiveFeedsTheHousehold)
{
    // Live cannot be fed, so switching on has to choose a sample and moves the source along. That
    // makes two publications, one for the switch and one for the changed source.
    feed_.setOn(true, state_);
    EXPECT_EQ(state_.source, PlaygroundSource::of(widgetbridge::WidgetSampleScenario::household));
    EXPECT_EQ(stored(), QStringLiteral("household"));
    EXPECT_EQ(published_, (std::vector<QString>{"playground-feed", "playground-scenario"}));

    published_.clear();
    feed_.setOn(false, state_);
    EXPECT_EQ(stored(), QString());
    // Switching off clears the stored value and publishes once, with no scenario reason this time.
    EXPECT_EQ(published_, (std::vector<QString>{"playground-feed"}));
}

TEST_F(PlaygroundFeedTest, SourceChangesFeedOnlyWhileOnAndNeverFeedLive)
{
    feed_.setSource(PlaygroundSource::of(widgetbridge::WidgetSampleScenario::stale), state_);
    EXPECT_TRUE(published_.empty()) << "no feed, no publication";
    // The source picked while the feed was off is kept in the state, so switching on feeds "stale"
    // and does not fall back to the household.
    feed_.setOn(true, state_);
    EXPECT_EQ(stored(), QStringLiteral("stale"));
    published_.clear();

    feed_.setSource(PlaygroundSource::customDevice(), state_);
    EXPECT_EQ(stored(), QStringLiteral("custom"));
    feed_.setSource(PlaygroundSource::live(), state_);
    EXPECT_EQ(stored(), QStringLiteral("custom")) << "live leaves the feed as it is";
    // Two source changes but one publication: the move to live altered nothing in the feed.
    EXPECT_EQ(published_, (std::vector<QString>{"playground-scenario"}));
}

TEST_F(PlaygroundFeedTest, CustomSampleIsStoredAlwaysAndPublishedOnlyWhileFedCustom)
{
    widgetbridge::WidgetCustomSample sample;
    sample.percent = 30;
    // The feed is off here, yet the sample is saved, so it is there when the custom device is fed
    // later.
    feed_.setCustomSample(sample, state_);
    EXPECT_EQ(widgetbridge::WidgetCustomSample::load(defaults_), sample);
    EXPECT_TRUE(published_.empty());

    // Set directly in the state so that switching on feeds the custom device at once; what that
    // publishes is cleared before the sample changes.
    state_.source = PlaygroundSource::customDevice();
    feed_.setOn(true, state_);
    published_.clear();
    sample.percent = 31;
    feed_.setCustomSample(sample, state_);
    EXPECT_EQ(published_, (std::vector<QString>{"playground-custom"}));
}

TEST_F(PlaygroundFeedTest, RestoringAStoredFeedPicksItsSourceAndPublishesOnce)
{
    // Written straight to the defaults, as an earlier session would have left it, so that restore
    // has something to find.
    defaults_.set(QStringLiteral("widgetSampleScenarioOverride"), platform::Value(QStringLiteral("custom")));
    feed_.restore(state_);
    EXPECT_EQ(state_.source, PlaygroundSource::customDevice());
    // There is no "playground-feed" here, because the feed was not switched on anew; only its
    // source is announced.
    EXPECT_EQ(published_, (std::vector<QString>{"playground-scenario"}));

    PlaygroundState other;
    published_.clear();
    defaults_.set(QStringLiteral("widgetSampleScenarioOverride"), platform::Value(QStringLiteral("bogus")));
    feed_.restore(other);
    EXPECT_EQ(other.source, PlaygroundSource::live()) << "an unknown feed leaves the source";
    // A name that matches no source still leaves the feed on, but there is no sample to announce,
    // so nothing is published.
    EXPECT_TRUE(feed_.isOn());
    EXPECT_TRUE(published_.empty());
}

// --- the view offscreen ------------------------------------------------------------------------------

class PlaygroundViewTest : public ::testing::Test {
protected:
    PlaygroundViewTest()
        : defaults_(QStringLiteral("standard"), dir_.filePath("standard.json")),
          group_(QStringLiteral("group"), dir_.filePath("group.json"))
    {
        // The folder is created up front because a test later writes the snapshot file into it.
        QDir().mkpath(dir_.filePath("container"));
    }

    // Passing null for the group stands for group defaults that cannot be reached, which makes
    // every background write fail.
    WidgetPlaygroundView::Dependencies dependencies(platform::UserDefaults* group)
    {
        return {defaults_,
                group,
                scheduler_,
                bridge_,
                center_,
                revealer_,
                [this]() -> std::optional<QString> {
                    // Read on each call and not captured once, so a test can take the container
                    // away while the view is alive.
                    if (!container_) return std::nullopt;
                    return dir_.filePath("container");
                },
                26};
    }
    // The fake bridge lists a forced publication with this suffix, so comparing against it also
    // proves that the publication was forced.
    static QStringList forced(std::initializer_list<const char*> reasons)
    {
        QStringList out;
        for (const char* reason : reasons)
            out << QString::fromLatin1(reason) + QStringLiteral(" (forced)");
        return out;
    }

    // The views get references to these members. They are built inside the test bodies and so are
    // destroyed before the fixture.
    QTemporaryDir dir_;
    platform::ManualScheduler scheduler_{kNow};
    platform::UserDefaults defaults_;
    platform::UserDefaults group_;
    FakeWidgetBridge bridge_;
    FakeWidgetCenter center_;
    FakeFileRevealer revealer_;
    bool container_ = true;
};

TEST_F(PlaygroundViewTest, FeedSwitchStoresTheHouseholdAndForcesAPublication)
{
    WidgetPlaygroundView view(dependencies(&group_));
    // A child widget is not visible until its window is shown, so the visibility checks below need
    // this.
    view.show();
    EXPECT_FALSE(view.feedWarning()->isVisible());
    view.feedCheckbox()->click();
    EXPECT_EQ(defaults_.stringForKey(QStringLiteral("widgetSampleScenarioOverride")), QStringLiteral("household"));
    EXPECT_EQ(bridge_.publications(), forced({"playground-feed", "playground-scenario"}));
    EXPECT_TRUE(view.feedCheckbox()->isChecked());
    EXPECT_TRUE(view.feedWarning()->isVisible());
    EXPECT_EQ(view.sourcePicker()->currentText(), QStringLiteral("Household"));

    // The custom device shows its section and switches the feed.
    view.sourcePicker()->activated(view.sourcePicker()->findData(QStringLiteral("custom")));
    // Emitting the signal by hand tells the view of a choice but moves no index as a real pick
    // would, so the index is set here as well.
    view.sourcePicker()->setCurrentIndex(view.sourcePicker()->findData(QStringLiteral("custom")));
    EXPECT_TRUE(view.customSection()->isVisible());
    EXPECT_EQ(defaults_.stringForKey(QStringLiteral("widgetSampleScenarioOverride")), QStringLiteral("custom"));
}

TEST_F(PlaygroundViewTest, ClearBackgroundIsStoredAndPublishedAFailedOneIsShownInstead)
{
    WidgetPlaygroundView view(dependencies(&group_));
    view.backgroundPicker()->activated(view.backgroundPicker()->findData(QStringLiteral("clear")));
    EXPECT_EQ(group_.stringForKey(QStringLiteral("widgetBackgroundStyle")), QStringLiteral("clear"));
    EXPECT_EQ(bridge_.publications(), forced({"playground-bg"}));

    // Both views share one bridge, hence the clearing next: what is checked afterwards can then
    // come only from this second view.
    WidgetPlaygroundView without(dependencies(nullptr));
    bridge_.clearPublications();
    without.setBackgroundStyle(QStringLiteral("thin"));
    EXPECT_TRUE(bridge_.publications().empty()) << "a failed write forces no publication";
    const auto rows = without.diagnostics()[2];
    // Checked before the second row is read, since that row is missing when there is no error.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].label, QStringLiteral("Error"));
    // The picker shows what is stored, not what was asked for, and without group defaults that is
    // the regular style.
    EXPECT_EQ(without.backgroundPicker()->currentText(), QStringLiteral("Regular material (default)"));
}

TEST_F(PlaygroundViewTest, RenderingControlsReachEveryPreview)
{
    WidgetPlaygroundView view(dependencies(&group_));
    EXPECT_EQ(view.gallery()->frames().size(), 7u) << "four all-batteries sizes, two Mac, one device";
    // Picked by position, so a new or moved row in the mode list changes what this selects.
    view.modePicker()->activate(1); // Monochrome (approx.)
    for (const WidgetPreviewFrame* frame : view.gallery()->frames())
        EXPECT_EQ(frame->settings().mode, Mode::vibrant);
    // Goes through change() and not through a control; the preview frames must follow a changed
    // state at once, here from seven to six.
    view.change([](PlaygroundState& s) { s.includeExtraLarge = false; });
    EXPECT_EQ(view.gallery()->frames().size(), 6u);
    view.showPicker()->activate(2); // Mac Battery
    // The count is asserted because the second frame is read by index right after.
    ASSERT_EQ(view.gallery()->frames().size(), 2u);
    EXPECT_EQ(view.gallery()->frames()[1]->family(), widgetmodel::WidgetFamily::systemMedium);

    // The tick renews the previews' time every 5 s.
    scheduler_.advance(WidgetPlaygroundView::kTickInterval);
    // One tick after the start moves the time from 16:00:00 to 16:00:05, and the frames take it
    // from the state without any user action.
    EXPECT_EQ(view.gallery()->frames()[0]->settings().now, kNow.addSecs(5));
}

TEST_F(PlaygroundViewTest, DiagnosticsFollowTheBridgeAndTheButtonsAct)
{
    WidgetPlaygroundView view(dependencies(&group_));
    widgetbridge::WidgetBridgeState state;
    state.installedWidgetCount = 3;
    state.lastWriteDate = kNow;
    state.reloadsLast24h = 2;
    state.containerAvailable = true;
    // Replaces the bridge's state while the view is alive; the diagnostics have to show it without
    // a new view.
    bridge_.setState(state);
    EXPECT_EQ(view.diagnostics()[0][0].value, QStringLiteral("3"));

    view.recountButton()->click();
    // Answers the request the click should have made, and fails if there is none. Two
    // configurations come back, so the count must later drop from 3 to 2.
    ASSERT_TRUE(center_.answerConfigurations(FakeWidgetCenter::Answer::success({{}, {}})));
    EXPECT_EQ(bridge_.appliedConfigurations(), 0) << "the answer hops to the main thread first";
    // Runs the task that carries the answer over. Until then the bridge has not been given the new
    // configurations.
    scheduler_.runPending();
    EXPECT_EQ(view.diagnostics()[0][0].value, QStringLiteral("2"));
    EXPECT_TRUE(bridge_.publications().empty()) << "recounting publishes nothing";

    // The snapshot file does not exist yet, so this click reveals the folder. The second click,
    // after the file is created, must reveal the file itself.
    view.revealButton()->click();
    QFile file(dir_.filePath("container/widget-snapshot.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file is enough, since only its presence decides what is revealed.
    file.close();
    view.revealButton()->click();
    EXPECT_EQ(revealer_.revealed(), (QStringList{dir_.filePath("container"), file.fileName()}));

    // The container disappears from both places the view is given, its own lookup and the bridge's
    // state, so the two cannot disagree.
    container_ = false;
    state.containerAvailable = false;
    bridge_.setState(state);
    EXPECT_FALSE(view.revealButton()->isEnabled());
    EXPECT_FALSE(view.revealButton()->toolTip().isEmpty());
}

TEST(WidgetPlaygroundWindow, OpensOneWindowAndANewViewAfterClosing)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(QStringLiteral("standard"), dir.filePath("s.json"));
    platform::ManualScheduler scheduler(kNow);
    FakeWidgetBridge bridge;
    FakeWidgetCenter center;
    FakeFileRevealer revealer;
    // The manager gets a function and not a finished set of dependencies, since it builds a new
    // view whenever a window is opened after a close. It is declared last and so is destroyed
    // before the objects its views refer to.
    WidgetPlaygroundWindowManager manager(
        [&] {
            return WidgetPlaygroundView::Dependencies{defaults, nullptr, scheduler, bridge, center, revealer, {}, 15};
        },
        nullptr);
    manager.open();
    QWidget* first = manager.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Widget Playground"));
    EXPECT_EQ(first->size(), QSize(1240, 860));
    EXPECT_EQ(first->minimumSize(), QSize(900, 600));
    // Marks the first view with a value other than the default, so that the check after reopening
    // can tell a fresh state from a kept one.
    manager.view()->change([](PlaygroundState& s) { s.macGauge = widgetmodel::WidgetMacGaugeStyle::ring; });
    manager.open();
    // Opening again while the window exists brings back the same one and publishes nothing.
    EXPECT_EQ(manager.window(), first);
    EXPECT_TRUE(bridge.publications().empty());

    // A feed stored meanwhile: the new view starts on it and publishes once; its options start afresh.
    defaults.set(QStringLiteral("widgetSampleScenarioOverride"), platform::Value(QStringLiteral("lowBatteries")));
    first->close();
    // Deferred deletion waits for an event loop that the test does not run, so it is carried out
    // here. The plain pointer to the first window must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager.window(), nullptr);
    manager.open();
    ASSERT_TRUE(manager.view());
    EXPECT_EQ(manager.view()->state().source, PlaygroundSource::of(widgetbridge::WidgetSampleScenario::lowBatteries));
    // The gauge was set to ring in the closed view and is back to bar: options live in the view's
    // state and are not stored, unlike the feed.
    EXPECT_EQ(manager.view()->state().macGauge, widgetmodel::WidgetMacGaugeStyle::bar);
    EXPECT_EQ(bridge.publications(), QStringList{QStringLiteral("playground-scenario (forced)")});
}

// The playground over the application's real bridge: the feed it stores is what the bridge writes next, and the
// forced publication is the reason of the reload it logs.
TEST(WidgetPlaygroundOverTheBridge, FeedSwitchStoresTheHouseholdAndLogsItsReload)
{
    // Gives the bridge an empty live state, so devices in the written snapshot can come only from
    // the fed sample.
    class Sources final : public widgetbridge::WidgetSources {
    public:
        widgetbridge::WidgetLiveState read() const override { return {}; }
    };
    testing_support::TempHome home;
    platform::ManualScheduler scheduler(kNow);
    platform::UserDefaults standard(QStringLiteral("standard"), home.file(QStringLiteral("standard.json")));
    platform::UserDefaults group(QStringLiteral("group"), home.file(QStringLiteral("group.json")));
    FakeDarwinNotifyCenter notices;
    FakeWidgetCenter center;
    FakeSleepWake sleepWake;
    platform::BackgroundWork background(scheduler);
    // Taken once and handed to the bridge, the view and the final load, so that all three use the
    // same folder.
    const std::optional<QString> container = home.paths().groupContainer();
    // Collects the bridge's log, which is where the reload reasons can be seen. The bridge's
    // callback refers to it, so it is declared first.
    QStringList lines;
    widgetbridge::SnapshotWidgetBridge bridge(widgetbridge::SnapshotWidgetBridge::Dependencies{
        scheduler,
        standard,
        &group,
        notices,
        center,
        sleepWake,
        background,
        [&] { return container; },
        [] {
            return widgetbridge::WidgetHostFacts{QStringLiteral("1.6.2"), QStringLiteral("Mac15,6"),
                                                 QStringLiteral("Mac")};
        },
        [](const QString&) { return true; },
        [&](const QString& line) { lines << line; },
        {}});
    // The bridge is running before the view exists, as in the application, and makes its launch
    // reload by itself.
    bridge.startWith(std::make_unique<Sources>());
    FakeFileRevealer revealer;
    // The view gets the same standard defaults as the bridge. The feed's choice reaches the bridge
    // through them; the publication only tells it to look.
    WidgetPlaygroundView view(WidgetPlaygroundView::Dependencies{standard, &group, scheduler, bridge, center, revealer,
                                                                 [&] { return container; }, 26});
    view.show();

    // Well after the launch's reload, so the feed's urgent reload is not deferred behind it.
    scheduler.advance(std::chrono::seconds(30));
    // One click causes two publications, for the switch and for the new source. Only the first may
    // reload at once, which is why the second is looked for after a further wait.
    view.feedCheckbox()->click();
    EXPECT_EQ(standard.stringForKey(QStringLiteral("widgetSampleScenarioOverride")), QStringLiteral("household"));
    EXPECT_EQ(lines.filter(QStringLiteral("reload (playground-feed)")).size(), 1) << lines.join(u'\n').toStdString();
    // The source moved to Household by the switch follows 8 s later.
    scheduler.advance(std::chrono::seconds(8));
    // The pattern leaves the bracket open, so a log line that adds something after the reason
    // still matches, while the one above must end right there.
    EXPECT_EQ(lines.filter(QStringLiteral("reload (playground-scenario")).size(), 1) << lines.join(u'\n').toStdString();
    // Read back from disk and not from the view, which proves that the bridge really wrote the
    // file.
    const std::optional<widgetmodel::WidgetSnapshot> written = widgetmodel::WidgetSnapshotStore::load(container);
    ASSERT_TRUE(written);
    // A fed snapshot is marked in its version text, so it can be told from real data.
    EXPECT_TRUE(written->appVersion.endsWith(QStringLiteral(" (sample)"))) << written->appVersion.toStdString();
    // The household has as many devices as the standard sample, while the live source is empty, so
    // a view still showing live data would fail.
    EXPECT_EQ(view.displayedSnapshot()->devices.size(), widgetmodel::WidgetSnapshot::sample(kNow).devices.size());
}

} // namespace
