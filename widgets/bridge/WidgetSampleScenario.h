#pragma once

#include "widgets/model/WidgetRawValue.h"
#include "widgets/model/WidgetSnapshot.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {
class UserDefaults;
} // namespace platform

namespace widgetbridge {

// The named sample data sets the widgets can be fed in place of live data, each built from WidgetSnapshot::sample at
// the time given. Raw values are the case names; pure, no state.
enum class WidgetSampleScenario {
    household,
    manyDevices,
    lowBatteries,
    allAway,
    empty,
    bluetoothOff,
    stale,
    appQuit,
    desktopMac,
};

QString rawValue(WidgetSampleScenario scenario);

} // namespace widgetbridge

template <>
std::span<const widgetbridge::WidgetSampleScenario> widgetmodel::allCases<widgetbridge::WidgetSampleScenario>();

namespace widgetbridge {

// The scenario's complete snapshot as of now.
widgetmodel::WidgetSnapshot makeSampleSnapshot(WidgetSampleScenario scenario, const QDateTime& now);
// The six devices manyDevices appends after the sample's own, present and seen at now.
std::vector<widgetmodel::WidgetDevice> sampleExtraDevices(const QDateTime& now);

// The playground's one custom device, stored in the standard defaults under kDefaultsKey as the JSON object
// {"presetID", "percent", "isCharging", "withHousehold"} (all four required, other keys ignored).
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

    QString presetID = QStringLiteral("airpodsPro");
    std::int64_t percent = 58;
    bool isCharging = false;
    bool withHousehold = false;

    // The eleven presets, in the order the playground offers them.
    static const std::vector<Preset>& presets();
    // The stored sample, or the default one when none is stored or it does not decode; reports nothing.
    static WidgetCustomSample load(const platform::UserDefaults& defaults);
    void save(platform::UserDefaults& defaults) const;
    // The stored form, and its strict reader (none for anything but an object with the four keys well typed).
    QByteArray toJson() const;
    static std::optional<WidgetCustomSample> fromJson(const QByteArray& json);

    // The preset named by presetID; the first ("airpodsPro") when none is.
    const Preset& preset() const;
    // "sample:custom": the level clamped to 0…100; with compartments, left p, right min(p + 3, 100) and an
    // approximate case min(p + 27, 100), where p is the level raised to at least 0.
    widgetmodel::WidgetDevice makeDevice(const QDateTime& now) const;
    // The sample with the custom device before its own (withHousehold) or as its only device, without pins.
    widgetmodel::WidgetSnapshot makeSnapshot(const QDateTime& now) const;

    bool operator==(const WidgetCustomSample&) const = default;
};

} // namespace widgetbridge
