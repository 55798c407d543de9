/*
 * Checks the device toast from its text rules up to its painted picture. Free functions are tested
 * first, for the percent line, the symbol choice and the fitting of the name; the fixture then
 * builds toasts on a manual scheduler, so entry, hover and exit are read at exact moments without
 * waiting. Exit requests travel through the shared ToastManager: a latch, hasTriggeredExit, is set
 * before shouldExit is published, the toast reacts to the published change, and its callback
 * raises a counter 280 ms later. The last tests put the toast in a ToastPanel and compare rendered
 * images.
 */
#include "MotionChecks.h"
#include "support/AnimationTestClock.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/PictureChecks.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/overlays/DeviceToast.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/ToastManager.h"
#include "ui/overlays/ToastPanel.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace kit;

namespace {

using namespace std::chrono_literals;

TEST(DeviceToastRules, ThePercentLineFollowsTheAlertType)
{
    EXPECT_EQ(deviceToastPercentText(AlertType::lowBattery, 7), QStringLiteral("7% Remaining"));
    EXPECT_EQ(deviceToastPercentText(AlertType::charged, 100), QStringLiteral("100% Charged"));
}

TEST(DeviceToastRules, TheSymbolIsTheFirstDrawableCandidateElseAFullBattery)
{
    // A name that cannot be drawn is skipped, not returned. An empty list and a list with nothing
    // drawable both end at battery.100, while the third case passes over the missing name and
    // stops at keyboard, so xmark is never reached.
    const SymbolName missing = SymbolName::fromString(QStringLiteral("no.such.symbol"));
    EXPECT_EQ(resolveDeviceSymbol({}), "battery.100"_sym);
    EXPECT_EQ(resolveDeviceSymbol({missing}), "battery.100"_sym);
    EXPECT_EQ(resolveDeviceSymbol({missing, "keyboard"_sym, "xmark"_sym}), "keyboard"_sym);
}

TEST(DeviceToastRules, ALongNameShrinksToThreeQuartersBeforeItIsCutAtTheTail)
{
    // The width comes from the toast's own geometry, so the cases below follow a layout change.
    // Widths are measured with the installed system font, which is why the middle case checks its
    // own preconditions first.
    const qreal width = deviceToastGeometry().textColumn.width();
    const qreal full = systemFont(20, FontWeight::bold).pointSizeF();
    const DeviceToastNameLine shortName = fitDeviceName(QStringLiteral("Mouse"), width);
    EXPECT_EQ(shortName.text, QStringLiteral("Mouse"));
    EXPECT_DOUBLE_EQ(shortName.font.pointSizeF(), full);

    const QString longer = QStringLiteral("Ines's Magic Keyboard");
    const qreal natural = QFontMetricsF(systemFont(20, FontWeight::bold)).horizontalAdvance(longer);
    // The name has to be too wide at full size yet fit with some slack at three quarters. With a
    // column of 200, for example, its natural width must lie above 200 and below about 253, since
    // 253 * 0.75 is just under 200 * 0.95. Outside that range the shrink-only path would not be
    // what is tested.
    ASSERT_GT(natural, width);
    ASSERT_LT(natural * 0.75, width * 0.95) << "the case needs a name that fits once shrunk";
    const DeviceToastNameLine shrunk = fitDeviceName(longer, width);
    EXPECT_LT(shrunk.font.pointSizeF(), full);
    EXPECT_GE(shrunk.font.pointSizeF(), full * 0.75);
    EXPECT_EQ(shrunk.text, longer) << "shrunk, not cut";

    const DeviceToastNameLine cut =
        fitDeviceName(QStringLiteral("Jonathan's Magic Keyboard with Touch ID and Numeric Keypad"), width);
    // Shrinking stops at 0.75 of the full size: a 20 point font goes no lower than 15. What still
    // does not fit loses its tail to an ellipsis, U+2026, and the cut text is measured again in
    // the shrunk font, ellipsis included.
    EXPECT_DOUBLE_EQ(cut.font.pointSizeF(), full * 0.75);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_LE(QFontMetricsF(cut.font).horizontalAdvance(cut.text), width);
}

// Members are built from top to bottom and destroyed in reverse. The scheduler, defaults and log
// must therefore stay above the context that is built from them, and the manager and counter
// outlive the toasts, which are locals of the test bodies.
class DeviceToastTest : public ::testing::Test {
protected:
    static DeviceToastContent sample(AlertType type = AlertType::lowBattery, std::int64_t percent = 12,
                                     bool centered = false)
    {
        DeviceToastContent content;
        content.device.id = QStringLiteral("earbuds");
        content.device.name = QStringLiteral("Ines's AirPods Pro");
        content.device.kind = DeviceKind::airpodsPro;
        // The same percent goes into the left battery slot and into displayPercent, so a test that
        // passes 7 gets content that agrees with itself.
        content.device.batteries = {{BluetoothBattery::Slot::left, static_cast<int>(percent), false, false}};
        content.displayPercent = percent;
        content.alertType = type;
        content.alertColor =
            systemColor(type == AlertType::charged ? SystemColor::green : SystemColor::red, ColorScheme::dark);
        content.isCentered = centered;
        return content;
    }
    std::unique_ptr<DeviceToast> make(const DeviceToastContent& content)
    {
        // The callback captures the fixture and only counts. A second dismissal thus shows up as 2
        // instead of being hidden by a flag.
        return std::make_unique<DeviceToast>(context, content, manager, [this] { ++dismissals; });
    }
    // On screen, where it moves: the entry runs as it comes up.
    std::unique_ptr<DeviceToast> shown(const DeviceToastContent& content)
    {
        auto toast = make(content);
        toast->show();
        return toast;
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    OverlayContext context{scheduler, defaults, log, {}};
    ToastManager manager;
    int dismissals = 0;
};

TEST_F(DeviceToastTest, ShowsTheDevicesNameItsPercentAndItsKindsSymbol)
{
    const auto toast = make(sample(AlertType::lowBattery, 7));
    EXPECT_EQ(toast->percentText(), QStringLiteral("7% Remaining"));
    EXPECT_EQ(toast->symbolName(), "airpods.pro"_sym);
    EXPECT_EQ(toast->sizeHint(), QSize(340, 90));
}

TEST_F(DeviceToastTest, TheSizeSettingScalesTheToastAndIsFollowedWhileShown)
{
    const struct {
        const char* stored;
        // The stored text must match a known size exactly: the empty string and the lower-case
        // "larger" both give 1.0.
        double factor;
    } cases[] = {{"Larger", 1.15}, {"Extra Small", 0.7}, {"", 1.0}, {"larger", 1.0}};
    for (const auto& c : cases) {
        defaults.set(QStringLiteral("notificationScale"), platform::Value(QString::fromUtf8(c.stored)));
        EXPECT_DOUBLE_EQ(make(sample())->scaleFactor(), c.factor) << c.stored;
    }
    // This toast is built while "Extra Small" and the other cases are already past, and the
    // setting changes afterwards. Getting 0.85 shows that the factor is not frozen at
    // construction.
    const auto toast = make(sample());
    defaults.set(QStringLiteral("notificationScale"), platform::Value(QStringLiteral("Smaller")));
    EXPECT_DOUBLE_EQ(toast->scaleFactor(), 0.85);
}

TEST_F(DeviceToastTest, TheExitRunsOnceAndDismissesTwentyEightHundredthsOfASecondLater)
{
    const auto toast = make(sample());
    // The test plays the presenter's part and keeps its order: latch first, then publish. The
    // toast starts its exit on the second call.
    manager.hasTriggeredExit = true;
    manager.setShouldExit(true);
    EXPECT_TRUE(toast->isExiting());

    clock.advance(279ms);
    EXPECT_EQ(dismissals, 0);
    toast->requestClose(); // a click during the exit
    // Going through false makes the second true a real change, so the toast hears about the exit
    // again with 1 ms left. If that restarted the delay, the dismissal would move from 280 ms to
    // 559 ms and the check after the next step would fail.
    manager.setShouldExit(false);
    manager.setShouldExit(true); // published again
    clock.advance(1ms);
    EXPECT_EQ(dismissals, 1);
    // A further second is long enough for a duplicate callback from the repeated requests to
    // arrive, and the empty timer list shows that none is still waiting.
    clock.advance(1s);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(DeviceToastTest, TheCloseControlLatchesTheRequestBeforeAskingForTheExit)
{
    const auto toast = make(sample());
    bool latchedFirst = false;
    // The probe samples the latch at the moment the change is published. Reading it after
    // requestClose() returned would give true for either order and prove nothing.
    QObject::connect(&manager, &ToastManager::shouldExitChanged,
                     [&](bool) { latchedFirst = manager.hasTriggeredExit; });
    toast->requestClose();
    EXPECT_TRUE(latchedFirst);
    EXPECT_TRUE(manager.shouldExit());
    EXPECT_TRUE(toast->isExiting()) << "the change handler starts the exit";
    clock.advance(280ms);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(DeviceToastTest, AfterThePresentersRequestTheCloseControlChangesNothing)
{
    const auto toast = make(sample());
    manager.hasTriggeredExit = true; // the auto-dismiss latched, its shouldExit not yet published
    // A latch that is already set means someone else owns the exit, so the close request returns
    // without publishing. The toast stays as it is until the owner sets shouldExit.
    toast->requestClose();
    EXPECT_FALSE(manager.shouldExit());
    EXPECT_FALSE(toast->isExiting());
}

TEST_F(DeviceToastTest, ARequestMadeBeforeTheViewExistedIsNotReplayed)
{
    manager.hasTriggeredExit = true;
    manager.setShouldExit(true);
    // The toast reacts to changes of shouldExit, not to its value at construction. A manager still
    // holding true from an earlier request therefore does not dismiss a new toast as it appears.
    const auto toast = make(sample());
    EXPECT_FALSE(toast->isExiting());
    clock.advance(1s);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(DeviceToastTest, HoverShowsTheCloseControlButNotDuringTheExit)
{
    const auto toast = shown(sample());
    // The entry has to finish first, so that the values read below come from the hover alone.
    clock.settle();
    toast->setHovering(true);
    EXPECT_TRUE(toast->isHovering());
    clock.settle();
    EXPECT_DOUBLE_EQ(toast->closeControl.opacity, 1.0);
    EXPECT_DOUBLE_EQ(toast->closeControl.scale, 1.0);
    toast->setHovering(false);
    EXPECT_FALSE(toast->isHovering());
    clock.settle();
    EXPECT_DOUBLE_EQ(toast->closeControl.opacity, 0.0);
    EXPECT_DOUBLE_EQ(toast->closeControl.scale, 0.8);

    toast->requestClose();
    // The order matters: once the exit has begun, setHovering(true) must leave both the hover
    // state and the close control unchanged.
    toast->setHovering(true);
    EXPECT_FALSE(toast->isHovering());
    EXPECT_FALSE(toast->closeControl.isShown()) << "hover is ignored while exiting";
}

TEST_F(DeviceToastTest, TheEntryStartsAboveOrSmallAndTheCentredOneSettlesAfterAThirdOfASecond)
{
    const auto top = shown(sample());
    EXPECT_DOUBLE_EQ(top->slideOffset, -150);
    EXPECT_DOUBLE_EQ(top->animationScale, 0.85);
    EXPECT_DOUBLE_EQ(top->animationOpacity, 0);
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "the top entry needs no delayed step";
    // One spring drives offset, scale and opacity together, so the three values below are taken
    // from the same curve at the same 100 ms.
    const AnimationCurve drop = AnimationCurve::spring(0.5, 0.75);
    clock.advance(100ms);
    EXPECT_NEAR(top->slideOffset, along(drop, -150, 0, 100ms), kMotionTolerance);
    EXPECT_NEAR(top->animationScale, along(drop, 0.85, 1.0, 100ms), kMotionTolerance);
    EXPECT_NEAR(top->animationOpacity, along(drop, 0, 1, 100ms), kMotionTolerance);

    const auto centred = shown(sample(AlertType::lowBattery, 12, true));
    EXPECT_DOUBLE_EQ(centred->slideOffset, 0);
    EXPECT_DOUBLE_EQ(centred->animationScale, 0.7);
    clock.advance(100ms);
    // The centred entry has two steps. It first springs from 0.7 towards an overshoot of 1.08, and
    // 300 ms after the start a second, quicker spring takes it to 1.0.
    EXPECT_NEAR(centred->animationScale, along(AnimationCurve::spring(0.6, 0.75), 0.7, 1.08, 100ms), kMotionTolerance);
    clock.advance(200ms);
    // 100 ms plus 200 ms lands exactly on the start of the settle. The scale at this instant is
    // that spring's starting value, because the first spring is cut short wherever it happens to
    // be.
    const double from = centred->animationScale;
    clock.advance(100ms);
    EXPECT_NEAR(centred->animationScale, along(AnimationCurve::spring(0.4, 0.8), from, 1.0, 100ms), kMotionTolerance)
        << "the settle, 0.3 s after the entrance";
    clock.settle();
    EXPECT_DOUBLE_EQ(centred->animationScale, 1.0);
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "nothing ticks or waits once the entry is done";
}

TEST_F(DeviceToastTest, InAPanelTheToastKeepsItsPlaceAndSpreadsOverThePanelForItsMotion)
{
    ToastPanel panel;
    auto* toast = new DeviceToast(context, sample(), manager, [] {});
    panel.setView(toast, ToastPanel::kViewMargins);
    // Margins of 60 left, right and below and 160 above give 60 + 340 + 60 = 460 by 160 + 90 + 60
    // = 310. The tall top margin leaves room for the entry's offset of -150, which would otherwise
    // be clipped by the panel.
    EXPECT_EQ(panel.fittingSize(), QSize(460, 310));
    panel.resize(panel.fittingSize());
    panel.show();
    EXPECT_EQ(toast->geometry(), panel.rect());
    EXPECT_EQ(toast->toastFrame(), QRectF(60, 160, 340, 90));
}

// Review shots: the toast at rest in its panel, over a desktop.
// At rest over a desktop gradient: the panel draws its toast over much of the desktop, the low and charged toasts
// differ, and the hovered one differs from the resting low one (its close button and hover light).
TEST_F(DeviceToastTest, PictureShowsEachToastOverTheDesktop)
{
    const struct {
        const char* file;
        DeviceToastContent content;
        bool hovered;
    } shots[] = {
        {"toast-device-low.png", sample(AlertType::lowBattery, 12), false},
        {"toast-device-charged.png", sample(AlertType::charged, 100), false},
        {"toast-device-hover.png", sample(AlertType::lowBattery, 25), true},
    };
    std::vector<QImage> pictures;
    for (const auto& shot : shots) {
        // Each picture gets its own manager and panel, so no exit state or hover carries over to
        // the next one.
        ToastManager own;
        ToastPanel panel;
        auto* toast = new DeviceToast(context, shot.content, own, [] {});
        panel.setView(toast, ToastPanel::kViewMargins);
        panel.resize(panel.fittingSize());
        panel.show();
        // At rest: the entry's end values, without running its motion.
        toast->slideOffset.set(0);
        toast->animationScale.set(1);
        toast->animationOpacity.set(1);
        if (shot.hovered) {
            toast->setHovering(true);
            toast->hoverAmount.set(1);
            toast->closeControl.opacity.set(1);
            toast->closeControl.scale.set(1);
        }
        // Twice the panel's size at a pixel ratio of 2 keeps the layout in logical units: 460 by
        // 310 becomes 920 by 620 pixels.
        QPixmap own2x(panel.size() * 2);
        own2x.setDevicePixelRatio(2);
        own2x.fill(Qt::transparent);
        // DrawChildren alone leaves out the panel's own background, so the pixels around the toast
        // stay transparent and the desktop shows through.
        panel.render(&own2x, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage desktopOnly(own2x.size(), QImage::Format_ARGB32_Premultiplied);
        desktopOnly.setDevicePixelRatio(2);
        QImage picture(own2x.size(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        QPainter painter(&picture);
        QLinearGradient desktop(0, 0, panel.width(), panel.height());
        desktop.setColorAt(0, QColor(0x6D, 0x8F, 0xB8));
        desktop.setColorAt(1, QColor(0xC9, 0xA8, 0x8E));
        // The opaque gradient covers the whole image, which matters because a new QImage starts
        // with undefined pixels. Both images get the same gradient, so they can differ only where
        // the panel painted.
        painter.fillRect(QRectF(QPointF(), QSizeF(panel.size())), desktop);
        QPainter(&desktopOnly).fillRect(QRectF(QPointF(), QSizeF(panel.size())), desktop);
        painter.drawPixmap(0, 0, own2x);
        painter.end();
        // The toast's frame is 340 * 90 = 30600 of 460 * 310 = 142600 units, about 21 percent of
        // the picture. The limit of 15 percent leaves room for pixels that hardly change but fails
        // if the toast is not drawn.
        EXPECT_GT(differingShare(picture, desktopOnly), 0.15) << shot.file;
        pictures.push_back(picture);
    }
    EXPECT_GT(differingShare(pictures[0], pictures[1]), 0.01) << "low and charged look alike";
    EXPECT_GT(differingShare(pictures[0], pictures[2]), 0.001) << "hovering shows nothing";
}

} // namespace
