/*
 * Collects what a diagnostics report needs from stored preferences and live services, and hands it
 * to the report builder and the support mail. gatherDiagnosticsState() fills one state from the
 * settings, pins, charging and alerts readers; diagnosticsInputs() wraps that call in a callback,
 * diagnosticsReport() has the text built at once, and supportMailEnvironment() requests it through
 * background work. The readers take the defaults as const and decode strictly: a pin or alert list
 * with one bad entry is left out whole, not shown in part. The callbacks copy the sources, but
 * what those refer to must outlive them.
 */
#include "app/DiagnosticsInputs.h"

#include "battery/AlertManager.h"
#include "battery/AlertSettingKeys.h"
#include "battery/AlertSound.h"
#include "battery/BatteryAlert.h"
#include "battery/ChargeControlSettings.h"
#include "battery/CustomSoundManager.h"
#include "battery/SoundRegistry.h"
#include "battery/SoundResources.h"
#include "charging/ChargingService.h"
#include "charging/NativeLimitMode.h"
#include "devices/MenuBarDevicePin.h"
#include "foundation/AppLanguage.h"
#include "foundation/BatteryReportSection.h"
#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/OnboardingSettingKeys.h"
#include "platform/BundleInfo.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ModalAlertPanel.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/MenuBarSettingKeys.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QDesktopServices>

#include <cmath>
#include <memory>

