/*
 * Checks the developer section as a whole: the order and look of its cards, the header with its
 * delay slider, the optional energy panel button, and that everything fits the dropdown's width.
 * The tests make a DeveloperFixture themselves and let section() build the widgets on its first
 * call, so whatever must be there at building time is set before that. After that they find
 * widgets by object name and compare them with the stored settings and the recorded actions.
 */
#include "DeveloperFixture.h"
#include "ui/developer/ChargingDebugTestSection.h"
#include "ui/developer/DevSectionCard.h"
#include "ui/kit/SymbolName.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace kit;
using namespace developer;

namespace {

// The cards of the section's stack, in stack order.
std::vector<QWidget*> stackedCards(DeveloperSection& section)
{
    std::vector<QWidget*> cards;
    QVBoxLayout* stack = section.stackLayout();
    for (int i = 0; i < stack->count(); ++i) {
        // widget() is null for a spacer or a nested layout, so the pointer is checked before use.
        QWidget* widget = stack->itemAt(i)->widget();
        // An unset property comes back as an invalid QVariant. That is how other widgets in the
        // stack are left out, and why a card without this property would be missed by the tests
        // below.
        if (widget && widget->property("developerCardGroup").isValid()) cards.push_back(widget);
    }
    return cards;
}

TEST(DeveloperSectionTest, TheCardsComeInTheirOrderWithTheirTitlesSymbolsAndTints)
{
    struct Expected {
        const char* group;
        const char* title; // empty: the charging card, a frame of its own
        const char* symbol;
        SystemColor tint;
        bool hasSubtitle;
    };
    // One row for each card, in stack order. A card that is added, removed or moved needs the same
    // change here, since the rows are matched by position.
    const Expected expected[] = {
        {"testing", "Battery Alerts", "bell.badge.fill", SystemColor::orange, true},
        {"testing", "Device Notifications", "ipad.and.iphone", SystemColor::cyan, true},
        {"testing", "Mock Devices", "rectangle.stack.badge.plus", SystemColor::indigo, true},
        {"testing", "Battery Level & State", "battery.50", SystemColor::purple, true},
        {"testing", "Content Creation Mode", "film.fill", SystemColor::purple, true},
        {"testing", "Widgets", "square.grid.2x2.fill", SystemColor::teal, true},
        {"testing", "Onboarding & Help", "hand.wave.fill", SystemColor::blue, false},
        {"data", "", "", SystemColor::green, false},
        {"data", "Energy & Wrapped", "bolt.fill", SystemColor::indigo, false},
        {"data", "Analytics", "chart.bar.xaxis", SystemColor::cyan, false},
        {"data", "System Tools", "wrench.and.screwdriver.fill", SystemColor::gray, false},
        {"data", "Ambrel Updater Updates", "arrow.triangle.2.circlepath", SystemColor::blue, false},
        {"data", "Danger Zone", "exclamationmark.octagon.fill", SystemColor::red, false},
    };
    DeveloperFixture f;
    const std::vector<QWidget*> cards = stackedCards(f.section());
    // Must stop the test on a mismatch, because the loop uses the card's index to read the table.
    ASSERT_EQ(cards.size(), std::size(expected));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(cards[i]->property("developerCardGroup").toString(), QString::fromLatin1(expected[i].group));
        auto* frame = qobject_cast<DevCardFrame*>(cards[i]);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->tint(), expected[i].tint);
        // All the cards are DevCardFrames, but the charging card is not a DevSectionCard, so for
        // its row this cast has to give null and the title and symbol checks are skipped.
        auto* card = qobject_cast<DevSectionCard*>(cards[i]);
        if (!*expected[i].title) {
            EXPECT_EQ(card, nullptr);
            continue;
        }
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->title(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(card->icon().toString(), QString::fromLatin1(expected[i].symbol));
        // A card without subtitle has no empty line for one.
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("subtitle"), Qt::FindDirectChildrenOnly) != nullptr,
                  expected[i].hasSubtitle);
    }
}

TEST(DeveloperSectionTest, TheHeaderHidesTheSectionAndKeepsTheDelayInWholeSeconds)
{
    DeveloperFixture f;
    // Makes the section visible in the settings first, so that the hide button at the end has
    // something to change.
    developersettings::kDeveloperModeVisible.writeTo(*f.h.mac.defaults, true);
    f.h.mac.defaults->set(QStringLiteral("testAlertDelay"), platform::Value(3.0));
    DeveloperSection& section = f.section();
    auto* label = section.findChild<QLabel*>(QStringLiteral("delayLabel"));
    auto* slider = section.findChild<ModernSlider*>(QStringLiteral("delaySlider"));
    EXPECT_EQ(label->text(), QStringLiteral("Alert Delay: 3s"));
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(slider->upper(), 10);
    // Moves to the right end of the track: with the upper bound at 10, slideTo() works out (10 -
    // lower) / (10 - lower) * width, which is the full width.
    slideTo(*slider, 10);
    // The delay is stored as a floating-point number although the label shows whole seconds.
    EXPECT_EQ(f.h.mac.defaults->object(QStringLiteral("testAlertDelay")), platform::Value(10.0));
    EXPECT_EQ(label->text(), QStringLiteral("Alert Delay: 10s"));

    // A value written by hand outside the slider's range counts as its nearest end (or 0 when not a number).
    struct Stored {
        platform::Value value;
        int seconds;
    };
    // 600 is cut to 10 and -4 raised to 0. NaN needs a case of its own, because it compares false
    // with both bounds. The text "2" is read as the number 2.
    for (const Stored& c :
         {Stored{platform::Value(600.0), 10}, Stored{platform::Value(-4.0), 0},
          Stored{platform::Value(std::nan("")), 0}, Stored{platform::Value(QStringLiteral("2")), 2}}) {
        f.h.mac.defaults->set(QStringLiteral("testAlertDelay"), c.value);
        EXPECT_EQ(section.tests().testAlertDelay(), c.seconds);
        // The label follows a change of the stored value directly, without the slider being
        // touched and without waiting for events.
        EXPECT_EQ(label->text(), QStringLiteral("Alert Delay: %1s").arg(c.seconds));
    }

    EXPECT_NE(section.findChild<QWidget*>(QStringLiteral("developerBadge")), nullptr);
    section.findChild<QAbstractButton*>(QStringLiteral("hideButton"))->click();
    // Hiding stores false under the key; it does not remove it.
    EXPECT_EQ(f.h.mac.defaults->object(QStringLiteral("developerModeVisible")), platform::Value(false));
}

