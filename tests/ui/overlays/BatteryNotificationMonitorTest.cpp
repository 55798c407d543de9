/*
 * Exercises the closing of the system's low-battery notifications at three depths: the matcher's
 * rules on plain values, the monitor on a scripted accessibility tree, and the monitor on a
 * simulated machine reached through a channel. In the monitor tests a manual scheduler supplies
 * the time and a serial queue runs the scans, so a result can be read only once the queue is
 * drained and the scheduler's pending work has run, in that order. The tests then judge a scan by
 * the actions performed on the tree, by the outcome it reports and by the log lines. The
 * accessibility fake is shared between the test thread and the queue and guards its state with one
 * mutex.
 */
#include "ui/overlays/BatteryNotificationMonitor.h"
#include "ui/overlays/OverlaySettingKeys.h"

#include "fakes/FakeWorkspace.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimWorkspace.h"
#include "sim/AccessibilityModel.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/overlays/BatteryNotificationMatcher.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

using namespace foundation;
using namespace overlays;

namespace {

namespace ax = platform::ax;
namespace match = BatteryNotificationMatcher;
using Outcome = BatteryNotificationScan::Outcome;

// --- the matcher's rules ---------------------------------------------------------------------------

const QString kBatteryText = QStringLiteral("Low Battery Your Mac will sleep soon unless plugged into a power outlet.");

// The rejected cases keep the other fields acceptable, so the verdict shows which rule turned the
// element down. The chat message contains a battery phrase and fails only by its sender; the
// window has the right sender and text and fails only by its subrole. Missing text is told apart
// from text without a keyword: the first gives empty, the second noBatteryKeyword.
TEST(BatteryNotificationMatcherTest, OnlyTheSystemNotifiersBatteryAlertsAreBatteryAlerts)
{
    const QString notifier = QString::fromLatin1(match::kBatteryNotifierBundleIdentifier);
    const QString alert = QString::fromLatin1(ax::kNotificationAlertSubrole);
    const struct {
        const char* name;
        match::NotificationElement element;
        match::Verdict verdict;
    } cases[] = {
        {"the system's low-battery alert", {alert, notifier, kBatteryText}, match::Verdict::batteryAlert},
        {"a banner of it",
         {QString::fromLatin1(ax::kNotificationBannerSubrole), notifier, kBatteryText},
         match::Verdict::batteryAlert},
        {"German, in capitals",
         {alert, notifier, QStringLiteral("BATTERIESTAND NIEDRIG")},
         match::Verdict::batteryAlert},
        {"Japanese", {alert, notifier, QStringLiteral("バッテリー残量低下です")}, match::Verdict::batteryAlert},
        {"a chat message that mentions a low battery",
         {alert, QStringLiteral("com.apple.MobileSMS"), QStringLiteral("Low battery on my phone, call you later")},
         match::Verdict::otherSender},
        {"no sender at all", {alert, QString(), kBatteryText}, match::Verdict::otherSender},
        {"the notifier about something else",
         {alert, notifier, QStringLiteral("Service recommended")},
         match::Verdict::noBatteryKeyword},
        {"not a notification",
         {QStringLiteral("AXStandardWindow"), notifier, kBatteryText},
         match::Verdict::notANotification},
        {"says nothing", {alert, notifier, QString()}, match::Verdict::empty},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match::classify(c.element), c.verdict) << c.name;
}

// The choice is made on an action's description, while the result is the action's name. An action
// whose name says Close but whose description cannot be read is therefore not chosen, and neither
// is one described as "close" in lower case, since labels match exactly.
TEST(BatteryNotificationMatcherTest, OnlyACloseActionIsChosenNeverClearAll)
{
    // The expected result is this whole string with its line breaks, not just the word after
    // "Name:", because the caller needs the exact name to perform the action.
    const QString close = QStringLiteral("Name:Close\nTarget:0x0\nSelector:(null)");
    const QString clearAll = QStringLiteral("Name:Clear All\nTarget:0x0\nSelector:(null)");
    const QString press = QString::fromLatin1(ax::kPressAction);
    const struct {
        const char* name;
        std::vector<match::Action> actions;
        std::optional<QString> chosen;
    } cases[] = {
        {"close", {{press, QStringLiteral("press")}, {close, QStringLiteral("Close")}}, close},
        {"clear all listed first", {{clearAll, QStringLiteral("Clear All")}, {close, QStringLiteral("Close")}}, close},
        {"German", {{clearAll, QStringLiteral("Alle entfernen")}, {close, QStringLiteral("Schließen")}}, close},
        {"only clear all, in any language",
         {{clearAll, QStringLiteral("Clear All")}, {clearAll, QStringLiteral("Wyczyść wszystko")}},
         std::nullopt},
        {"only press", {{press, QStringLiteral("press")}}, std::nullopt},
        {"a description that cannot be read", {{close, std::nullopt}}, std::nullopt},
        {"a close label in another case", {{close, QStringLiteral("close")}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match::closeAction(c.actions), c.chosen) << c.name;
}

// Three things must hold together: the button role, a close label in either the description or the
// title, and a press action in the list. The negative cases each break one of them.
TEST(BatteryNotificationMatcherTest, ACloseButtonIsAPressableButtonLabelledClose)
{
    const QStringList press{QString::fromLatin1(ax::kPressAction)};
    const QString button = QString::fromLatin1(ax::kButtonRole);
    const struct {
        const char* name;
        match::ChildControl child;
        bool isClose;
    } cases[] = {
        {"described Close", {button, QStringLiteral("Close"), {}, press}, true},
        {"titled Fermer", {button, {}, QStringLiteral("Fermer"), press}, true},
        {"described Clear All", {button, QStringLiteral("Clear All"), {}, press}, false},
        {"not pressable", {button, QStringLiteral("Close"), {}, {}}, false},
        {"a static text saying Close",
         {QString::fromLatin1(ax::kStaticTextRole), QStringLiteral("Close"), {}, press},
         false},
        {"an Options button", {button, QStringLiteral("Options"), {}, press}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match::isCloseButton(c.child), c.isClose) << c.name;
}

// Pid 13 is fourth in the input yet first in the result, so the order comes from the matcher's own
// table and not from the running list. Pid 10 follows from that table, and pid 12 has an unknown
// bundle identifier and is found by its name alone. Pid 13 would fit by its name too but appears
// once, and the entry with empty strings matches nothing.
TEST(BatteryNotificationMatcherTest, NotificationProcessesComeInTableOrderThenByNameEachOnce)
{
    const std::vector<platform::RunningApplication> running{
        {10, QStringLiteral("com.apple.controlcenter"), QStringLiteral("Control Centre"), {}},
        {11, QStringLiteral("com.apple.finder"), QStringLiteral("Finder"), {}},
        {12, QStringLiteral("com.example.nc"), QStringLiteral("Notification Centre Helper"), {}},
        {13, QStringLiteral("com.apple.notificationcenterui"), QStringLiteral("Notification Center"), {}},
        {14, QString(), QString(), {}},
    };
    std::vector<std::int64_t> pids;
    for (const auto& app : match::systemNotificationProcesses(running))
        pids.push_back(app.processIdentifier);
    EXPECT_EQ(pids, (std::vector<std::int64_t>{13, 10, 12}));
}

// --- a tree of another process's user interface, set by the test ---------------------------------------

// Thread-safe, as the interface promises: the monitor calls it from its queue. A test can hold the next scan at
// its permission check (hold()) to keep it running while the main thread goes on.
class FakeAccessibility final : public platform::Accessibility {
public:
    struct Node {
        QString role;
        QString subrole;
        QString value;
        QString title;
        QString description;
        // Handed out as the stacking identifier attribute, which is where the monitor learns who
        // sent a notification.
        QString sender;
        std::vector<std::uint64_t> children;
        // Pairs of action name and description, kept in the order they are listed to the monitor.
        std::vector<std::pair<QString, QString>> actions;
    };
    struct Performed {
        std::uint64_t element;
        QString action;
        bool operator==(const Performed&) const = default;
    };

    // The text goes into the value attribute; whatever else a node needs is set by the caller
    // before it is added.
    static Node node(const char* role, const char* subrole = "", QString value = {})
    {
        Node n;
        n.role = QString::fromLatin1(role);
        n.subrole = QString::fromLatin1(subrole);
        n.value = std::move(value);
        return n;
    }

    // Builds a single chain of application, window, group, group, scroll area, group, and keeps
    // the last one as the list that notifications hang from. With ids counted from 1 the
    // application is 1 and the list is 6, so a scan has to descend five levels before it meets an
    // alert.
    FakeAccessibility()
    {
        std::uint64_t parent = application_ = add(node("AXApplication"));
        for (const char* role :
             {ax::kWindowRole, ax::kGroupRole, ax::kGroupRole, ax::kScrollAreaRole, ax::kGroupRole}) {
            const std::uint64_t child = add(node(role));
            nodes_[parent].children.push_back(child);
            parent = child;
        }
        list_ = parent;
    }

    // Revoking the permission also blanks the tree, since find() then returns null for every
    // element, including ones handed out earlier.
    void setTrusted(bool trusted)
    {
        std::lock_guard lock(mutex_);
        trusted_ = trusted;
    }
    void setApplicationPid(std::int64_t pid)
    {
        std::lock_guard lock(mutex_);
        pid_ = pid;
    }

    // A notification with a title and body text; actions and an optional close button as given.
    struct NotificationShape {
        QString sender = QString::fromLatin1(match::kBatteryNotifierBundleIdentifier);
        QString title = QStringLiteral("Low Battery");
        QString body = QStringLiteral("Your Mac will sleep soon unless plugged into a power outlet.");
        // Clear All stands before Close on purpose of the default shape: code that took the first
        // action other than a press would perform the wrong one and fail the tests.
        std::vector<std::pair<QString, QString>> actions = {
            {QString::fromLatin1(ax::kPressAction), QStringLiteral("press")},
            {QStringLiteral("Name:Clear All"), QStringLiteral("Clear All")},
            {QStringLiteral("Name:Close"), QStringLiteral("Close")},
        };
        bool closeButton = false;
    };
    // The returned id is what the tests compare with performed(). The parts are stored with
    // addLocked() because the mutex is already held here and is not recursive; add() would lock it
    // a second time.
    std::uint64_t addNotification(const NotificationShape& shape)
    {
        std::lock_guard lock(mutex_);
        Node notification = node(ax::kGroupRole, ax::kNotificationAlertSubrole);
        notification.sender = shape.sender;
        notification.actions = shape.actions;
        // The title and body are separate static texts below the notification, which has no title
        // or value of its own, so its wording can be found only by reading its children.
        notification.children.push_back(addLocked(node(ax::kStaticTextRole, "", shape.title)));
        notification.children.push_back(addLocked(node(ax::kStaticTextRole, "", shape.body)));
        if (shape.closeButton) {
            Node button = node(ax::kButtonRole);
            button.description = QStringLiteral("Close");
            button.actions = {{QString::fromLatin1(ax::kPressAction), QStringLiteral("press")}};
            // Only the latest button is remembered, and the value stays after the notification has
            // gone, so a test can still ask for it after the scan. It is 0 until a notification
            // with a button is added.
            closeButton_ = addLocked(button);
            notification.children.push_back(closeButton_);
        }
        const std::uint64_t id = addLocked(notification);
        nodes_[list_].children.push_back(id);
        return id;
    }
    std::uint64_t lastCloseButton() const
    {
        std::lock_guard lock(mutex_);
        return closeButton_;
    }

    std::vector<Performed> performed() const
    {
        // Returns a copy taken under the lock, so the test can examine it while the queue goes on
        // recording.
        std::lock_guard lock(mutex_);
        return performed_;
    }
    int maxConcurrentCalls() const
    {
        std::lock_guard lock(mutex_);
        return maxConcurrent_;
    }
    int trustChecks() const
    {
        std::lock_guard lock(mutex_);
        return trustChecks_;
    }

    // The next permission check waits until release().
    void hold()
    {
        // Only raises the flag and returns; a scan blocks later, when it reaches
        // isProcessTrusted(). The flag stays up until release(), so call waitUntilHeld() to know
        // that a scan has really arrived.
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            // The inner block ends before the notification, so a woken thread does not find the
            // mutex still held by this one.
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        wake_.notify_all();
    }
    // Waits (bounded) until a scan sits at the held permission check.
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        // The predicate also covers a scan that arrived before this call, whose notification would
        // otherwise be missed. After five seconds without one the result is false, so the test
        // fails instead of hanging.
        return wake_.wait_for(lock, std::chrono::seconds(5), [&] { return waiting_; });
    }

    // Interface: platform::Accessibility
    bool isProcessTrusted() override
    {
        // The call counter must be made before the lock, here and in the methods below, because
        // its constructor and destructor take the same non-recursive mutex. Locals are destroyed
        // in reverse order, so the lock is released first and the counter can then lock again;
        // swapping the two lines would deadlock.
        Call call(*this);
        std::unique_lock lock(mutex_);
        ++trustChecks_;
        // waiting_ becomes true only when the check is about to block, so waitUntilHeld() does not
        // return for a check that passes straight through.
        waiting_ = held_;
        wake_.notify_all();
        // Waiting gives up the mutex, which lets the test thread call hold(), release() or
        // setTrusted() meanwhile. The permission is read after the wait, so a change made during
        // the hold counts.
        wake_.wait(lock, [&] { return !held_; });
        waiting_ = false;
        return trusted_;
    }
    platform::AccessibilityElement applicationElement(std::int64_t pid) override
    {
        Call call(*this);
        std::lock_guard lock(mutex_);
        // A wrong pid or a missing permission gives element 0. No node has that id, so the later
        // calls on it find nothing and return empty results.
        return {trusted_ && pid == pid_ ? application_ : 0};
    }
    std::optional<platform::Value> copyAttribute(platform::AccessibilityElement e, const QString& name) override
    {
        Call call(*this);
        std::lock_guard lock(mutex_);
        const Node* node = find(e);
        if (!node) return std::nullopt;
        // Built afresh from the node at each call, so the attribute names map to its current
        // fields. A name outside these six is answered like an attribute the element lacks.
        const std::map<QString, QString> attributes{
            {QString::fromLatin1(ax::kRole), node->role},
            {QString::fromLatin1(ax::kSubrole), node->subrole},
            {QString::fromLatin1(ax::kValue), node->value},
            {QString::fromLatin1(ax::kTitle), node->title},
            {QString::fromLatin1(ax::kDescription), node->description},
            {QString::fromLatin1(ax::kStackingIdentifier), node->sender},
        };
        const auto it = attributes.find(name);
        // An empty field counts as an absent attribute. A node made without a subrole, for
        // example, gives nullopt and not an empty string.
        if (it == attributes.end() || it->second.isEmpty()) return std::nullopt;
        return platform::Value(it->second);
    }
    std::vector<platform::AccessibilityElement> children(platform::AccessibilityElement e) override
    {
        Call call(*this);
        std::lock_guard lock(mutex_);
        std::vector<platform::AccessibilityElement> out;
        if (const Node* node = find(e)) {
            for (const std::uint64_t child : node->children)
                out.push_back({child});
        }
        return out;
    }
    QStringList actionNames(platform::AccessibilityElement e) override
    {
        Call call(*this);
        std::lock_guard lock(mutex_);
        QStringList out;
        if (const Node* node = find(e)) {
            for (const auto& action : node->actions)
                out.append(action.first);
        }
        return out;
    }
    std::optional<QString> actionDescription(platform::AccessibilityElement e, const QString& action) override
    {
        Call call(*this);
        std::lock_guard lock(mutex_);
        if (const Node* node = find(e)) {
            for (const auto& [name, description] : node->actions) {
                // The first action with that name wins, so two entries under one name would both
                // be described by the earlier description.
                if (name == action) return description;
            }
        }
        return std::nullopt;
    }
    void performAction(platform::AccessibilityElement e, const QString& action) override
    {
        Call call(*this);
        std::lock_guard lock(mutex_);
        // An element that is unknown, or any element without the permission, is ignored and leaves
        // no record, so an empty performed() means that no action got through.
        if (!find(e)) return;
        // Recorded whatever the action is; the tests, not the fake, decide whether it was the
        // right one.
        performed_.push_back({e.id, action});
        // Whatever was pressed, the notification it belongs to goes, so the next scan finds the next one.
        auto& list = nodes_[list_].children;
        for (auto it = list.begin(); it != list.end(); ++it) {
            const auto& kids = nodes_[*it].children;
            // The element may be the notification itself or a direct child such as its close
            // button. Only the link from the list is cut: the node stays in the map, and its id is
            // not given out again.
            if (*it == e.id || std::find(kids.begin(), kids.end(), e.id) != kids.end()) {
                list.erase(it);
                // erase() invalidates the iterator, so the loop must end here; one action removes
                // at most one notification.
                break;
            }
        }
    }

private:
    // Counts the calls that overlap, across threads.
    struct Call {
        explicit Call(FakeAccessibility& fake) : fake_(fake)
        {
            std::lock_guard lock(fake_.mutex_);
            // The counter is raised before the comparison, so a lone call gives 1 and a second one
            // that starts before the first ends gives 2. The highest value is kept for the whole
            // test.
            fake_.maxConcurrent_ = std::max(fake_.maxConcurrent_, ++fake_.active_);
        }
        ~Call()
        {
            std::lock_guard lock(fake_.mutex_);
            --fake_.active_;
        }
        FakeAccessibility& fake_;
    };

    // For callers that do not hold the mutex, such as the constructor; code already under the lock
    // uses addLocked().
    std::uint64_t add(Node node)
    {
        std::lock_guard lock(mutex_);
        return addLocked(std::move(node));
    }
    // Expects the mutex to be held. It returns the id just used and then moves the counter on, so
    // ids are not repeated.
    std::uint64_t addLocked(Node node)
    {
        nodes_[nextId_] = std::move(node);
        return nextId_++;
    }
    // Expects the mutex to be held, and the pointer is to be used only while it stays held. This
    // is the one place where a missing permission hides the tree from the element calls.
    const Node* find(platform::AccessibilityElement e) const
    {
        if (!trusted_) return nullptr;
        const auto it = nodes_.find(e.id);
        return it == nodes_.end() ? nullptr : &it->second;
    }

    // Mutable so that the const readers can lock it as well.
    mutable std::mutex mutex_;
    // Shared by both directions: a scan reporting that it waits and a test letting it go. Each
    // side has its own predicate, so everyone is notified and whoever is not meant goes back to
    // waiting.
    std::condition_variable wake_;
    std::map<std::uint64_t, Node> nodes_;
    // Starts at 1 to keep 0 free as the id of no element.
    std::uint64_t nextId_ = 1;
    std::uint64_t application_ = 0;
    std::uint64_t list_ = 0;
    std::uint64_t closeButton_ = 0;
    std::int64_t pid_ = 0;
    bool trusted_ = true;
    bool held_ = false;
    bool waiting_ = false;
    int active_ = 0;
    int maxConcurrent_ = 0;
    int trustChecks_ = 0;
    std::vector<Performed> performed_;
};

// --- the monitor ---------------------------------------------------------------------------------------

struct BatteryNotificationMonitorTest : ::testing::Test {
    BatteryNotificationMonitorTest()
    {
        workspace.addApp(QStringLiteral("com.apple.finder"));
        // The fake tree answers only for this process's pid, so the pid the workspace assigns has
        // to be passed on; with another value the scans would find an empty application.
        accessibility.setApplicationPid(workspace.addApp(QStringLiteral("com.apple.notificationcenterui"),
                                                         FakeWorkspace::OnTerminate::ignore,
                                                         QStringLiteral("Notification Center")));
        // The monitor is a member and exists before this body runs, so it is built with the
        // setting not yet written.
        setSetting(true);
        // Without a context object the lambda runs directly in the thread that emits. Results are
        // collected in the order in which the scans finish.
        QObject::connect(&monitor, &BatteryNotificationMonitor::scanFinished,
                         [this](const BatteryNotificationScan& scan) { scans.push_back(scan); });
    }

    void setSetting(bool on) { defaults.set(overlays::kDismissSystemBatteryNotifications.key(), platform::Value(on)); }
    // Lets queued scans finish and their ends hop back.
    void settle()
    {
        // The queue is serial, so an empty task that has run means the scans queued before it are
        // done. Only then does running the scheduler deliver what they posted; in the other order
        // their results would still be pending. This blocks for as long as a scan is held.
        queue->sync([] {});
        scheduler.runPending();
    }
    void advance(int milliseconds)
    {
        // Due timers fire here and put their scans on the queue; the settling afterwards runs them
        // and brings back the results.
        scheduler.advance(platform::Duration(milliseconds));
        settle();
    }
    QStringList logLines() { return testing_support::loggedMessages(log); }

    // The members are built in this order and destroyed in reverse. The home comes first because
    // the settings and the log live in it, and the monitor follows the objects it is given so that
    // it goes before they do.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    FakeWorkspace workspace;
    FakeAccessibility accessibility;
    // Given to the monitor and kept here too, so that settle() can drain the very queue on which
    // the scans run.
    std::shared_ptr<platform::SerialQueue> queue = std::make_shared<platform::SerialQueue>(QStringLiteral("monitor"));
    BatteryNotificationMonitor monitor{accessibility, workspace, defaults, scheduler, log, queue};
    std::vector<BatteryNotificationScan> scans;
};

TEST_F(BatteryNotificationMonitorTest, AtTwelvePercentOnBatteryTheFirstScanComesAfterOneSecondThenEveryOneAndAHalf)
{
    monitor.startBatteryNotificationMonitor(12, false);
    EXPECT_TRUE(monitor.isMonitoring());
    EXPECT_TRUE(logLines().contains(QStringLiteral("🔔 Battery notification monitor started (level: 12%)")));

    // Stops one millisecond short of each due time and then steps onto it, which pins the times
    // exactly: the first scan at 1000 ms and the second at 2500 ms.
    advance(999);
    EXPECT_TRUE(scans.empty());
    advance(1);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].reason, QStringLiteral("monitor:12%"));
    advance(1499);
    EXPECT_EQ(scans.size(), 1u);
    advance(1);
    EXPECT_EQ(scans.size(), 2u);
}

// Each negative case breaks one condition and keeps the other two, and 12 and 13 lie on either
// side of the limit.
TEST_F(BatteryNotificationMonitorTest, RunsOnlyWithTheSettingOnAtTwelveOrBelowOnBattery)
{
    const struct {
        const char* name;
        bool setting;
        std::int64_t level;
        bool charging;
        bool runs;
    } cases[] = {
        {"12 % on battery", true, 12, false, true},
        {"13 %", true, 13, false, false},
        {"charging", true, 5, true, false},
        {"setting off", false, 5, false, false},
    };
    for (const auto& c : cases) {
        setSetting(c.setting);
        monitor.startBatteryNotificationMonitor(c.level, c.charging);
        EXPECT_EQ(monitor.isMonitoring(), c.runs) << c.name;
        // Clears the state between cases; a monitor still running from the first would blur what
        // the next start does.
        monitor.stopBatteryNotificationMonitor();
    }
}

TEST_F(BatteryNotificationMonitorTest, ALevelDropKeepsTheRunningMonitorAndItsLevelAndAStopIsLoggedOnlyWhenItRan)
{
    monitor.startBatteryNotificationMonitor(12, false);
    // This start finds the monitor running and changes nothing: the scan's reason below still
    // names 12% and the start is logged once.
    monitor.startBatteryNotificationMonitor(11, false);
    advance(1000);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].reason, QStringLiteral("monitor:12%"));

    // A start at a level above the limit works as a stop. The first of these ends the monitor and
    // logs it; the second finds nothing running and stays silent, hence the single stop line.
    monitor.startBatteryNotificationMonitor(13, false);
    monitor.startBatteryNotificationMonitor(14, false);
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_EQ(logLines().filter(QStringLiteral("🔔")).size(), 1);
    EXPECT_EQ(logLines().filter(QStringLiteral("🔕 Battery notification monitor stopped")).size(), 1);
    // Long enough for two more intervals, so a timer left running would show up as extra scans.
    advance(3000);
    EXPECT_EQ(scans.size(), 1u);
}

