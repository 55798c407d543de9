/*
 * Tests the dropdown's popup from its placement to its pixels: where it opens, how it follows the
 * height of its content, how it closes, and what it paints and keeps. The first group drives a
 * bare MenuBarExtraWindow with a blank content widget, opened and closed by clicks on a small
 * strip. The second puts the real view into that window over a test environment whose scheduler is
 * advanced by hand. The picture tests need the panel open before they render it, and compare the
 * result with a reference image or the desktop colour.
 */
#include "ui/dropdown/DropdownPanel.h"

#include "DropdownTestEnvironment.h"
#include "foundation/KeyboardShortcut.h"
#include "support/PictureChecks.h"
#include "ui/devices/DeviceRowView.h"
#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"
#include "ui/dropdown/MenuBarDropdownView.h"
#include "ui/kit/SectionDisclosureChevron.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/WhileShown.h"

#include <QtGui/QBackingStore>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace devices;
using namespace foundation;
using namespace kit;
using namespace dropdown;
using namespace devicesui;

namespace {

struct PlacementCase {
    const char* name;
    QRect anchor;
    QRect screen;
    QPoint expected;
};

// The top is the item's lower edge plus 5, so 24 gives 29, and the left edge is kept 6 away from
// the screen's sides. An item at 1400 would put the right edge at 1720 on a screen 1512 wide, so
// the window moves to 1512 - 320 - 6 = 1186. The tray icon at 950 has no room below it, so the
// window goes above, at 950 - 5 - 400 = 545. An empty screen rectangle turns all of this clamping
// off.
TEST(MenuBarExtraWindowPlacement, LeftEdgeAtTheItemKeptOnItsScreen)
{
    const QSize size(320, 400);
    const QRect screen(0, 0, 1512, 982);
    const PlacementCase cases[] = {
        {"below the item, left edges aligned", QRect(900, 0, 30, 24), screen, QPoint(900, 29)},
        {"near the right edge: pushed left to stay on screen", QRect(1400, 0, 30, 24), screen, QPoint(1186, 29)},
        {"near the left edge: kept off it", QRect(2, 0, 30, 24), screen, QPoint(6, 29)},
        {"a second screen to the right", QRect(1600, 0, 30, 24), QRect(1512, 0, 1920, 1080), QPoint(1600, 29)},
        {"a tray at the bottom: above the icon", QRect(900, 950, 30, 32), screen, QPoint(900, 545)},
        {"no screen: only below", QRect(1400, 0, 30, 24), QRect(), QPoint(1400, 29)},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(MenuBarExtraWindow::positionBelow(c.anchor, size, c.screen), c.expected) << c.name;
}

// The bar with the status item: a press and a release on the item is its click, as the menu-bar strip does it.
class StatusStrip final : public QWidget {
public:
    // Frameless and at the origin, so local and global coordinates are the same and item() can be
    // passed to openBelow as it is.
    StatusStrip() : QWidget(nullptr, Qt::FramelessWindowHint) { setGeometry(0, 0, 800, 24); }

    QRect item() const { return {300, 0, 30, 24}; }
    QPoint itemCenter() const { return item().center(); }

    std::function<void()> onClick;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // Remembers whether the press began on the item. When the press went to the popup instead,
        // this stays false and the release that follows is no click.
        pressed_ = item().contains(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The flag is cleared first, wherever the release lands, so no old press is left over when
        // onClick runs or at the next release.
        if (std::exchange(pressed_, false) && item().contains(event->position().toPoint()) && onClick) onClick();
    }

private:
    bool pressed_ = false;
};

class MenuBarExtraWindowTest : public ::testing::Test {
protected:
    MenuBarExtraWindowTest()
    {
        content = new QWidget;
        window.setContent(content);
        QObject::connect(&window, &MenuBarExtraWindow::appeared, [this] { ++appeared; });
        QObject::connect(&window, &MenuBarExtraWindow::disappeared, [this] { ++disappeared; });
        // Works as a toggle. Only the opening branch counts in opens, so a test can tell a
        // reopening from a closing.
        strip.onClick = [this] {
            if (window.isVisible()) {
                window.close();
            } else {
                ++opens;
                window.openBelow(strip.item(), QSize(320, 400));
            }
        };
        strip.show();
        strip.activateWindow();
        QApplication::setActiveWindow(&strip);
    }
    // Hides the window while the counters its signals write to still exist. Members are destroyed
    // in reverse order, so the counters would be gone before the window.
    ~MenuBarExtraWindowTest() override { window.hide(); }

    void clickItem() { QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.itemCenter()); }
    // A press while the popup is open goes to the popup, wherever it lands; the release to what lies beneath.
    void pressAndRelease(const QPoint& global)
    {
        // The position is relative to the window and may lie outside its rectangle, which is how a
        // popup sees a press made elsewhere.
        QTest::mousePress(&window, Qt::LeftButton, {}, global - window.pos());
        // Looked up after the press, because the press may have closed the window and uncovered
        // another widget. Where there is none, as at (100, 600), the strip gets the release.
        QWidget* beneath = QApplication::widgetAt(global);
        if (!beneath) beneath = &strip;
        QTest::mouseRelease(beneath, Qt::LeftButton, {}, beneath->mapFromGlobal(global));
    }

    StatusStrip strip;
    MenuBarExtraWindow window;
    QWidget* content = nullptr;
    int appeared = 0;
    int disappeared = 0;
    int opens = 0;
};

TEST_F(MenuBarExtraWindowTest, OpensBelowTheItemWithTheContentFramed)
{
    clickItem();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowType(), Qt::Popup);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.contentFrame(), QRectF(300, 29, 320, 400));
    // The content's geometry is relative to the window and contentFrame() is global, so the two
    // agree only after adding the window's position. The window itself is larger, by the margin
    // that holds the shadow.
    EXPECT_EQ(QRectF(content->geometry()).translated(window.pos()), window.contentFrame());
}

