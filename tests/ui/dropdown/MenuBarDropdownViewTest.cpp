/*
 * Hosts the complete dropdown in a popup window over services on the fake Mac and checks its
 * sections, height, scrolling, key handling and picture. PanelEnvironment starts the services and
 * gathers them into the environment the view is built from; the fixture opens the view and sizes
 * the window to the height it asks for. Tests then change a service, a default or an environment
 * value and look again. Qt events are pumped by settle(), but timed behaviour moves only with the
 * manual scheduler.
 */
#include "ui/dropdown/MenuBarDropdownView.h"
#include "charging/ChargingHarness.h"
#include "charging/LowPowerModeController.h"
#include "charging/PrivilegedPmset.h"
#include "energy/EnergySamplerService.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePrivilegedRunner.h"
#include "foundation/DisplayBrightness.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/LocalizationManager.h"
#include "platform/BackgroundWork.h"
#include "platform/HapticFeedback.h"
#include "support/DeviceServiceFixture.h"
#include "support/PictureChecks.h"
#include "ui/devices/ConnectedDevicesSection.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"
#include "ui/dropdown/NoBatteryHeaderView.h"
#include "ui/dropdown/ReorderableMenuBarSections.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/whatsnew/TranslationFeedbackManager.h"

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

using namespace devices;
using namespace energy;
using namespace foundation;
using namespace battery;
using namespace whatsnew;
using namespace kit;
using namespace charging;
using namespace dropdown;
using namespace devicesui;

namespace {

// An energy sampler whose availability the test sets.
class SwitchableEnergySampler final : public EnergySamplerService {
public:
    // Both overrides are empty, so no sampling can change the availability behind the test's back;
    // it calls setAvailable() directly, through the using declaration.
    void start(BatteryService&) override {}
    void sampleNow() override {}
    using EnergySamplerService::setAvailable;
};

// The dropdown's environment over a real battery and charging service on the fake Mac, the device service without
// sources, and a main screen whose visible height the test picks.
class PanelEnvironment {
public:
    PanelEnvironment()
    {
        // The harness has to start first: the controller and the environment below dereference
        // services that exist only afterwards. That is why these members are pointers filled in
        // here and not initialised in place.
        h.start();
        controller = std::make_unique<LowPowerModeController>(LowPowerModeController::Dependencies{
            *h.service, pmset, brightness, *h.mac.defaults, h.mac.scheduler, work, *h.mac.logger});
        localization = std::make_unique<LocalizationManager>(*h.mac.defaults, *h.mac.logger,
                                                             [] { return QStringList{QStringLiteral("en-US")}; });
        feedback = std::make_unique<TranslationFeedbackManager>(*localization, *h.mac.defaults, h.mac.scheduler);
        DropdownActions actions;
        // This callback and the next read the fields when called, so a test can change them after
        // construction. An empty visibleHeight stands for having no main screen.
        actions.preferredScrollerStyle = [this] { return scrollerStyle; };
        actions.mainScreenVisibleFrame = [this]() -> std::optional<QRect> {
            return visibleHeight ? std::optional(QRect(0, 24, 1440, *visibleHeight)) : std::nullopt;
        };
        actions.shortVersion = [] { return std::optional(QStringLiteral("1.6.2")); };
        env = std::make_unique<DropdownEnvironment>(DropdownEnvironment{
            *h.battery, *h.service, *controller, bluetooth, energy, *feedback, *localization, *h.mac.defaults,
            h.notifications, h.mac.scheduler, haptics, *h.mac.logger, std::move(actions)});
    }
    // The environment is built from the services and goes before them.
    ~PanelEnvironment() { env.reset(); }