TEST_F(BatteryNotificationMonitorTest, ClosesTheSystemAlertWithItsCloseActionNeverClearAll)
{
    const std::uint64_t alert = accessibility.addNotification({});
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:10"));
    settle();

    // Both the element and the action must match: the action is performed on the alert itself, and
    // Clear All, though listed earlier, is passed over.
    EXPECT_EQ(accessibility.performed(),
              (std::vector<FakeAccessibility::Performed>{{alert, QStringLiteral("Name:Close")}}));
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].outcome, Outcome::dismissed);
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "🔍 Battery alert found: process=com.apple.notificationcenterui, subrole=AXNotificationCenterAlert")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("🧹 Performing 'Name:Close' (desc: Close) on battery alert (reason: lowBattery:10)")));
}

TEST_F(BatteryNotificationMonitorTest, AGermanAlertIsClosedWithSchliessen)
{
    FakeAccessibility::NotificationShape german;
    german.title = QStringLiteral("BATTERIESTAND NIEDRIG");
    // Says nothing about a battery, so the capitalised title alone has to identify the alert.
    german.body = QStringLiteral("Dein Mac wechselt bald in den Ruhezustand.");
    german.actions = {{QStringLiteral("Name:Alle entfernen"), QStringLiteral("Alle entfernen")},
                      {QStringLiteral("Name:Schließen"), QStringLiteral("Schließen")}};
    const std::uint64_t alert = accessibility.addNotification(german);
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:10"));
    settle();
    EXPECT_EQ(accessibility.performed(),
              (std::vector<FakeAccessibility::Performed>{{alert, QStringLiteral("Name:Schließen")}}));
}

