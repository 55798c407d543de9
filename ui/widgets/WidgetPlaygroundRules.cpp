/*
 * Derives what a widget playground shows from a plain state value and feeds the chosen sample to
 * the widgets. The free functions turn state and snapshot into configurations, picker rows,
 * diagnostics and a place to reveal, and apart from writeBackgroundStyle they store nothing.
 * PlaygroundFeed does the storing for the feed: it writes an override string to the defaults, then
 * calls the publish callback with a reason. fedValue and sourceForFed translate between a source
 * and that string. The caller owns the state and hands it to the feed's methods, which change it
 * along with the override.
 */
#include "ui/widgets/WidgetPlaygroundRules.h"

#include "platform/UserDefaults.h"
#include "widgets/bridge/WidgetBridgeSettingKeys.h"

#include <algorithm>

using namespace foundation;
using namespace kit;

namespace widgetpages {

namespace {

// Takes the place of a diagnostics value that is absent.
const QString kDash = QStringLiteral("\u2014");

} // namespace

// A live source has nothing to feed and gives an empty string; setOn and sourceChanged both test
// for that before they write.
QString fedValue(const PlaygroundSource& source)
{
    switch (source.kind) {
    case PlaygroundSource::Kind::live:
        return {};
    case PlaygroundSource::Kind::scenario:
        return rawValue(source.scenario);
    case PlaygroundSource::Kind::customDevice:
        return QStringLiteral("custom");
    }
    return {};
}

// The way back from fedValue for scenarios and the custom device. No string leads to a live
// source: whatever matches neither gives nullopt, which restore takes as leaving the state alone.
std::optional<PlaygroundSource> sourceForFed(const QString& fed)
{
    if (const std::optional<widgetbridge::WidgetSampleScenario> scenario =
            widgetmodel::fromRawValue<widgetbridge::WidgetSampleScenario>(fed))
        return PlaygroundSource::of(*scenario);
    if (fed == QLatin1String("custom")) return PlaygroundSource::customDevice();
    return std::nullopt;
}

QString scenarioTitle(widgetbridge::WidgetSampleScenario scenario)
{
    switch (scenario) {
    case widgetbridge::WidgetSampleScenario::household:
        return QStringLiteral("Household");
    case widgetbridge::WidgetSampleScenario::manyDevices:
        return QStringLiteral("Many devices");
    case widgetbridge::WidgetSampleScenario::lowBatteries:
        return QStringLiteral("Low batteries");
    case widgetbridge::WidgetSampleScenario::allAway:
        return QStringLiteral("All away");
    case widgetbridge::WidgetSampleScenario::empty:
        return QStringLiteral("Empty");
    case widgetbridge::WidgetSampleScenario::bluetoothOff:
        return QStringLiteral("Bluetooth off");
    case widgetbridge::WidgetSampleScenario::stale:
        return QStringLiteral("Stale");
    case widgetbridge::WidgetSampleScenario::appQuit:
        return QStringLiteral("App quit");
    case widgetbridge::WidgetSampleScenario::desktopMac:
        return QStringLiteral("Desktop Mac");
    }
    return {};
}

// Sets only the stored custom sample and the time, leaving the other fields at their defaults. A
// stored feed is not looked at here; PlaygroundFeed::restore brings that into the state.
PlaygroundState initialState(const platform::UserDefaults& defaults, const QDateTime& now)
{
    PlaygroundState state;
    state.customSample = widgetbridge::WidgetCustomSample::load(defaults);
    state.tick = now;
    return state;
}

std::optional<widgetmodel::WidgetSnapshot>
displayedSnapshot(const PlaygroundState& state, const std::optional<widgetmodel::WidgetSnapshot>& lastSnapshot)
{
    // Samples are made on each call and dated by state.tick instead of the clock, so the caller
    // decides when their time moves on. A live source passes the last snapshot through, which may
    // be none.
    switch (state.source.kind) {
    case PlaygroundSource::Kind::live:
        return lastSnapshot;
    case PlaygroundSource::Kind::scenario:
        return widgetbridge::makeSampleSnapshot(state.source.scenario, state.tick);
    case PlaygroundSource::Kind::customDevice:
        return state.customSample.makeSnapshot(state.tick);
    }
    return std::nullopt;
}

widgetmodel::WidgetBatteriesConfig batteriesConfig(const PlaygroundState& state)
{
    widgetmodel::WidgetBatteriesConfig config;
    config.selection = state.selection;
    // The list of custom keys is always empty here, so a custom selection names no devices of its
    // own.
    config.customKeys = {};
    config.style = state.style;
    config.showNames = state.showNames;
    config.includeMac = state.includeMac;
    config.monochrome = false;
    return config;
}

widgetmodel::WidgetMacConfig macConfig(const PlaygroundState& state)
{
    // Values are matched to members by position, so a change in the member order of
    // WidgetMacConfig has to be followed here.
    return widgetmodel::WidgetMacConfig{state.macGauge, state.macTime, state.macHealth, state.macSegmented, false};
}

widgetmodel::WidgetDeviceConfig deviceConfig(const PlaygroundState& state)
{
    return widgetmodel::WidgetDeviceConfig{state.deviceKey, state.deviceShowName, false};
}

WidgetDesignGalleryInputs galleryInputs(const PlaygroundState& state,
                                        const std::optional<widgetmodel::WidgetSnapshot>& displayed)
{
    // Also filled by position, in the order WidgetDesignGalleryInputs declares: snapshot, kind,
    // the three configurations, then the extra-large flag.
    return WidgetDesignGalleryInputs{displayed,        state.galleryKind,   batteriesConfig(state),
                                     macConfig(state), deviceConfig(state), state.includeExtraLarge};
}

bool isSelectionOffered(widgetmodel::WidgetDeviceSelection selection,
                        const std::optional<widgetmodel::WidgetSnapshot>& displayed)
{
    // Following the menu bar needs at least one pinned key to follow, so without a snapshot or
    // without pins this choice is withheld. The others are offered regardless.
    if (selection != widgetmodel::WidgetDeviceSelection::menuBarPins) return true;
    return displayed && !displayed->pinnedKeys.isEmpty();
}

std::vector<PickerRow<widgetmodel::WidgetDeviceSelection>>
selectionRows(const std::optional<widgetmodel::WidgetSnapshot>& displayed)
{
    std::vector<PickerRow<widgetmodel::WidgetDeviceSelection>> rows;
    // The full list is filtered in order, so a row left out does not shift the others about: with
    // no pins, Automatic and Custom remain.
    for (const PickerRow<widgetmodel::WidgetDeviceSelection>& row :
         {PickerRow<widgetmodel::WidgetDeviceSelection>{QStringLiteral("Automatic"),
                                                        widgetmodel::WidgetDeviceSelection::automatic},
          PickerRow<widgetmodel::WidgetDeviceSelection>{QStringLiteral("Custom (configured in the widget)"),
                                                        widgetmodel::WidgetDeviceSelection::custom},
          PickerRow<widgetmodel::WidgetDeviceSelection>{QStringLiteral("Same as menu bar"),
                                                        widgetmodel::WidgetDeviceSelection::menuBarPins}})
        if (isSelectionOffered(row.value, displayed)) rows.push_back(row);
    return rows;
}

namespace {

// A case name with its first letter capitalised ("rings" → "Rings").
template <typename E> std::vector<PickerRow<E>> capitalisedRows()
{
    std::vector<PickerRow<E>> rows;
    for (const E value : widgetmodel::allCases<E>()) {
        QString label = rawValue(value);
        // An empty name has no first character to index. Only that character changes, so a name
        // like "twoWords" would read "TwoWords", without a space.
        if (!label.isEmpty()) label[0] = label[0].toUpper();
        rows.push_back({label, value});
    }
    return rows;
}

} // namespace

std::vector<PickerRow<widgetmodel::WidgetLayoutStyle>> styleRows()
{
    return capitalisedRows<widgetmodel::WidgetLayoutStyle>();
}

std::vector<PickerRow<widgetmodel::WidgetMacGaugeStyle>> gaugeRows()
{
    return capitalisedRows<widgetmodel::WidgetMacGaugeStyle>();
}

std::vector<PickerRow<std::optional<QString>>> deviceRows(const std::optional<widgetmodel::WidgetSnapshot>& displayed)
{
    // The automatic row comes first and carries no key; it is the only row when there is no
    // snapshot. A snapshot with a Mac, two devices and one known device gives 1 + 1 + 2 + 1 = 5
    // rows.
    std::vector<PickerRow<std::optional<QString>>> rows{{QStringLiteral("First device (automatic)"), std::nullopt}};
    if (!displayed) return rows;
    if (displayed->mac) rows.push_back({displayed->mac->name, QString::fromLatin1(widgetmodel::kWidgetThisMacKey)});
    for (const widgetmodel::WidgetDevice& device : displayed->devices)
        rows.push_back({device.name, device.key});
    // These rows are marked as away in the label only; the value is the plain key, as for a device
    // that is present.
    for (const widgetmodel::WidgetKnownDevice& known : displayed->knownDevices)
        rows.push_back({known.name + QStringLiteral(" (away)"), known.key});
    return rows;
}

std::vector<PickerRow<widgetviews::WidgetRenderContext::Mode>> modeRows()
{
    using Mode = widgetviews::WidgetRenderContext::Mode;
    return {{QStringLiteral("Full color"), Mode::fullColor},
            {QStringLiteral("Monochrome (approx.)"), Mode::vibrant},
            {QStringLiteral("Tinted (approx.)"), Mode::accented}};
}

std::vector<PickerRow<std::optional<ColorScheme>>> appearanceRows()
{
    // No scheme at all stands for System, which keeps it apart from an explicit light or dark.
    return {{QStringLiteral("System"), std::nullopt},
            {QStringLiteral("Light"), ColorScheme::light},
            {QStringLiteral("Dark"), ColorScheme::dark}};
}

std::vector<PickerRow<WidgetGalleryKind>> galleryRows()
{
    return {{QStringLiteral("All"), WidgetGalleryKind::all},
            {QStringLiteral("All Batteries"), WidgetGalleryKind::batteries},
            {QStringLiteral("Mac Battery"), WidgetGalleryKind::mac},
            {QStringLiteral("Device Battery"), WidgetGalleryKind::device}};
}

const std::vector<PickerRow<QString>>& backgroundRows()
{
    // Built once, on the first call, so the returned reference stays valid. The list also decides
    // what writeBackgroundStyle accepts: a style without a row here cannot be stored through it.
    static const std::vector<PickerRow<QString>> rows{
        {QStringLiteral("Regular material (default)"), QStringLiteral("regular")},
        {QStringLiteral("Frosted glass"), QStringLiteral("frosted")},
        {QStringLiteral("Ultra thin material"), QStringLiteral("ultraThin")},
        {QStringLiteral("Thin material"), QStringLiteral("thin")},
        {QStringLiteral("Thick material"), QStringLiteral("thick")},
        {QStringLiteral("Clear (no background)"), QStringLiteral("clear")},
        {QStringLiteral("Solid (pre-26 look)"), QStringLiteral("solid")},
    };
    return rows;
}

QString backgroundStyleValue(const platform::UserDefaults* groupDefaults)
{
    if (!groupDefaults) return QStringLiteral("regular");
    // Nothing stored reads the same as no defaults at all: "regular", the value of the row
    // labelled as default. A stored value is returned as it is, without being looked up in
    // backgroundRows.
    return widgetviews::kBackgroundStyle.storedIn(*groupDefaults).value_or(QStringLiteral("regular"));
}

platform::Result<void, QString> writeBackgroundStyle(platform::UserDefaults* groupDefaults, const QString& value)
{
    using Written = platform::Result<void, QString>;
    const auto& rows = backgroundRows();
    // The value is checked before the defaults, so an unknown style is reported as such even when
    // the defaults are null. Neither failure writes anything.
    if (std::none_of(rows.begin(), rows.end(), [&](const PickerRow<QString>& row) { return row.value == value; }))
        return Written::failure(QStringLiteral("\"%1\" is not a widget background style").arg(value));
    if (!groupDefaults)
        return Written::failure(
            QStringLiteral("The app group's defaults cannot be opened; the background is unchanged"));
    widgetviews::kBackgroundStyle.writeTo(*groupDefaults, value);
    return Written::success();
}

QString devicesSummary(const widgetmodel::WidgetSnapshot& snapshot)
{
    // Three devices and two known devices give "3 live · 2 remembered".
    return QStringLiteral("%1 live \u00b7 %2 remembered")
        .arg(snapshot.devices.size())
        .arg(snapshot.knownDevices.size());
}

std::vector<std::vector<DiagnosticsRow>> diagnosticsColumns(const DiagnosticsInputs& inputs,
                                                            const std::function<QString(const QDateTime&)>& formatTime)
{
    // The caller supplies the formatting of dates, and formatTime is called only for a date that
    // exists; a missing one becomes the dash.
    const auto time = [&](const std::optional<QDateTime>& t) { return t ? formatTime(*t) : kDash; };
    std::vector<DiagnosticsRow> bridge{
        {QStringLiteral("Placed widgets"),
         inputs.installedWidgetCount ? QString::number(*inputs.installedWidgetCount) : kDash},
        {QStringLiteral("Last snapshot"), time(inputs.lastWriteDate)},
        {QStringLiteral("Last reload"), time(inputs.lastReloadDate)},
        {QStringLiteral("Reloads / 24 h"), QString::number(inputs.reloadsLast24h)},
    };
    const std::optional<widgetmodel::WidgetSnapshot>& s = inputs.lastSnapshot;
    // The language row differs from its neighbours: it reads "system" both without a snapshot and
    // for a snapshot that names no language, never a dash.
    std::vector<DiagnosticsRow> snapshot{
        {QStringLiteral("Devices in snapshot"), s ? devicesSummary(*s) : kDash},
        {QStringLiteral("Pinned"), s ? QString::number(s->pinnedKeys.size()) : kDash},
        {QStringLiteral("Language"), s && s->languageCode ? *s->languageCode : QStringLiteral("system")},
    };
    std::vector<DiagnosticsRow> container{
        {QStringLiteral("Container"),
         inputs.containerAvailable ? QStringLiteral("available") : QStringLiteral("MISSING (entitlement?)")}};
    // The error row appears only when there is an error, so this column has one row or two.
    if (inputs.lastError) container.push_back({QStringLiteral("Error"), *inputs.lastError});
    return {bridge, snapshot, container};
}

RevealTarget revealTarget(const std::optional<QString>& containerFolder, bool snapshotFileExists)
{
    // An empty folder path counts as no container. The result then carries false, no path and the
    // reason as text.
    if (!containerFolder || containerFolder->isEmpty())
        return {false, QString(), QStringLiteral("No app group container (missing entitlement?)")};
    // Until the snapshot file exists the folder itself is the target. Afterwards a folder "/a/b"
    // gives "/a/b/widget-snapshot.json".
    if (!snapshotFileExists) return {true, *containerFolder, QString()};
    return {true, *containerFolder + QStringLiteral("/widget-snapshot.json"), QString()};
}

// --- PlaygroundFeed ------------------------------------------------------------------------------

PlaygroundFeed::PlaygroundFeed(platform::UserDefaults& defaults, Publish publish)
    : defaults_(defaults), publish_(std::move(publish))
{
}

// Read from the defaults on each call, with no copy kept in the feed, so a value written there by
// other code is seen too.
QString PlaygroundFeed::fed() const
{
    return widgetbridge::kSampleScenarioOverride.readFrom(defaults_);
}

void PlaygroundFeed::setOn(bool on, PlaygroundState& state)
{
    bool sourceMoved = false;
    // A live source cannot be fed, so switching on moves it to the household sample. Switching off
    // leaves state.source where it is.
    if (on && state.source.kind == PlaygroundSource::Kind::live) {
        state.source = PlaygroundSource::of(widgetbridge::WidgetSampleScenario::household);
        sourceMoved = true;
    }
    QString value;
    if (on) {
        value = fedValue(state.source);
        // Switching off writes the empty string, so an empty value must not be written while
        // switching on; this fallback rules it out whatever fedValue returns.
        if (value.isEmpty()) value = QStringLiteral("household");
    }
    // Written before publishing, so that a callback reading the override finds the new value. The
    // same order holds in sourceChanged.
    widgetbridge::kSampleScenarioOverride.writeTo(defaults_, value);
    publish_(QStringLiteral("playground-feed"));
    // The source moved by this switch is handled as any change of source, after the switch.
    if (sourceMoved) sourceChanged(state);
}

void PlaygroundFeed::setSource(const PlaygroundSource& source, PlaygroundState& state)
{
    // Choosing the current source again neither writes nor publishes. A different one is recorded
    // in the state even while the feed is off, and sourceChanged decides whether it goes further.
    if (source == state.source) return;
    state.source = source;
    sourceChanged(state);
}

void PlaygroundFeed::setCustomSample(const widgetbridge::WidgetCustomSample& sample, PlaygroundState& state)
{
    if (sample == state.customSample) return;
    state.customSample = sample;
    // Saved whatever is being fed, and before publishing, so the sample in the defaults is up to
    // date when the callback runs. With a scenario fed, the edit is stored without a publish.
    sample.save(defaults_);
    if (fed() == QLatin1String("custom")) publish_(QStringLiteral("playground-custom"));
}

void PlaygroundFeed::restore(PlaygroundState& state)
{
    // Goes through setSource, so a stored "custom" moves a state on another source to the custom
    // device and then follows the path of any source change, publishing included. If the state has
    // that source already, nothing happens.
    if (const std::optional<PlaygroundSource> source = sourceForFed(fed())) setSource(*source, state);
}

void PlaygroundFeed::refresh()
{
    // Publishes again under its own reason, with the override and the state untouched.
    publish_(QStringLiteral("playground"));
}

void PlaygroundFeed::sourceChanged(const PlaygroundState& state)
{
    // While the feed is off only the state has moved; the next setOn(true) picks the source up
    // from there.
    if (!isOn()) return;
    const QString value = fedValue(state.source);
    // Choosing live while the feed is on ends here, so the earlier override stays stored and
    // nothing is published.
    if (value.isEmpty()) return;
    widgetbridge::kSampleScenarioOverride.writeTo(defaults_, value);
    publish_(QStringLiteral("playground-scenario"));
}

} // namespace widgetpages