    ChargingHarness h;
    FakeDisplays displays;
    DisplayBrightness brightness{displays, *h.mac.logger};
    platform::BackgroundWork work{h.mac.scheduler}; // after what its brightness calls use
    FakePrivilegedRunner runner;
    PrivilegedPmset pmset{runner};
    std::unique_ptr<LowPowerModeController> controller;
    DeviceServiceFixture devices{*h.mac.defaults, h.mac.scheduler, *h.mac.logger};
    BluetoothDeviceService& bluetooth = devices.service;
    SwitchableEnergySampler energy;
    platform::NoHapticFeedback haptics;
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<TranslationFeedbackManager> feedback;
    platform::ScrollerStyle scrollerStyle = platform::ScrollerStyle::overlay;
    std::optional<int> visibleHeight = 875;
    std::unique_ptr<DropdownEnvironment> env;
};

class MenuBarDropdownViewTest : public ::testing::Test {
protected:
    // The view in a popup window, as the panel hosts it, laid out and measured.
    MenuBarDropdownView& open()
    {
        // Calling open() again replaces the window and deletes the earlier view with it, so
        // references from a previous call must not be used any more.
        window = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MenuBarDropdownView(*e.env, window.get());
        layout->addWidget(view);
        // Shown, as the open panel is: a hidden view follows no service.
        window->show();
        settle();
        return *view;
    }
    // The first pass lets pending changes reach the layout, so that targetHeight() is current; the
    // second delivers the resize it led to. The manual scheduler is left alone.
    void settle()
    {
        QApplication::processEvents();
        window->resize(MenuBarDropdownView::kWidth, static_cast<int>(view->targetHeight()));
        QApplication::processEvents();
    }
    void setDeveloperMode(bool on)
    {
        e.h.mac.defaults->set(QString::fromLatin1(MenuBarDropdownView::kDeveloperModeVisible.name),
                              platform::Value(on));
    }

