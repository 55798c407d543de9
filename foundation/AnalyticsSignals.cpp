/*
 * Decides whether usage data may be sent, sets up the analytics client and passes signals to it.
 * The stored opt-in is the shared state: configureTelemetryAtLaunch() writes it when missing,
 * setTelemetryEnabled() changes it, and every signal passes gateOpen(), which reads it afresh.
 * registerDefaults() and configureTelemetryAtLaunch() belong before the first signal, because the
 * gate looks at the setting alone and not at whether the client is set up. The configuration is
 * kept after setup so that a later change of the opt-in can flip its switch without a second
 * initialization.
 */
#include "foundation/AnalyticsSignals.h"

#include "foundation/DeviceIdentity.h"
#include "foundation/LogManager.h"
#include "platform/BundleInfo.h"
#include "platform/UserDefaults.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

namespace foundation {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString infoOrQuestionMark(const platform::BundleInfo& bundle, const char* key)
{
    return bundle.infoString(QString::fromLatin1(key)).value_or(QStringLiteral("?"));
}

} // namespace

AnalyticsSignals::Environment AnalyticsSignals::systemEnvironment()
{
    return Environment{[]() -> std::optional<QString> {
                           const QLocale::Territory territory = QLocale::system().territory();
                           // A locale without a territory and a territory without a code both give
                           // nothing, which leaves the consent rule to the time zone alone.
                           if (territory == QLocale::AnyTerritory) return std::nullopt;
                           const QString code = QLocale::territoryToCode(territory);
                           if (code.isEmpty()) return std::nullopt;
                           return code;
                       },
                       [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }};
}

void AnalyticsSignals::registerDefaults(platform::UserDefaults& defaults)
{
    // The opt-in gets no registered value here; configureTelemetryAtLaunch() writes one when
    // contains() finds none.
    defaults.registerDefaults({{kAppID.key(), kAppID.defaultValue}});
}

AnalyticsSignals::AnalyticsSignals(platform::UserDefaults& defaults, LogManager& logger, DeviceIdentity& identity,
                                   AnalyticsClient& client, const platform::BundleInfo& bundle, Environment environment)
    : defaults_(defaults), logger_(logger), identity_(identity), client_(client), bundle_(bundle),
      environment_(std::move(environment))
{
}

void AnalyticsSignals::configureTelemetryAtLaunch()
{
    // Asks whether a value exists instead of reading it: the key's default is false, so a read
    // could not tell a missing choice from an opt-out. Once written, the value stays on later
    // launches even if the region changes.
    if (!defaults_.contains(kTelemetryEnabled.key())) {
        const bool existingUser = onboardingsettings::kHasCompletedOnboarding.readFrom(defaults_);
        const bool consentRegion = isConsentRegion();
        // A new user in "DE" gets false || !true = false; an existing user there gets true, and so
        // does a new user in "US" with an American time zone.
        const bool value = existingUser || !consentRegion;
        kTelemetryEnabled.writeTo(defaults_, value);
        logger_.log(QStringLiteral("Telemetry default resolved: %1 (existingUser: %2, consentRegion: %3)")
                        .arg(boolText(value), boolText(existingUser), boolText(consentRegion)));
    }
    if (kTelemetryEnabled.readFrom(defaults_))
        configureAnalytics();
    else
        logger_.log(QStringLiteral("Telemetry: the user opted out; the analytics client stays uninitialized"));
}

bool AnalyticsSignals::isConsentRegion() const
{
    // Calling an empty std::function throws, so an unset one stands for no region or an empty time
    // zone.
    return isConsentRegion(environment_.regionCode ? environment_.regionCode() : std::nullopt,
                           environment_.timeZoneID ? environment_.timeZoneID() : QString());
}

bool AnalyticsSignals::isConsentRegion(const std::optional<QString>& regionCode, const QString& timeZoneID)
{
    // A region outside the set does not settle the answer: "US" with "Europe/Berlin" still returns
    // true through the time zone. Upper-casing lets "de" match "DE".
    if (regionCode && consentRegionCountryCodes().contains(regionCode->toUpper())) return true;
    return consentRegionTimeZones().contains(timeZoneID);
}

void AnalyticsSignals::configureAnalytics()
{
    if (analyticsConfigured_) return;
    const QString appID = kAppID.readFrom(defaults_);
    std::shared_ptr<AnalyticsConfiguration> configuration = client_.makeConfiguration(appID);
    // The hash is taken once: an address that appears later counts from the next launch.
    const std::optional<QString> hash = identity_.customerEmailHash();
    // The callback owns a copy of the hash, so it can run later without touching this object or
    // the identity. Without a hash the "phId" parameter is left out rather than sent empty.
    configuration->setDefaultParameters([hash] {
        AnalyticsParameters parameters{{QStringLiteral("distributionTarget"), QStringLiteral("direct")}};
        if (hash) parameters[QStringLiteral("phId")] = *hash;
        return parameters;
    });
    // Parameters and user are set before initialize(), so the client starts with a complete
    // configuration.
    configuration->setDefaultUser(identity_.fnv1aHex());
    client_.initialize(configuration);
    analyticsConfiguration_ = std::move(configuration);
    analyticsConfigured_ = true;
}

