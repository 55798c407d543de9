/*
 * Drives the pop-up button and the push button with synthetic mouse and key events and checks what
 * they signal, show and measure. PopUpFixture holds a pop-up in a shown window and records its two
 * signals, so a test can tell a user's choice from a change made in code. The menu exists just
 * while it is open: menu() is null before and after, so tests fetch it again after each opening.
 * Closing may leave work queued, which is why several tests process events before they read the
 * outcome.
 */
#include "ui/kit/PopUpButton.h"
#include "ui/kit/PushButton.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace kit;

namespace {

// The buttons argument is the set held after the event: the left button for a press or drag, none
// for a release. sendEvent delivers straight to the given widget before it returns, without
// looking at what lies under the point, so a release can be sent to a place outside the widget.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Sends a press with no matching release, so the controls are expected to act on the press. The
// text matters where a letter is to find an item.
void sendKey(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

// A pop-up of five rows (Apple, a heading, Banana, a separator, Cherry) in a window at `topLeft`, recording what
// it signals.
struct PopUpFixture {
    QWidget window;
    PopUpButton* button = new PopUpButton(&window);
    std::vector<int> activated;
    std::vector<int> changed;

    explicit PopUpFixture(QPoint topLeft = QGuiApplication::primaryScreen()->availableGeometry().center())
    {
        button->addItem(QStringLiteral("Apple"), QStringLiteral("a"));
        button->addHeading(QStringLiteral("More"));
        button->addItem(QStringLiteral("Banana"), QStringLiteral("b"), QStringLiteral("Long and yellow"));
        button->addSeparator();
        button->addItem(QStringLiteral("Cherry"), QStringLiteral("c"));
        button->setFixedWidth(140);
        button->move(0, 0);
        window.setGeometry(QRect(topLeft, QSize(140, button->sizeHint().height())));
        window.show();
        // Connected after the items are in, so nothing signalled while filling the menu is
        // recorded. The lambdas capture this, so the fixture must stay at one address; the test
        // that needs to destroy it early holds it by pointer.
        QObject::connect(button, &PopUpButton::activated, [this](int index) { activated.push_back(index); });
        QObject::connect(button, &PopUpButton::currentIndexChanged, [this](int index) { changed.push_back(index); });
    }
    QRect buttonOnScreen() const { return {button->mapToGlobal(QPoint(0, 0)), button->size()}; }
    // Needs an open menu, since menu() is dereferenced without a check.
    QRectF rowOnScreen(int row) const
    {
        const QRectF local = button->menu()->rowRect(row);
        return local.translated(button->menu()->mapToGlobal(QPoint(0, 0)));
    }
};

TEST(PopUpButton, OpensItsMenuWithTheChosenItemOverTheTitle)
{
    struct Case {
        const char* name;
        int current;
        int rowOverTitle;
    };
    // With nothing chosen no row is checked, yet one still has to lie over the title, and the
    // first row takes that place.
    for (const Case c : {Case{"first", 0, 0}, Case{"with a description", 2, 2}, Case{"after a separator", 4, 4},
                         Case{"nothing chosen: the first row", -1, 0}}) {
        SCOPED_TRACE(c.name);
        PopUpFixture fixture;
        fixture.button->setCurrentIndex(c.current);
        fixture.button->showMenu();
        PopUpMenu* menu = fixture.button->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible()) << "shown without waiting for a choice";
        EXPECT_EQ(menu->checkedIndex(), c.current);
        const QRect button = fixture.buttonOnScreen();
        // The row's title line is centred on the button; two-line rows put their title line there.
        const QRectF row = fixture.rowOnScreen(c.rowOverTitle);
        // Measured from the row's top and not from its centre: Banana has a second line, so the
        // centre of its row lies below its title.
        const qreal titleLine = row.top() + controlMetrics(ControlSize::regular).bezelHeight / 2;
        EXPECT_NEAR(titleLine, button.top() + button.height() / 2.0, 1.0);
        const qreal titleLeft = menu->mapToGlobal(QPointF(menu->titleLeft(), 0)).x();
        EXPECT_GT(titleLeft, button.left());
        EXPECT_LT(titleLeft, button.left() + 16) << "the menu's titles start where the button's does";
        // The menu's geometry includes its shadow and the button's includes its control margin;
        // both are taken off so that the visible edges are compared.
        EXPECT_GE(menu->geometry().right() - PopUpMenu::kShadowMargin, button.right() - kControlMargin)
            << "at least as wide as the button";
        fixture.button->hideMenu();
    }
}

TEST(PopUpButton, MenuStaysOnTheScreenNearItsBottomEdge)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The button starts 20 px above the screen's last row. With the first item over the title, the
    // other four rows would run off the screen, so the menu has to give up that alignment.
    PopUpFixture fixture(QPoint(screen.left() + 100, screen.bottom() - 20));
    fixture.button->setCurrentIndex(0);
    fixture.button->showMenu();
    const QRect menu = fixture.button->menu()->geometry();
    EXPECT_LE(menu.bottom() - PopUpMenu::kShadowMargin, screen.bottom());
}

