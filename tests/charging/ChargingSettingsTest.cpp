/*
 * Checks that a charge-control setting reaches its observers the same way whoever writes it. A
 * table pairs a watcher, a service setter and an outside value with the one change both writes
 * must produce, and two tests run through it with a new harness per case. The fixture tests then
 * look at what follows from a write: published signals, the config notification, refusal of values
 * out of range and a heat threshold picked up later. Outside writes go through a second store over
 * the same file, so they show up after a reload and a settle.
 */
#include "ChargingHarness.h"

#include "battery/ChargeControlSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace battery;
using namespace charging;

namespace {

using platform::ObserverToken;
using platform::Setting;
using platform::Value;
using testing::ElementsAre;
using namespace std::chrono_literals;

template <typename T> QString text(const T& value)
{
    // Without this branch a bool would be promoted to int and print as 1 or 0, which would not
    // match texts such as "false→true" in the table.
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(value);
}

// The list is captured by reference, so it has to outlive the subscription. The tests declare the
// list before the token, which destroys the token first.
template <typename T> ObserverToken record(Setting<T>& setting, QStringList& into)
{
    return setting.onChange([&into](const T& old, const T& now) { into << text(old) + "→" + text(now); });
}

// One setting of the charge control: how the charging page writes it (the service's setter), what an outside
// "defaults write" stores instead, and the one change either must arrive as.
struct SettingCase {
    const char* name;
    std::function<ObserverToken(ChargeControlSettings&, QStringList&)> watch;
    std::function<void(ChargingService&)> writeThroughService;
    const char* key;
    // May have another type than the setting itself: 1 and 0 for Booleans, 70.0 for the
    // whole-number limit. The change must still read as in the setting's own type, "80→70" and not
    // "80→70.0".
    Value outsideValue;
    QString change;
};

// Takes a pointer to member because the table is built before any service exists. The settings
// object is supplied later, when a test calls the returned function with the service it has
// started.
template <typename T> auto watching(Setting<T> ChargeControlSettings::*member)
{
    return [member](ChargeControlSettings& settings, QStringList& into) { return record(settings.*member, into); };
}

// The left side of each change is the value a newly started service has, so both written values
// must differ from it. Should a default change, for instance the limit from 80 to 70, that row
// would see no change at all and fail.
const SettingCase kSettings[] = {
    {"manage", watching(&ChargeControlSettings::manageEnabled), [](ChargingService& s) { s.setManageEnabled(true); },
     "chargingManageEnabled", Value(1), "false→true"},
    {"limit", watching(&ChargeControlSettings::limitPercent), [](ChargingService& s) { s.setLimitPercent(70); },
     "chargingLimitPercent", Value(70.0), "80→70"},
    {"override", watching(&ChargeControlSettings::limitOverrideActive),
     [](ChargingService& s) { s.setChargeLimitOverrideActive(true); }, "chargingLimitOverrideActive", Value(true),
     "false→true"},
    {"sailing", watching(&ChargeControlSettings::sailingModeEnabled),
     [](ChargingService& s) { s.setSailingModeEnabled(false); }, "chargingSailingModeEnabled", Value(false),
     "true→false"},
    {"sailing threshold", watching(&ChargeControlSettings::sailingThresholdPercent),
     [](ChargingService& s) { s.setSailingThresholdPercent(10); }, "chargingSailingThresholdPercent", Value(10),
     "5→10"},
    {"heat protection", watching(&ChargeControlSettings::heatProtectionEnabled),
     [](ChargingService& s) { s.setHeatProtectionEnabled(true); }, "chargingHeatProtectionEnabled", Value(true),
     "false→true"},
    {"heat threshold", watching(&ChargeControlSettings::heatThresholdCelsius),
     [](ChargingService& s) { s.setHeatThresholdCelsius(42); }, "chargingHeatThresholdCelsius", Value(42), "38→42"},
    {"sleep prevention", watching(&ChargeControlSettings::sleepPreventionEnabled),
     [](ChargingService& s) { s.setSleepPreventionEnabled(true); }, "chargingSleepPreventionEnabled", Value(true),
     "false→true"},
    {"cable light", watching(&ChargeControlSettings::cableLEDEnabled),
     [](ChargingService& s) { s.setCableLEDEnabled(false); }, "chargingCableLEDEnabled", Value(0), "true→false"},
    {"auto discharge", watching(&ChargeControlSettings::autoDischargeEnabled),
     [](ChargingService& s) { s.setAutoDischargeEnabled(true); }, "chargingAutoDischargeEnabled", Value(true),
     "false→true"},
    {"force discharge", watching(&ChargeControlSettings::forceDischargeActive),
     [](ChargingService& s) { s.setForceDischargeActive(true); }, "chargingForceDischargeActive", Value(true),
     "false→true"},
};

class ChargingSettingsTest : public testing::Test {
protected:
    // Another process's write of the same domain, as the app's file watcher then delivers it.
    void writeFromOutside(const char* key, const Value& value)
    {
        // A separate store object over the same domain and file plays the other process. The
        // harness's own store is not told of the write, so it must reload before its observers can
        // hear of it.
        platform::UserDefaults theirs(h.mac.defaults->domain(), h.mac.defaults->filePath());
        theirs.set(QString::fromLatin1(key), value);
        h.mac.defaults->reload();
        h.settle();
    }

