#pragma once

#include "foundation/AnalyticsClient.h"
#include "foundation/OnboardingSettingKeys.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class BundleInfo;
class UserDefaults;
} // namespace platform

namespace foundation {

class DeviceIdentity;
class LogManager;

// The application's layer over the analytics client: it resolves the opt-in
// "telemetryEnabled" on the first launch (on for an existing user or outside the
// consent region, off for a new user inside it), sets the client up once, applies
// later changes of the opt-in, and sends a small fixed set of signals, each only
// while the opt-in is on at the moment of the call.
//
// The program keeps one instance for the process. Main thread only.
class AnalyticsSignals {
public:
    // The user's opt-in, read as the Mac reads a Boolean; the General page writes it too.
    static constexpr platform::SettingKey<bool> kTelemetryEnabled{"telemetryEnabled", false,
                                                                  platform::settingread::macBool};
    // The version the last launch ran, "1.2 (34)"; absent before the first.
    static inline const platform::SettingKey<QString> kLastKnownVersion{"telemetry_lastKnownVersion", QString(),
                                                                        platform::settingread::macString};
    // The application's identifier at the analytics service (UUID text), a setting; registered empty.
    static inline const platform::SettingKey<QString> kAppID{"analyticsAppID", QString(),
                                                             platform::settingread::macString};

    static constexpr const char* kOnboardingCompletedSignal = "Onboarding.completed";
    static constexpr const char* kAppUpdatedSignal = "App.updated";
    static constexpr const char* kAttributionSignal = "Attribution.sourceSelected";
    static constexpr const char* kDeveloperTestSignal = "Developer.testSignal";

    // Where the consent rule looks.
    struct Environment {
        // The current locale's region code ("DE"), or nothing when it names none.
        std::function<std::optional<QString>()> regionCode;
        // The current time zone's identifier ("Europe/Berlin").
        std::function<QString()> timeZoneID;
    };
    // The system locale's territory and QTimeZone::systemTimeZoneId().
    static Environment systemEnvironment();

    // Registers the application-identifier setting with its built-in value.
    static void registerDefaults(platform::UserDefaults& defaults);

    // defaults: the standard domain. The references must outlive the instance.
    AnalyticsSignals(platform::UserDefaults& defaults, LogManager& logger, DeviceIdentity& identity,
                     AnalyticsClient& client, const platform::BundleInfo& bundle,
                     Environment environment = systemEnvironment());
    AnalyticsSignals(const AnalyticsSignals&) = delete;
    AnalyticsSignals& operator=(const AnalyticsSignals&) = delete;

    // Resolves a missing opt-in, then sets the client up when the opt-in is on.
    void configureTelemetryAtLaunch();
    // The consent rule on the injected environment.
    bool isConsentRegion() const;
    // A region (upper-cased first) in the 30 codes, else a time zone among the 43
    // identifiers; both compared exactly.
    static bool isConsentRegion(const std::optional<QString>& regionCode, const QString& timeZoneID);
    // Sets the client up; does nothing after the first time.
    void configureAnalytics();
    // Stores the opt-in and applies it: on sets the client up (once) and clears its
    // switch; off sets the switch of a client already set up. The client stays set up.
    void setTelemetryEnabled(bool enabled);

    void sendOnboardingCompletedSignal();
    // "App.updated" when a version was stored, differs from the running one and the
    // opt-in is on; the running version is stored in every case.
    void sendAppUpdatedSignalIfNeeded();
    void sendAttributionSignal(const QString& source, const std::optional<QString>& customDetail);
    void sendTelemetrySignal(const QString& name);
    // The developer tools' test signal "Developer.testSignal" {"trigger": "developer-menu"}, behind the opt-in like
    // every other; false when it was skipped because usage data is off.
    bool sendDeveloperTestSignal();

    bool analyticsConfigured() const { return analyticsConfigured_; }

    static const QSet<QString>& consentRegionCountryCodes();
    static const QSet<QString>& consentRegionTimeZones();

private:
    bool gateOpen() const;
    void sendBehindGate(const QString& name, const AnalyticsParameters& parameters);

    platform::UserDefaults& defaults_;
    LogManager& logger_;
    DeviceIdentity& identity_;
    AnalyticsClient& client_;
    const platform::BundleInfo& bundle_;
    Environment environment_;

    bool analyticsConfigured_ = false;
    std::shared_ptr<AnalyticsConfiguration> analyticsConfiguration_;
};

} // namespace foundation
