/*
 * Runs the picture renderers and checks what they hand back: a list of written paths or an error
 * text. The renderer tests assert success first, then look at file names, sizes or both. Other
 * tests cover what the renderers lean on: the pass that refuses a repeated name, the search for
 * stock Qt controls, and the helpers that open a dropdown section and later put its stored setting
 * back. Several tests write into the shared AMBREL_TEST_OUTPUT_DIR; those that depend on a fresh
 * start use a temporary folder instead.
 */
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/DeviceServiceFixture.h"
#include "support/TestLogEnvironment.h"
#include "tools/shots/BatteryPageShots.h"
#include "tools/shots/ChargerShots.h"
#include "tools/shots/ChargingPageShots.h"
#include "tools/shots/ControlsShots.h"
#include "tools/shots/DailyUsageShots.h"
#include "tools/shots/DevicesPanelShots.h"
#include "tools/shots/EnergyDashboardShots.h"
#include "tools/shots/EnergyShots.h"
#include "tools/shots/MenuBarPageShots.h"
#include "tools/shots/PowerFlowShots.h"
#include "tools/shots/SettingsShots.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "tools/shots/SymbolSheetShots.h"
#include "ui/devices/ConnectedDevicesSection.h"
#include "ui/energy/MenuBarEnergyTopList.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ScrollArea.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace shots;
using namespace devices;
using namespace foundation;
using namespace settings;
using namespace kit;
using namespace devicesui;
using namespace energyui;

