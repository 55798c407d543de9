/*
 * Runs the settings window view with probe pages in place of the real ones and follows it through
 * opening, switching, hiding, closing and being destroyed. The fixture supplies the log,
 * localization, defaults, notifications and activation, and every view of a test shares them, so
 * effects across several windows can be seen. Showing a window is the turning point: only then do
 * flags choose the page, notifications count and the activation policy change. Deferred deletions
 * are delivered by hand where a test needs to see that old widgets are gone.
 */
#include "ui/settings/SettingsWindowView.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/ApplicationActivation.h"
#include "platform/UserDefaults.h"
#include "ui/settings/SettingsActivation.h"
#include "ui/settings/SettingsSidebarItem.h"
#include "ui/settings/SettingsWindowRules.h"
#include "ui/settings/StartupSettingsFallbackWindowManager.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplitter>

#include <gtest/gtest.h>

#include <iostream>

using namespace foundation;
using namespace settings;
using namespace kit;

namespace {

using platform::ActivationPolicy;
using platform::Value;

// A page that counts how many of its kind are alive, so a test sees whether the previous one was destroyed.
class ProbePage final : public QWidget {
public:
    // Keeps a reference to the counter, so the counter must outlive every probe. The fixture owns
    // it, and the windows in the tests are locals that go first.
    ProbePage(SettingsPage page, int& alive, QWidget* parent) : QWidget(parent), page_(page), alive_(alive)
    {
        ++alive_;
        setMinimumHeight(120);
    }
    ~ProbePage() override { --alive_; }
    SettingsPage page() const { return page_; }

private:
    SettingsPage page_;
    int& alive_;
};

// Holds everything a view needs, while the tests own the windows. The members refer to one
// another, so their order matters both for construction and for destruction.
class SettingsWindowTest : public ::testing::Test {
protected:
    // The localization manager reads the defaults and writes to the log, so the log is built
    // first. The preferred language is read through the fixture, which keeps English as the
    // starting language whatever the machine is set to.
    SettingsWindowTest()
    {
        LogManager::Environment environment;
        const QString folder = dir_.path();
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        log_ = std::make_unique<LogManager>(std::move(environment));
        localization_ =
            std::make_unique<LocalizationManager>(defaults_, *log_, [this] { return QStringList{preferred_}; });
        // The installation is kept in a member declared below localization_, so it is destroyed
        // before the manager it was made for.
        installed_ = ProcessWide<LocalizationManager>::install(*localization_);
    }

    // Log and localization go in as raw pointers, so a view built from this environment has to be
    // gone before the fixture is.
    SettingsWindowView::Environment environment(SettingsPage initial = SettingsPage::general)
    {
        SettingsWindowView::Environment env{notifications_, defaults_};
        // Made on first use and then reused by every later call. Windows with separate instances
        // could not know of each other, and closing one would turn the application into an
        // accessory while another was still open.
        if (!settingsActivation_) settingsActivation_ = std::make_shared<SettingsActivation>(activation_, log_.get());
        env.activation = settingsActivation_;
        env.log = log_.get();
        env.localization = localization_.get();
        env.showTranslationFeedback = [this] { ++feedbackRequests_; };
        env.initialPage = initial;
        return env;
    }
    SettingsWindowView::PageFactory probes()
    {
        // The new page belongs to the parent it is given; nothing in the fixture deletes it.
        return [this](SettingsPage page, QWidget* parent) { return new ProbePage(page, alive_, parent); };
    }
    // Returns the window hidden, so a test can set flags or post notifications before it appears.
    // A second call points view_ at the newer view, and a test that needs both must save the first
    // pointer.
    std::unique_ptr<QWidget> window(SettingsPage initial = SettingsPage::general)
    {
        auto window = std::make_unique<QWidget>();
        view_ = new SettingsWindowView(environment(initial), probes(), window.get());
        window->resize(900, 650);
        // No layout joins the two widgets, so resizing the window would not resize the view with
        // it.
        view_->resize(900, 650);
        return window;
    }
    void set(const char* key) { defaults_.set(QString::fromLatin1(key), Value(true)); }
    bool flag(const char* key) const { return defaults_.boolForKey(QString::fromLatin1(key)); }
    // Takes a raw value instead of a page, which lets a test send what navigate() cannot: a title
    // key or a number.
    void post(const Value& page)
    {
        notifications_.post(QString::fromLatin1(kSettingsNavigateToPageNotification), nullptr,
                            {{QString::fromLatin1(kSettingsNavigatePageKey), page}});
    }
    // The cast is unchecked. It holds because the probes() factory makes a ProbePage for every
    // page, so don't use this with a view built from another factory.
    SettingsPage shownProbe() const { return static_cast<ProbePage*>(view_->pageWidget())->page(); }
    std::vector<QString> logLines()
    {
        std::vector<QString> lines;
        // Drops the prefix up to and including the first "] ", so lines can be compared by their
        // text alone: "[a] text" has it at index 2 and is cut at 4.
        for (const LogEntry& entry : log_->entries())
            lines.push_back(entry.message.mid(entry.message.indexOf(QStringLiteral("] ")) + 2));
        return lines;
    }

