/*
 * Checks settings rows in three respects: how they lay out, how a switch follows a stored setting,
 * and which icon look they choose. The layout tests show real rows and measure the children, since
 * wrapping and centring exist only once a width is given. The switch tests work on a defaults file
 * in a temporary home and go both ways: a click must reach the store, and a change in the store
 * must reach the switch without a signal. The icon test compares plain values and needs no widget.
 */
#include "platform/Setting.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SettingsContainerRules.h"
#include "ui/kit/SettingsIcon.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

using namespace kit;

namespace {

TEST(ModernSettingsRow, CustomAssetReplacesTheSymbolAndIgnoresIconSize)
{
    // The row gets both a symbol and an asset name, and the asset wins. The 13 is the symbol's
    // size, so it has no effect: the asset's side is 14, and the point size stays 0.
    ModernSettingsRow row({"globe"_sym, Qt::red, QStringLiteral("Connected Devices"), QStringLiteral("Sub"),
                           QStringLiteral("devices"), 13, new QPushButton});
    EXPECT_TRUE(row.iconTile()->look().usesAsset);
    EXPECT_EQ(row.iconTile()->look().side, 14);
    EXPECT_EQ(row.iconTile()->look().pointSize, 0);
    EXPECT_EQ(row.iconTile()->width(), 24);
    EXPECT_TRUE(row.iconTile()->hasTile());
}

TEST(ModernSettingsRow, LongSubtitleWrapsMakesRowTallerAndKeepsControlCentred)
{
    // No layout holds this row, so nothing applies its height-for-width: the width is fixed first
    // and the matching height set by hand. show() then lays out the children, whose geometry the
    // test reads.
    const auto build = [](const QString& subtitle) {
        auto* row = new ModernSettingsRow("power"_sym, Qt::green, QStringLiteral("Launch at Login"), subtitle,
                                          new QPushButton(QStringLiteral("Go")));
        row->setFixedWidth(360);
        row->resize(360, row->heightForWidth(360));
        row->show();
        return row;
    };
    // The rows have no parent to delete them, so the test owns them.
    std::unique_ptr<ModernSettingsRow> shortRow(build(QStringLiteral("Short")));
    std::unique_ptr<ModernSettingsRow> longRow(
        build(QStringLiteral("A long explanation that goes on and on so that it needs several lines in a row that is "
                             "only three hundred and sixty points wide, and then some more words")));
    EXPECT_GT(longRow->height(), shortRow->height() + 20);
    const QWidget* control = longRow->content();
    const int controlCentre = control->geometry().center().y();
    const int tileCentre = longRow->iconTile()->geometry().center().y();
    // Halving whole pixels loses up to one on either side, so the centres need some tolerance.
    EXPECT_NEAR(controlCentre, longRow->height() / 2, 2);
    EXPECT_NEAR(tileCentre, longRow->height() / 2, 2);
}

// Where a row's subtitle sits under its title, in the row's coordinates.
struct TextPair {
    int gap = 0;     // from the title's last pixel row to the subtitle's first
    int lines = 0;   // the subtitle's lines
    int centreY = 0; // of the pair
};

// Maps both labels into the row's coordinates, so it doesn't matter how deep they sit in it.
// QRect::bottom() is the last row inside the rectangle, hence the − 1: a title ending at 25 and a
// subtitle starting at 27 leave a gap of 1. The line count is the height over the line spacing,
// rounded, so 33 over 16 is 2 lines.
TextPair textPair(const QWidget& row, const QLabel& title, const QLabel& subtitle)
{
    const QRect t(title.mapTo(&row, QPoint(0, 0)), title.size());
    const QRect s(subtitle.mapTo(&row, QPoint(0, 0)), subtitle.size());
    return {s.top() - t.bottom() - 1, qRound(double(s.height()) / subtitle.fontMetrics().lineSpacing()),
            (t.top() + s.bottom()) / 2};
}

TEST(ModernSettingsRow, TitleAndSubtitleStayOnePointApartAndCentredWhateverTheRowHeight)
{
    struct Case {
        const char* name;
        const char* subtitle;
        int controlHeight; // a control taller than the texts makes the row taller than they need
        int lines;
    };
    const Case cases[] = {
        // Qt's own guess wraps a one-line text at about twenty characters, three lines here.
        {"one line", "Auto follows your Mac's system appearance", 20, 1},
        {"two lines",
         "Automatically closes system battery notification on the top right so you don't have to click it away.", 20,
         2},
        {"one line beside a tall control", "Start Ambrel automatically when you log in", 90, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Laid out as a card lays its rows: a column at a fixed width, the row at the top.
        QWidget card;
        card.setFixedWidth(520);
        auto* column = new QVBoxLayout(&card);
        column->setContentsMargins(0, 0, 0, 0);
        auto* control = new QWidget;
        control->setFixedSize(40, c.controlHeight);
        auto* row = new ModernSettingsRow("power"_sym, Qt::green, QStringLiteral("Launch at Login"),
                                          QString::fromUtf8(c.subtitle), control);
        // The layout makes the row a child of the card, which deletes it at the end of each round.
        column->addWidget(row);
        // The stretch takes up the rest of the card's 400 points. Without it the row could be
        // given that height, and the check on its height would say nothing.
        column->addStretch(1);
        card.resize(520, 400);
        // Showing the card runs its layout, so the measurements below must come after it.
        card.show();

        const TextPair pair = textPair(*row, *row->titleLabel(), *row->subtitleLabel());
        EXPECT_EQ(pair.lines, c.lines);
        EXPECT_NEAR(pair.gap, settings_layout::kRowTextSpacing, 1);
        EXPECT_NEAR(pair.centreY, row->height() / 2, 1);
        // No taller than its tallest part and the 12 pt insets.
        const int texts = row->subtitleLabel()->geometry().bottom() - row->titleLabel()->geometry().top() + 1;
        // Whichever is taller, the texts or the control, sets the limit: beside the 90-point
        // control it is 90 plus both insets. The last 1 leaves room for rounding.
        EXPECT_LE(row->height(), std::max(texts, c.controlHeight) + 2 * settings_layout::kRowVerticalInset + 1);
    }
}

// On by default, so a row that shows the default instead of the stored value is caught.
const platform::SettingKey<bool> kTestSwitchKey{"testSwitchKey", true};

// The defaults file lies in the temporary home, so home is declared first and goes last.
class SettingSwitchRowTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};