TEST_F(BatteryNotificationMonitorTest, AnAppsNotificationThatMentionsTheBatteryIsLeftAloneAndTheRealAlertClosed)
{
    FakeAccessibility::NotificationShape chat;
    chat.sender = QStringLiteral("com.apple.MobileSMS");
    chat.title = QStringLiteral("Sam");
    chat.body = QStringLiteral("low battery here, call you back");
    // Added before the real alert, so the scan meets it first and must go on past it instead of
    // giving up.
    accessibility.addNotification(chat);
    const std::uint64_t alert = accessibility.addNotification({});

    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:10"));
    settle();
    EXPECT_EQ(accessibility.performed(),
              (std::vector<FakeAccessibility::Performed>{{alert, QStringLiteral("Name:Close")}}));
    // With the alert gone only the chat message is left, and the scan has to end without touching
    // it.
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:9"));
    settle();
    EXPECT_EQ(accessibility.performed().size(), 1u) << "the chat message stays";
    EXPECT_EQ(scans.back().outcome, Outcome::nothingDismissed);
}

TEST_F(BatteryNotificationMonitorTest, WithoutACloseActionItsCloseButtonIsPressedNeverTheNotification)
{
    FakeAccessibility::NotificationShape shape;
    shape.actions = {{QString::fromLatin1(ax::kPressAction), QStringLiteral("press")}};
    shape.closeButton = true;
    accessibility.addNotification(shape);
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:8"));
    settle();
    // The alert and its button both offer the press action, so it is the element's id that proves
    // the button was pressed.
    EXPECT_EQ(accessibility.performed(),
              (std::vector<FakeAccessibility::Performed>{
                  {accessibility.lastCloseButton(), QString::fromLatin1(ax::kPressAction)}}));
    EXPECT_TRUE(logLines().contains(QStringLiteral("🧹 AXPress fallback on battery alert (reason: lowBattery:8)")));
}