TEST(DeveloperSectionTest, TheEnergyDataPanelOpensAfterTheDropdownClosesWhenTheAppOffersIt)
{
    {
        // Has a block of its own so that this fixture is gone before the next one is made. Without
        // the action, the button is not created at all.
        DeveloperFixture f;
        EXPECT_EQ(f.section().findChild<QWidget*>(QStringLiteral("openEnergyDataPanel")), nullptr);
    }
    DeveloperFixture f;
    // Has to be set before the first section() call, which builds the section and with it the
    // button.
    f.env.actions.openEnergyDataPanel = [&f] { f.actions << QStringLiteral("openEnergyDataPanel"); };
    f.section().findChild<QAbstractButton*>(QStringLiteral("openEnergyDataPanel"))->click();
    // Both steps write to the same list, so this also checks their order: the dropdown closes
    // before the panel opens.
    EXPECT_EQ(f.actions, (QStringList{QStringLiteral("closeKeyWindow"), QStringLiteral("openEnergyDataPanel")}));
}

TEST(DevActionButtonTest, ALongTitleElidesOnOneLineAndAPressAnywhereRunsTheAction)
{
    int runs = 0;
    DevActionButton button("iphone"_sym, QStringLiteral("A very long developer action title that cannot fit"),
                           SystemColor::cyan, true, [&runs] { ++runs; });
    button.resize(120, button.sizeHint().height());
    // A minimum width below 120 shows that the title can give way by eliding instead of forcing
    // the button wider.
    EXPECT_LT(button.minimumSizeHint().width(), 120);
    // Equal heights show that squeezing the button does not add a second line.
    EXPECT_EQ(button.sizeHint().height(), button.minimumSizeHint().height());
    button.click();
    EXPECT_EQ(runs, 1);
}

} // namespace

namespace {

// Every card of the section fits the dropdown's content width: nothing is cut at the trailing edge, whatever its
// texts (the longest ones wrap or elide).
TEST(DeveloperSectionTest, EveryCardFitsTheDropdownsWidth)
{
    DeveloperFixture f;
    f.devices.show({});
    f.h.battery->setFakeBatteryState(50, false, false); // the fake battery's editor shows too
    f.h.mac.defaults->set(QStringLiteral("widgetSampleScenarioOverride"), platform::Value(QStringLiteral("household")));
    DeveloperSection& section = f.section();
    section.resize(296, section.sizeHint().height());
    // Showing the section and running the pending events lays out the nested content; the
    // positions read below are not settled before that.
    section.show();
    QApplication::processEvents();
    auto* scroll = section.findChild<QWidget*>(QStringLiteral("developerContent"));
    ASSERT_NE(scroll, nullptr);
    const int width = scroll->parentWidget()->width(); // the viewport
    // The whole content, beyond the box's 360 points, for review by eye.
    EXPECT_TRUE(DropdownTestEnvironment::saveScreenshot(*scroll, QStringLiteral("developer-content.png")));
    for (QWidget* card : stackedCards(section)) {
        EXPECT_LE(card->geometry().right(), width) << card->objectName().toStdString();
        // Goes through nested widgets at any depth, not just the card's direct children, so a text
        // cut off deep inside is found as well.
        for (QWidget* child : card->findChildren<QWidget*>()) {
            // Hidden widgets are passed over, since they take no part in the layout and their
            // positions mean nothing.
            if (!child->isVisibleTo(card)) continue;
            const QRect inCard(child->mapTo(card, QPoint(0, 0)), child->size());
            EXPECT_LE(inCard.right(), card->width())
                << card->objectName().toStdString() << " / " << child->objectName().toStdString() << " ("
                << child->metaObject()->className() << ", min " << child->minimumSizeHint().width() << ")";
            if (auto* button = qobject_cast<DebugPanelButton*>(child)) {
                // These buttons wrap their titles, so the height needed depends on the width they
                // were given. A button lower than that would cut off its last line.
                EXPECT_GE(button->height(), button->heightForWidth(button->width()))
                    << button->text().toStdString() << ": every line of its title fits its bezel";
            }
        }
    }
    auto* reinstall = section.findChild<DebugPanelButton*>(QStringLiteral("reinstallHelperButton"));
    ASSERT_NE(reinstall, nullptr);
    // Asks the same button for its height at two widths. At its preferred width the title needs
    // fewer lines; if the width it really got needs more height, the title has wrapped.
    EXPECT_GT(reinstall->heightForWidth(reinstall->width()), reinstall->heightForWidth(reinstall->sizeHint().width()))
        << "the longest title wraps onto a second line instead of being cut";
}

} // namespace