TEST_F(MenuBarExtraWindowTest, TheTopEdgeStaysWhileTheHeightFollows)
{
    clickItem();
    // 400.4 differs from 400 by less than half a point and is ignored. 520 and 361 are taken, and
    // in both cases the top stays at 29 and only the bottom edge moves.
    window.pinHeight(400.4);
    EXPECT_EQ(window.contentFrame(), QRectF(300, 29, 320, 400)) << "within half a point: unchanged";
    window.pinHeight(520);
    EXPECT_EQ(window.contentFrame(), QRectF(300, 29, 320, 520));
    window.pinHeight(361);
    EXPECT_EQ(window.contentFrame(), QRectF(300, 29, 320, 361));
    EXPECT_EQ(content->height(), 361);
}

TEST_F(MenuBarExtraWindowTest, EscapeCloses)
{
    clickItem();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(disappeared, 1);
}

// The first press closes the popup and its release lands on the strip. Had the strip seen the
// press as well, its click would find the window hidden and open it again, and opens would be 2.
TEST_F(MenuBarExtraWindowTest, ASecondClickOnTheItemClosesWithoutReopening)
{
    clickItem();
    ASSERT_TRUE(window.isVisible());
    const int pressesBefore = strip.presses;

    pressAndRelease(strip.itemCenter());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(strip.presses, pressesBefore) << "the closing press does not reach the item";
    // Qt replays the press that closed a popup only where the platform grabs the pointer (X11, not offscreen); the
    // attribute is what keeps it from doing so there.
    EXPECT_TRUE(window.testAttribute(Qt::WA_NoMouseReplay));
    EXPECT_EQ(opens, 1);

    clickItem();
    EXPECT_TRUE(window.isVisible()) << "the next click opens it again";
    EXPECT_EQ(opens, 2);
}

TEST_F(MenuBarExtraWindowTest, APressElsewhereOutsideCloses)
{
    clickItem();
    pressAndRelease(QPoint(100, 600));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.testAttribute(Qt::WA_NoMouseReplay)) << "a press elsewhere goes on to what it hit";

    // The item's closing press of an earlier opening leaves no trace on the next.
    clickItem();
    pressAndRelease(strip.itemCenter());
    clickItem();
    // This point is on the strip but left of the item, which begins at 300, so it counts as a
    // press elsewhere.
    pressAndRelease(QPoint(100, 10));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.testAttribute(Qt::WA_NoMouseReplay));
}

TEST_F(MenuBarExtraWindowTest, APressInsideTheContentKeepsItOpen)
{
    clickItem();
    // Sent to the content itself, at the middle of its 320 by 400 area.
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(160, 200));
    EXPECT_TRUE(window.isVisible());
}