TEST_F(BatteryNotificationMonitorTest, AnAlertWithNothingToCloseItIsNotPressedAndSaysSoOnce)
{
    FakeAccessibility::NotificationShape shape;
    shape.actions = {{QString::fromLatin1(ax::kPressAction), QStringLiteral("press")},
                     {QStringLiteral("Name:Clear All"), QStringLiteral("Clear All")}};
    accessibility.addNotification(shape);
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:8"));
    // Both scans are queued before the one settle below. The alert survives the first, so the
    // second meets it again, and the warning must still be logged once.
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:7"));
    settle();
    EXPECT_TRUE(accessibility.performed().empty());
    EXPECT_EQ(logLines().filter(QStringLiteral("⚠️ Battery alert not dismissed")).size(), 1);
}

TEST_F(BatteryNotificationMonitorTest, TwoAlertsAreClosedOnePerScan)
{
    const std::uint64_t first = accessibility.addNotification({});
    const std::uint64_t second = accessibility.addNotification({});
    monitor.startBatteryNotificationMonitor(10, false);
    // The first tick closes one alert although both are present; the second is left for the tick
    // 1500 ms later.
    advance(1000);
    EXPECT_EQ(accessibility.performed(),
              (std::vector<FakeAccessibility::Performed>{{first, QStringLiteral("Name:Close")}}));
    advance(1500);
    EXPECT_EQ(accessibility.performed(),
              (std::vector<FakeAccessibility::Performed>{{first, QStringLiteral("Name:Close")},
                                                         {second, QStringLiteral("Name:Close")}}));
    EXPECT_EQ(logLines().filter(QStringLiteral("🔍 Battery alert found")).size(), 1) << "once per run";
}