    // Declared first and so destroyed last: the defaults and the log keep their files in this
    // folder.
    QTemporaryDir dir_;
    platform::UserDefaults defaults_{QStringLiteral("test"), dir_.filePath(QStringLiteral("d.json"))};
    platform::NotificationCenter notifications_;
    platform::LocalApplicationActivation activation_;
    QString preferred_ = QStringLiteral("en");
    std::unique_ptr<LogManager> log_;
    std::unique_ptr<LocalizationManager> localization_;
    // One for every view of a test, as the settings scene has.
    std::shared_ptr<SettingsActivation> settingsActivation_;
    ProcessWide<LocalizationManager>::Installation installed_;
    // Borrowed: the window is the view's parent and deletes it, after which this pointer dangles
    // until the next view is assigned.
    SettingsWindowView* view_ = nullptr;
    int alive_ = 0;
    int feedbackRequests_ = 0;
};

TEST_F(SettingsWindowTest, OnlyTheSelectedPageExistsAndARowClickSwitchesAtOnce)
{
    auto w = window();
    w->show();
    EXPECT_EQ(alive_, 1);
    EXPECT_EQ(shownProbe(), SettingsPage::general);
    // QPointer turns null when its widget is destroyed. Comparing addresses would not do, since a
    // new page may be given the address of the old one.
    QPointer<QWidget> alerts;
    view_->sidebarItem(SettingsPage::alerts)->click();
    alerts = view_->pageWidget();
    EXPECT_EQ(view_->selectedPage(), SettingsPage::alerts);
    EXPECT_EQ(alive_, 1) << "General was destroyed before Alerts was built";
    EXPECT_TRUE(view_->sidebarItem(SettingsPage::alerts)->isSelected());
    EXPECT_FALSE(view_->sidebarItem(SettingsPage::general)->isSelected());
    // The detour through General is what makes the view give up the Alerts page, so that the next
    // line has to build another.
    view_->select(SettingsPage::general);
    view_->select(SettingsPage::alerts);
    EXPECT_TRUE(alerts.isNull()) << "coming back builds Alerts afresh";
    EXPECT_NE(view_->pageWidget(), nullptr);
    EXPECT_EQ(alive_, 1);
}

TEST_F(SettingsWindowTest, OpensOnTheFlaggedPageAndClearsEveryFlag)
{
    set(opensettingsonce::kAbout.name);
    set(opensettingsonce::kBattery.name);
    auto w = window(SettingsPage::general);
    EXPECT_EQ(view_->selectedPage(), SettingsPage::general) << "flags apply when the window comes on screen";
    w->show();
    // About is flagged as well, but Battery comes later in the flag order and wins; both are
    // cleared all the same.
    EXPECT_EQ(view_->selectedPage(), SettingsPage::battery);
    EXPECT_EQ(shownProbe(), SettingsPage::battery);
    EXPECT_FALSE(flag(opensettingsonce::kAbout.name));
    EXPECT_FALSE(flag(opensettingsonce::kBattery.name));
}

TEST_F(SettingsWindowTest, ObeysTheNavigationNotificationOnlyWhileOnScreen)
{
    auto w = window();
    SettingsWindowView::navigate(notifications_, SettingsPage::devices);
    EXPECT_EQ(view_->selectedPage(), SettingsPage::general) << "not yet on screen: the notification is lost";
    w->show();
    set(opensettingsonce::kBattery.name);
    set(opensettingsonce::kCharging.name);
    // Both flags were set after the window appeared, so opening has not used them up and only
    // navigation can clear one now.
    SettingsWindowView::navigate(notifications_, SettingsPage::charging);
    EXPECT_EQ(view_->selectedPage(), SettingsPage::charging);
    EXPECT_TRUE(flag(opensettingsonce::kCharging.name));
    // Charging's raw value is "Charging"; its title key names no page here, and neither does a
    // number.
    post(Value(QStringLiteral("Charging Settings")));
    post(Value(std::int64_t{3}));
    EXPECT_EQ(view_->selectedPage(), SettingsPage::charging) << "malformed pages are ignored";
    SettingsWindowView::navigate(notifications_, SettingsPage::battery);
    EXPECT_EQ(view_->selectedPage(), SettingsPage::battery);
    EXPECT_FALSE(flag(opensettingsonce::kBattery.name));
    EXPECT_TRUE(flag(opensettingsonce::kCharging.name)) << "left for the next opening";
    w->hide();
    SettingsWindowView::navigate(notifications_, SettingsPage::about);
    // The hidden window keeps the page it had, so About has not been reached.
    EXPECT_EQ(view_->selectedPage(), SettingsPage::battery);
}

TEST_F(SettingsWindowTest, ALanguageChangeRebuildsEveryTextAndKeepsThePage)
{
    auto w = window();
    w->show();
    view_->select(SettingsPage::energy);
    QPointer<QWidget> before = view_->pageWidget();
    QPointer<SettingsSidebarItem> row = view_->sidebarItem(SettingsPage::energy);
    EXPECT_EQ(row->text(), QStringLiteral("App Usage"));
    EXPECT_EQ(view_->translationFeedbackNudge(), nullptr) << "no nudge in English";

    localization_->setLanguage(AppLanguage::de);
    // No event loop runs in the test, so widgets released with deleteLater() would stay alive
    // without this. The null checks below depend on it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(row.isNull());
    EXPECT_EQ(view_->selectedPage(), SettingsPage::energy);
    EXPECT_EQ(shownProbe(), SettingsPage::energy);
    EXPECT_EQ(alive_, 1);
    EXPECT_NE(view_->sidebarItem(SettingsPage::energy)->text(), QStringLiteral("App Usage"))
        << "looked up again in German";
    // A fatal check, since the nudge is dereferenced further down.
    ASSERT_NE(view_->translationFeedbackNudge(), nullptr);
    EXPECT_EQ(view_->splitter()->handleWidth(), 1) << "the new splitter is thin too";

    view_->translationFeedbackNudge()->show();
    // Despite the variable's name this is a release: the left button caused it and no button is
    // held any more. No press comes before it, so the release alone has to trigger the request.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view_->translationFeedbackNudge(), &press);
    EXPECT_EQ(feedbackRequests_, 1);
}

TEST_F(SettingsWindowTest, IsRegularWhileOnScreenAndAccessoryAfterTheLastWindowCloses)
{
    auto first = window();
    SettingsWindowView* firstView = view_;
    auto second = window();
    // Two views exist by now, but building a view must not change the policy; only showing it
    // does.
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::accessory);
    first->show();
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::regular);
    second->show();
    first->close();
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::regular) << "another settings window is still open";
    second->close();
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::accessory);
    first->show();
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::regular) << "reopening brings the Dock icon back";
    // Destroys the window while it is still visible, without a close() first, so the policy must
    // also be handed back on the destruction path.
    first.reset();
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::accessory) << "a destroyed window hands it back";
    (void)firstView;
    // The log shows changes of state, not single windows. "Appeared" is written when first opens
    // and again when it reopens, but not for second, which joins an open window; "closed" is
    // written when second closes as the last one and when first is destroyed.
    const auto lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         QStringLiteral("⚙️ Settings window appeared: activation policy regular")),
              2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         QStringLiteral("⚙️ Settings window closed: activation policy accessory")),
              2);
}