namespace {

TEST(ChargerShots, WritesTheChainAndHistoryImages)
{
    const auto written = renderChargerShots(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    // ASSERT leaves the test on failure, so value() below is read only after success. The text
    // after << is evaluated only when the check fails, so error() is read only then.
    ASSERT_TRUE(written) << written.error().toStdString();
    EXPECT_EQ(written.value().size(), 4);
    for (const QString& path : written.value())
        EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
}

TEST(PowerFlowShots, WritesEveryCardInBothAppearances)
{
    const QString dir = QStringLiteral(AMBREL_TEST_OUTPUT_DIR);
    const auto written = renderPowerFlowShots(dir);
    ASSERT_TRUE(written) << written.error().toStdString();
    QStringList names;
    for (const QString& path : written.value()) {
        EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    // The lists are compared in order, so a missing, extra or swapped picture fails: each card
    // comes light first, then dark.
    EXPECT_EQ(
        names,
        (QStringList{QStringLiteral("power-flow-charging-light.png"), QStringLiteral("power-flow-charging-dark.png"),
                     QStringLiteral("power-flow-battery-light.png"), QStringLiteral("power-flow-battery-dark.png"),
                     QStringLiteral("power-flow-placeholder-light.png"),
                     QStringLiteral("power-flow-placeholder-dark.png")}));
}

TEST(ChargingPageShots, WritesEveryStateInBothAppearances)
{
    const auto written = renderChargingPageShots(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    QStringList names;
    for (const QString& path : written.value()) {
        EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    QStringList expected;
    // The state is the outer loop, giving 4 x 2 = 8 names in the order expected of the renderer:
    // settings-charging-off-light.png, settings-charging-off-dark.png, and so on to
    // settings-charging-native-dark.png.
    for (const char* state : {"off", "active", "banner", "native"})
        for (const char* scheme : {"light", "dark"})
            expected << QStringLiteral("settings-charging-%1-%2.png").arg(QLatin1String(state), QLatin1String(scheme));
    EXPECT_EQ(names, expected);
}

TEST(SymbolSheetShots, WritesOneSheetOfEverySymbol)
{
    const auto written = renderSymbolSheet(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    // An assertion and not an expectation, because front() below needs a list that is not empty.
    ASSERT_EQ(written.value().size(), 1);
    EXPECT_EQ(QFileInfo(written.value().front()).fileName(), QStringLiteral("symbols.png"));
    EXPECT_GT(QFileInfo(written.value().front()).size(), 10000);
}

// A page that tells, once on screen, the appearance of the window it is shown in.
class AppearanceProbe final : public QWidget {
public:
    AppearanceProbe(std::function<void(ColorScheme)> shown, QWidget* parent) : QWidget(parent), shown_(std::move(shown))
    {
    }

protected:
    // Reports on each show event, so a page shown twice would count twice against the number of
    // pictures in the test below.
    void showEvent(QShowEvent*) override { shown_(colorSchemeOf(this)); }

private:
    // In the test below this callback refers to the test's local variables, so a probe must not be
    // shown after that test has returned.
    std::function<void(ColorScheme)> shown_;
};

TEST(SettingsShots, EveryPageShowsInTheAppearanceChosenForIt)
{
    // A page that reads the appearance setting (General's picker) agrees with its window only when the setting was
    // chosen for that window before the page was made.
    std::optional<ColorScheme> chosen;
    QStringList mismatches;
    int shown = 0;
    const auto written = renderSettingsShots(
        QStringLiteral(AMBREL_TEST_OUTPUT_DIR),
        [&](SettingsPage page, QWidget* parent) -> QWidget* {
            // A copy of the choice as it stood when the page was made. If dark were chosen only
            // after that, this would still say light when the page appears in its dark window, and
            // the page would be listed as a mismatch.
            const std::optional<ColorScheme> chosenForPage = chosen;
            // The page and its copied choice are captured by value because they are gone by the
            // time the probe is shown; the counter, the list and the current choice are captured
            // by reference and live as long as the test.
            return new AppearanceProbe(
                [&, page, chosenForPage](ColorScheme window) {
                    ++shown;
                    // An empty optional differs from every scheme, so a page made before any
                    // choice is a mismatch too. The second comparison catches a choice that
                    // changed between making the page and showing it.
                    if (chosenForPage != window || chosen != window) mismatches << rawValue(page);
                },
                parent);
        },
        [&](ColorScheme scheme) { chosen = scheme; });
    ASSERT_TRUE(written) << written.error().toStdString();
    // Ties the probes to the pictures: a probe that was never shown reports nothing, and the empty
    // mismatch list alone would not reveal it.
    EXPECT_EQ(shown, written.value().size());
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(u' ').toStdString();
}

// A pass keeps the first shot under a name and refuses a second; the next pass starts afresh.
TEST(ShotPass, RefusesASecondShotUnderANameItWroteAndKeepsTheFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings-battery-light.png"));
    QImage first(4, 4, QImage::Format_ARGB32);
    first.fill(Qt::red);
    QImage second(4, 4, QImage::Format_ARGB32);
    second.fill(Qt::blue);
    {
        // The inner block sets how long this pass lives; it has ended before the next one is made
        // below.
        ShotPass pass;
        ASSERT_TRUE(saveShot(first, path));
        // The same file spelled with "./" and given as a pixmap: neither the other spelling nor
        // the other image type gets round the refusal.
        const auto again =
            saveShot(QPixmap::fromImage(second), dir.filePath(QStringLiteral("./settings-battery-light.png")));
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error(), QStringLiteral("settings-battery-light.png was already written in this pass"));
        // Reading the file back proves that the refused blue picture did not replace the red one.
        EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::red));
        // A refusal does not end the pass: a name not yet used is still accepted.
        EXPECT_TRUE(saveShot(second, dir.filePath(QStringLiteral("settings-battery-dark.png"))));
    }
    ShotPass next;
    // The file from the first pass is still on disk here, so what counts is the names of the
    // current pass and not whether the file exists.
    EXPECT_TRUE(saveShot(second, path));
}

// The settings pass and the pages shot on their own over their data write every name once, and each page of its own
// is shot once its data has arrived (a render refuses to shoot before).
TEST(SettingsShots, ThePagesWithShotsOfTheirOwnAreShotOnceInAPass)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One pass spans all five renderers below, so a name that two of them save through it is
    // refused, and the second one's result carries the error.
    ShotPass pass;
    QStringList names;
    // The braces run all five renderers, left to right, before the loop body starts, so the first
    // assertion comes after the last render.
    for (const auto& rendered :
         {renderSettingsShots(dir.path()), renderMenuBarPageShots(dir.path()), renderBatteryPageShots(dir.path()),
          renderDailyUsageShots(dir.path()), renderEnergyDashboardShots(dir.path())}) {
        ASSERT_TRUE(rendered) << rendered.error().toStdString();
        for (const QString& path : rendered.value())
            names << QFileInfo(path).fileName();
    }
    for (const char* name : {"settings-battery-light.png", "settings-app-usage-dark.png", "settings-menu-bar-light.png",
                             "settings-general-dark.png"})
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 1) << name;
    // removeDuplicates returns how many entries it dropped, so 0 means no name came twice. It also
    // changes the list, so it has to follow the counts above: a name present twice would be
    // counted as 1 afterwards.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(ControlsShots, WritesBothAppearances)
{
    const auto written = renderControlsShots(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    QStringList names;
    for (const QString& path : written.value()) {
        EXPECT_GT(QFileInfo(path).size(), 10000) << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    // Light comes before dark, and the comparison is sensitive to that order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("controls-light.png"), QStringLiteral("controls-dark.png")}));
}

TEST(EnergyShots, WritesTheInsightCardsInBothAppearances)
{
    const auto written = renderEnergyShots(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    ASSERT_TRUE(written) << written.error().toStdString();
    QStringList names;
    for (const QString& path : written.value()) {
        EXPECT_GT(QFileInfo(path).size(), 10000) << path.toStdString();
        names << QFileInfo(path).fileName();
    }
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("energy-insights-light.png"), QStringLiteral("energy-insights-dark.png")}));
}

// The dropdown's energy shots open the section and leave its setting as they found it, absent included, so the
// shots after them (and the user's next start in that home) see the dropdown as before.
TEST(EnergyShots, OpenTheEnergySectionAndRestoreItsStoredSetting)
{
    // The three starting points matter separately: an empty Value stands for a key that was not
    // stored, false has to be changed and put back, and true already has the wanted state.
    const struct {
        const char* name;
        platform::Value stored;
    } cases[] = {
        {"absent", platform::Value()},
        {"closed", platform::Value(false)},
        {"open", platform::Value(true)},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // The settings file lies in a temporary folder made anew for each case, so nothing stored
        // by one case reaches the next.
        platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.filePath(QStringLiteral("d.json")));
        const QString key = MenuBarEnergyTopList::kExpanded.key();
        defaults.set(key, c.stored);

        // The helper returns the value it found, and the restore below needs exactly that value,
        // so the two calls belong together in this order.
        const platform::Value before = expandEnergyAppsForReview(defaults);
        EXPECT_TRUE(MenuBarEnergyTopList::kExpanded.readFrom(defaults)) << c.name;
        restoreEnergyAppsForReview(defaults, before);
        // A key that is not there reads as no value; value_or turns that into the empty Value
        // staged by the "absent" case, so one comparison serves all three.
        EXPECT_EQ(defaults.object(key).value_or(platform::Value()), c.stored) << c.name;
    }
}

// The dropdown's devices shots turn the three mocks on and open the section, then turn them off and leave the
// section's setting as they found it, absent included, so the later shots see the dropdown without them.
TEST(DevicesPanelShots, ShowTheMockDevicesAndRestoreTheDropdown)
{
    const struct {
        const char* name;
        platform::Value stored;
    } cases[] = {
        {"absent", platform::Value()},
        {"closed", platform::Value(false)},
        {"open", platform::Value(true)},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.filePath(QStringLiteral("d.json")));
        platform::ManualScheduler scheduler;
        LogManager log{testing_support::memoryLogEnvironment()};
        // Declared after the defaults, scheduler and log it is given, so it is destroyed before
        // them.
        DeviceServiceFixture devices(defaults, scheduler, log);
        const QString key = ConnectedDevicesSection::kExpanded.key();
        defaults.set(key, c.stored);

        const platform::Value before = showMockDevicesForReview(devices.service, defaults);
        EXPECT_TRUE(ConnectedDevicesSection::kExpanded.readFrom(defaults)) << c.name;
        QStringList shown;
        for (const BluetoothDevice& device : devices.service.devices())
            shown << device.id;
        // Sorting takes the service's own order out of the comparison; "mock:mouse" precedes
        // "mock:mx" because o sorts before x.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("mock:airpods"), QStringLiteral("mock:mouse"),
                                      QStringLiteral("mock:mx")}))
            << c.name;

        restoreDevicesForReview(devices.service, defaults, before);
        EXPECT_TRUE(devices.service.devices().empty()) << c.name;
        EXPECT_EQ(defaults.object(key).value_or(platform::Value()), c.stored) << c.name;
    }
}

