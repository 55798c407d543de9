/*
 * Builds the surroundings of an AlertManager under test and offers short factories for
 * BatteryAlert values. The constructor wires up settings, logger, charge control and sounds, but
 * no manager. A test first puts values in with store(), then calls makeManager(), then reads the
 * results through storedData(), logLines() or the public members. The settings, notifications and
 * scheduler are the same objects the manager is given, so a test can act on the manager from
 * outside as well as watch it.
 */
#pragma once

#include "battery/AlertManager.h"
#include "battery/ChargeControlSettings.h"
#include "battery/CustomSoundManager.h"
#include "battery/SoundRegistry.h"
#include "foundation/LogManager.h"
#include "platform/BundleInfo.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <memory>

// Everything an AlertManager needs, in a throw-away home: standard defaults, a
// notification centre, the manual scheduler, a logger whose lines can be read back,
// the charge-control settings and a sound registry over empty resource files named
// like the built-in sounds. makeManager() constructs the manager once the test has
// stored what it wants to start from.
class AlertHarness {
public:
    AlertHarness()
    {
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("io.tarnwick.ambrel"),
                                                            home.paths().preferences() +
                                                                QStringLiteral("/io.tarnwick.ambrel.json"),
                                                            platform::UserDefaults::LogSink(), &scheduler);

        logger = std::make_unique<foundation::LogManager>(
            testing_support::testLogEnvironment(home.paths().applicationSupport(), &bundle));

        charge = std::make_unique<battery::ChargeControlSettings>(*defaults, notifications);
        // The callbacks read the harness fields on each call, so a test can flip helperRunning
        // midway and count the registrations.
        charge->setController({[this] { return helperRunning; }, [this] { ++helperRegistrations; }, {}});

        const QString resources = home.file(QStringLiteral("Resources/Sounds"));
        QDir().mkpath(resources);
        // Opening for writing is enough to create the file; it stays empty and is closed when the
        // QFile goes out of scope.
        for (const auto& entry : battery::SoundRegistry::catalogue()) {
            QFile file(resources + QLatin1Char('/') + QString::fromUtf8(entry.resourceName) + QStringLiteral(".wav"));
            file.open(QIODevice::WriteOnly);
        }
        // Drops what it is given, so messages the two sound classes send to it do not turn up in
        // logLines().
        const auto quiet = [](const QString&) {};
        customSounds = std::make_unique<battery::CustomSoundManager>(*defaults, home.paths(), quiet);
        registry = std::make_unique<battery::SoundRegistry>(battery::SoundResources(resources), *customSounds, quiet);
    }

    // The reference is good until the next call or manager.reset(). If a manager is still alive,
    // the new one is built before the assignment destroys the old, so reset first to play a
    // relaunch.
    battery::AlertManager& makeManager()
    {
        manager =
            std::make_unique<battery::AlertManager>(*defaults, notifications, scheduler, *logger, *charge, *registry);
        return *manager;
    }

    // The messages logged so far, without the version prefix.
    QStringList logLines() { return testing_support::loggedMessages(*logger); }
    // The lines logged from now on.
    void markLog() { logMark_ = logLines().size(); }
    // Without a markLog() the mark is 0 and this is the whole log. With 12 messages at the mark
    // and 14 now, it returns the last two.
    QStringList newLogLines() { return logLines().mid(logMark_); }

    void store(const char* key, const platform::Value& value) { defaults->set(QString::fromLatin1(key), value); }
    std::optional<QByteArray> storedData(const char* key) const
    {
        return defaults->dataForKey(QString::fromLatin1(key));
    }

    // First, so that it outlives the logger.
    platform::BundleInfo bundle{
        platform::Value::Dictionary{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                    {QStringLiteral("CFBundleVersion"), QStringLiteral("1")}},
        QString()};
    testing_support::TempHome home;
    // Members are destroyed in reverse order, so the manager goes first and the scheduler,
    // notifications and settings it was given are still there while it does. Keep new members in
    // that order of dependence.
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<foundation::LogManager> logger;
    std::unique_ptr<battery::ChargeControlSettings> charge;
    std::unique_ptr<battery::CustomSoundManager> customSounds;
    std::unique_ptr<battery::SoundRegistry> registry;
    std::unique_ptr<battery::AlertManager> manager;
    bool helperRunning = false;
    int helperRegistrations = 0;

private:
    qsizetype logMark_ = 0;
};

// Each call draws a fresh id, so two alerts made with the same arguments are still distinct. The
// percentage is not checked here, and no device means a Mac alert.
inline battery::BatteryAlert alertOf(battery::AlertType type, std::int64_t percentage,
                                     std::optional<QString> device = std::nullopt)
{
    battery::BatteryAlert a;
    a.id = QUuid::createUuid();
    a.type = type;
    a.percentage = percentage;
    a.color = type == battery::AlertType::lowBattery ? battery::AlertColor::red : battery::AlertColor::green;
    a.deviceIdentifier = std::move(device);
    return a;
}
inline battery::BatteryAlert low(std::int64_t p)
{
    return alertOf(battery::AlertType::lowBattery, p);
}
inline battery::BatteryAlert charged(std::int64_t p)
{
    return alertOf(battery::AlertType::charged, p);
}
// Sets the flag on a copy without going through the manager, so tests can also build links it
// refuses, such as one on a low-battery alert.
inline battery::BatteryAlert linked(battery::BatteryAlert a)
{
    a.useAsChargeLimit = true;
    return a;
}