TEST_F(SettingsWindowTest, SidebarStaysBetweenItsBoundsAndDimsTheIPhoneRowOnIntel)
{
    auto w = std::make_unique<QWidget>();
    SettingsWindowView::Environment env = environment();
    // Has to be set before the view is built, because the environment is moved into it. That is
    // why this test does not use window().
    env.appleSilicon = false;
    view_ = new SettingsWindowView(std::move(env), probes(), w.get());
    view_->resize(900, 650);
    w->resize(900, 650);
    w->show();
    // Two positions lie below the lower bound of 240 and two above the upper bound of 300, so both
    // limits are really pushed against. A size of 0 also asks a QSplitter to collapse the pane,
    // which the sidebar must resist.
    for (const int position : {0, 120, 500, 800}) {
        view_->splitter()->setSizes({position, 900 - position});
        EXPECT_GE(view_->sidebar()->width(), 240) << position;
        EXPECT_LE(view_->sidebar()->width(), 300) << position;
    }
    EXPECT_TRUE(view_->sidebarItem(SettingsPage::iosDevices)->isDimmed());
    EXPECT_FALSE(view_->sidebarItem(SettingsPage::battery)->isDimmed());
    view_->sidebarItem(SettingsPage::iosDevices)->click();
    EXPECT_EQ(view_->selectedPage(), SettingsPage::iosDevices) << "a dimmed row still opens its page";
}