    // Declared first so that it is destroyed last, after the window and the view that follow its
    // services.
    PanelEnvironment e;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link; it is never deleted here.
    MenuBarDropdownView* view = nullptr;
};

// The energy list is absent until the sampler is available, then takes its place between the other
// two. The second check runs without settle(), so the view has to react within the setAvailable()
// call.
TEST_F(MenuBarDropdownViewTest, AMacWithABatteryShowsTheBatteryHeaderAndItsSection)
{
    MenuBarDropdownView& v = open();
    EXPECT_TRUE(qobject_cast<MenuBarBatteryStatusHeaderView*>(v.header()));
    EXPECT_FALSE(v.devicesFirst());
    EXPECT_EQ(v.sections()->orderedVisible(),
              (std::vector{MenuBarSection::batteryInfo, MenuBarSection::connectedDevices}));

    // The sampler coming up adds its list without reopening.
    e.energy.setAvailable(true);
    EXPECT_EQ(v.sections()->orderedVisible(),
              (std::vector{MenuBarSection::batteryInfo, MenuBarSection::energyApps, MenuBarSection::connectedDevices}));
    EXPECT_EQ(v.appVersion(), QStringLiteral("1.6.2"));
}

// The view opens with a battery and loses it while on show, so the header is exchanged in a live
// view and not merely chosen at construction.
TEST_F(MenuBarDropdownViewTest, ADesktopMacGetsTheDesktopHeaderWithDevicesFirst)
{
    MenuBarDropdownView& v = open();
    e.energy.setAvailable(true);
    e.h.battery->setSimulateNoBattery(true);
    settle();

    EXPECT_TRUE(qobject_cast<NoBatteryHeaderView*>(v.header()));
    EXPECT_EQ(v.header()->parentWidget(), v.scrollContent());
    // The replaced header must be gone from the content, not just hidden behind the new one.
    EXPECT_EQ(v.scrollContent()->findChildren<MenuBarBatteryStatusHeaderView*>().size(), 0);
    EXPECT_TRUE(v.devicesFirst());
    EXPECT_EQ(v.sections()->orderedVisible(),
              (std::vector{MenuBarSection::connectedDevices, MenuBarSection::energyApps}));
    // This pointer is used again after the battery returns, so the section widget has to survive
    // the switch and only change its expansion setting.
    auto* devices =
        qobject_cast<ConnectedDevicesSection*>(v.sections()->sectionWidget(MenuBarSection::connectedDevices));
    ASSERT_TRUE(devices);
    EXPECT_TRUE(devices->expansion().autoExpandOnDesktop);

    // Back on a battery, the devices section no longer expands by itself.
    e.h.battery->setSimulateNoBattery(false);
    EXPECT_TRUE(qobject_cast<MenuBarBatteryStatusHeaderView*>(v.header()));
    EXPECT_FALSE(devices->expansion().autoExpandOnDesktop);
}

TEST_F(MenuBarDropdownViewTest, MonitoringOffWithNoDevicesLeavesHeaderAndRows)
{
    e.h.battery->setSimulateNoBattery(true);
    MenuBarDropdownView& v = open();
    // With no battery and the sampler never made available, devices are the only section left;
    // disabling the service removes that too.
    e.bluetooth.setIsEnabled(false);
    EXPECT_TRUE(v.visibleSections().empty());
    EXPECT_TRUE(v.sections()->orderedVisible().empty());
    // isVisibleTo() tells whether the widget would show along with the window, so the result
    // depends on the view's own hiding and not on the state of the screen.
    EXPECT_TRUE(v.header()->isVisibleTo(window.get()));
    EXPECT_TRUE(v.menuRowsCard()->isVisibleTo(window.get()));
}

TEST_F(MenuBarDropdownViewTest, WithoutTheDeveloperToolsTheFlagShowsNothing)
{
    // No section factory: a build without the tools.
    MenuBarDropdownView& v = open();
    setDeveloperMode(true);
    settle();
    EXPECT_EQ(v.developerSection(), nullptr);
}

TEST_F(MenuBarDropdownViewTest, DeveloperModeAddsItsSectionBelowTheRowsWhileOpen)
{
    if (!developersettings::kDeveloperToolsBuiltIn) GTEST_SKIP() << "without the developer tools the flag reads off";
    int built = 0;
    // The factory counts its calls, to tell a section that was kept from one built again.
    e.env->developerSection = [&built](QWidget* parent) {
        ++built;
        auto* section = new QWidget(parent);
        section->setFixedHeight(368);
        return section;
    };
    MenuBarDropdownView& v = open();
    EXPECT_EQ(v.developerSection(), nullptr);
    const double before = v.measuredContentHeight();

    setDeveloperMode(true);
    settle();
    ASSERT_NE(v.developerSection(), nullptr);
    EXPECT_GT(v.developerSection()->y(), v.menuRowsCard()->geometry().bottom());
    EXPECT_GT(v.measuredContentHeight(), before);

    setDeveloperMode(false);
    settle();
    EXPECT_EQ(v.developerSection(), nullptr);
    // Equality with the first height shows that the hidden section leaves no gap or spacing
    // behind.
    EXPECT_DOUBLE_EQ(v.measuredContentHeight(), before);

    // Kept while the view lives, so its test settings do too.
    setDeveloperMode(true);
    settle();
    EXPECT_NE(v.developerSection(), nullptr);
    // The accessor gave null while the flag was off, yet the factory ran just once: the widget was
    // kept and brought back.
    EXPECT_EQ(built, 1);
}

TEST_F(MenuBarDropdownViewTest, TheHeightFollowsTheMeasuredContentWithinTheScreen)
{
    MenuBarDropdownView& v = open();
    const int contentHeight = v.scrollContent()->heightForWidth(MenuBarDropdownView::kWidth);
    EXPECT_DOUBLE_EQ(v.measuredContentHeight(), contentHeight);
    // The upper bound is the visible height less 20, here 875 - 20 = 855. Content of 300 would
    // give 360 and content of 1000 would give 855.
    EXPECT_DOUBLE_EQ(v.targetHeight(), std::clamp<double>(contentHeight, 360, 855));
    EXPECT_EQ(v.scrollContent()->width(), 320);

    // Growing content raises the target, up to the screen's cap, and tells the host.
    std::vector<double> published;
    QObject::connect(&v, &MenuBarDropdownView::targetHeightChanged, [&](double h) { published.push_back(h); });
    // Assigning this field notifies nobody; the steps that follow bring the view to the new cap,
    // 400 - 20 = 380.
    e.visibleHeight = 400;
    setDeveloperMode(true);
    settle();
    EXPECT_DOUBLE_EQ(v.targetHeight(), 380);
    // One entry means that the host heard of the change once, with the final value and no
    // intermediate heights.
    EXPECT_EQ(published, std::vector<double>{380});
    // The content keeps its full height when the target is capped, and the scroll area makes up
    // the difference.
    EXPECT_GT(v.scrollContent()->height(), v.scrollArea()->viewport()->height());
}

TEST_F(MenuBarDropdownViewTest, OverlayScrollBarShowsWhileScrollingAndHidesAfter)
{
    // A low screen, set before opening, makes the content overflow; without that there would be
    // nothing to scroll.
    e.visibleHeight = 400;
    MenuBarDropdownView& v = open();
    window->show();
    settle();
    QWidget* scroller = v.findChild<QWidget*>(QStringLiteral("overlayScroller"));
    ASSERT_TRUE(scroller);
    // Qt's own bar stays off in this style, since the overlay is a separate widget laid along the
    // viewport's right edge.
    EXPECT_EQ(v.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(scroller->isVisible());

    v.scrollArea()->verticalScrollBar()->setValue(40);
    EXPECT_TRUE(scroller->isVisible());
    EXPECT_EQ(scroller->geometry().right(), v.scrollArea()->viewport()->geometry().right());
    // The second scroll comes 900 ms after the first and starts the wait again. At 1800 ms the bar
    // is 900 ms past the last scroll and still visible; 100 ms later the full second is over and
    // it hides.
    e.h.mac.scheduler.advance(std::chrono::milliseconds(900));
    v.scrollArea()->verticalScrollBar()->setValue(80);
    e.h.mac.scheduler.advance(std::chrono::milliseconds(900));
    EXPECT_TRUE(scroller->isVisible());
    e.h.mac.scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(scroller->isVisible());
    window->close();
}

// The legacy bar takes 16 of the 320 points, leaving 304 for the content, while the view itself
// keeps its width.
TEST_F(MenuBarDropdownViewTest, LegacyScrollBarsNarrowTheContentTo304)
{
    e.scrollerStyle = platform::ScrollerStyle::legacy;
    MenuBarDropdownView& v = open();
    EXPECT_EQ(v.scrollContent()->width(), 304);
    EXPECT_EQ(v.width(), 320);
}

TEST_F(MenuBarDropdownViewTest, AppearingTellsTheDevicesAndListensForKeysOnce)
{
    int posted = 0;
    const platform::ObserverToken token =
        e.h.notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleBatteryInfo), nullptr,
                                      [&](const platform::Notification&) { ++posted; });
    MenuBarDropdownView& v = open();
    window->show();
    // The key checks need the window to be the active popup, as it is for an open dropdown.
    ASSERT_EQ(QApplication::activePopupWidget(), window.get());
    const auto pressI = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
        QApplication::sendEvent(&v, &press);
    };

    v.dropdownDidAppear();
    // Appearing twice must not install a second key monitor; with two, the single press below
    // would count 2.
    v.dropdownDidAppear();
    EXPECT_TRUE(e.bluetooth.menuBarVisible());
    pressI();
    EXPECT_EQ(posted, 1);

    // A single disappearance undoes both appearances, so the calls are not counted or paired.
    v.dropdownDidDisappear();
    EXPECT_FALSE(e.bluetooth.menuBarVisible());
    EXPECT_FALSE(v.isKeyMonitorInstalled());
    pressI();
    EXPECT_EQ(posted, 1);

    // Disappearing again when already gone must change nothing, and the view must still be able to
    // appear afterwards.
    v.dropdownDidDisappear();
    EXPECT_FALSE(e.bluetooth.menuBarVisible());

    v.dropdownDidAppear();
    pressI();
    EXPECT_EQ(posted, 2);
    window->close();
}