TEST(PopUpButton, KeyboardOpensMovesChoosesAndCancels)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, QString>> keys;
        std::vector<int> activated;
        int current;
    };
    // The first key merely opens the menu with the current item, Apple, highlighted; it does not
    // move. So Down, Down, Return opens, steps from 0 over the heading to 2 and chooses Banana.
    // From there one more Down passes the separator at 3 to reach 4. Up at the first item stays
    // there and does not wrap around.
    const Case cases[] = {
        {"Down, Down skips the heading and chooses Banana",
         {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}},
         {2},
         2},
        {"Space opens, Up stops at the first item",
         {{Qt::Key_Space, {}}, {Qt::Key_Up, {}}, {Qt::Key_Space, {}}},
         {0},
         0},
        {"past the separator to the last",
         {{Qt::Key_Up, {}}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}},
         {4},
         4},
        {"a letter jumps to the item",
         {{Qt::Key_Return, {}}, {Qt::Key_C, QStringLiteral("c")}, {Qt::Key_Return, {}}},
         {4},
         4},
        {"Escape closes without a change", {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Escape, {}}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopUpFixture fixture;
        fixture.button->setCurrentIndex(0);
        fixture.changed.clear();
        // The first key goes to the button; once the menu is open, the rest go to it.
        for (const auto& [key, text] : c.keys) {
            // Looked up again for each key, because the target changes from the button to the menu
            // once the first key has opened it.
            QWidget* target = fixture.button->menu() ? static_cast<QWidget*>(fixture.button->menu()) : fixture.button;
            sendKey(target, key, text);
        }
        // Lets any queued part of the choice or the closing run before the results are read.
        QApplication::processEvents();
        EXPECT_EQ(fixture.activated, c.activated);
        EXPECT_EQ(fixture.button->currentIndex(), c.current);
        EXPECT_EQ(fixture.button->menu(), nullptr) << "closed after the choice or Escape";
    }
}

TEST(PopUpButton, ActivatedOnlyForTheUsersChoice)
{
    PopUpFixture fixture;
    fixture.button->setCurrentIndex(2);
    // A change made in code reports currentIndexChanged but not activated, so a host can load a
    // stored choice without reacting as if the user had made it.
    EXPECT_EQ(fixture.changed, std::vector<int>{2});
    EXPECT_TRUE(fixture.activated.empty());
    EXPECT_EQ(fixture.button->currentData().toString(), QStringLiteral("b"));

    fixture.button->showMenu();
    // The two signals part here: activated reports the act of choosing, currentIndexChanged a
    // different index. Choosing Banana again raises the first and leaves the second alone.
    fixture.button->menu()->choose(2);
    EXPECT_EQ(fixture.activated, std::vector<int>{2}) << "choosing the current item still counts";
    EXPECT_EQ(fixture.changed, std::vector<int>{2}) << "but changes nothing";

    fixture.button->showMenu();
    fixture.button->menu()->choose(1);
    EXPECT_EQ(fixture.activated, std::vector<int>{2}) << "a heading cannot be chosen";
}

TEST(PopUpButton, HostMayDestroyTheButtonFromActivated)
{
    auto fixture = std::make_unique<PopUpFixture>();
    // Connected after the fixture's own recorder. Qt calls slots in the order they were connected,
    // so the recorder writes to its vector before this handler destroys it.
    QObject::connect(fixture->button, &PopUpButton::activated, [&fixture](int) { fixture.reset(); });
    fixture->button->showMenu();
    QPointer<PopUpMenu> menu = fixture->button->menu();
    ASSERT_NE(menu, nullptr);
    // The handler destroys the window and the button while choose() is still on the stack, so
    // after emitting activated neither the button nor the menu may touch the button again.
    menu->choose(4);
    EXPECT_EQ(fixture, nullptr);
    // The menu is allowed to go through a deferred delete, so those are delivered before the
    // check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu, nullptr) << "the menu goes with its button";
}

