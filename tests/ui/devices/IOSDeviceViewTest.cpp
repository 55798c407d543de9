/*
 * Drives the IOSDeviceView widget with hand-made page states and checks its child widgets, found
 * by object name, after clicks, new states and changed settings. The page only displays the state
 * given to setState and asks for a refresh through a signal, so the tests play the part of the
 * service. A ManualScheduler times the copy feedback, and a settings file in a temporary directory
 * holds the debug switch. Further tests host the page in the settings window and compare grabbed
 * pictures of it.
 */
#include "ui/devices/IOSDeviceView.h"

#include "IOSDeviceFixtures.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/PictureChecks.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/kit/SystemColor.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantAnimation>
#include <QtGui/QClipboard>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using namespace devices;
using namespace settings;
using namespace kit;
using namespace devicesui;

namespace {

using ios_fixtures::device;

// The fields left at their defaults describe a page without error or connection in progress, so a
// listed device with a battery shows its figures and no cards.
IOSDevicePageState listing(std::vector<IOSDevice> devices)
{
    IOSDevicePageState state;
    state.devices = std::move(devices);
    return state;
}

// The views are locals of the tests and so are destroyed before the scheduler and the settings
// they were created with, which are members of this fixture.
class IOSDeviceViewTest : public testing::Test {
protected:
    // Creates the page at a fixed size but does not show it; tests that check visibility have to
    // call show() themselves. Passing false for appleSilicon gives the Intel variant.
    std::unique_ptr<IOSDeviceView> page(IOSDevicePageState state, bool appleSilicon = true)
    {
        auto view = std::make_unique<IOSDeviceView>(std::move(state),
                                                    IOSDeviceView::Environment{scheduler, defaults, {}, appleSilicon});
        view->resize(640, 900);
        return view;
    }