TEST_F(SettingsWindowTest, DebugFlagDimsTheIPhoneRowWhileTheWindowIsOpen)
{
    auto w = window();
    w->show();
    EXPECT_FALSE(view_->sidebarItem(SettingsPage::iosDevices)->isDimmed());
    // The window is neither reopened nor rebuilt by the test, so the view has to follow the change
    // in the defaults by itself.
    defaults_.set(QString::fromLatin1(developersettings::kForceIntelIOSView.name), Value(true));
    EXPECT_TRUE(view_->sidebarItem(SettingsPage::iosDevices)->isDimmed());
}

TEST_F(SettingsWindowTest, FallbackOpensOnTheFlaggedPageAndBuildsAfreshAfterClosing)
{
    StartupSettingsFallbackWindowManager fallback(notifications_, defaults_);
    // The factory gives every new view About as its initial page. Any other page seen on opening
    // must therefore come from a flag.
    fallback.setViewFactory(
        [this](QWidget* window) { return new SettingsWindowView(environment(SettingsPage::about), probes(), window); });
    fallback.show();
    QPointer<QWidget> first = fallback.window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Ambrel Settings"));
    EXPECT_EQ(first->size(), QSize(900, 650));
    EXPECT_EQ(first->minimumSize(), first->maximumSize()) << "not resizable";
    auto* view = first->findChild<SettingsWindowView*>();
    EXPECT_EQ(view->selectedPage(), SettingsPage::about);

    set(opensettingsonce::kDevices.name);
    // The window is already visible, so this is no new appearance: the flag set just before must
    // neither switch the page nor be consumed.
    fallback.show();
    EXPECT_EQ(fallback.window(), first) << "a visible window only comes forward";
    EXPECT_EQ(view->selectedPage(), SettingsPage::about);
    EXPECT_TRUE(flag(opensettingsonce::kDevices.name)) << "kept for the next appearance";

    first->close();
    // The manager lets go of the window as soon as it closes, although the widget itself may live
    // on until the deferred deletion is delivered below.
    EXPECT_EQ(fallback.window(), nullptr);
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::accessory);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the closed window is released, never reused";
    fallback.show();
    ASSERT_NE(fallback.window(), nullptr);
    // The new view starts from About like the first, so Devices proves that the flag kept since
    // the second show() was applied now.
    EXPECT_EQ(fallback.window()->findChild<SettingsWindowView*>()->selectedPage(), SettingsPage::devices);
    EXPECT_FALSE(flag(opensettingsonce::kDevices.name));
    EXPECT_EQ(activation_.activationPolicy(), ActivationPolicy::regular);
}

// The times are reported for the record (first frame of a new window, a page switch); what they time is checked:
// each is one frame that shows one page, built for it, with the one before released.
TEST_F(SettingsWindowTest, ReportsOpenAndSwitchTimes)
{
    // Started before the window is built, so the first figure covers construction, showing and
    // painting.
    QElapsedTimer clock;
    clock.start();
    auto w = window();
    w->show();
    // grab() paints into a pixmap right here, so the time does not depend on when the window
    // system would ask for a frame.
    const QImage opened = w->grab().toImage();
    const qint64 open = clock.nsecsElapsed();
    // A grabbed image is measured in device pixels: at a ratio of 2, a window of 900 by 650 gives
    // 1800 by 1300.
    EXPECT_EQ(opened.size(), w->size() * w->devicePixelRatio());
    EXPECT_EQ(shownProbe(), SettingsPage::general);
    EXPECT_EQ(alive_, 1);

    clock.restart();
    view_->select(SettingsPage::about);
    const QImage switched = w->grab().toImage();
    const qint64 change = clock.nsecsElapsed();
    EXPECT_EQ(shownProbe(), SettingsPage::about);
    EXPECT_EQ(alive_, 1) << "the switch builds one page and releases the other";
    EXPECT_NE(switched, opened) << "the switched page reached the frame";
    std::cout << "settings window open to first frame: " << open / 1000 << " µs; page switch: " << change / 1000
              << " µs\n";
    // The counts are nanoseconds, so dividing by 1000 gives microseconds. A 32-bit int holds about
    // 35 minutes of those, far more than either step takes.
    RecordProperty("openToFirstFrameMicroseconds", static_cast<int>(open / 1000));
    RecordProperty("pageSwitchMicroseconds", static_cast<int>(change / 1000));
}

} // namespace
