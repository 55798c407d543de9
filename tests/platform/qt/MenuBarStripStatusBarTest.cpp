/*
 * Drives the menu bar strip as a user and the application would, then reads back what it drew,
 * signalled and stored. The fixture holds a bar with its items over a defaults store in a
 * temporary home; mouse events are sent straight to the strip's widget, and colours are read from
 * a grab of it. Item frames are in Mac screen coordinates, with y growing upwards, so helpers
 * convert them to the strip's own points and then to pixels. The last tests write screenshots and
 * check how a backend is chosen by name.
 */
#include "platform/qt/MenuBarStripStatusBar.h"
#include "platform/BackgroundWork.h"
#include "platform/qt/StatusBarBackend.h"
#include "platform/qt/TrayStatusBar.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "ui/menubar/MenuBarIconVisibility.h"

#include "fakes/FakeWorkspace.h"

#include <QtCore/QDir>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace foundation;
using namespace menubar;

namespace {

using platform::MenuBarStripOptions;
using platform::MenuBarStripStatusBar;
using platform::StatusBarAppearance;
using Appearance = MenuBarStripOptions::Appearance;
using testing_support::TempHome;

// Pixels per point, both in the images made here and in what the strip draws. pixelAt relies on
// the two being equal.
constexpr qreal kRatio = 2.0;

// The clock stands still at a fixed minute, so neither its text nor the layout depends on when the
// test runs.
MenuBarStripOptions stripOptions(Appearance appearance, double notchWidth = 0, int crowdCount = 0)
{
    MenuBarStripOptions options;
    options.appearance = appearance;
    options.notchWidth = notchWidth;
    options.crowdCount = crowdCount;
    options.clock = [] { return QDateTime(QDate(2026, 12, 21), QTime(14, 5)); };
    return options;
}

// An image of `points` at 2× with a filled shape in `colour` and a transparent margin.
QImage glyph(QSizeF points, const QColor& colour)
{
    QImage image((points * kRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so the drawing below is in points. The fill is needed too,
    // as a new QImage holds undefined pixels.
    image.setDevicePixelRatio(kRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Leaves 2 points free on each side. The middle is solid colour, away from the antialiased
    // edge, so tests can compare it exactly.
    painter.drawRoundedRect(QRectF(QPointF(2, 2), points - QSizeF(4, 4)), 2, 2);
    return image;
}

// A battery drawn in black, as the application's template image would be.
QImage batteryTemplate()
{
    QImage image(QSize(30, 14) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.drawRoundedRect(QRectF(1, 1.5, 25, 11), 3.5, 3.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(3, 3.5, 15, 7), 1.8, 1.8);
    painter.drawRoundedRect(QRectF(27, 5, 2, 4), 1, 1);
    return image;
}

void saveScreenshot(const QImage& image, const QString& name)
{
    const QString dir = QStringLiteral(AMBREL_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    image.save(dir + u'/' + name);
}

// The strip over a wallpaper-like gradient, as its translucency shows on a desktop.
QImage onWallpaper(const QImage& strip)
{
    QImage out(strip.size(), QImage::Format_ARGB32_Premultiplied);
    // With the strip's ratio taken over, both the gradient and the strip are laid out in points.
    // At a ratio of 1 the strip would be drawn at half size in the corner.
    out.setDevicePixelRatio(strip.devicePixelRatio());
    QPainter painter(&out);
    const QRectF area(QPointF(0, 0), out.deviceIndependentSize());
    QLinearGradient wallpaper(0, 0, area.width(), 0);
    wallpaper.setColorAt(0, QColor(62, 98, 160));
    wallpaper.setColorAt(0.6, QColor(150, 110, 170));
    wallpaper.setColorAt(1, QColor(222, 140, 120));
    painter.fillRect(area, wallpaper);
    painter.drawImage(QPointF(0, 0), strip);
    return out;
}

// Builds the bar on demand, since each test needs its own options and some must store defaults
// first. A test calls makeBar before addItem.
class MenuBarStripTest : public testing::Test {
protected:
    // The items go first, so none of them outlives the bar that made it. References from addItem
    // end here as well.
    void makeBar(const MenuBarStripOptions& options)
    {
        items.clear();
        bar = std::make_unique<MenuBarStripStatusBar>(defaults, options);
    }

    // The reference stays good while more items are added, because the vector moves only the
    // pointers. The name is part of the keys under which the item's settings are stored.
    platform::StatusItem& addItem(const QImage& image, bool isTemplate, const QString& name = QStringLiteral("Item-0"))
    {
        items.push_back(bar->createItem(name));
        items.back()->setImage(image, isTemplate);
        return *items.back();
    }

    QImage grab() const { return bar->widget()->grab().toImage(); }

    // The middle of an item in the strip's own coordinates (its frame is in the Mac's).
    QPointF middleOf(const platform::StatusItem& item) const
    {
        // Takes off the strip's own left edge. The frame's y is measured from the bottom of the
        // screen, so it is not used: 12 is half of the 24-point height.
        return QPointF(item.window()->frame().center().x() - bar->widget()->x(), 12);
    }

    // Point (100, 12) reads pixel (200, 24). Each call grabs the strip anew, so it sees the
    // current drawing.
    QColor pixelAt(const QPointF& point) const { return grab().pixelColor((point * kRatio).toPoint()); }

    void mouse(QEvent::Type type, const QPointF& point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* strip = bar->widget();
        // Qt reports the buttons still down after the event, so a release of the left button
        // carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, strip->mapToGlobal(point), Qt::LeftButton, held, modifiers);
        // sendEvent delivers at once, so signals have fired and state has changed by the time this
        // returns.
        QApplication::sendEvent(strip, &event);
    }

    // ⌘-drags the item from its middle to `to` and lets go there.
    void commandDrag(const platform::StatusItem& item, const QPointF& to, Qt::KeyboardModifiers modifier)
    {
        // Worked out once, before the press: the release may destroy the item, so the item is not
        // touched again.
        const QPointF from = middleOf(item);
        mouse(QEvent::MouseButtonPress, from, modifier);
        mouse(QEvent::MouseMove, (from + to) / 2, modifier);
        mouse(QEvent::MouseMove, to, modifier);
        mouse(QEvent::MouseButtonRelease, to, modifier);
    }

    // The order of these members matters. The store needs the home's path when it is built, and
    // destruction runs backwards: items, then the bar, then the store the bar was given, then the
    // folder.
    TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    std::unique_ptr<MenuBarStripStatusBar> bar;
    std::vector<std::unique_ptr<platform::StatusItem>> items;
};

TEST_F(MenuBarStripTest, TemplateImagesTakeTheLabelColourAndOtherImagesStayAsTheyAre)
{
    struct Case {
        const char* name;
        Appearance appearance;
        StatusBarAppearance effective;
        bool darkInk;
    };
    const Case cases[] = {
        {"light bar: black ink", Appearance::light, StatusBarAppearance::light, true},
        {"dark bar: white ink", Appearance::dark, StatusBarAppearance::dark, false},
    };
    for (const Case& c : cases) {
        makeBar(stripOptions(c.appearance));
        const platform::StatusItem& mono = addItem(glyph(QSizeF(18, 18), Qt::black), true);
        const platform::StatusItem& red =
            addItem(glyph(QSizeF(18, 18), QColor(220, 30, 30)), false, QStringLiteral("Item-1"));

        const QColor ink = pixelAt(middleOf(mono));
        EXPECT_EQ(ink.alpha(), 255) << c.name;
        // The two limits leave a gap, so a mid-grey of lightness 128 fails in both cases. Ink has
        // to be clearly dark or clearly light.
        EXPECT_EQ(ink.lightness() < 40, c.darkInk) << c.name << " lightness " << ink.lightness();
        EXPECT_EQ(ink.lightness() > 215, !c.darkInk) << c.name << " lightness " << ink.lightness();
        // The same colour is expected on both bars, which shows that an image not marked as a
        // template is not tinted.
        EXPECT_EQ(pixelAt(middleOf(red)), QColor(220, 30, 30)) << c.name;
        EXPECT_EQ(mono.window()->effectiveAppearance(), c.effective) << c.name;
    }
}

TEST_F(MenuBarStripTest, SwitchingTheAppearanceTellsTheItemsWindowOnce)
{
    makeBar(stripOptions(Appearance::light));
    platform::StatusItem& item = addItem(batteryTemplate(), true);
    int windowChanges = 0;
    int itemChanges = 0;
    // Connected after the item exists, so only changes caused by the calls below are counted.
    QObject::connect(item.window(), &platform::StatusBarWindow::appearanceChanged, [&] { ++windowChanges; });
    QObject::connect(&item, &platform::StatusItem::appearanceChanged, [&] { ++itemChanges; });

    bar->setOptions(stripOptions(Appearance::dark));
    // The same appearance again: it must not signal a second time.
    bar->setOptions(stripOptions(Appearance::dark));

    EXPECT_EQ(item.window()->effectiveAppearance(), StatusBarAppearance::dark);
    EXPECT_EQ(windowChanges, 1);
    EXPECT_EQ(itemChanges, 1);
}

TEST_F(MenuBarStripTest, AutoFollowsTheApplicationPalette)
{
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QPalette original = QApplication::palette();
    makeBar(stripOptions(Appearance::automatic));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    // Qt delivers palette changes to widgets as posted events.
    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_EQ(bar->appearance(), StatusBarAppearance::light);

    // Both palettes differ from the original only in the Window colour, so that colour is what the
    // strip must be judging by.
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_EQ(bar->appearance(), StatusBarAppearance::dark);
    QApplication::setPalette(original);
    QApplication::processEvents();
}

TEST_F(MenuBarStripTest, CrowdingHidesTheLeftmostItemButNotOneAtTheFront)
{
    // Must be stored before the item is created. It puts "Front" to the right of the earlier item,
    // although a new item otherwise goes to the left.
    defaults.set(QStringLiteral("NSStatusItem Preferred Position Front"), platform::Value(16.0));
    makeBar(stripOptions(Appearance::light, 0, 4));
    platform::StatusItem& leftmost = addItem(batteryTemplate(), true);
    platform::StatusItem& front = addItem(glyph(QSizeF(18, 18), Qt::black), true, QStringLiteral("Front"));
    ASSERT_TRUE(platform::kWindowOcclusionVisible & leftmost.window()->occlusionState());
    EXPECT_GT(front.window()->frame().x(), leftmost.window()->frame().x());
    int occlusionChanges = 0;
    QObject::connect(&leftmost, &platform::StatusItem::occlusionChanged, [&] { ++occlusionChanges; });
    // The bare bar's colour, taken near the top edge and before the crowd grows, to compare with
    // the overflowing item's place.
    const QColor barBehind = pixelAt(QPointF(1000, 2));

    // 60 items of 30 points need 1800, more than the whole 1512-point bar, so the leftmost item
    // has to overflow.
    bar->setOptions(stripOptions(Appearance::light, 0, 60));

    EXPECT_EQ(leftmost.window()->occlusionState() & platform::kWindowOcclusionVisible, 0u);
    EXPECT_TRUE(leftmost.isVisible()) << "still on the bar, only not drawn";
    EXPECT_EQ(occlusionChanges, 1);
    EXPECT_TRUE(platform::kWindowOcclusionVisible & front.window()->occlusionState());
    // Nothing is drawn for the overflowing item: its place shows the bar.
    const QPointF overflowPlace = middleOf(leftmost);
    // The item's place may lie beyond the strip's left end, where there is no pixel to read.
    if (overflowPlace.x() > 0) {
        EXPECT_EQ(pixelAt(overflowPlace), barBehind);
    }
}

TEST_F(MenuBarStripTest, NotchHidesTheItemUnderItAndTheVisibilityCheckAgrees)
{
    makeBar(stripOptions(Appearance::light));
    platform::StatusItem& item = addItem(glyph(QSizeF(18, 18), Qt::black), true);
    // Enough other items to push ours into the middle of the 200-point housing (656…856).
    const double end = item.window()->frame().right();
    // The item is 30 wide, so its middle is 15 left of its right edge, and each crowd item pushes
    // it 30 further towards 756, the middle of the bar. With a right edge at 1300, (1300 - 771) /
    // 30 = 17.6 rounds to 18, and the middle lands at 1285 - 540 = 745. Rounding leaves it at most
    // 15 from the centre, well inside the housing.
    const int crowd = static_cast<int>(std::lround((end - 756 - 15) / 30));
    bar->setOptions(stripOptions(Appearance::light, 200, crowd));

    const QRectF frame = item.window()->frame();
    // Preconditions of the checks below: if the layout changes so that the item misses the
    // housing, the test stops here.
    ASSERT_GT(frame.center().x(), 656);
    ASSERT_LT(frame.center().x(), 856);
    EXPECT_EQ(item.window()->occlusionState() & platform::kWindowOcclusionVisible, 0u);
    EXPECT_EQ(pixelAt(middleOf(item)), QColor(Qt::black)) << "the housing covers it";

    const platform::StatusBarScreen screen = bar->screens().front();
    EXPECT_EQ(screen.safeAreaTopInset, 24);
    // Each side is (1512 - 200) / 2 = 656 wide, and y is 982 - 24 = 958 because it counts from the
    // bottom of the screen.
    EXPECT_EQ(screen.auxiliaryTopLeftArea, QRectF(0, 958, 656, 24));
    EXPECT_EQ(screen.auxiliaryTopRightArea, QRectF(856, 958, 656, 24));

    TempHome logHome;
    LogManager::Environment environment;
    const QString folder = logHome.paths().applicationSupport();
    environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
    LogManager logger(std::move(environment));
    platform::ManualScheduler scheduler;
    FakeWorkspace workspace;
    platform::BackgroundWork work(scheduler);
    MenuBarIconVisibility visibility(*bar, workspace, defaults, logger, scheduler, work, {}, [](const QString&) {});
    visibility.captureStatusWindow();
    EXPECT_TRUE(visibility.isUnderNotch());
    EXPECT_TRUE(visibility.hasNotchDisplay());
    visibility.logVisibility(QStringLiteral("launch"));
    // The background work is left to finish first, then the tasks waiting on the hand-driven
    // scheduler are run, and only then is the last log entry read.
    work.waitUntilIdle();
    scheduler.runPending();
    EXPECT_TRUE(logger.entries().back().message.contains(QStringLiteral("HIDDEN under the notch (menu bar full)")));

    // Same crowd, no notch: the item is visible again, so the notch alone had hidden it. The
    // visibility check must follow without capturing the window again.
    bar->setOptions(stripOptions(Appearance::light, 0, crowd));
    EXPECT_TRUE(platform::kWindowOcclusionVisible & item.window()->occlusionState());
    EXPECT_FALSE(visibility.isUnderNotch());
}

TEST_F(MenuBarStripTest, CommandDragOutOfTheBarRemovesTheItem)
{
    for (const Qt::KeyboardModifier modifier : {Qt::MetaModifier, Qt::ControlModifier}) {
        // The pass before stored false here, and an item with that value starts off the bar, so
        // the second modifier would have nothing to drag.
        defaults.removeObject(QStringLiteral("NSStatusItem Visible Item-0"));
        makeBar(stripOptions(Appearance::light));
        platform::StatusItem& item = addItem(batteryTemplate(), true);
        // A QPointer turns null when the window is deleted, which is checked below. A plain
        // pointer would be left dangling.
        QPointer<platform::StatusBarWindow> window = item.window();
        int removals = 0;
        int clicks = 0;
        QObject::connect(&item, &platform::StatusItem::removedByUser, [&] { ++removals; });
        QObject::connect(&item, &platform::StatusItem::clicked, [&](QRect) { ++clicks; });

        // Lets go at y = 12 + 50 = 62, well below the 24-point strip.
        commandDrag(item, middleOf(item) + QPointF(0, 50), modifier);

        EXPECT_EQ(removals, 1) << modifier;
        EXPECT_EQ(clicks, 0) << modifier;
        EXPECT_FALSE(item.isVisible()) << modifier;
        EXPECT_EQ(window, nullptr) << modifier;
        EXPECT_TRUE(bar->windows().empty()) << modifier;
        // The removal is stored as well as shown, so that the item stays away when it is next
        // created.
        EXPECT_EQ(defaults.object(QStringLiteral("NSStatusItem Visible Item-0")), platform::Value(false)) << modifier;
    }
}

TEST_F(MenuBarStripTest, ADragLetGoInsideTheBarOrWithoutTheModifierKeepsTheItem)
{
    makeBar(stripOptions(Appearance::light));
    platform::StatusItem& item = addItem(batteryTemplate(), true);
    int removals = 0;
    QObject::connect(&item, &platform::StatusItem::removedByUser, [&] { ++removals; });

    // Each drag meets only one of the two conditions for removal: the first has the modifier but
    // ends at y = 18, inside the bar, and the second ends outside but without the modifier.
    commandDrag(item, middleOf(item) + QPointF(-40, 6), Qt::MetaModifier);
    commandDrag(item, middleOf(item) + QPointF(0, 50), Qt::NoModifier);

    EXPECT_EQ(removals, 0);
    EXPECT_TRUE(item.isVisible());
    // A drag that removes nothing must leave no stored value behind, not even true.
    EXPECT_FALSE(defaults.contains(QStringLiteral("NSStatusItem Visible Item-0")));
}

TEST_F(MenuBarStripTest, TheItemMayBeDestroyedWhileItsRemovalIsReported)
{
    makeBar(stripOptions(Appearance::light));
    platform::StatusItem& item = addItem(batteryTemplate(), true);
    // The handler destroys the item in the middle of its own signal, so neither the item nor the
    // strip may use it once the signal returns.
    QObject::connect(&item, &platform::StatusItem::removedByUser, [this] { items.clear(); });
    commandDrag(item, middleOf(item) + QPointF(0, 50), Qt::MetaModifier);
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(bar->windows().empty());
}

TEST_F(MenuBarStripTest, AClickReportsTheItemsFrameAsAnchor)
{
    makeBar(stripOptions(Appearance::light));
    platform::StatusItem& item = addItem(batteryTemplate(), true);
    std::vector<QRect> anchors;
    QObject::connect(&item, &platform::StatusItem::clicked, [&](QRect anchor) { anchors.push_back(anchor); });

    mouse(QEvent::MouseButtonPress, middleOf(item));
    mouse(QEvent::MouseButtonRelease, middleOf(item));
    // A click made from code has to give the same anchor as one made with the mouse.
    item.performClick();

    const QRectF frame = item.window()->frame();
    // The anchor's y counts from the top, so it is 0 where the frame's is 958. toAlignedRect
    // rounds outwards to whole points, so the anchor covers the entire item.
    const QRect expected = QRectF(frame.x(), 0, frame.width(), 24).toAlignedRect();
    EXPECT_THAT(anchors, testing::ElementsAre(expected, expected));
}

TEST_F(MenuBarStripTest, TheMinutesTurningAndANewPictureOfTheSameSizeLeaveTheItemsWhereTheyAre)
{
    // The clock keeps room for its widest digits, so narrow ones (11:11) do not pull the items along.
    QDateTime clock(QDate(2026, 12, 21), QTime(14, 5));
    MenuBarStripOptions options = stripOptions(Appearance::light);
    // Captured by reference, so assigning to the variable changes the time for the copy of the
    // options the bar holds too. The variable must outlive the bar's use of it.
    options.clock = [&clock] { return clock; };
    makeBar(options);
    platform::StatusItem& item = addItem(glyph(QSizeF(18, 18), Qt::black), false);
    const QRectF frame = item.window()->frame();
    for (const QTime& time : {QTime(11, 11), QTime(20, 58), QTime(0, 0)}) {
        clock = QDateTime(QDate(2026, 12, 21), time);
        // Setting the same options again makes the strip take up the new time without building a
        // new bar, so the item keeps its identity.
        bar->setOptions(options);
        EXPECT_EQ(item.window()->frame(), frame) << time.toString().toStdString();
    }

    item.setImage(glyph(QSizeF(18, 18), QColor(220, 30, 30)), false);
    EXPECT_EQ(item.window()->frame(), frame);
    // The frame is unchanged but the new picture must be drawn, so equal size may not be taken to
    // mean equal content.
    EXPECT_EQ(pixelAt(middleOf(item)), QColor(220, 30, 30));
}

// The clock is measured when a layout first needs it, and again for a new font: one that spaces its letters wider
// moves the items left by as much as the clock grew.
TEST_F(MenuBarStripTest, ANewFontMeasuresTheClockAgainAndMovesTheItemsByItsGrowth)
{
    MenuBarStripOptions options = stripOptions(Appearance::light);
    options.clock = [] { return QDateTime(QDate(2026, 12, 21), QTime(14, 5)); };
    makeBar(options);
    platform::StatusItem& item = addItem(glyph(QSizeF(18, 18), Qt::black), false);
    const QRectF before = item.window()->frame();

    QFont spaced = bar->widget()->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    bar->widget()->setFont(spaced);
    // Read straight after setFont with no events processed, so the new layout has to be in place
    // by then.
    const QRectF after = item.window()->frame();
    // "Mon 21 Dec 14:05": 16 letters, each 4 points wider.
    EXPECT_NEAR(before.left() - after.left(), 16 * 4, 1);
    // Only the position depends on the clock: an item with an image alone keeps its size.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(pixelAt(middleOf(item)), QColor(Qt::black));
}

TEST_F(MenuBarStripTest, FramesAndScreensAreInMacCoordinates)
{
    makeBar(stripOptions(Appearance::light));
    platform::StatusItem& image = addItem(glyph(QSizeF(18, 18), Qt::black), true);
    items.push_back(bar->createItem(QStringLiteral("Item-1")));
    platform::StatusItem& title = *items.back();
    title.setTitle(QStringLiteral("85%"));

    // Mac coordinates start at the bottom left of a 982-point-high screen, so a bar at the top has
    // its lower edge at 958.
    EXPECT_EQ(image.window()->frame().y(), 982 - 24);
    EXPECT_EQ(image.window()->frame().height(), 24);
    // The image's 18 points plus 12 of padding. The title below must therefore come out wider than
    // 12.
    EXPECT_EQ(image.window()->frame().width(), 18 + 12);
    EXPECT_EQ(image.window()->className(), QStringLiteral("NSStatusBarWindow"));
    EXPECT_GT(title.window()->frame().width(), 12) << "a title alone takes room";
    EXPECT_EQ(title.window()->frame().right(), image.window()->frame().left()) << "a new item goes left of the earlier";

    const platform::StatusBarScreen screen = bar->screens().front();
    EXPECT_EQ(screen.frame, QRectF(0, 0, 1512, 982));
    EXPECT_EQ(screen.backingScaleFactor, 2);
    // Without a notch there is no inset and no area beside it. The area is absent and not an empty
    // rectangle.
    EXPECT_EQ(screen.safeAreaTopInset, 0);
    EXPECT_EQ(screen.auxiliaryTopLeftArea, std::nullopt);
}

TEST_F(MenuBarStripTest, AnItemRemovedEarlierStartsOffTheBarUntilPutBack)
{
    // Stored before the bar and the item are made, since the item takes its first visibility from
    // it.
    defaults.set(QStringLiteral("NSStatusItem Visible Item-0"), platform::Value(false));
    makeBar(stripOptions(Appearance::light));
    platform::StatusItem& item = addItem(batteryTemplate(), true);
    EXPECT_FALSE(item.isVisible());
    EXPECT_TRUE(bar->windows().empty());

    item.setVisible(true);
    EXPECT_TRUE(item.isVisible());
    EXPECT_EQ(bar->windows().size(), 1u);
    // Putting the item back removes the key instead of storing true, so an item on the bar leaves
    // no trace in the defaults.
    EXPECT_FALSE(defaults.contains(QStringLiteral("NSStatusItem Visible Item-0")));
}

TEST_F(MenuBarStripTest, AutoHideIsReadFromTheGlobalDomain)
{
    platform::UserDefaults global(QStringLiteral(".GlobalPreferences"), home.file(QStringLiteral("global.json")));
    MenuBarStripStatusBar withGlobal(defaults, stripOptions(Appearance::light), &global);
    // A preference that was not set comes back as no value, which callers can tell from false. The
    // later change is seen by the same bar, so the store is read at each call and not just at
    // construction.
    EXPECT_EQ(withGlobal.menuBarAutoHidePreference(), std::nullopt);
    global.set(QStringLiteral("_HIHideMenuBar"), platform::Value(true));
    EXPECT_EQ(withGlobal.menuBarAutoHidePreference(), platform::Value(true));
}

TEST_F(MenuBarStripTest, ScreenshotsReadAsAMenuBar)
{
    struct Shot {
        const char* file;
        Appearance appearance;
        double notch;
    };
    const Shot shots[] = {
        {"menubar-strip-light.png", Appearance::light, 0},
        {"menubar-strip-dark.png", Appearance::dark, 0},
        {"menubar-strip-notch-dark.png", Appearance::dark, 200},
    };
    for (const Shot& shot : shots) {
        // A new bar for each picture, so no items are carried over, with a crowd of 6 for company.
        makeBar(stripOptions(shot.appearance, shot.notch, 6));
        addItem(batteryTemplate(), true);
        addItem(glyph(QSizeF(16, 16), QColor(4, 187, 102)), false, QStringLiteral("Item-1"));
        const QImage strip = grab();
        EXPECT_EQ(strip.size(), QSize(1512, 24) * 2);
        const QImage composed = onWallpaper(strip);
        saveScreenshot(composed, QString::fromUtf8(shot.file));
        // copy() counts pixels, so 1000 is 500 points. The strip is 3024 pixels wide, and the two
        // crops show its ends at full size, leaving out the middle.
        saveScreenshot(composed.copy(composed.width() - 1000, 0, 1000, composed.height()),
                       QStringLiteral("right-") + QString::fromUtf8(shot.file));
        saveScreenshot(composed.copy(0, 0, 1000, composed.height()),
                       QStringLiteral("left-") + QString::fromUtf8(shot.file));
    }
}

TEST(StatusBarBackend, NamesAndTheTrayWhereThereIsNone)
{
    // An empty name chooses the strip, while an unknown one gives no value and does not fall back
    // to it.
    EXPECT_EQ(platform::statusBarBackendFromName(QString()), platform::StatusBarBackend::strip);
    EXPECT_EQ(platform::statusBarBackendFromName(QStringLiteral("strip")), platform::StatusBarBackend::strip);
    EXPECT_EQ(platform::statusBarBackendFromName(QStringLiteral("tray")), platform::StatusBarBackend::tray);
    EXPECT_EQ(platform::statusBarBackendFromName(QStringLiteral("dock")), std::nullopt);

    // The rest needs a desktop without a tray, where creating the tray backend must fail with a
    // reason while the strip still works.
    if (platform::TrayStatusBar::isAvailable()) GTEST_SKIP() << "this desktop has a tray";
    TempHome home;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json")));
    const auto tray = platform::createStatusBar(platform::StatusBarBackend::tray, defaults);
    ASSERT_FALSE(tray.ok());
    EXPECT_THAT(tray.error().toStdString(), testing::HasSubstr("no system tray"));
    EXPECT_TRUE(platform::createStatusBar(platform::StatusBarBackend::strip, defaults).ok());
}

} // namespace