TEST(PopUpButton, IndexesOutsideTheItemsMeanNoChoice)
{
    PopUpFixture fixture;
    // One index below the range, the heading, the separator and one past the end: what cannot be
    // chosen counts the same as what does not exist.
    for (const int index : {-5, 1, 3, 5}) {
        // Starts from a valid choice in each pass, so the -1 must come from the bad index and not
        // be left over from the pass before.
        fixture.button->setCurrentIndex(0);
        fixture.button->setCurrentIndex(index);
        EXPECT_EQ(fixture.button->currentIndex(), -1) << index;
        EXPECT_TRUE(fixture.button->currentText().isEmpty());
        EXPECT_FALSE(fixture.button->currentData().isValid());
    }
    EXPECT_EQ(fixture.button->findData(QStringLiteral("c")), 4);
    EXPECT_EQ(fixture.button->findData(QStringLiteral("z")), -1);
    fixture.button->setCurrentIndex(4);
    // Cleared with Cherry still chosen, so the choice has to be dropped along with the items and
    // not point past the end.
    fixture.button->clear();
    EXPECT_EQ(fixture.button->count(), 0);
    EXPECT_EQ(fixture.button->currentIndex(), -1);
    fixture.button->showMenu();
    EXPECT_EQ(fixture.button->menu(), nullptr) << "nothing to show";
}

