/*
 * Drives the dropdown's menu column and its buttons, checking which rows are built, what a click
 * calls and how rows are laid out and drawn. The battery's state and the language to ask about
 * decide the row list, and a change in either rebuilds the column around the same low power row.
 * Clicks leave their calls in the environment's actions list, through the callbacks in env.actions
 * or the feedback manager's signal, so tests can compare whole sequences. The button tests build
 * single rows without an environment, and panelPicture renders the column for checks on size and
 * lightness.
 */
#include "ui/dropdown/DropdownMenuRows.h"

#include "DropdownTestEnvironment.h"
#include "support/PictureChecks.h"
#include "ui/dropdown/LowPowerModeToggleRow.h"
#include "ui/dropdown/MacOSMenuButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace foundation;
using namespace whatsnew;
using namespace kit;
using namespace dropdown;

namespace {

using K = MenuRowKind;

// The shared fixture with the application's language chosen and the feedback form's requests recorded among the
// actions.
struct RowsEnvironment : DropdownTestEnvironment {
    // The language is set before a test builds its column, so the first row list already reflects
    // it. The lambda captures this and appends to the inherited actions list, which ties the
    // connection to this object's address: the environment must stay where it was constructed.
    explicit RowsEnvironment(AppLanguage language = AppLanguage::en)
    {
        localization.setLanguage(language);
        QObject::connect(
            &translationFeedback, &TranslationFeedbackManager::feedbackWindowRequested, &translationFeedback,
            [this](AppLanguage requested) { actions << QStringLiteral("showFeedbackWindow ") + requested.rawValue(); });
    }
};

// Presses and releases the left button at `position` of `widget`, as a click of the user.
void clickAt(QWidget& widget, QPointF position)
{
    const QPointF global = widget.mapToGlobal(position);
    QMouseEvent press(QEvent::MouseButtonPress, position, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // On a release, the buttons argument gives what is still held afterwards, so it is NoButton
    // here while the press above passes LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, position, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// Finds a row by its object name and returns null if the column has no such row at the moment.
// Rows that depend on the battery or the language can be absent, so look them up after setting the
// state.
MacOSMenuButton* row(QWidget& column, const char* name)
{
    return column.findChild<MacOSMenuButton*>(QString::fromLatin1(name));
}

TEST(MenuRowRules, BatterySettingsShowsOnlyOnAMacWithABatteryThatIsNotSimulatingADesktop)
{
    // The first argument is the simulation flag and the second whether the Mac has a battery. The
    // row needs false and true in that order; the other three combinations hide it.
    EXPECT_TRUE(showsBatterySettingsRow(false, true));
    EXPECT_FALSE(showsBatterySettingsRow(true, true));
    EXPECT_FALSE(showsBatterySettingsRow(false, false));
    EXPECT_FALSE(showsBatterySettingsRow(true, false));
}

TEST(MenuRowRules, VersionLabelFallsBackToOnePointZeroAndEndsInTheTextStar)
{
    // U+FE0E is the variation selector that asks for the text form of the star before it instead
    // of the emoji form. It is a character of its own, so the label ends in two code points after
    // the version.
    const QString star = QString::fromUtf8("\u2734\uFE0E");
    EXPECT_EQ(menuFooterVersionText(QStringLiteral("1.6.2")), QStringLiteral("v1.6.2") + star);
    EXPECT_EQ(menuFooterVersionText(std::nullopt), QStringLiteral("v1.0") + star);

    // The appearances differ in base colour as well as opacity: light fades the primary label
    // colour to 0.55, dark fades the secondary one to 0.6.
    EXPECT_EQ(menuFooterVersionColor(ColorScheme::light),
              withOpacity(systemColor(SystemColor::label, ColorScheme::light), 0.55));
    EXPECT_EQ(menuFooterVersionColor(ColorScheme::dark),
              withOpacity(systemColor(SystemColor::secondaryLabel, ColorScheme::dark), 0.6));
}

// The column as built over the real services: the battery's flags and the feedback manager decide its rows.
TEST(DropdownMenuRowsTest, RowsFollowTheBatteryAndTheLanguageToAsk)
{
    // A divider stands between neighbouring rows and none at either end, so a list of n rows has n
    // - 1 dividers. Here six rows give five; dropping the battery row also drops one divider.
    const std::vector<K> laptopEnglish{K::settings,     K::divider, K::batterySettings, K::divider,
                                       K::lowPowerMode, K::divider, K::checkForUpdates, K::divider,
                                       K::sendFeedback, K::divider, K::footer};
    const std::vector<K> desktopEnglish{K::settings, K::divider,      K::lowPowerMode, K::divider, K::checkForUpdates,
                                        K::divider,  K::sendFeedback, K::divider,      K::footer};
    const std::vector<K> laptopGerman{
        K::settings,        K::divider, K::batterySettings,     K::divider, K::lowPowerMode, K::divider,
        K::checkForUpdates, K::divider, K::translationFeedback, K::divider, K::sendFeedback, K::divider,
        K::footer};
    const std::vector<K> desktopGerman{K::settings,
                                       K::divider,
                                       K::lowPowerMode,
                                       K::divider,
                                       K::checkForUpdates,
                                       K::divider,
                                       K::translationFeedback,
                                       K::divider,
                                       K::sendFeedback,
                                       K::divider,
                                       K::footer};
    struct Case {
        const char* name;
        bool simulateNoBattery;
        AppLanguage language;
        bool germanSubmitted;
        std::vector<K> expected;
    };
    // A rated language is no longer asked about, so the last case expects the same list as English
    // although the application language is still German.
    const Case cases[] = {
        {"laptop, English", false, AppLanguage::en, false, laptopEnglish},
        {"simulated desktop, English", true, AppLanguage::en, false, desktopEnglish},
        {"laptop, German not rated", false, AppLanguage::de, false, laptopGerman},
        {"simulated desktop, German not rated", true, AppLanguage::de, false, desktopGerman},
        {"laptop, German rated", false, AppLanguage::de, true, laptopEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case keeps a submitted rating or a simulated desktop from
        // reaching the next one. It is declared before rows, so the column is destroyed before the
        // services it was built on.
        RowsEnvironment e(c.language);
        e.h.battery->setSimulateNoBattery(c.simulateNoBattery);
        if (c.germanSubmitted) e.translationFeedback.markSubmitted(QStringLiteral("de"));
        DropdownMenuRows rows(e.env);
        EXPECT_EQ(rows.rowKinds(), c.expected);
        // The same list is expected from the plain rule function, fed with the inputs the column
        // should have used. A failure here points at the rule, a failure in rowKinds alone at the
        // wiring.
        EXPECT_EQ(
            menuRowOrder(showsBatterySettingsRow(c.simulateNoBattery, true), e.translationFeedback.languageToAsk()),
            c.expected);
        // Counts the divider widgets really present, which rowKinds alone would not prove: five
        // for the English laptop, six for the German one.
        EXPECT_EQ(rows.findChildren<QWidget*>(QStringLiteral("divider")).size(),
                  std::count(c.expected.begin(), c.expected.end(), K::divider));
    }
}

TEST(DropdownMenuRowsTest, TranslationNudgeNamesTheLanguageInItsOwnWordsWithABlueGlobe)
{
    RowsEnvironment e(AppLanguage::de);
    DropdownMenuRows rows(e.env);

    MacOSMenuButton* nudge = row(rows, "translationFeedbackRow");
    ASSERT_NE(nudge, nullptr);
    EXPECT_EQ(nudge->icon(), "globe"_sym);
    EXPECT_EQ(nudge->iconColor(), dynamicColor(SystemColor::blue));
    EXPECT_EQ(nudge->title(), QStringLiteral("Translation feedback?"));
    // The rest of the sentence is expected in English even with German chosen; the language name
    // alone is in German.
    EXPECT_EQ(nudge->subtitle(), QStringLiteral("Help us improve the Deutsch version"));
    EXPECT_TRUE(nudge->showsChevron());
    EXPECT_EQ(row(rows, "quitRow")->iconColor(), dynamicColor(SystemColor::red));
}

TEST(DropdownMenuRowsTest, ColumnRebuildsAtOnceAndKeepsTheLowPowerRowWithItsState)
{
    RowsEnvironment e(AppLanguage::de);
    // The helper is kept from answering before the click, so the request stays outstanding through
    // the rebuilds below. With an answer, isToggling could end for reasons unrelated to
    // rebuilding.
    e.h.helper.set(helperproto::Method::setLowPowerMode, ScriptedHelper::Answer::silent);
    DropdownMenuRows rows(e.env);
    LowPowerModeToggleRow* lowPower = rows.lowPowerModeRow();
    lowPower->click();
    e.settle();
    ASSERT_TRUE(lowPower->isToggling());

    // Three changes in a row, each checked without running the event loop in between. A rebuild
    // put off to a later event would fail here.
    e.h.battery->setSimulateNoBattery(true);
    EXPECT_EQ(std::count(rows.rowKinds().begin(), rows.rowKinds().end(), K::batterySettings), 0);
    e.translationFeedback.markSubmitted(QStringLiteral("de"));
    EXPECT_EQ(std::count(rows.rowKinds().begin(), rows.rowKinds().end(), K::translationFeedback), 0);
    e.h.battery->setSimulateNoBattery(false);
    EXPECT_EQ(std::count(rows.rowKinds().begin(), rows.rowKinds().end(), K::batterySettings), 1);

    // Comparing pointers shows that the row is the same object, not a new one given the old state.
    EXPECT_EQ(rows.lowPowerModeRow(), lowPower);
    EXPECT_TRUE(lowPower->isToggling()) << "a rebuild does not reset the outstanding request";
}

TEST(DropdownMenuRowsTest, RowsThatOpenSomethingElseCloseTheKeyWindowFirst)
{
    struct Case {
        const char* row;
        QStringList calls;
    };
    // The lists are compared whole and in order, so closeKeyWindow has to come first where it
    // appears. Checking for updates and quitting are expected to make their one call without
    // closing the window.
    const Case cases[] = {
        {"settingsRow", {QStringLiteral("closeKeyWindow"), QStringLiteral("openSettingsWindow")}},
        {"batterySettingsRow",
         {QStringLiteral("closeKeyWindow"),
          QStringLiteral("openURL x-apple.systempreferences:com.apple.preference.battery")}},
        {"checkForUpdatesRow", {QStringLiteral("checkForUpdates")}},
        {"translationFeedbackRow", {QStringLiteral("closeKeyWindow"), QStringLiteral("showFeedbackWindow de")}},
        {"sendFeedbackRow", {QStringLiteral("closeKeyWindow"), QStringLiteral("confirmFeedbackMail")}},
        {"quitRow", {QStringLiteral("terminate Menu bar: Quit Ambrel")}},
    };
    // German, not yet rated, brings in the translation row that one of the cases clicks.
    RowsEnvironment e(AppLanguage::de);
    DropdownMenuRows rows(e.env);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The column and its environment serve all cases, so calls left from the previous click
        // have to go first.
        e.actions.clear();
        MacOSMenuButton* button = row(rows, c.row);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(e.actions, c.calls);
    }
}

TEST(DropdownMenuRowsTest, RowsWithoutActionsInTheShellDoNothing)
{
    RowsEnvironment e(AppLanguage::de);
    // env.actions holds the callbacks the column is given, while e.actions is the list of recorded
    // calls. Emptying the callbacks before the column is built leaves the rows with nothing to
    // call in the shell.
    e.env.actions = {};
    DropdownMenuRows rows(e.env);
    for (MacOSMenuButton* button : rows.findChildren<MacOSMenuButton*>())
        button->click();
    EXPECT_EQ(e.actions, QStringList{QStringLiteral("showFeedbackWindow de")})
        << "the feedback manager still opens its form";
    // With the callbacks gone there is no version to ask for, so the footer shows the fallback
    // that menuFooterVersionText gives for nullopt.
    EXPECT_EQ(rows.findChild<QLabel*>(QStringLiteral("versionLabel"))->text(),
              QStringLiteral("v1.0") + QString::fromUtf8("\u2734\uFE0E"));
}

TEST(MacOSMenuButtonTest, ColoursFollowTheAppearance)
{
    const QColor lightPrimary = systemColor(SystemColor::label, ColorScheme::light);
    const QColor darkSecondary = systemColor(SystemColor::secondaryLabel, ColorScheme::dark);
    // The light colours are one primary colour at full strength, 0.65 and 0.5. Dark takes the
    // secondary label colour for its second entry and fades that same colour to 0.6 for the third.
    EXPECT_EQ(macOSMenuButtonColors(ColorScheme::light),
              (MacOSMenuButtonColors{lightPrimary, withOpacity(lightPrimary, 0.65), withOpacity(lightPrimary, 0.5)}));
    EXPECT_EQ(macOSMenuButtonColors(ColorScheme::dark),
              (MacOSMenuButtonColors{systemColor(SystemColor::label, ColorScheme::dark), darkSecondary,
                                     withOpacity(darkSecondary, 0.6)}));
}

TEST(MacOSMenuButtonTest, WholeRowIsTheButtonAndTheTextSitsAfterTheIconColumn)
{
    int runs = 0;
    MacOSMenuButton plain("gearshape.fill"_sym, QStringLiteral("Settings..."), std::nullopt,
                          dynamicColor(SystemColor::label), false, [&runs] { ++runs; });
    // 296 is what a 320-point panel leaves between two margins of 12. The frames are read after
    // the resize because they depend on the row's size.
    plain.resize(296, plain.sizeHint().height());
    EXPECT_EQ(plain.iconFrame(), QRectF(12, (plain.height() - 18) / 2.0, 18, 18));
    // Padding of 12, an icon 18 wide and a gap of 12 put the title at 42.
    EXPECT_EQ(plain.titleFrame().left(), 12 + 18 + 12);
    EXPECT_FALSE(plain.subtitleFrame());
    EXPECT_FALSE(plain.chevronFrame());

    // The empty right end and the padding count as the row.
    clickAt(plain, {290, plain.height() / 2.0});
    clickAt(plain, {2, 2});
    EXPECT_EQ(runs, 2);

    MacOSMenuButton twoLines("globe"_sym, QStringLiteral("Translation feedback?"),
                             QStringLiteral("Help us improve the Deutsch version"), dynamicColor(SystemColor::blue),
                             true, {});
    twoLines.resize(296, twoLines.sizeHint().height());
    ASSERT_TRUE(twoLines.subtitleFrame());
    EXPECT_EQ(twoLines.subtitleFrame()->left(), twoLines.titleFrame().left());
    EXPECT_DOUBLE_EQ(twoLines.subtitleFrame()->top() - twoLines.titleFrame().bottom(), 1);
    EXPECT_GT(twoLines.height(), plain.height());
    ASSERT_TRUE(twoLines.chevronFrame());
    EXPECT_DOUBLE_EQ(twoLines.chevronFrame()->right(), 296 - 12);
    // At least 24 points stay free between the title and the chevron, so a long title cannot run
    // up to it.
    EXPECT_LE(twoLines.titleFrame().right(), twoLines.chevronFrame()->left() - 24);
    clickAt(twoLines, {150, 5}); // an empty action does nothing
}

// A subtitle too long for the row wraps onto a further line and the row grows by it, rather than being cut short.
TEST(MacOSMenuButton, ASubtitleTooLongForTheRowWrapsAndTheRowGrows)
{
    MacOSMenuButton row("globe"_sym, QStringLiteral("Feedback zur Übersetzung?"),
                        QStringLiteral("Hilf uns, die Version auf Deutsch zu verbessern"),
                        dynamicColor(SystemColor::blue), true, {});
    ASSERT_TRUE(row.hasHeightForWidth());
    // At the width of its own size hint the subtitle fits on one line, which gives the height to
    // compare with. At 296 it has to wrap.
    const int oneLine = row.heightForWidth(row.sizeHint().width());
    EXPECT_EQ(oneLine, row.sizeHint().height());
    const int narrow = row.heightForWidth(296);
    const qreal line = QFontMetricsF(systemFont(11)).height();
    // heightForWidth answers in whole numbers while a font's line height can be fractional, hence
    // the floor.
    EXPECT_GE(narrow, oneLine + std::floor(line));

    row.resize(296, narrow);
    ASSERT_TRUE(row.subtitleFrame());
    // Two full lines have to fit in the subtitle frame, and the text has to stay inside the
    // vertical padding above and below. The half point allows for rounding.
    EXPECT_GE(row.subtitleFrame()->height(), 2 * line - 0.5);
    EXPECT_LE(row.subtitleFrame()->bottom(), row.height() - MacOSMenuButton::kVerticalPadding + 0.5);
    EXPECT_GE(row.titleFrame().top(), MacOSMenuButton::kVerticalPadding - 0.5);
}

// The column on the rows card of a 320-point panel, as the dropdown shows it, drawn at twice the point size.
QImage panelPicture(RowsEnvironment& e, ColorScheme scheme)
{
    QWidget window;
    setWindowColorScheme(&window, scheme);
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto* material = new VisualEffectView(VisualEffectMaterial::menu, VisualEffectBlendingMode::behindWindow, &window);
    auto* layout = new QVBoxLayout(material);
    layout->setContentsMargins(12, 12, 12, 12);
    Card::Style style;
    style.padding = QMargins(0, 0, 0, 0);
    auto* card = new Card(style, material);
    // Qt parents own the widgets made with new: the column belongs to the card, the card to the
    // material and the material to the window. They go with the window on return, so the picture
    // is taken before that.
    card->contentLayout()->addWidget(new DropdownMenuRows(e.env, card));
    layout->addWidget(card);
    (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    window.layout()->addWidget(material);
    window.setFixedWidth(320);
    window.adjustSize();
    window.show();
    // Runs the events queued by show before the picture is taken.
    QApplication::processEvents();
    return DropdownTestEnvironment::picture(window);
}

// In German, light on battery, then dark in Low Power Mode without a battery reading: the column fills the panel's
// width with rows drawn over the material, and the dark appearance draws it dark.
TEST(DropdownMenuRowsTest, PictureShowsTheRowsInEitherAppearance)
{
    RowsEnvironment e(AppLanguage::de);
    e.env.actions.shortVersion = [] { return std::optional<QString>(QStringLiteral("1.6.2")); };
    const QImage light = panelPicture(e, ColorScheme::light);
    // Changed between the two pictures; the second call builds a new column, which starts from
    // this state.
    e.h.mac.systemInfo.setLowPowerMode(true);
    e.h.setBattery({});
    const QImage dark = panelPicture(e, ColorScheme::dark);
    for (const QImage* picture : {&light, &dark}) {
        // 320 points at twice the size are 640 pixels. Picture coordinates count pixels, so x = 12
        // below is 6 points in, the middle of the 12-point margin.
        EXPECT_EQ(picture->width(), 640);
        EXPECT_GT(picture->height(), 2 * 200) << "a column of rows";
        // The material in the left margin, halfway down, is what the rows are drawn over.
        EXPECT_GT(inkShare(*picture, picture->pixelColor(12, picture->height() / 2)), 0.03);
    }
    EXPECT_LT(meanLightness(dark), meanLightness(light) - 60);
}

} // namespace