TEST_F(BatteryNotificationMonitorTest, WithoutThePermissionTicksDoNothingAndTheDebugScanSaysWhy)
{
    accessibility.addNotification({});
    accessibility.setTrusted(false);
    monitor.startBatteryNotificationMonitor(10, false);
    // Ticks fall at 1000, 2500 and 4000 ms, which makes the three scans expected below.
    for (const int step : {1000, 1500, 1500})
        advance(step);
    EXPECT_EQ(scans.size(), 3u);
    for (const auto& scan : scans)
        EXPECT_EQ(scan.outcome, Outcome::notTrusted);
    EXPECT_TRUE(accessibility.performed().empty());
    // The whole log is compared, so a tick that logged the missing permission would fail here;
    // only the debug scan reports it.
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("🔔 Battery notification monitor started (level: 10%)")});

    monitor.debugDismissBatteryNotification();
    settle();
    EXPECT_EQ(logLines().last(), QStringLiteral("⚠️ Debug battery dismiss: Accessibility not granted"));
}

TEST_F(BatteryNotificationMonitorTest, TheDebugScanLogsTheFoundAlertAgainAndItsSkipsWithoutText)
{
    FakeAccessibility::NotificationShape shape;
    // With no actions and no close button the alert cannot be closed, so it is still there for the
    // second scan to find.
    shape.actions = {};
    accessibility.addNotification(shape);
    FakeAccessibility::NotificationShape chat;
    chat.sender = QStringLiteral("com.apple.MobileSMS");
    chat.body = QStringLiteral("Dinner at eight?");
    accessibility.addNotification(chat);

    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:9"));
    settle();
    // The debug scan must run even with the setting off, and it logs the found alert anew, which
    // makes two such lines with the ordinary scan's.
    setSetting(false);
    monitor.debugDismissBatteryNotification();
    settle();

    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("🔍 Battery alert found")).size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("🔘 Debug: Dismiss Battery Notification button pressed")));
    // Finder is running as well but is not counted, as it is not one of the notification
    // processes.
    EXPECT_TRUE(lines.contains(QStringLiteral("🔍 Searching 1 system processes for battery alerts...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("🔍 Skipped non-battery alert (not from the system's battery notifier)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("🔍 No battery alert found (scanned 1 windows, 2 alert elements)")));
    // Notification text must stay out of the log. The check ignores case, so it would catch the
    // title "Low Battery", while the scan's reason "lowBattery:9" passes because it has no space.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("Dinner"), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("low battery"), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("sleep soon"))) << line.toStdString();
    }
}

TEST_F(BatteryNotificationMonitorTest, TurningTheSettingOffStopsTheMonitorAndTheRunningScanAtOnce)
{
    accessibility.addNotification({});
    monitor.startBatteryNotificationMonitor(10, false);
    accessibility.hold();
    // Moves the scheduler directly; advance() would also settle, and settling would wait for the
    // held scan without end.
    scheduler.advance(platform::Duration(1000));
    // Makes sure the scan has begun before the setting changes; otherwise it might not start until
    // afterwards and the test would cover a different case.
    ASSERT_TRUE(accessibility.waitUntilHeld());

    setSetting(false);
    // Checked while the scan is still held, so the monitor must react to the change at once and
    // not wait for its queue.
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_TRUE(logLines().contains(QStringLiteral("🔕 Battery notification monitor stopped")));
    accessibility.release();
    settle();
    ASSERT_EQ(scans.size(), 1u);
    // The alert was there to be closed, but the scan notices after its permission check that it
    // was stopped and performs nothing.
    EXPECT_EQ(scans[0].outcome, Outcome::stopped);
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:9"));
    advance(5000);
    EXPECT_TRUE(accessibility.performed().empty());
    EXPECT_EQ(scans.size(), 1u) << "no tick and no ordinary scan while the setting is off";
}

TEST_F(BatteryNotificationMonitorTest, OneScanAtATimeTicksWaitingForASlowScanGiveTheirTurnAway)
{
    monitor.startBatteryNotificationMonitor(10, false);
    accessibility.hold();
    scheduler.advance(platform::Duration(1000));
    ASSERT_TRUE(accessibility.waitUntilHeld());
    // Asked for while the first scan hangs. Unlike a tick it is not dropped but waits its turn on
    // the queue.
    monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:10"));
    // The ticks fall at 2500, 4000 and 5500 ms. They go through the scheduler alone, since
    // settling would block on the held scan.
    scheduler.advance(platform::Duration(4500)); // three ticks while the first scan hangs
    accessibility.release();
    settle();

    EXPECT_EQ(accessibility.maxConcurrentCalls(), 1);
    EXPECT_EQ(scans.size(), 2u) << "the held tick and the alert's scan; the ticks meanwhile were skipped";
    // The next tick, at 7000 ms, scans again: the skipped turns neither stop the timer nor leave
    // the monitor believing that it is busy.
    advance(1500);
    EXPECT_EQ(scans.size(), 3u);
}

// --- the monitor against the simulated Mac's Notification Center ---------------------------------------

namespace axp = platform::simproto::accessibility;

struct BatteryNotificationMonitorOnSimulatedMacTest : ::testing::Test {
    BatteryNotificationMonitorOnSimulatedMacTest()
    {
        defaults.set(overlays::kDismissSystemBatteryNotifications.key(), platform::Value(true));
    }
    QJsonValue call(const char* op, const QJsonObject& arguments = {})
    {
        return channel.call(QString::fromLatin1(op), arguments).value();
    }
    // Drains the queue before running the scheduler, as the other fixture's settle() does, and
    // then asks the machine for the notifications still shown and the actions performed so far.
    QJsonObject scanAndList()
    {
        monitor.scanAndDismissBatteryAlert(QStringLiteral("lowBattery:9"));
        queue->sync([] {});
        scheduler.runPending();
        return call(axp::kList).toObject();
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    // The machine behind this channel serves the accessibility and workspace objects below as well
    // as call(), so what a test posts is what the monitor sees. It is declared before them because
    // they are built on it.
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    platform::SimAccessibility accessibility{channel};
    platform::SimWorkspace workspace{channel, scheduler};
    std::shared_ptr<platform::SerialQueue> queue = std::make_shared<platform::SerialQueue>(QStringLiteral("monitor"));
    BatteryNotificationMonitor monitor{accessibility, workspace, defaults, scheduler, log, queue};
};

TEST_F(BatteryNotificationMonitorOnSimulatedMacTest, TheSystemsAlertIsClosedAndAMessageAboutTheBatteryStays)
{
    // The matcher and the simulation each have their own constant for the sender. If they drifted
    // apart the simulated alert would be rejected as another sender's, and this check names that
    // cause directly.
    EXPECT_EQ(QString::fromLatin1(match::kBatteryNotifierBundleIdentifier),
              QString::fromLatin1(sim::AccessibilityModel::kBatteryNotifierBundleIdentifier));
    call(axp::kPostBatteryAlert);
    call(axp::kPost, {{QLatin1String(axp::kSender), QStringLiteral("com.apple.MobileSMS")},
                      {QLatin1String(axp::kTitle), QStringLiteral("Sam")},
                      {QLatin1String(axp::kBody), QStringLiteral("Low battery, call you later")}});

    // The machine starts without the permission, so the first scan must leave both notifications
    // in place.
    EXPECT_TRUE(scanAndList()[QLatin1String(axp::kPerformed)].toArray().isEmpty()) << "not trusted yet";

    call(axp::kSetTrusted, {{QLatin1String(axp::kOn), true}});
    const QJsonObject after = scanAndList();
    const QJsonArray performed = after[QLatin1String(axp::kPerformed)].toArray();
    // One action in all, from the second scan; the message has a battery phrase in its body and is
    // still not touched.
    ASSERT_EQ(performed.size(), 1);
    EXPECT_EQ(performed[0][QLatin1String("description")], QStringLiteral("Close"));
    EXPECT_EQ(performed[0][QLatin1String("sender")], QStringLiteral("com.apple.powerd"));
    EXPECT_EQ(performed[0][QLatin1String("effect")], QStringLiteral("closed"));
    const QJsonArray shown = after[QLatin1String(axp::kShown)].toArray();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0][QLatin1String("sender")], QStringLiteral("com.apple.MobileSMS"));

    // The machine's record adds up over the scans, so a count that stays at 1 means this last scan
    // performed nothing.
    EXPECT_EQ(scanAndList()[QLatin1String(axp::kPerformed)].toArray().size(), 1) << "the message is never touched";
}

TEST_F(BatteryNotificationMonitorOnSimulatedMacTest, DismissAllClosesEveryNotificationOnlyWithThePermission)
{
    call(axp::kPostBatteryAlert);
    // With the battery alert this makes three notifications from three senders, as dismissing all
    // is not limited to the battery notifier.
    for (const char* sender : {"com.apple.MobileSMS", "com.apple.mail"})
        call(axp::kPost, {{QLatin1String(axp::kSender), QString::fromLatin1(sender)},
                          {QLatin1String(axp::kTitle), QStringLiteral("Hello")},
                          {QLatin1String(axp::kBody), QStringLiteral("A message")}});
    // Goes through the same queue and the same way back as a scan, so it is settled alike before
    // the list is read.
    const auto dismissAll = [this] {
        monitor.dismissAllNotifications(QStringLiteral("debugButton"));
        queue->sync([] {});
        scheduler.runPending();
        return call(axp::kList).toObject();
    };

    EXPECT_EQ(dismissAll()[QLatin1String(axp::kShown)].toArray().size(), 3) << "nothing closed without trust";
    EXPECT_TRUE(testing_support::loggedMessages(log).contains(
        QStringLiteral("⚠️ Notification dismissal blocked (Accessibility not granted). Reason: debugButton")));

    call(axp::kSetTrusted, {{QLatin1String(axp::kOn), true}});
    const QJsonObject after = dismissAll();
    EXPECT_TRUE(after[QLatin1String(axp::kShown)].toArray().isEmpty());
    // Closing each one by its own close action matters here too: an empty list alone would not
    // tell that apart from a single Clear All.
    for (const QJsonValue& performed : after[QLatin1String(axp::kPerformed)].toArray())
        EXPECT_EQ(performed[QLatin1String("description")], QStringLiteral("Close")) << "never Clear All";
    EXPECT_TRUE(testing_support::loggedMessages(log).contains(
        QStringLiteral("🧹 Dismiss all done (reason: debugButton, closed 3 of 3)")));
}

} // namespace
