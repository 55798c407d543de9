/*
 * Checks the functions that decide what the iOS device page shows: the selected device, its
 * symbol, the message cards, the battery figures, the text report and the contact link. They take
 * a page state or a device and return plain values, so no widget is needed. IOSCopyFeedback is the
 * one stateful object here, and a ManualScheduler moves its time forward by hand. Settings are
 * read from a UserDefaults file in a temporary directory.
 */
#include "ui/devices/IOSDevicePageRules.h"

#include "IOSDeviceFixtures.h"
#include "foundation/SupportMail.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace devices;
using namespace foundation;
using namespace kit;
using namespace devicesui;

namespace {

using ios_fixtures::device;

// Fills in the devices and leaves the rest at its defaults. The case "ready with a battery"
// expects no cards, so those defaults must mean no error, not connecting and reader present.
IOSDevicePageState listing(std::vector<IOSDevice> devices)
{
    IOSDevicePageState state;
    state.devices = std::move(devices);
    return state;
}

// The pick is a UDID that can outlive its device. When no listed device has it, the first one is
// used, and an empty list gives no selection even with a pick.
TEST(IOSDevicePageRulesTest, SelectionFallsBackToTheFirstDevice)
{
    const std::vector<IOSDevice> two = {device("a", "iPhone 15 Pro"), device("b", "iPad Air", "iPadOS")};
    struct Case {
        const char* name;
        std::vector<IOSDevice> devices;
        std::optional<QString> picked;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"nothing picked → first", two, std::nullopt, QStringLiteral("a")},
        {"second picked → second", two, QStringLiteral("b"), QStringLiteral("b")},
        {"picked device left → first", two, QStringLiteral("gone"), QStringLiteral("a")},
        {"empty list → none", {}, QStringLiteral("a"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<IOSDevice> selected = selectedIOSDevice(c.devices, c.picked);
        // Only the UDIDs are compared; an absent device becomes an absent UDID so that both sides
        // have the same type.
        EXPECT_EQ(selected ? std::optional(selected->udid) : std::nullopt, c.expected);
    }
    // The picker uses the marketing name, not the device's own name, and falls back to a generic
    // word when nothing is selected.
    EXPECT_EQ(iosDevicePickerLabel(selectedIOSDevice(two, QStringLiteral("b"))), QStringLiteral("iPad Air"));
    EXPECT_EQ(iosDevicePickerLabel(std::nullopt), QStringLiteral("Device"));
}

// The comparison is exact: other letter case or a trailing space already gives the phone symbol,
// as do an empty or a different system name.
TEST(IOSDevicePageRulesTest, OnlyAnExactIPadOSNameGetsTheIPadSymbol)
{
    const std::pair<const char*, SymbolName> cases[] = {
        {"iPadOS", "ipad"_sym},        {"iOS", "iphone.gen3"_sym},     {"", "iphone.gen3"_sym},
        {"ipados", "iphone.gen3"_sym}, {"iPadOS ", "iphone.gen3"_sym}, {"watchOS", "iphone.gen3"_sym},
    };
    for (const auto& [os, symbol] : cases) {
        SCOPED_TRACE(os);
        EXPECT_EQ(iosDeviceSymbol(device("u", "Device", QString::fromLatin1(os))), symbol);
    }
}

// The first argument is true for the Apple silicon variant and the second is the debug switch. The
// notice is hidden only for true and false; the switch can force it on but cannot turn it off for
// Intel.
TEST(IOSDevicePageRulesTest, TheIntelVariantAlwaysShowsTheNoticeAndTheSwitchForcesItElsewhere)
{
    EXPECT_FALSE(showsIntelUnsupportedNotice(true, false));
    EXPECT_TRUE(showsIntelUnsupportedNotice(true, true));
    EXPECT_TRUE(showsIntelUnsupportedNotice(false, false));
    EXPECT_TRUE(showsIntelUnsupportedNotice(false, true));
}

TEST(IOSDevicePageRulesTest, ContactLinkMailsTheSupportAddressSetting)
{
    // The settings file lies in this directory, so the directory is declared first and is removed
    // only after defaults is gone.
    QTemporaryDir dir;
    platform::UserDefaults defaults(QStringLiteral("test"), dir.filePath(QStringLiteral("defaults.json")));
    const QString key = QString::fromLatin1(SupportMail::kSupportAddress.name);
    // Nothing is stored yet, so the built-in address is returned.
    EXPECT_EQ(iosPageSupportAddress(defaults), QString::fromLatin1(SupportMail::kDefaultSupportAddress));
    defaults.set(key, platform::Value(QStringLiteral("help@example.org")));
    // FullyEncoded keeps the spaces of the subject as %20 in the text compared here.
    EXPECT_EQ(intelContactMailUrl(iosPageSupportAddress(defaults)).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:help@example.org?subject=Ambrel%20on%20Intel"));
    // Everything after the question mark would become mail headers in the link, here an extra
    // recipient. The stored text is therefore rejected as a whole and the default address is used.
    defaults.set(key, platform::Value(QStringLiteral("evil@example.org?cc=other@example.org")));
    EXPECT_EQ(iosPageSupportAddress(defaults), QString::fromLatin1(SupportMail::kDefaultSupportAddress))
        << "only a plain address reaches the link";
}

TEST(IOSDevicePageRulesTest, MessageCardsFollowTheServiceAndThePairingState)
{
    using Kind = IOSMessageCard::Kind;
    // These devices have no battery either, yet the cases below expect the pairing card alone, so
    // a pairing problem takes precedence over the card for an unread battery.
    const auto withPairing = [](IOSPairingState pairing) {
        IOSDevice d = device("u", "iPhone 15 Pro", "iOS", std::nullopt);
        d.pairing = pairing;
        return d;
    };
    // Pairing is left at its default, which has to count as ready for the noBattery case to hold.
    IOSDevice unread = device("u", "iPhone 15 Pro", "iOS", std::nullopt);
    unread.batteryReadDetail = QStringLiteral("diagnostics relay refused");
    struct Case {
        const char* name;
        IOSDevicePageState state;
        std::vector<Kind> expected;
    };
    // The braces fill IOSDevicePageState by position: devices, last error, whether a reader is
    // available, a flag that stays false here, and connecting. Reordering those fields would
    // change the meaning of the cases. Connecting replaces the empty-list and unread-battery cards
    // but is not shown once a battery is, while an error is added in front of the other cards.
    const Case cases[] = {
        {"no device", {{}, std::nullopt, true, false, false}, {Kind::noDevice}},
        {"no reader", {{}, std::nullopt, false, false, false}, {Kind::noReader}},
        {"connecting, nothing listed", {{}, std::nullopt, false, false, true}, {Kind::connecting}},
        {"connecting to a listed device", {{unread}, std::nullopt, true, false, true}, {Kind::connecting}},
        {"connecting with a battery shown", {{device("u", "iPhone")}, std::nullopt, true, false, true}, {}},
        {"error over the empty list",
         {{}, QStringLiteral("ideviceinfo timed out"), true, false, false},
         {Kind::error, Kind::noDevice}},
        {"error over a device", {{device("u", "iPhone")}, QStringLiteral("x"), true, false, false}, {Kind::error}},
        {"awaiting Trust",
         listing({withPairing(IOSPairingState(IOSPairingState::Kind::awaitingTrust))}),
         {Kind::pairing}},
        {"locked", listing({withPairing(IOSPairingState(IOSPairingState::Kind::awaitingPasscode))}), {Kind::pairing}},
        {"denied", listing({withPairing(IOSPairingState(IOSPairingState::Kind::denied))}), {Kind::pairing}},
        {"not paired", listing({withPairing(IOSPairingState(IOSPairingState::Kind::notPaired))}), {Kind::pairing}},
        {"unreachable", listing({withPairing(IOSPairingState(IOSPairingState::Kind::unreachable))}), {Kind::pairing}},
        {"failed", listing({withPairing(IOSPairingState::failed(-5))}), {Kind::pairing}},
        {"ready, battery not read", listing({unread}), {Kind::noBattery}},
        {"ready with a battery", listing({device("u", "iPhone")}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty pick selects the first listed device, or none when the list is empty.
        const std::vector<IOSMessageCard> cards = iosMessageCards(c.state, selectedIOSDevice(c.state.devices, {}));
        std::vector<Kind> kinds;
        for (const IOSMessageCard& card : cards) {
            kinds.push_back(card.kind);
            EXPECT_FALSE(card.title.isEmpty());
            EXPECT_FALSE(card.text.isEmpty());
        }
        // Vector equality also compares the order, so an error has to come before the card for the
        // empty list.
        EXPECT_EQ(kinds, c.expected);
    }

    // The texts say what to do for each state, and carry what the service and the device reported.
    const IOSDevicePageState failing{{}, QStringLiteral("ideviceinfo timed out"), true, false, false};
    EXPECT_EQ(iosMessageCards(failing, std::nullopt).front().text, QStringLiteral("ideviceinfo timed out"));
    EXPECT_EQ(iosMessageCards(listing({unread}), unread).front().text, QStringLiteral("diagnostics relay refused"));
    const IOSDevice failed = withPairing(IOSPairingState::failed(-5));
    // The code given to failed() has to reach the user in the text.
    EXPECT_TRUE(iosMessageCards(listing({failed}), failed).front().text.contains(QStringLiteral("lockdown error -5")));
    const IOSDevice trust = withPairing(IOSPairingState(IOSPairingState::Kind::awaitingTrust));
    const IOSDevice locked = withPairing(IOSPairingState(IOSPairingState::Kind::awaitingPasscode));
    // Both states produce a card of the same kind, so only the title and text can tell the user
    // what to do.
    EXPECT_NE(iosMessageCards(listing({trust}), trust).front().title,
              iosMessageCards(listing({locked}), locked).front().title);
    EXPECT_TRUE(iosMessageCards(listing({trust}), trust).front().text.contains(trust.name));
}

// The figures come in a fixed order that the indexes rely on: health, charge, cycles and
// temperature. Health is computed from the capacities, with the system's figure as its caption,
// and falls back to that figure when the capacities are missing.
TEST(IOSDevicePageRulesTest, StatsCompareHealthWithTheSystemFigureAndMarkWhatIsMissing)
{
    IOSDevice d = device("u", "iPhone 15 Pro");
    std::vector<IOSStatFigure> stats = iosBatteryStats(d, *d.battery);
    ASSERT_EQ(stats.size(), 4u);
    EXPECT_EQ(stats[0].value, QStringLiteral("94%")) << "3512 of 3734 mAh";
    EXPECT_EQ(stats[0].caption, QStringLiteral("Apple: 96%"));
    EXPECT_EQ(stats[0].accent, SystemColor::green);
    EXPECT_EQ(stats[1].value, QStringLiteral("78%"));
    EXPECT_EQ(stats[2].caption, QStringLiteral("of 1000 rated"));
    EXPECT_EQ(stats[3].value, QStringLiteral("29.4°C"));

    // Only the system health and the cycle count are set, so the charge and the temperature have
    // to show a dash.
    IOSBattery sparse;
    sparse.appleHealthMetric = 71;
    sparse.cycleCount = 640;
    // The cycle rating follows the product type, since the marketing name still says iPhone 15
    // Pro. Against a rating of 500, the 640 cycles are over the limit and turn red.
    d.productType = QStringLiteral("iPhone14,2");
    // The device still holds its full battery; the figures are taken from the battery passed as
    // the second argument.
    stats = iosBatteryStats(d, sparse);
    EXPECT_EQ(stats[0].value, QStringLiteral("71%")) << "no capacities: the system's figure";
    EXPECT_EQ(stats[0].accent, SystemColor::orange);
    EXPECT_EQ(stats[1].value, QStringLiteral("—"));
    EXPECT_EQ(stats[2].caption, QStringLiteral("of 500 rated")) << "before the iPhone 15";
    EXPECT_EQ(stats[2].accent, SystemColor::red);
    EXPECT_EQ(stats[3].value, QStringLiteral("—"));
}

TEST(IOSDevicePageRulesTest, ReportCarriesTheDeviceAndItsBatteryOrWhyItIsMissing)
{
    IOSDevice d = device("00008110-001A", "iPhone 15 Pro");
    const QString report = iosDeviceReport(d);
    // Each line is looked for on its own, so the order of the lines in the report is not checked.
    for (const char* line : {"Model: iPhone 15 Pro (iPhone16,1)", "System: iOS 18.5", "UDID: 00008110-001A",
                             "Health: 94%", "Health (system): 96%", "Cycles: 212 of 1000 rated",
                             "Full charge: 3512 mAh", "Voltage: 4.012 V", "Battery serial: F5D3421ABCQ1"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(line))) << line << "\n" << report.toStdString();
    // Without a battery the report gives the read detail as the reason in place of the figures.
    d.battery.reset();
    d.batteryReadDetail = QStringLiteral("locked");
    EXPECT_TRUE(iosDeviceReport(d).contains(QStringLiteral("Battery: not read (locked)")));
}

// Members are initialised in the order of declaration, so scheduler and changes must stay above
// feedback, which is built with the one and reports into the other.
class IOSCopyFeedbackTest : public testing::Test {
protected:
    platform::ManualScheduler scheduler;
    // Counts the callbacks, one for each change of the shown value, whether it was set or cleared.
    int changes = 0;
    IOSCopyFeedback feedback{scheduler, [this] { ++changes; }};
};

// A is copied at 0 ms and B at 500 ms. A's reset at 1200 ms finds a different value and leaves it,
// and B's own reset is due at 1700 ms.
TEST_F(IOSCopyFeedbackTest, ALaterCopyKeepsItsOwnFeedback)
{
    feedback.copied(QStringLiteral("A"));
    scheduler.advance(platform::Duration(500));
    feedback.copied(QStringLiteral("B"));
    scheduler.advance(platform::Duration(700)); // A's reset at 1.2 s finds B
    EXPECT_EQ(feedback.value(), QStringLiteral("B"));
    // This reaches 1699 ms, the last moment at which B is still shown.
    scheduler.advance(platform::Duration(499));
    EXPECT_EQ(feedback.value(), QStringLiteral("B"));
    scheduler.advance(platform::Duration(1));
    EXPECT_EQ(feedback.value(), std::nullopt);
    // The three changes are A set, B set and B cleared; the reset that found B reported nothing.
    EXPECT_EQ(changes, 3);
}

// A reset compares values, not copies. The second copy at 1000 ms therefore does not protect the
// value from the first copy's reset at 1200 ms.
TEST_F(IOSCopyFeedbackTest, CopyingTheSameValueAgainDoesNotExtendIt)
{
    feedback.copied(QStringLiteral("A"));
    scheduler.advance(platform::Duration(1000));
    feedback.copied(QStringLiteral("A"));
    scheduler.advance(platform::Duration(200));
    EXPECT_EQ(feedback.value(), std::nullopt) << "the first copy's reset finds its value unchanged";
    // This moves to 3200 ms, past 2200 ms, where a reset counted from the second copy would fall.
    // Clearing what is already empty must not report another change.
    scheduler.advance(platform::Duration(2000));
    EXPECT_EQ(feedback.value(), std::nullopt);
    // One change for setting the value and one for clearing it, so the repeated copy reported
    // none.
    EXPECT_EQ(changes, 2);
}

} // namespace