void AnalyticsSignals::setTelemetryEnabled(bool enabled)
{
    kTelemetryEnabled.writeTo(defaults_, enabled);
    if (enabled) {
        configureAnalytics();
        // Undoes the switch an earlier opt-out may have set; configureAnalytics() returns early on
        // a client already set up and would leave it disabled.
        if (analyticsConfiguration_) analyticsConfiguration_->setAnalyticsDisabled(false);
    } else if (analyticsConfiguration_) {
        analyticsConfiguration_->setAnalyticsDisabled(true);
    }
    logger_.log(QStringLiteral("Telemetry opt-in set to ") + boolText(enabled));
}

void AnalyticsSignals::sendOnboardingCompletedSignal()
{
    sendBehindGate(QString::fromLatin1(kOnboardingCompletedSignal), {});
}

void AnalyticsSignals::sendAppUpdatedSignalIfNeeded()
{
    // Gives text such as "1.2 (34)", or "? (?)" when the bundle has neither key.
    const QString current = infoOrQuestionMark(bundle_, "CFBundleShortVersionString") + QStringLiteral(" (") +
                            infoOrQuestionMark(bundle_, "CFBundleVersion") + u')';
    const std::optional<QString> stored = kLastKnownVersion.storedIn(defaults_);
    // With nothing stored there is no earlier version to report, so a first launch sends nothing.
    // Any difference counts, a downgrade included.
    if (stored && *stored != current)
        sendBehindGate(QString::fromLatin1(kAppUpdatedSignal),
                       {{QStringLiteral("fromVersion"), *stored}, {QStringLiteral("toVersion"), current}});
    // Written even when the gate was closed, so an update made during an opt-out is not reported
    // after a later opt-in.
    kLastKnownVersion.writeTo(defaults_, current);
}

void AnalyticsSignals::sendAttributionSignal(const QString& source, const std::optional<QString>& customDetail)
{
    AnalyticsParameters parameters{{QStringLiteral("source"), source}};
    if (customDetail) parameters[QStringLiteral("customDetail")] = *customDetail;
    sendBehindGate(QString::fromLatin1(kAttributionSignal), parameters);
}

void AnalyticsSignals::sendTelemetrySignal(const QString& name)
{
    sendBehindGate(name, {});
}

bool AnalyticsSignals::sendDeveloperTestSignal()
{
    // Checks the gate itself because sendBehindGate() does not tell whether it sent. True means
    // the signal was handed to the client, not that it was delivered.
    if (!gateOpen()) return false;
    client_.send(QString::fromLatin1(kDeveloperTestSignal),
                 {{QStringLiteral("trigger"), QStringLiteral("developer-menu")}});
    return true;
}

bool AnalyticsSignals::gateOpen() const
{
    return kTelemetryEnabled.readFrom(defaults_);
}

void AnalyticsSignals::sendBehindGate(const QString& name, const AnalyticsParameters& parameters)
{
    if (gateOpen()) client_.send(name, parameters);
}

const QSet<QString>& AnalyticsSignals::consentRegionCountryCodes()
{
    // The 27 member states of the European Union, Iceland, Liechtenstein and Norway.
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (const char* code :
             {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT",
              "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO"})
            set.insert(QString::fromLatin1(code));
        return set;
    }();
    return codes;
}

const QSet<QString>& AnalyticsSignals::consentRegionTimeZones()
{
    // Built on the first call and kept for the process, so the returned reference stays valid. The
    // zones are listed singly because a "Europe/" prefix would be wrong both ways: "Europe/London"
    // is not in the set, while "Africa/Ceuta" is.
    static const QSet<QString> zones = [] {
        QSet<QString> set;
        for (const char* zone :
             {"Europe/Amsterdam", "Europe/Athens",    "Europe/Berlin",       "Europe/Bratislava",  "Europe/Brussels",
              "Europe/Bucharest", "Europe/Budapest",  "Europe/Busingen",     "Europe/Copenhagen",  "Europe/Dublin",
              "Europe/Helsinki",  "Europe/Lisbon",    "Europe/Ljubljana",    "Europe/Luxembourg",  "Europe/Madrid",
              "Europe/Malta",     "Europe/Mariehamn", "Europe/Oslo",         "Europe/Paris",       "Europe/Prague",
              "Europe/Riga",      "Europe/Rome",      "Europe/Sofia",        "Europe/Stockholm",   "Europe/Tallinn",
              "Europe/Vaduz",     "Europe/Vienna",    "Europe/Vilnius",      "Europe/Warsaw",      "Europe/Zagreb",
              "Atlantic/Azores",  "Atlantic/Canary",  "Atlantic/Madeira",    "Atlantic/Reykjavik", "Asia/Nicosia",
              "Asia/Famagusta",   "Africa/Ceuta",     "Arctic/Longyearbyen", "America/Martinique", "America/Guadeloupe",
              "America/Cayenne",  "Indian/Reunion",   "Indian/Mayotte"})
            set.insert(QString::fromLatin1(zone));
        return set;
    }();
    return zones;
}

} // namespace foundation