    // Not started here, so that a test can put values into the defaults before it calls start().
    ChargingHarness h;
};

TEST(ChargingSettingWritersTest, EachSettingWrittenThroughTheServiceArrivesAsOneChangeWithOldAndNewValue)
{
    for (const SettingCase& c : kSettings) {
        SCOPED_TRACE(c.name);
        // A new harness per case puts every setting back to its default, so a value written for
        // one row cannot alter the change expected in the next.
        ChargingHarness h;
        ChargingService& service = h.start();
        QStringList changes;
        // Watching begins after the start, so the list holds what the write below causes and
        // nothing from starting up.
        ObserverToken token = c.watch(service.settings(), changes);
        bool published = false;
        QObject::connect(&service, &ChargingService::changed, [&published] { published = true; });

        c.writeThroughService(service);
        h.settle();
        // Matches the whole list: a second, repeated or intermediate change would fail as surely
        // as a missing one.
        EXPECT_THAT(changes, ElementsAre(c.change));
        EXPECT_TRUE(published) << "the service publishes every setting change";
    }
}

TEST(ChargingSettingWritersTest, EachSettingWrittenFromAnotherProcessArrivesAsOneChange)
{
    for (const SettingCase& c : kSettings) {
        SCOPED_TRACE(c.name);
        ChargingHarness h;
        ChargingService& service = h.start();
        QStringList changes;
        ObserverToken token = c.watch(service.settings(), changes);

        // The same steps as writeFromOutside(), spelled out because that helper works on the
        // fixture's single harness while this loop makes one per case.
        platform::UserDefaults theirs(h.mac.defaults->domain(), h.mac.defaults->filePath());
        theirs.set(QString::fromLatin1(c.key), c.outsideValue);
        h.mac.defaults->reload();
        h.settle();
        EXPECT_THAT(changes, ElementsAre(c.change));
    }
}

TEST_F(ChargingSettingsTest, TheLimitIsPublishedOnceForEveryWriterAndAnnouncedOnce)
{
    ChargingService& service = h.start();
    std::vector<std::int64_t> published;
    QObject::connect(&service, &ChargingService::limitPercentChanged,
                     [&published](std::int64_t value) { published.push_back(value); });
    int configChanges = 0;
    ObserverToken config =
        h.notifications.addObserver(QString::fromLatin1(kChargeConfigDidChangeNotification), nullptr,
                                    [&configChanges](const platform::Notification&) { ++configChanges; });

    service.setLimitPercent(75);
    service.settings().limitPercent.set(85); // the alert store's write
    writeFromOutside("chargingLimitPercent", Value(90));
    writeFromOutside("chargingLimitPercent", Value(90.0)); // the same limit in another type
    // Four writes give three values. The limit goes 80→75→85→90, and the last write, 90.0, equals
    // the 90 already held, so it neither publishes nor raises the notification again.
    EXPECT_THAT(published, ElementsAre(75, 85, 90));
    EXPECT_EQ(configChanges, 3);
}

TEST_F(ChargingSettingsTest, ALimitOutsideItsRangeIsRefusedAndChangesNothing)
{
    ChargingService& service = h.start();
    std::vector<std::int64_t> published;
    QObject::connect(&service, &ChargingService::limitPercentChanged,
                     [&published](std::int64_t value) { published.push_back(value); });
    // Refused means dropped, not clamped: 30 and 90 leave the defaults of 80 and 38 standing,
    // where a clamp would move each to the edge of its range and publish the new limit.
    service.setLimitPercent(30);
    service.setHeatThresholdCelsius(90);
    EXPECT_EQ(service.limitPercent(), 80);
    EXPECT_EQ(service.heatThresholdCelsius(), 38);
    EXPECT_TRUE(published.empty());
}

TEST_F(ChargingSettingsTest, AHeatThresholdFromOutsideIsTakenUpByTheDebouncedPass)
{
    // Stored before the start so that management and heat protection are already on when the
    // service first decides. The assertion below needs the pause to exist without any further
    // write.
    h.mac.defaults->set(QStringLiteral("chargingManageEnabled"), true);
    h.mac.defaults->set(QStringLiteral("chargingHeatProtectionEnabled"), true);
    ChargingService& service = h.start({60, true, 40.0});
    ASSERT_TRUE(service.isHeatPausedByUs()) << "40 °C is above the default 38 °C";

    // The battery stays at 40 °C while the threshold rises from 38 to 45, so the reason for the
    // pause is gone. Settling alone is not relied on: the clock has to move by the debounce
    // interval before the pause is expected to lift.
    writeFromOutside("chargingHeatThresholdCelsius", Value(45));
    h.advance(ChargingService::kDebounce);
    EXPECT_FALSE(service.isHeatPausedByUs());
}

} // namespace