// Opening an open window or closing a closed one emits nothing, so the two signals stay in pairs.
// Work started on one and stopped on the other relies on this, also when an outside press does the
// closing.
TEST_F(MenuBarExtraWindowTest, AppearsAndDisappearsOncePerOpening)
{
    clickItem();
    window.openBelow(strip.item(), QSize(320, 400)); // asked again while open
    EXPECT_EQ(appeared, 1);
    EXPECT_EQ(disappeared, 0);
    window.close();
    window.close();
    EXPECT_EQ(disappeared, 1);
    clickItem();
    EXPECT_EQ(appeared, 2);
    pressAndRelease(strip.itemCenter());
    EXPECT_EQ(disappeared, 2);
}

TEST_F(MenuBarExtraWindowTest, TheCornersAreCutToTheRoundedShape)
{
    // Filled with white, the content would be opaque right into its corners, so a low alpha there
    // shows that the window cuts it.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
    clickItem();
    const QImage image = window.grab().toImage();
    // The content's place inside the window; without it (0, 0) would hit the shadow margin. Points
    // are then multiplied by the pixel ratio, because the grabbed image is measured in device
    // pixels.
    const QPoint origin = (window.contentFrame().topLeft() - QPointF(window.pos())).toPoint();
    const qreal ratio = image.devicePixelRatio();
    const auto alphaAt = [&](QPoint p) { return qAlpha(image.pixel((QPointF(origin + p) * ratio).toPoint())); };
    // Below 128 and not exactly 0, since the shadow may still tint the cut corner.
    EXPECT_LT(alphaAt(QPoint(0, 0)), 128) << "the top-left corner is cut";
    EXPECT_LT(alphaAt(QPoint(319, 399)), 128) << "the bottom-right corner is cut";
    EXPECT_EQ(alphaAt(QPoint(160, 200)), 255) << "the middle is the content's";
    EXPECT_EQ(alphaAt(QPoint(20, 0)), 255) << "the top edge past the corner is the content's";
}

// The dropdown in its window, over real battery and charging services.
class DropdownPanelTest : public ::testing::Test {
protected:
    DropdownPanelTest() { e.settle(); }

    QRect item() const { return {200, 0, 30, 24}; }

    // Declared before the panel that uses it, so the panel goes first at the end. The panel is
    // held by pointer so that a test can destroy or replace it halfway.
    DropdownTestEnvironment e;
    std::unique_ptr<DropdownPanel> panel = std::make_unique<DropdownPanel>(e.env, ColorScheme::light);
};

TEST_F(DropdownPanelTest, OpensTheViewBelowTheItemAtItsTargetHeight)
{
    panel->openBelow(item());
    ASSERT_TRUE(panel->isOpen());
    EXPECT_EQ(panel->window()->content(), panel->view());
    // The window takes whole points, so the view's height is rounded before it is compared.
    EXPECT_EQ(panel->window()->contentFrame(), QRectF(200, 29, 320, qRound(panel->view()->targetHeight())));
    EXPECT_EQ(pinnedColorScheme(panel->view()), ColorScheme::light);
    EXPECT_EQ(QApplication::activePopupWidget(), panel->window());
}

TEST_F(DropdownPanelTest, TheHeightFollowsTheViewWithTheTopEdgeKept)
{
    panel->openBelow(item());
    const QRectF opened = panel->window()->contentFrame();
    // Emitting the view's signal by hand takes the place of a new measurement of its content.
    Q_EMIT panel->view()->targetHeightChanged(opened.height() + 0.4);
    EXPECT_EQ(panel->window()->contentFrame(), opened);
    Q_EMIT panel->view()->targetHeightChanged(700);
    EXPECT_EQ(panel->window()->contentFrame(), QRectF(opened.topLeft(), QSizeF(320, 700)));
    EXPECT_EQ(panel->view()->height(), 700);
}