    // Returns null when no button has the name, so the result needs a check wherever the button
    // may be absent.
    static QAbstractButton* button(const QWidget& view, const char* name)
    {
        return view.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // The kinds of the message cards shown, top to bottom.
    static std::vector<int> messageKinds(const QWidget& view)
    {
        std::vector<int> kinds;
        // The cards are found as plain widgets, so their kind is read as an int property and
        // compared with the cast enum values.
        for (const QWidget* card : view.findChildren<QWidget*>(QStringLiteral("messageCard")))
            kinds.push_back(card->property("kind").toInt());
        return kinds;
    }
    // Takes the row that holds the button, not the button itself. A row without a copy button
    // gives an empty string.
    static QString copyButtonSymbol(const QWidget& row)
    {
        const auto* copy = row.findChild<QAbstractButton*>(QStringLiteral("copyButton"));
        return copy ? copy->property("shownSymbol").toString() : QString();
    }

    // Declared before defaults, whose file lies in this directory, so that the directory is
    // removed last.
    QTemporaryDir dir;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("test"), dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(IOSDeviceViewTest, PickerAppearsWithTwoDevicesAndFollowsTheSelection)
{
    auto view = page(listing({device("a", "iPhone 15 Pro")}));
    view->show();
    // This pointer is used across several setState calls, so the page has to keep the picker and
    // hide it rather than rebuild it.
    QWidget* picker = view->findChild<QWidget*>(QStringLiteral("devicePicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible()) << "one device: nothing to pick";
    EXPECT_TRUE(button(*view, "refreshButton")->isVisible());
    // An empty list hides the picker just as a single device does.
    view->setState(listing({}));
    EXPECT_FALSE(picker->isVisible());

    view->setState(listing({device("a", "iPhone 15 Pro"), device("b", "iPad Air", "iPadOS")}));
    EXPECT_TRUE(picker->isVisible());
    static_cast<QAbstractButton*>(picker)->click();
    // Looked up only after the click, which is what opens the menu.
    auto* menu = picker->findChild<PopUpMenu*>(QStringLiteral("devicePickerMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items().size(), 2u);
    EXPECT_EQ(menu->items()[0].symbol.toString(), QStringLiteral("iphone.gen3"));
    EXPECT_EQ(menu->items()[1].symbol.toString(), QStringLiteral("ipad"));
    EXPECT_EQ(static_cast<QAbstractButton*>(picker)->text(), QStringLiteral("iPhone 15 Pro"));
    // The page heading shows the device's own name, while the picker shows the marketing name.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("deviceName"))->text(), QStringLiteral("iPhone 15 Pro of Anna"));

    // Index 1 is the iPad; choosing it has to update both the picker and the heading.
    menu->choose(1);
    EXPECT_EQ(static_cast<QAbstractButton*>(picker)->text(), QStringLiteral("iPad Air"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("deviceName"))->text(), QStringLiteral("iPad Air of Anna"));

    // The picked device leaves: the page falls back to the first one.
    view->setState(listing({device("a", "iPhone 15 Pro"), device("c", "iPhone 13")}));
    EXPECT_EQ(static_cast<QAbstractButton*>(picker)->text(), QStringLiteral("iPhone 15 Pro"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("deviceName"))->text(), QStringLiteral("iPhone 15 Pro of Anna"));
}

// The device symbols are drawn by the menu in the scheme the window has as it opens, so items listed while light
// read on the dark menu.
TEST_F(IOSDeviceViewTest, PickerItemSymbolsTakeTheSchemeTheMenuOpensIn)
{
    auto view = page(listing({device("a", "iPhone 15 Pro"), device("b", "iPad Air", "iPadOS")}));
    setWindowColorScheme(view.get(), ColorScheme::light);
    view->show();
    auto* picker = view->findChild<QAbstractButton*>(QStringLiteral("devicePicker"));
    ASSERT_NE(picker, nullptr);

    // The scheme changes after the items were listed, so a symbol coloured at listing time would
    // still carry the dark ink of the light scheme.
    setWindowColorScheme(view.get(), ColorScheme::dark);
    picker->click();
    auto* menu = picker->findChild<PopUpMenu*>(QStringLiteral("devicePickerMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(colorSchemeOf(menu), ColorScheme::dark);
    // The item's symbol, at the start of its title, is drawn in the dark scheme's light label colour, not the
    // light scheme's near-black one.
    const QImage drawn = menu->grab().toImage();
    const QRectF row = menu->rowRect(0);
    // A square as high as the row, starting where the title starts, takes in the symbol.
    const QRect symbolArea = QRectF(menu->titleLeft(), row.top(), row.height(), row.height()).toRect();
    const QColor ink = inkColor(drawn.copy(symbolArea));
    // Lightness runs from 0 to 255, so anything above 200 is clearly light ink.
    EXPECT_GT(ink.lightness(), 200) << qPrintable(ink.name());
    menu->close();
}

TEST_F(IOSDeviceViewTest, RefreshIsDisabledWhileTheServiceRefreshes)
{
    IOSDevicePageState state = listing({device("a", "iPhone 15 Pro")});
    auto view = page(state);
    int requests = 0;
    // The page does not refresh by itself; a click only emits this signal, which the counter
    // records.
    QObject::connect(view.get(), &IOSDeviceView::refreshRequested, [&requests] { ++requests; });
    QAbstractButton* refresh = button(*view, "refreshButton");
    refresh->click();
    EXPECT_EQ(requests, 1);

    state.isRefreshing = true;
    view->setState(state);
    EXPECT_FALSE(refresh->isEnabled());
    // click() does nothing on a disabled button, so the count has to stay at 1.
    refresh->click();
    EXPECT_EQ(requests, 1);

    state.isRefreshing = false;
    view->setState(state);
    EXPECT_TRUE(refresh->isEnabled());
}

TEST_F(IOSDeviceViewTest, NoticeShowsInTheIntelVariantOrWhileTheDebugSwitchIsOn)
{
    const QString key = QString::fromLatin1(developersettings::kForceIntelIOSView.name);
    // Tests for presence, not visibility. A replaced page must therefore leave the widget tree as
    // soon as the setting changes, since a merely hidden one would still be found.
    const auto shows = [](const QWidget& view, const char* name) {
        return view.findChild<QWidget*>(QString::fromLatin1(name)) != nullptr;
    };
    auto apple = page(listing({device("a", "iPhone 15 Pro")}));
    EXPECT_TRUE(shows(*apple, "livePage"));
    EXPECT_FALSE(shows(*apple, "intelUnsupportedView"));
    defaults.set(key, platform::Value(true));
    EXPECT_TRUE(shows(*apple, "intelUnsupportedView")) << "the page follows the switch while open";
    EXPECT_FALSE(shows(*apple, "livePage"));
    EXPECT_TRUE(apple->findChild<QAbstractButton*>(QStringLiteral("refreshButton"))->isEnabled())
        << "the header works in every case";

    // In the Intel variant neither value of the switch brings up the live page.
    auto intel = page(listing({device("a", "iPhone 15 Pro")}), false);
    for (const bool forced : {true, false}) {
        defaults.set(key, platform::Value(forced));
        EXPECT_TRUE(shows(*intel, "intelUnsupportedView")) << forced;
        EXPECT_FALSE(shows(*intel, "livePage")) << forced;
    }
    defaults.set(key, platform::Value(false));
    // The first page is still open and has followed the switch through the loop above; with the
    // switch off it is live again.
    EXPECT_TRUE(shows(*apple, "livePage"));

    // The sample reads no device data and takes no clicks.
    const QWidget* sample = intel->findChild<QWidget*>(QStringLiteral("samplePreview"));
    ASSERT_NE(sample, nullptr);
    // With this attribute mouse events pass to the widget beneath. Having no buttons also means
    // there is none to reach by keyboard.
    EXPECT_TRUE(sample->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(sample->findChildren<QAbstractButton*>().size(), 0);
    const QLabel* link = intel->findChild<QLabel*>(QStringLiteral("contactLink"));
    ASSERT_NE(link, nullptr);
    // No address is stored in this test, so the link carries the default one, with the subject
    // percent-encoded.
    EXPECT_EQ(link->property("url").toUrl().toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:support@tarnwick.io?subject=Ambrel%20on%20Intel"));
}

TEST_F(IOSDeviceViewTest, CopyButtonShowsItsCheckmarkForOnePointTwoSeconds)
{
    auto view = page(listing({device("a", "iPhone 15 Pro")}));
    QAbstractButton* copy = nullptr;
    // Every copyable row names its button the same, so the right one is found through the value
    // label next to it.
    for (QAbstractButton* candidate : view->findChildren<QAbstractButton*>(QStringLiteral("copyButton")))
        if (candidate->parentWidget()->findChild<QLabel*>(QStringLiteral("rowValue"))->text() == "F5D3421ABCQ1")
            copy = candidate;
    ASSERT_NE(copy, nullptr) << "the battery serial is copyable";
    EXPECT_EQ(copyButtonSymbol(*copy->parentWidget()), QStringLiteral("doc.on.doc"));

    // The button found above is used again after this click, so the feedback has to change the
    // symbol of the existing button and not rebuild the row.
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("F5D3421ABCQ1"));
    EXPECT_EQ(view->copiedValue(), QStringLiteral("F5D3421ABCQ1"));
    EXPECT_EQ(copyButtonSymbol(*copy->parentWidget()), QStringLiteral("checkmark"));
    int checked = 0;
    // Counting over all copy buttons catches a checkmark that appears on other rows too.
    for (QAbstractButton* other : view->findChildren<QAbstractButton*>(QStringLiteral("copyButton")))
        checked += other->property("shownSymbol").toString() == QStringLiteral("checkmark");
    EXPECT_EQ(checked, 1) << "only the row of the copied value";

    // One millisecond short of 1.2 s the checkmark must still be there; the next step reaches the
    // limit and restores the copy symbol.
    scheduler.advance(platform::Duration(1199));
    EXPECT_EQ(copyButtonSymbol(*copy->parentWidget()), QStringLiteral("checkmark"));
    scheduler.advance(platform::Duration(1));
    EXPECT_EQ(copyButtonSymbol(*copy->parentWidget()), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(view->copiedValue(), std::nullopt);

    // The report button copies the whole device and shows its own feedback.
    QAbstractButton* report = button(*view, "copyReportButton");
    ASSERT_NE(report, nullptr);
    // The report has feedback of its own, read through copiedReport, and it ends after the same
    // 1.2 s.
    report->click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Battery serial: F5D3421ABCQ1")));
    EXPECT_TRUE(view->copiedReport());
    scheduler.advance(platform::Duration(1200));
    EXPECT_FALSE(view->copiedReport());
}

// For a locked device, a connection in progress or a missing reader, the card stands alone and the
// row of figures is not built. An error does not hide figures that are already known: its card
// goes above them.
TEST_F(IOSDeviceViewTest, MessageCardsTakeThePlaceOfTheFiguresTheyExplain)
{
    using Kind = IOSMessageCard::Kind;
    // The device has no battery, yet only the pairing card is expected, because the lock already
    // explains the missing figures.
    IOSDevice locked = device("a", "iPhone 15 Pro", "iOS", std::nullopt);
    locked.pairing = IOSPairingState(IOSPairingState::Kind::awaitingPasscode);
    IOSDevicePageState connecting;
    connecting.connecting = true;
    IOSDevicePageState failing = listing({device("a", "iPhone 15 Pro")});
    failing.lastError = QStringLiteral("idevice_id timed out");
    IOSDevicePageState noReader;
    noReader.toolsAvailable = false;
    struct Case {
        const char* name;
        IOSDevicePageState state;
        std::vector<int> kinds;
        bool figures;
    };
    const Case cases[] = {
        {"locked device", listing({locked}), {static_cast<int>(Kind::pairing)}, false},
        {"connecting", connecting, {static_cast<int>(Kind::connecting)}, false},
        {"no reader", noReader, {static_cast<int>(Kind::noReader)}, false},
        {"error above the figures", failing, {static_cast<int>(Kind::error)}, true},
        {"ready", listing({device("a", "iPhone 15 Pro")}), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = page(c.state);
        EXPECT_EQ(messageKinds(*view), c.kinds);
        // The row has to be missing from the tree when no figures are due; hiding it would not
        // satisfy this check.
        EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("statRow")) != nullptr, c.figures);
    }
    auto view = page(failing);
    // The card passes on the service's error text unchanged.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("messageText"))->text(), QStringLiteral("idevice_id timed out"));
}

TEST_F(IOSDeviceViewTest, SettingsWindowCreatesThePageAfreshEachTimeItOpens)
{
    platform::NotificationCenter notifications;
    int created = 0;
    // The window calls this factory to fill a page. Returning null leaves the page empty, and a
    // created widget is owned by the parent passed in. The lambda captures by reference, so
    // created has to be declared before the window and outlive it.
    SettingsWindowView window(notifications, defaults, nullptr, [&](SettingsPage page, QWidget* parent) -> QWidget* {
        if (page != SettingsPage::iosDevices) return nullptr;
        ++created;
        return new IOSDeviceView(listing({device("a", "iPhone 15 Pro"), device("b", "iPad Air", "iPadOS")}),
                                 IOSDeviceView::Environment{scheduler, defaults, {}, true}, parent);
    });
    EXPECT_EQ(window.pageWidget(), nullptr) << "pages without a widget stay empty";
    window.select(SettingsPage::iosDevices);
    // A QPointer becomes null when its widget is destroyed, so the check further down does not
    // touch a dangling pointer.
    QPointer<IOSDeviceView> first = qobject_cast<IOSDeviceView*>(window.pageWidget());
    ASSERT_NE(first, nullptr);
    // This makes a selection that differs from a fresh page, so that losing it can be seen at the
    // end.
    first->selectDevice(QStringLiteral("b"));
    window.select(SettingsPage::iosDevices);
    EXPECT_EQ(window.pageWidget(), first.data()) << "selecting the shown page keeps it";

    window.select(SettingsPage::general);
    // Gives events posted by the page change a chance to run before the test checks that the old
    // page is gone.
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull()) << "leaving the page destroys it";
    window.select(SettingsPage::iosDevices);
    auto* second = qobject_cast<IOSDeviceView*>(window.pageWidget());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->selectedUDID(), std::nullopt) << "the page's state starts fresh";
    // Two openings made two pages; selecting the page while it was already shown did not call the
    // factory again.
    EXPECT_EQ(created, 2);
}

// Saves the page in both appearances for review by eye.
// Two devices in a window of the scheme's colour: the page draws over it, the Intel variant's notice
// changes what shows, and the dark page is darker than the light one.
TEST_F(IOSDeviceViewTest, PictureShowsThePageForEachVariantAndAppearance)
{
    QImage pictures[2][2]; // [dark][intel]
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool intel : {false, true}) {
            QWidget window;
            setWindowColorScheme(&window, scheme);
            window.setAutoFillBackground(true);
            // The window owns the view as its child, so both go away at the end of each round.
            auto* view = new IOSDeviceView(listing({device("a", "iPhone 15 Pro"), device("b", "iPad Air", "iPadOS")}),
                                           IOSDeviceView::Environment{scheduler, defaults, {}, !intel}, &window);
            // heightForWidth gives -1 for a widget whose height does not depend on its width; the
            // size hint is used in that case.
            view->setGeometry(24, 24, 640,
                              view->heightForWidth(640) > 0 ? view->heightForWidth(640) : view->sizeHint().height());
            // The margin is 24 on each side, so the width is 24 + 640 + 24 = 688 and the height
            // grows by 48.
            window.resize(688, view->height() + 48);
            window.show();
            // Lets pending layout and paint events run before the picture is taken.
            QApplication::processEvents();
            const QImage picture = window.grab().toImage();
            // The window's own colour shows in its 24-point margin.
            EXPECT_GT(inkShare(picture, picture.pixelColor(4, picture.height() / 2)), 0.02)
                << "dark " << (scheme == ColorScheme::dark) << ", intel " << intel;
            // The bools serve as indexes, with false as 0 and true as 1, in the order dark and
            // then intel.
            pictures[scheme == ColorScheme::dark][intel] = picture;
        }
    }
    // Within one appearance the two variants must differ in more than 1% of the picture, or the
    // notice did not change what shows.
    for (const int dark : {0, 1})
        EXPECT_GT(differingShare(pictures[dark][0], pictures[dark][1]), 0.01) << "dark " << dark;
    // The margin of 60 asks for a clear difference in mean lightness, not one that a few darker
    // widgets could cause.
    for (const int intel : {0, 1})
        EXPECT_LT(meanLightness(pictures[1][intel]), meanLightness(pictures[0][intel]) - 60) << "intel " << intel;
}

} // namespace
