#pragma once

#include "widgets/shared/WidgetRawValue.h"
#include "widgets/shared/WidgetSnapshot.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <span>
#include <vector>

namespace platform {
class UserDefaults;
}

// Made-up data for the widgets: the named sample sets and the one custom device the playground edits. Every
// snapshot starts from WidgetSnapshot::sample at the given time and changes only what its set names. Pure values;
// only load and save touch the defaults.

// Raw values are the case names, in this order.
enum class WidgetSampleScenario {
    household,
    manyDevices,
    lowBatteries,
    allAway,
    empty,
    bluetoothOff,
    stale,
    appQuit,
    desktopMac
};
QString rawValue(WidgetSampleScenario scenario);
template <> std::span<const WidgetSampleScenario> allCases<WidgetSampleScenario>();

// The scenario's complete snapshot as of `now`.
WidgetSnapshot makeSampleSnapshot(WidgetSampleScenario scenario, const QDateTime& now);
// The six devices manyDevices adds after the sample's own.
std::vector<WidgetDevice> sampleExtraDevices(const QDateTime& now);

// The playground's custom device, stored as JSON {presetID, percent, isCharging, withHousehold} under
// widgetSampleCustomConfig in the standard defaults.
struct WidgetCustomSample {
    static constexpr const char* kDefaultsKey = "widgetSampleCustomConfig";

    struct Preset {
        QString id;
        QString name;
        QString kindRaw;
        QString symbolName;
        bool hasCompartments = false;

        bool operator==(const Preset&) const = default;
    };
    // The devices the custom sample can be, in the playground's order.
    static const std::vector<Preset>& presets();

    QString presetID = QStringLiteral("airpodsPro");
    std::int64_t percent = 58;
    bool isCharging = false;
    bool withHousehold = false;

    bool operator==(const WidgetCustomSample&) const = default;

    // The stored sample; the default one when none is stored or it does not decode (all four keys, typed).
    static WidgetCustomSample load(const platform::UserDefaults& defaults);
    void save(platform::UserDefaults& defaults) const;
    QByteArray encode() const;
    static std::optional<WidgetCustomSample> decode(const QByteArray& json);

    // The preset named by presetID, else the first.
    const Preset& preset() const;
    // "sample:custom": the preset's look at the percent held to 0…100; with compartments, left at that percent,
    // right 3 higher and the case 27 higher (each at most 100, the case approximate and not charging).
    WidgetDevice makeDevice(const QDateTime& now) const;
    // The sample with this device first among its devices, or as its only device (no pins) without the household.
    WidgetSnapshot makeSnapshot(const QDateTime& now) const;
};