TEST(PopUpButton, PressDragReleaseChoosesAndAClickLeavesTheMenuOpen)
{
    PopUpFixture fixture;
    fixture.button->setCurrentIndex(0);
    const QPointF pressAt(30, fixture.button->height() / 2.0);

    // A click: the release of the opening press keeps the menu open.
    sendMouse(fixture.button, QEvent::MouseButtonPress, pressAt, Qt::LeftButton);
    PopUpMenu* menu = fixture.button->menu();
    ASSERT_NE(menu, nullptr);
    // The release goes to the open menu, so the point pressed on the button is converted to the
    // menu's coordinates. It lies over the chosen row, and still the release must not choose it.
    const QPointF overTitle = menu->mapFromGlobal(fixture.button->mapToGlobal(pressAt));
    sendMouse(menu, QEvent::MouseButtonRelease, overTitle, Qt::NoButton);
    EXPECT_EQ(fixture.button->menu(), menu);
    fixture.button->hideMenu();
    // Finishes closing the first menu, so that the second gesture starts from a closed button.
    QApplication::processEvents();

    // Press, drag to Cherry, release: chosen in one gesture.
    sendMouse(fixture.button, QEvent::MouseButtonPress, pressAt, Qt::LeftButton);
    menu = fixture.button->menu();
    ASSERT_NE(menu, nullptr);
    // rowRect() is already in the menu's coordinates, so this point needs no conversion.
    const QPointF cherry = menu->rowRect(4).center();
    // The left button is held during the move, as in a real drag; the highlight must reach Cherry
    // before the release chooses it.
    sendMouse(menu, QEvent::MouseMove, cherry, Qt::LeftButton);
    EXPECT_EQ(menu->highlightedIndex(), 4);
    sendMouse(menu, QEvent::MouseButtonRelease, cherry, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(fixture.activated, std::vector<int>{4});
    EXPECT_EQ(fixture.button->menu(), nullptr);
}

TEST(PopUpButton, DisabledOpensNoMenu)
{
    PopUpFixture fixture;
    fixture.button->setEnabled(false);
    // Mouse and keyboard are separate ways to open the menu, so both are tried. sendEvent reaches
    // a disabled widget too, which leaves the refusal to the widget itself.
    sendMouse(fixture.button, QEvent::MouseButtonPress, QPointF(20, 10), Qt::LeftButton);
    sendKey(fixture.button, Qt::Key_Space);
    EXPECT_EQ(fixture.button->menu(), nullptr);
}

TEST(PushButton, ClicksOnPressAndReleaseInsideOnlyWhileEnabled)
{
    struct Case {
        const char* name;
        bool enabled;
        QPointF releaseAt;
        int clicks;
    };
    // The release at x = 300 lies far to the right of the button. It is still sent to the button,
    // as Qt does for the widget that took the press, so the button must compare the position with
    // its own bounds.
    for (const Case c : {Case{"inside", true, {20, 10}, 1}, Case{"released outside", true, {300, 10}, 0},
                         Case{"disabled", false, {20, 10}, 0}}) {
        SCOPED_TRACE(c.name);
        PushButton button(QStringLiteral("Recheck"));
        button.resize(button.sizeHint());
        button.setEnabled(c.enabled);
        int clicks = 0;
        QObject::connect(&button, &PushButton::clicked, [&clicks] { ++clicks; });
        sendMouse(&button, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton);
        sendMouse(&button, QEvent::MouseButtonRelease, c.releaseAt, Qt::NoButton);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST(PushButton, SizeHintGrowsWithTitleAndSymbolAndShrinksWhenSmall)
{
    // Builds a fresh button for each measurement, so no size carries over from one title or symbol
    // to the next.
    const auto hint = [](const QString& title, bool symbol, ControlSize size = ControlSize::regular) {
        PushButton button(title, PushButton::Style::bordered, size);
        if (symbol) button.setSymbol("gear"_sym);
        return button.sizeHint();
    };
    const QSize shortTitle = hint(QStringLiteral("Open Accessibility"), false);
    const QSize longTitle = hint(QStringLiteral("Open Accessibility Settings"), false);
    const QSize withSymbol = hint(QStringLiteral("Open Accessibility Settings"), true);
    const QSize small = hint(QStringLiteral("Open Accessibility Settings"), true, ControlSize::small);
    EXPECT_GT(longTitle.width(), shortTitle.width());
    // The extra 10 px make sure the symbol gets real room and does not merely shift the width by
    // rounding.
    EXPECT_GT(withSymbol.width(), longTitle.width() + 10);
    EXPECT_LT(small.width(), withSymbol.width());
    // The height is the bezel plus the margin above and below it, 22 for regular and 19 for small.
    // The symbol and the longer title must not make the button taller.
    EXPECT_EQ(withSymbol.height(), 22 + 2 * kControlMargin);
    EXPECT_EQ(small.height(), 19 + 2 * kControlMargin);
    EXPECT_GT(hint(QString(), true).width(), 2 * kControlMargin) << "a symbol alone has room";
}

TEST(PushButton, FocusRingOnlyForKeyboardFocus)
{
    QWidget window;
    auto* button = new PushButton(QStringLiteral("Refresh"), &window);
    window.show();
    // A widget reports focus only while its window is active, so the window is activated before
    // focus is set.
    QApplication::setActiveWindow(&window);
    button->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_FALSE(button->showsFocusRing());
    // Focus has to be dropped first: setFocus() on a widget that already has it sends no new
    // event, and the Tab reason would never arrive.
    button->clearFocus();
    button->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(button->showsFocusRing());

    // The window losing and regaining activation brings the ring back with it.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // These events carry the reason ActiveWindowFocusReason, which says nothing about keyboard or
    // mouse. The button must therefore remember how it first got focus, or the ring would be lost
    // on switching windows.
    QApplication::sendEvent(button, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(button, &in);
    EXPECT_TRUE(button->showsFocusRing());
}

TEST(PushButton, SymbolStaysVisibleInDarkMode)
{
    // The symbol is drawn in the scheme's content colour, so it reads on the dark bezel (and on a dark window for
    // the styles without one): some pixel of it lies far from the background in at least one channel.
    for (const PushButton::Style style : {PushButton::Style::bordered, PushButton::Style::borderedProminent,
                                          PushButton::Style::borderless, PushButton::Style::plain}) {
        SCOPED_TRACE(static_cast<int>(style));
        QWidget window;
        setWindowColorScheme(&window, ColorScheme::dark);
        // Makes the window paint its background, so the corner pixel taken as reference below is
        // the dark window colour.
        window.setAutoFillBackground(true);
        // Without a title the symbol is centred, which is why sampling the middle of the image
        // finds it.
        auto* button = new PushButton(QString(), style, ControlSize::regular, &window);
        button->setSymbol("gear"_sym);
        button->resize(button->sizeHint());
        window.resize(button->size());
        const QImage image = window.grab().toImage();
        const QColor background = image.pixelColor(0, 0);
        // An 8 × 8 square of image pixels around the centre. The whole square is searched because
        // the symbol's own shape may leave its very middle empty.
        const QRect centre(image.width() / 2 - 4, image.height() / 2 - 4, 8, 8);
        int farthest = 0;
        for (int y = centre.top(); y <= centre.bottom(); ++y)
            for (int x = centre.left(); x <= centre.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Keeps the largest difference in a single channel and not a sum, so a pixel that
                // is slightly off in all three channels does not count as readable.
                farthest = std::max({farthest, std::abs(pixel.red() - background.red()),
                                     std::abs(pixel.green() - background.green()),
                                     std::abs(pixel.blue() - background.blue())});
            }
        EXPECT_GT(farthest, 100);
    }
}

} // namespace
