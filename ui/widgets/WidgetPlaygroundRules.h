#pragma once

#include "platform/Result.h"
#include "ui/kit/ColorScheme.h"
#include "ui/widgets/WidgetDesignGallery.h"
#include "widgets/bridge/WidgetSampleScenario.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/WidgetTheme.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace widgetpages {

// The widget playground's state and rules, as plain values and functions. The playground is a developer tool: its
// texts are fixed English and never looked up in the string tables.

// Where the playground's data comes from.
struct PlaygroundSource {
    enum class Kind { live, scenario, customDevice };
    Kind kind = Kind::live;
    // Read only for Kind::scenario.
    widgetbridge::WidgetSampleScenario scenario = widgetbridge::WidgetSampleScenario::household;

    static PlaygroundSource live() { return {}; }
    static PlaygroundSource of(widgetbridge::WidgetSampleScenario s) { return {Kind::scenario, s}; }
    static PlaygroundSource customDevice()
    {
        return {Kind::customDevice, widgetbridge::WidgetSampleScenario::household};
    }

    bool operator==(const PlaygroundSource& other) const
    {
        return kind == other.kind && (kind != Kind::scenario || scenario == other.scenario);
    }
};

// The text the feed stores for a source: empty for live, the scenario's raw value, "custom".
QString fedValue(const PlaygroundSource& source);
// The source a stored feed names (a scenario's raw value or "custom"); none for anything else.
std::optional<PlaygroundSource> sourceForFed(const QString& fed);
// "Household", "Many devices", … as the source picker shows them.
QString scenarioTitle(widgetbridge::WidgetSampleScenario scenario);

// The whole state of one playground view, with the values a new view starts from.
struct PlaygroundState {
    PlaygroundSource source;
    widgetbridge::WidgetCustomSample customSample;
    widgetmodel::WidgetLayoutStyle style = widgetmodel::WidgetLayoutStyle::automatic;
    widgetmodel::WidgetDeviceSelection selection = widgetmodel::WidgetDeviceSelection::automatic;
    bool showNames = true;
    bool includeMac = true;
    bool includeExtraLarge = true;
    widgetmodel::WidgetMacGaugeStyle macGauge = widgetmodel::WidgetMacGaugeStyle::bar;
    bool macTime = true;
    bool macHealth = true;
    // On, unlike the placed widget's own default: the playground shows the segmented look first.
    bool macSegmented = true;
    std::optional<QString> deviceKey;
    bool deviceShowName = true;
    WidgetGalleryKind galleryKind = WidgetGalleryKind::all;
    widgetviews::WidgetRenderContext::Mode mode = widgetviews::WidgetRenderContext::Mode::fullColor;
    // None follows the system.
    std::optional<kit::ColorScheme> forcedScheme;
    // The moment of samples and previews, renewed every 5 s.
    QDateTime tick;
};
// A new view's state: the custom sample as stored, the tick at `now`.
PlaygroundState initialState(const platform::UserDefaults& defaults, const QDateTime& now);

// What the previews show: the bridge's last snapshot under live, else the sample made at the tick.
std::optional<widgetmodel::WidgetSnapshot>
displayedSnapshot(const PlaygroundState& state, const std::optional<widgetmodel::WidgetSnapshot>& lastSnapshot);
widgetmodel::WidgetBatteriesConfig batteriesConfig(const PlaygroundState& state);
widgetmodel::WidgetMacConfig macConfig(const PlaygroundState& state);
widgetmodel::WidgetDeviceConfig deviceConfig(const PlaygroundState& state);
WidgetDesignGalleryInputs galleryInputs(const PlaygroundState& state,
                                        const std::optional<widgetmodel::WidgetSnapshot>& displayed);

// A row of a picker: its label and the value it selects.
template <typename T> struct PickerRow {
    QString label;
    T value;

    bool operator==(const PickerRow&) const = default;
};
// "Automatic" and "Custom (configured in the widget)", and "Same as menu bar" while the displayed snapshot has pins.
bool isSelectionOffered(widgetmodel::WidgetDeviceSelection selection,
                        const std::optional<widgetmodel::WidgetSnapshot>& displayed);