namespace app {

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace menubar;
using namespace kit;

namespace {

// An old developer switch that nothing else reads any more; the report still lists it when stored.
constexpr platform::SettingKey<bool> kDeveloperMode{"developerMode", false, platform::settingread::macBool};

// Listed as stored: the onboarding's, the alert store's, the developer tools' and the settings window's keys, in the
// order the section lists them.
const char* const kSettingsKeys[] = {onboardingsettings::kHasCompletedOnboarding.name,
                                     alertsettings::kNotificationsEnabled.name,
                                     kDeveloperMode.name,
                                     kMenuBarIconTypeSetting.name,
                                     kMenuBarIconSizeSetting.name,
                                     menubar::kShowTimeInMenuBar.name,
                                     menubar::kShowTimeAndPercentInMenuBar.name,
                                     menubar::kHideMenuBarText.name};

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the epoch of stored dates.
constexpr double kReferenceDateOffsetSeconds = 978'307'200.0;
// Beyond this many seconds from the reference date a stored time is not a real one
// (and would overflow the conversion to milliseconds).
constexpr double kLargestStoredSeconds = 1e11;
// The largest magnitude a double holds as an exact integer.
constexpr double kLargestExactInteger = 9'007'199'254'740'992.0;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Accepts a JSON number only when the conversion loses nothing: 85.0 gives 85, while 85.5 and the
// string "85" give nothing.
std::optional<std::int64_t> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Finiteness is tested first, and the range test must come before the cast, as converting a
    // double outside the target's range is undefined behaviour in C++.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLargestExactInteger)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

std::optional<QDateTime> referenceDate(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestStoredSeconds) return std::nullopt;
    // The shift to the Unix epoch comes before the scaling: a stored 0 gives 978307200000 ms,
    // 2001-01-01 00:00:00 UTC, and a stored 1.5 gives 978307201500. llround keeps the nearest
    // millisecond where a plain cast would cut the fraction off.
    const auto milliseconds = static_cast<qint64>(std::llround((seconds + kReferenceDateOffsetSeconds) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// Reads one stored pin, all or nothing. aliasIDs, name, kind and lastSeen are required,
// lastKnownPercent may be missing; a missing key reads as an undefined value and so fails the type
// checks below.
std::optional<PinReportRow> decodePin(const QJsonValue& element)
{
    if (!element.isObject()) return std::nullopt;
    const QJsonObject object = element.toObject();
    const QJsonValue aliasIDs = object.value(QLatin1String("aliasIDs"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue kind = object.value(QLatin1String("kind"));
    const QJsonValue percent = object.value(QLatin1String("lastKnownPercent"));
    if (!aliasIDs.isArray() || !name.isString() || !kind.isString()) return std::nullopt;

    PinReportRow pin;
    // An empty array is accepted; a single alias that is not a string rejects the pin.
    for (const QJsonValue& alias : aliasIDs.toArray()) {
        if (!alias.isString()) return std::nullopt;
        pin.aliasIDs << alias.toString();
    }
    pin.name = name.toString();
    pin.kind = kind.toString();
    // Absent or null means the percentage is unknown and leaves the field empty. A value that is
    // there must be whole: 72 is kept, 72.5 rejects the whole pin.
    if (!percent.isUndefined() && !percent.isNull()) {
        pin.lastKnownPercent = wholeNumber(percent);
        if (!pin.lastKnownPercent) return std::nullopt;
    }
    const auto lastSeen = referenceDate(object.value(QLatin1String("lastSeen")));
    if (!lastSeen) return std::nullopt;
    pin.lastSeen = *lastSeen;
    return pin;
}

// A filename the registry does not know is reported under the name of the "no sound" choice, so
// the row still has a sound to show.
QString soundName(const SoundRegistry& sounds, const QString& filename)
{
    const std::optional<AlertSound> sound = sounds.soundForFilename(filename);
    return sound ? sound->name : AlertSound::noSound().name;
}

QString languageCode(const LocalizationManager* localization)
{
    if (localization) return localization->effectiveCode();
    return AppLanguage(AppLanguage::system).effectiveCode();
}

} // namespace

// Keys with nothing stored are skipped, not filled with their defaults, so the list shows what was
// set; values go out as stored, without each key's own reader.
std::vector<DiagnosticsSetting> settingsForReport(const platform::UserDefaults& defaults)
{
    std::vector<DiagnosticsSetting> settings;
    for (const char* name : kSettingsKeys)
        if (std::optional<platform::Value> value = defaults.object(key(name))) settings.emplace_back(key(name), *value);
    return settings;
}

// An empty optional means the data could not be read; a stored empty array gives an empty vector
// instead. One bad element rejects the list, so nine good pins and one bad one give nothing.
std::optional<std::vector<PinReportRow>> decodePinReportRows(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    std::vector<PinReportRow> pins;
    for (const QJsonValue& element : document.array()) {
        std::optional<PinReportRow> pin = decodePin(element);
        if (!pin) return std::nullopt;
        pins.push_back(std::move(*pin));
    }
    return pins;
}

PinsReportState pinsForReport(const platform::UserDefaults& defaults,
                              const std::function<std::vector<PinSegmentState>()>& segments)
{
    PinsReportState state;
    state.showAmbrelIcon = menubar::kShowAmbrelIconInMenuBar.readFrom(defaults);
    state.batteryBarsUnderPins = menubar::kMenuBarDevicePinBars.readFrom(defaults);
    // Missing or undecodable data leaves state.pins empty, so the two look alike in the state.
    if (const std::optional<QByteArray> data = kPinnedDevices.storedIn(defaults))
        if (std::optional<std::vector<PinReportRow>> pins = decodePinReportRows(*data)) state.pins = std::move(*pins);
    // The segments are asked for only when there are pins to set beside them and a source was
    // given; state.segments otherwise keeps its initial value.
    if (!state.pins.empty() && segments) state.segments = segments();
    return state;
}

ChargingReportState chargingForReport(const platform::UserDefaults& defaults,
                                      std::optional<std::int64_t> helperRegistrationStatus)
{
    ChargingReportState state;
    state.helperRegistrationStatus = helperRegistrationStatus;
    // storedIn() gives an optional, so these five stay empty when nothing usable is stored,
    // whereas readFrom() further down gives a value in any case by falling back on the setting's
    // default.
    state.capabilityModeDetected = chargesettings::kCapabilityModeDetected.storedIn(defaults);
    state.capabilityProbedAt = chargesettings::kCapabilityProbedAt.storedIn(defaults);
    state.capabilityProbeSummary = chargesettings::kCapabilityProbeSummary.storedIn(defaults);
    state.nativeLimitInfo = chargesettings::kNativeLimitInfo.storedIn(defaults);
    state.nativeLimitLastState = chargesettings::kNativeLimitLastState.storedIn(defaults);
    // As the charge control reads them; the limit is "unset" when no usable value is stored, as its default applies.
    namespace cs = chargesettings;
    state.manageEnabled = cs::kManageEnabled.readFrom(defaults);
    state.limitPercent = cs::kLimitPercent.storedIn(defaults);
    state.limitOverrideActive = cs::kLimitOverrideActive.readFrom(defaults);
    state.sailingModeEnabled = cs::kSailingModeEnabled.readFrom(defaults);
    state.sailingThresholdPercent = cs::kSailingThresholdPercent.readFrom(defaults);
    state.autoDischargeEnabled = cs::kAutoDischargeEnabled.readFrom(defaults);
    state.forceDischargeActive = cs::kForceDischargeActive.readFrom(defaults);
    state.heatProtectionEnabled = cs::kHeatProtectionEnabled.readFrom(defaults);
    return state;
}

AlertsReportState alertsForReport(const platform::UserDefaults& defaults, const SoundRegistry& sounds)
{
    AlertsReportState state;
    const std::optional<QByteArray> data = defaults.dataForKey(key(AlertManager::alertsKey));
    if (!data) return state;
    const auto decoded = decodeAlertList(*data);
    // A single rejected entry hides the list: four good alerts and one rejected report none. This
    // return, like the one above, also leaves out the power-source alert, which is read only after
    // the list has decoded.
    if (!decoded || !decoded.value().rejected.empty()) return state;

    std::vector<AlertReportRow> rows;
    for (const BatteryAlert& alert : decoded.value().alerts)
        rows.push_back(AlertReportRow{displayName(alert.type), alert.percentage, alert.isEnabled,
                                      displayName(alert.color), displayName(alert.position), alert.showGlow,
                                      soundName(sounds, alert.soundFilename)});
    state.alerts = std::move(rows);

    // Missing or unreadable power-source data leaves only that field unset; the alert rows already
    // placed in state stay.
    if (const std::optional<QByteArray> power = defaults.dataForKey(key(AlertManager::powerSourceKey)))
        if (const auto alert = PowerSourceAlert::fromJson(*power))
            state.powerSourceAlert = PowerSourceAlertReportRow{
                alert.value().pluggedInEnabled, soundName(sounds, alert.value().pluggedInSoundFilename),
                alert.value().unpluggedEnabled, soundName(sounds, alert.value().unpluggedSoundFilename)};
    return state;
}

DiagnosticsState gatherDiagnosticsState(const DiagnosticsSources& sources)
{
    platform::Platform& platform = sources.platform;
    platform::UserDefaults& defaults = platform.standardUserDefaults();

    DiagnosticsState state;
    state.settings = settingsForReport(defaults);
    state.pins = pinsForReport(defaults, sources.pinSegments);
    state.charging = chargingForReport(defaults, sources.helperRegistrationStatus ? sources.helperRegistrationStatus()
                                                                                  : std::nullopt);

    const SoundRegistry* sounds = sources.sounds;
    // Without the application's catalogue (the command line), one is built for this
    // report, with its progress lines dropped so they do not mix with the report.
    std::unique_ptr<CustomSoundManager> quietCustomSounds;
    // Declared after the custom sounds it is built on, so it is destroyed before them. Both sit
    // outside the block below because sounds points into them until alertsForReport() has run.
    std::unique_ptr<SoundRegistry> quietSounds;
    if (!sounds) {
        const auto quiet = [](const QString&) {};
        quietCustomSounds = std::make_unique<CustomSoundManager>(defaults, platform.paths(), quiet);
        quietSounds = std::make_unique<SoundRegistry>(SoundResources::bundled(), *quietCustomSounds, quiet);
        sounds = quietSounds.get();
    }
    state.alerts = alertsForReport(defaults, *sounds);

    // An empty block means no service exists: the report prints its placeholder.
    if (sources.deviceServiceReport)
        if (QString block = sources.deviceServiceReport(); !block.isEmpty()) state.deviceServiceReport = block;
    return state;
}

DiagnosticsInputs diagnosticsInputs(const DiagnosticsSources& sources)
{
    platform::Platform& platform = sources.platform;
    // The callback holds its own copy of sources, as it may run after this function's argument is
    // gone. The copy still refers to the caller's platform, sounds and localization, which must
    // live until then.
    DiagnosticsInputs inputs{platform::BundleInfo::main(), platform.systemInfo(), platform.scheduler(),
                             [sources] { return gatherDiagnosticsState(sources); }};
    // The registry and the power sources are the simulated Mac's to answer; both may be read from any thread.
    inputs.gatherWaitingState = [&platform](DiagnosticsState& state) {
        state.batterySection = batteryReportSection(platform.registry(), platform.powerSources());
    };
    return inputs;
}

// Builds the report within this call and returns the text, unlike the mail's path below, which
// gets it through a callback.
QString diagnosticsReport(const DiagnosticsSources& sources, LogManager& logger)
{
    return buildDiagnosticsReport(logger, diagnosticsInputs(sources));
}

// The callbacks hold logger by reference and copy sources, so the logger and the platform must
// outlive the returned environment.
SupportMail::Environment supportMailEnvironment(const DiagnosticsSources& sources, LogManager& logger,
                                                platform::MailComposer& mailComposer,
                                                platform::FileRevealer& fileRevealer)
{
    platform::Platform& platform = sources.platform;
    return SupportMail::Environment{
        logger,
        platform.scheduler(),
        platform.paths(),
        platform::BundleInfo::main(),
        platform.systemInfo(),
        platform.standardUserDefaults(),
        mailComposer,
        fileRevealer,
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        runModalAlert,
        [sources, &logger](platform::WorkOwner owner, std::function<void(MailDiagnostics)> done) {
            // The report, then the system's version and model, both on the worker; the mail's owner guards each hop.
            platform::BackgroundWork& work = sources.platform.backgroundWork();
            const platform::SystemInfo& system = sources.platform.systemInfo();
            // owner is copied for the first request and again into its callback, since both stages
            // need it.
            requestDiagnosticsReport(logger, diagnosticsInputs(sources), work, owner,
                                     [&work, &system, owner, done = std::move(done)](QString report) mutable {
                                         // The callback is mutable because it moves owner and done
                                         // on into this second job, so it can serve one run only.
                                         // The job is queued once the report text has arrived.
                                         work.run(
                                             std::move(owner),
                                             [&system, report = std::move(report)] {
                                                 return MailDiagnostics{report, LogManager::osVersionString(system),
                                                                        LogManager::hardwareModel(system)};
                                             },
                                             std::move(done));
                                     });
        },
        [localization = sources.localization] { return languageCode(localization); },
    };
}

} // namespace app