TEST_F(DropdownPanelTest, EachOpeningRunsTheViewsAppearAndDisappearOnce)
{
    int posted = 0;
    // The token is kept in a local so that the observer lasts through the whole test.
    const platform::ObserverToken token = e.h.notifications.addObserver(
        QString::fromLatin1(ambrelShortcutToggleDevices), nullptr, [&](const platform::Notification&) { ++posted; });
    const auto pressD = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
        QApplication::sendEvent(panel->view(), &press);
    };

    panel->openBelow(item());
    panel->openBelow(item());
    EXPECT_TRUE(e.bluetooth.menuBarVisible());
    pressD();
    EXPECT_EQ(posted, 1) << "one key monitor however often it is opened";

    // Closing from the keyboard has to run the view's disappear step too: Bluetooth learns that
    // the menu is gone and the key monitor is taken out.
    QTest::keyClick(panel->window(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_FALSE(e.bluetooth.menuBarVisible());
    EXPECT_FALSE(panel->view()->isKeyMonitorInstalled());

    MenuBarDropdownView* view = panel->view();
    panel->openBelow(item());
    EXPECT_EQ(panel->view(), view) << "the same view across openings";
    EXPECT_TRUE(view->isKeyMonitorInstalled());
}

// Nothing calls close here, so the destructor has to run the disappear step itself. Otherwise the
// Bluetooth side would go on believing the menu is visible.
TEST_F(DropdownPanelTest, DestroyedWhileOpenItDisappearsFirst)
{
    panel->openBelow(item());
    ASSERT_TRUE(e.bluetooth.menuBarVisible());
    panel.reset();
    EXPECT_FALSE(e.bluetooth.menuBarVisible());
}

// Counts the paint events of one window's widgets while it lives.
class PaintCounter final : public QObject {
public:
    // Installed on the application, so it sees the events of every widget and has to sort out
    // those of its own window. It must be destroyed before the application object.
    explicit PaintCounter(QWidget* window) : window_(window) { QApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QApplication::instance()->removeEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // isWidgetType() is tested before the cast, because the application's filter also sees
        // objects that are not widgets.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            painted << QString::fromLatin1(watched->metaObject()->className());
        // The base class returns false, so the paint event still reaches its widget and the
        // counting changes nothing.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

// The id stays the same on each call, so two results with the same percent differ only in
// lastSeen, and a new percent reads as a change of the same device.
BluetoothDevice liveMouse(int percent, const QDateTime& seen)
{
    BluetoothDevice d;
    d.id = QStringLiteral("kvc:mouse");
    d.name = QStringLiteral("Magic Mouse");
    d.aliasIDs = {d.id};
    d.batteries = {{BluetoothBattery::Slot::single, percent, false, false}};
    d.isConnected = true;
    d.isReadingLive = true;
    d.lastSeen = seen;
    return d;
}

TEST_F(DropdownPanelTest, APublishThatChangesNothingShownPaintsNothing)
{
    const QDateTime seen = e.h.mac.scheduler.now();
    e.devices.show({liveMouse(60, seen)});
    panel->openBelow(item());
    // The paints caused by the opening itself have to be over before the counter starts, or they
    // would be counted.
    e.settle();
    QApplication::processEvents();
    PaintCounter counter(panel->window());

    // The mouse heard again a second later, and both services publishing what they published before.
    e.devices.show({liveMouse(60, seen.addSecs(1))});
    Q_EMIT e.h.battery->changed();
    Q_EMIT e.h.service->changed();
    QApplication::processEvents();
    EXPECT_EQ(counter.painted, QStringList());

    // A new level does repaint the row that shows it.
    e.devices.show({liveMouse(55, seen.addSecs(2))});
    QApplication::processEvents();
    // Checks only that the row is among the painted widgets, since others around it may repaint
    // with it.
    EXPECT_TRUE(counter.painted.contains(QStringLiteral("devicesui::DeviceRowView")));
}

TEST_F(DropdownPanelTest, AClosedPanelHoldsNoSubscriptionsAndShowsTheNewStateWhenItOpens)
{
    panel->openBelow(item());
    e.settle();
    const auto subscribed = [&] {
        // Lists the owners by class name, so a failure shows which widget is still subscribed.
        QStringList out;
        for (const WhileShown* whileShown : panel->window()->findChildren<WhileShown*>())
            if (whileShown->isSubscribed()) out << QString::fromLatin1(whileShown->parent()->metaObject()->className());
        return out;
    };
    ASSERT_FALSE(subscribed().isEmpty());
    panel->close();
    EXPECT_EQ(subscribed(), QStringList());

    // Closed, a new level and a new device reach nothing; the next opening shows both before its first frame.
    e.h.setBattery({.percent = 41});
    e.devices.show({liveMouse(60, e.h.mac.scheduler.now())});
    e.settle();
    // Taken while the panel is closed and read again after the reopening, which works because the
    // view is kept across openings.
    auto* header = panel->view()->findChild<MenuBarBatteryStatusHeaderView*>();
    ASSERT_TRUE(header);
    // The header still holds its earlier inputs and no device row has been made, although both
    // changes were published and settled.
    EXPECT_NE(header->inputs().percent, 41);
    EXPECT_EQ(panel->view()->findChildren<DeviceRowView*>().size(), 0);

    // No settling or event processing follows, so openBelow itself has to bring the view up to
    // date before it returns.
    panel->openBelow(item());
    EXPECT_EQ(header->inputs().percent, 41);
    EXPECT_EQ(panel->view()->findChildren<DeviceRowView*>().size(), 1);
    EXPECT_FALSE(subscribed().isEmpty());
}

// A closed panel keeps no pictures of its size (its backing store's pixels, after a few seconds' grace) and cuts its
// shadow from a small kept tile; the next opening draws the same panel again.
TEST_F(DropdownPanelTest, AClosedPanelReleasesItsPicturesAndTheNextOpeningDrawsThemAgain)
{
    MenuBarExtraWindow* window = panel->window();
    // The sections' disclosure chevrons turn in real time here (no animation clock is installed), so on a busy
    // machine a grab can catch one at another angle: they are left out of the comparison.
    const auto shownPixels = [&] {
        // Lets the pending paints reach the backing store before its pixels are read.
        QApplication::processEvents();
        // Works where the store paints into a QImage. Otherwise the result is an empty image, and
        // the size check below ends the test.
        const auto* pixels = dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
        if (!pixels) return QImage();
        // A deep copy, because the store is painted over and released later while the first
        // picture is still needed.
        QImage shown = pixels->copy();
        QPainter painter(&shown);
        const qreal scale = window->devicePixelRatio();
        for (const SectionDisclosureChevron* chevron : window->findChildren<SectionDisclosureChevron*>()) {
            // The chevron's place is in points, so it is scaled to device pixels before it is
            // covered with one flat colour.
            const QRect place(chevron->mapTo(window, QPoint(0, 0)), chevron->size());
            painter.fillRect(QTransform::fromScale(scale, scale).mapRect(QRectF(place)), Qt::magenta);
        }
        return shown;
    };
    panel->openBelow(item());
    const QImage first = shownPixels();
    ASSERT_EQ(first.size(), window->size() * window->devicePixelRatio());
    // The panel itself; the offscreen platform leaves the store's pixels beneath the drawn shadow as they were.
    const qreal ratio = window->devicePixelRatio();
    const QRect content = QTransform::fromScale(ratio, ratio)
                              .mapRect(window->contentFrame().translated(-QPointF(window->pos())))
                              .toRect();
    ASSERT_FALSE(window->keptShadow().isNull());

    const QImage tile = window->keptShadow();
    EXPECT_LT(tile.sizeInBytes(), 256 * 1024) << "the shadow is cut from a small tile, not drawn at the window's size";

    // Reopened within the grace after a closing, the panel draws into the store it had.
    panel->close();
    EXPECT_EQ(window->backingStore()->size(), window->size()) << "kept for a quick reopening";
    panel->openBelow(item());
    EXPECT_EQ(shownPixels().copy(content), first.copy(content));
    panel->close();
    // The scheduler moves by exactly the grace period, counted from the closing just above, so the
    // release is due at once and no real time passes.
    e.h.mac.scheduler.advance(MenuBarExtraWindow::kPixelsKeptAfterClosing);
    const QSize stored = window->backingStore()->size();
    // A width times height of at most 1 accepts both an empty store and one of a single pixel.
    EXPECT_LE(stored.width() * stored.height(), 1);

    panel->openBelow(item());
    EXPECT_EQ(shownPixels().copy(content), first.copy(content));
    // Equal cache keys mean it is the same image data as before; a tile drawn anew would have
    // another key even with equal pixels.
    EXPECT_EQ(window->keptShadow().cacheKey(), tile.cacheKey()) << "a later opening blurs nothing again";
}

// The shadow cut from the tile is the one a blur of the whole panel's shape gives, in either appearance.
TEST_F(DropdownPanelTest, TheTiledShadowMatchesTheShadowOfTheWholeShape)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The new panel is built before the assignment destroys the old one, so on the second
        // round both exist for a moment.
        panel = std::make_unique<DropdownPanel>(e.env, scheme);
        panel->openBelow(item());
        QWidget* window = panel->window();
        const QRectF content = panel->window()->contentFrame().translated(-QPointF(window->pos()));
        ASSERT_GT(content.width(), 100);
        // Drawn at two pixels per point whatever the screen's own ratio, so the tolerances below
        // have the same meaning on every machine.
        QImage own(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
        own.setDevicePixelRatio(2);
        own.fill(Qt::transparent);
        // With DrawChildren alone the window's background is left out, so pixels that nothing
        // paints stay transparent.
        window->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);

        QImage expected(own.size(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(2);
        expected.fill(Qt::transparent);
        {
            // The painter has a block of its own so that it has finished before the image is read.
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            // The reference repeats the window's shadow: blur 12, 6 points down, and an alpha of
            // 70 in light or 130 in dark. A change to the window's shadow has to be made here too.
            paintShadow(painter, continuousRoundedRect(content, MenuBarExtraWindow::kCornerRadius),
                        {QColor(0, 0, 0, scheme == ColorScheme::light ? 70 : 130), 12, QPointF(0, 6)});
        }
        // The panel's area in device pixels, rounded outwards. It is left out of the comparison
        // because the panel covers it in one image while the reference holds only the shadow.
        const QRect inside = QRectF(content.topLeft() * 2, content.size() * 2).toAlignedRect();
        int worst = 0;
        int inked = 0;
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                if (inside.contains(x, y)) continue;
                // Comparing alpha is enough, as the shadow is plain black.
                const int drawn = qAlpha(own.pixel(x, y));
                worst = std::max(worst, std::abs(drawn - qAlpha(expected.pixel(x, y))));
                if (drawn > 8) ++inked;
            }
        }
        // The three box passes round a little differently over a small tile than over the whole window.
        EXPECT_LE(worst, 6) << "appearance " << static_cast<int>(scheme);
        // Guards against a comparison of two empty margins, which would also give a difference of
        // 0.
        EXPECT_GT(inked, 1000) << "the margin holds a shadow";
    }
}

// Over a desktop colour: the window's corner stays the desktop's (rounded, with its shadow margin clear), its middle
// is the panel's own material, and the dark panel is darker than the light one.
TEST_F(DropdownPanelTest, PictureShowsARoundedPanelOverTheDesktop)
{
    double lightness[2] = {};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        panel = std::make_unique<DropdownPanel>(e.env, scheme);
        panel->openBelow(item());
        QWidget* window = panel->window();
        QImage own(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
        own.setDevicePixelRatio(2);
        own.fill(Qt::transparent);
        window->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor desktop = scheme == ColorScheme::light ? QColor(0x9D, 0xB4, 0xCF) : QColor(0x24, 0x2A, 0x38);
        QImage picture(own.size(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(desktop);
        // The painter is a temporary that ends with this statement, so the picture is complete
        // when it is read below.
        QPainter(&picture).drawImage(0, 0, own);

        EXPECT_EQ(picture.size(), window->size() * 2);
        // Four device pixels, one point at this ratio, at the outer corner of the shadow margin;
        // not one may differ from the desktop.
        EXPECT_EQ(inkShare(picture.copy(0, 0, 2, 2), desktop), 0) << "the corner is drawn over";
        // The central half in each direction, far enough in to miss the margin and the rounded
        // corners.
        const QRect middle(picture.width() / 4, picture.height() / 4, picture.width() / 2, picture.height() / 2);
        EXPECT_GT(inkShare(picture.copy(middle), desktop), 0.6) << "the panel leaves the desktop showing";
        // The comparison gives the index: 0 for light and 1 for dark.
        lightness[scheme == ColorScheme::dark] = meanLightness(picture.copy(middle));
    }
    // The dark panel has to be darker by more than 60, so a slight difference between the two does
    // not pass.
    EXPECT_LT(lightness[1], lightness[0] - 60);
}

} // namespace