// The whole dropdown with energy available: at least 360 points tall, with something drawn in every band of it, and
// dark in the dark appearance.
TEST_F(MenuBarDropdownViewTest, PictureShowsTheWholeDropdownInEitherAppearance)
{
    e.energy.setAvailable(true);
    double lightness[2] = {};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MenuBarDropdownView& v = open();
        setWindowColorScheme(window.get(), scheme);
        // The height is settled once for the new scheme and again after show(), so the picture
        // below takes the final window size.
        settle();
        window->show();
        settle();
        const QColor backdrop = scheme == ColorScheme::light ? QColor(0xC8, 0xD4, 0xE4) : QColor(0x1E, 0x24, 0x30);
        QImage picture(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(backdrop);
        // DrawChildren alone leaves out the window's own background, so the backdrop filled in
        // above stays behind translucent parts.
        window->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_GE(v.height(), 360);
        // Every horizontal band of the view carries something drawn over the material (as its left edge shows it
        // halfway down): no section was left blank.
        const QColor material = picture.pixelColor(8, picture.height() / 2);
        const int bands = 4;
        for (int band = 0; band < bands; ++band) {
            // Multiplying before dividing spreads the bands over the whole height. At 1502 pixels
            // the tops are 0, 375, 751 and 1126, each band 375 high, so rounding skips no more
            // than single rows.
            const QRect area(0, picture.height() * band / bands, picture.width(), picture.height() / bands);
            EXPECT_GT(inkShare(picture.copy(area), material), 0.03) << "band " << band;
        }
        // The comparison serves as the index: 0 for light, 1 for dark.
        lightness[scheme == ColorScheme::dark] = meanLightness(picture);
        window->close();
    }
    // The backdrops differ too, so the margin of 60 asks for a clear drop in mean lightness, not
    // just a slightly darker picture.
    EXPECT_LT(lightness[1], lightness[0] - 60);
}

} // namespace