    // The caller owns the row it gets. The toggle belongs to the row and must not be used after
    // the row is deleted.
    SettingSwitchRow build()
    {
        return settingSwitchRow(
            defaults, kTestSwitchKey,
            {"bell.slash"_sym, Qt::red, QStringLiteral("Title"), QStringLiteral("Subtitle"), "testSwitch", 13});
    }
};

TEST_F(SettingSwitchRowTest, ShowsTheStoredValueWritesEachFlipAndFollowsOtherWritersSilently)
{
    // Stored before the row is built, so the switch has to read it while being made; no later
    // change would tell it.
    kTestSwitchKey.writeTo(defaults, false);
    const SettingSwitchRow made = build();
    std::unique_ptr<ModernSettingsRow> row(made.row);
    SettingsSwitch* toggle = made.toggle;
    EXPECT_EQ(row->content(), toggle);
    EXPECT_EQ(toggle->objectName(), QStringLiteral("testSwitch"));
    EXPECT_EQ(toggle->tint(), QColor(Qt::red));
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Title"));
    EXPECT_FALSE(toggle->isChecked());

    int flips = 0;
    // Connected after the switch has taken its first value, so the count starts with the click.
    QObject::connect(toggle, &QAbstractButton::toggled, [&flips] { ++flips; });
    toggle->click();
    // storedIn() tells a stored value from an absent one. True is also the default, so comparing
    // the effective value could pass even if the click wrote nothing.
    EXPECT_EQ(kTestSwitchKey.storedIn(defaults), std::optional<bool>(true));

    kTestSwitchKey.writeTo(defaults, false);
    EXPECT_FALSE(toggle->isChecked());
    // Removing the value must notify the switch as well: it goes from the stored false to the
    // default true.
    kTestSwitchKey.removeFrom(defaults); // back to the default
    EXPECT_TRUE(toggle->isChecked());
    // The switch changed three times since the connection: by the click, the write and the
    // removal. Only the first may be signalled.
    EXPECT_EQ(flips, 1) << "only the user's flip emits";
}

TEST_F(SettingSwitchRowTest, TheBindingGoesWithItsSwitch)
{
    // Deleting the row takes its switch along, and the binding must end with it, or the write
    // below would reach a destroyed widget.
    delete build().row;
    kTestSwitchKey.writeTo(defaults, false); // reaches no switch
    EXPECT_EQ(kTestSwitchKey.readFrom(defaults), false);
}

TEST(SettingsContainerRules, IconLooksOfHeaderAndRow)
{
    // No asset name means a symbol. A look fills only the size that applies: a symbol has a point
    // size and a side of 0, an asset the reverse, with a regular weight. Header and row differ in
    // their numbers: an asset is 16 in a header's 20, but 14 in a row's 24.
    const struct {
        const char* name;
        SettingsIconLook look;
        SettingsIconLook expected;
    } cases[] = {
        {"header symbol", cardHeaderIconLook(std::nullopt), {false, 0, 16, FontWeight::semibold, 20}},
        {"header asset", cardHeaderIconLook(QStringLiteral("devices")), {true, 16, 0, FontWeight::regular, 20}},
        {"row symbol 16", rowIconLook(std::nullopt, 16), {false, 0, 16, FontWeight::medium, 24}},
        {"row symbol 13", rowIconLook(std::nullopt, 13), {false, 0, 13, FontWeight::medium, 24}},
        {"row asset ignores size", rowIconLook(QStringLiteral("devices"), 13), {true, 14, 0, FontWeight::regular, 24}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.look, c.expected) << c.name;
}

} // namespace