std::vector<PickerRow<widgetmodel::WidgetDeviceSelection>>
selectionRows(const std::optional<widgetmodel::WidgetSnapshot>& displayed);
std::vector<PickerRow<widgetmodel::WidgetLayoutStyle>> styleRows();
std::vector<PickerRow<widgetmodel::WidgetMacGaugeStyle>> gaugeRows();
// "First device (automatic)", then the snapshot's Mac, its devices and its remembered devices (" (away)").
std::vector<PickerRow<std::optional<QString>>> deviceRows(const std::optional<widgetmodel::WidgetSnapshot>& displayed);
std::vector<PickerRow<widgetviews::WidgetRenderContext::Mode>> modeRows();
std::vector<PickerRow<std::optional<kit::ColorScheme>>> appearanceRows();
std::vector<PickerRow<WidgetGalleryKind>> galleryRows();

// The seven background styles of the placed widgets on macOS 26, in the picker's order.
const std::vector<PickerRow<QString>>& backgroundRows();
// The stored style of the app group's suite; "regular" when the suite is not there or holds no text.
QString backgroundStyleValue(const platform::UserDefaults* groupDefaults);
// Stores one of the seven styles; fails with the reason, storing nothing, for any other value or without the suite.
platform::Result<void, QString> writeBackgroundStyle(platform::UserDefaults* groupDefaults, const QString& value);

// The diagnostics strip.
struct DiagnosticsInputs {
    std::optional<std::int64_t> installedWidgetCount;
    std::optional<QDateTime> lastWriteDate;
    std::optional<QDateTime> lastReloadDate;
    std::int64_t reloadsLast24h = 0;
    std::optional<widgetmodel::WidgetSnapshot> lastSnapshot;
    bool containerAvailable = false;
    // The bridge's last failure, else the playground's own (a background style it could not store).
    std::optional<QString> lastError;
};
struct DiagnosticsRow {
    QString label;
    QString value;

    bool operator==(const DiagnosticsRow&) const = default;
};
// "N live · M remembered".
QString devicesSummary(const widgetmodel::WidgetSnapshot& snapshot);
// The three columns: the bridge, the last snapshot, the container (its Error row only with an error). Times go
// through `formatTime`; a missing value is "—".
std::vector<std::vector<DiagnosticsRow>> diagnosticsColumns(const DiagnosticsInputs& inputs,
                                                            const std::function<QString(const QDateTime&)>& formatTime);

// What "Reveal snapshot in Finder" shows: the snapshot file once written, else the container folder; without a
// container it is disabled with the reason.
struct RevealTarget {
    bool enabled = false;
    QString path;
    QString reason;

    bool operator==(const RevealTarget&) const = default;
};
RevealTarget revealTarget(const std::optional<QString>& containerFolder, bool snapshotFileExists);

// The feed to the placed widgets: writes widgetSampleScenarioOverride and asks the bridge to publish. The order of
// each step is the user's: a source change made by turning the feed on is handled after the feed is stored.
class PlaygroundFeed {
public:
    using Publish = std::function<void(const QString& reason)>;

    PlaygroundFeed(platform::UserDefaults& defaults, Publish publish);

    QString fed() const;
    bool isOn() const { return !fed().isEmpty(); }

    // The feed switch: on feeds the source (Household when the source is live), off stores the empty text; both
    // publish "playground-feed".
    void setOn(bool on, PlaygroundState& state);
    // A new source: while feeding, one with a fed value is stored and published as "playground-scenario".
    void setSource(const PlaygroundSource& source, PlaygroundState& state);
    // A new custom sample: always stored; published as "playground-custom" while the feed is "custom".
    void setCustomSample(const widgetbridge::WidgetCustomSample& sample, PlaygroundState& state);
    // On appearance: the source a stored feed names, taken as a change of source.
    void restore(PlaygroundState& state);
    // "Refresh placed widgets now".
    void refresh();

private:
    void sourceChanged(const PlaygroundState& state);

    platform::UserDefaults& defaults_;
    Publish publish_;
};

} // namespace widgetpages