// A stock Qt control anywhere in the tree, subclasses included, is named; so is a Qt scroll bar that can show. The
// kit's controls and its overlay scrollers pass.
TEST(StockControlCheck, NamesTheFirstStockControlInTheTree)
{
    class LegacyButton final : public QPushButton {};
    struct Case {
        const char* name;
        std::function<void(QWidget&)> build;
        // The whole message expected from the search, compared exactly, or nullopt when the tree
        // should pass.
        std::optional<QString> found;
    };
    const Case cases[] = {
        {"kit controls only",
         [](QWidget& root) {
             new PushButton(QStringLiteral("OK"), &root);
             new PopUpButton(&root);
         },
         std::nullopt},
        {"a nested subclass of the push button",
         [](QWidget& root) {
             // Two plain widgets lie between the root and the button, so a search of direct
             // children alone would miss it.
             auto* inner = new QWidget(new QWidget(&root));
             // The subclass inherits no constructor that takes a parent, so the parent is set in a
             // second step.
             auto* legacy = new LegacyButton;
             legacy->setParent(inner);
             legacy->setObjectName(QStringLiteral("recheck"));
         },
         // Without Q_OBJECT the subclass reports its base class name.
         QStringLiteral("recheck (QPushButton) is a stock QPushButton")},
        {"an unnamed combo box", [](QWidget& root) { new QComboBox(&root); },
         QStringLiteral("(unnamed) (QComboBox) is a stock QComboBox")},
        {"a slider", [](QWidget& root) { new QSlider(Qt::Horizontal, &root); },
         QStringLiteral("(unnamed) (QSlider) is a stock QSlider")},
        {"a scroll bar of its own", [](QWidget& root) { new QScrollBar(Qt::Vertical, &root); },
         QStringLiteral("(unnamed) (QScrollBar) is a stock QScrollBar")},
        {"a plain scroll area shows Qt's bars", [](QWidget& root) { new QScrollArea(new QWidget(&root)); },
         QStringLiteral("the horizontal bar of (unnamed) (QScrollArea) is a stock QScrollBar")},
        {"a scroll area with its vertical bar off still has the horizontal one",
         [](QWidget& root) {
             auto* area = new QScrollArea(&root);
             area->setObjectName(QStringLiteral("list"));
             // The horizontal bar keeps Qt's default policy of showing when needed, so switching
             // off one bar is not enough to pass.
             area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         },
         QStringLiteral("the horizontal bar of list (QScrollArea) is a stock QScrollBar")},
        {"a plain text view is a scroll area too", [](QWidget& root) { new QPlainTextEdit(&root); },
         QStringLiteral("the horizontal bar of (unnamed) (QPlainTextEdit) is a stock QScrollBar")},
        {"the kit's scroll area with its overlay scrollers",
         [](QWidget& root) {
             // Both directions are asked for, so both scrollers are covered, with a kit slider
             // inside the content as well.
             auto* area = new ScrollArea(Qt::Vertical | Qt::Horizontal, &root);
             auto* content = new QWidget;
             new ModernSlider({}, 0, 1, 1, SystemColor::blue, content);
             area->setWidget(content);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case; the widgets parented under it are deleted with it at the end
        // of the round.
        QWidget root;
        c.build(root);
        EXPECT_EQ(stockControlIn(root), c.found);
    }
    // Here the widget handed over is itself the stock control, so the check must cover the root
    // and not just what lies below it. The error puts the picture's name in front of the search's
    // message.
    QPushButton alone;
    alone.setObjectName(QStringLiteral("alone"));
    const auto checked = checkNoStockControls(alone, QStringLiteral("x.png"));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), QStringLiteral("x.png: alone (QPushButton) is a stock QPushButton"));
}

// The settings shots stop at the first page that still holds a stock control, naming it, and write nothing for it.
TEST(SettingsShots, FailNamingAStockControlOnAPage)
{
    // A folder of its own, because other tests write settings pictures into the output folder
    // itself and one of those could upset the check for a missing file at the end.
    const QString dir = QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/stock");
    // Every page gets the same stock button, so the first page rendered is already the one that
    // fails.
    const auto written = renderSettingsShots(dir, [](SettingsPage, QWidget* parent) -> QWidget* {
        auto* page = new QWidget(parent);
        auto* layout = new QVBoxLayout(page);
        auto* stock = new QPushButton(QStringLiteral("Refresh"), page);
        stock->setObjectName(QStringLiteral("refreshAccessibilityButton"));
        layout->addWidget(stock);
        return page;
    });
    ASSERT_FALSE(written);
    // Only the part with the button's name and class is matched, which leaves the text around it
    // free.
    EXPECT_TRUE(written.error().contains(QStringLiteral("refreshAccessibilityButton (QPushButton)")))
        << written.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/settings-general-light.png")));
}

} // namespace
