#pragma once

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "foundation/LogManager.h"
#include "power/ChargerCheckService.h"
#include "support/LogLines.h"
#include "support/QtPrinters.h"
#include "support/TestLogEnvironment.h"

#include <chrono>
#include <memory>

// A charger-check service over the fakes of a Mac, with a real battery service that the test plugs in and out, and
// a logger of its own so that only the service's lines are in it.
class ChargerCheckHarness {
public:
    using Dictionary = platform::Value::Dictionary;

    ChargerCheckHarness()
    {
        mac.setPowerSource(PowerSourceDescription::onBattery(80));
        smartBattery =
            mac.registry.add(QStringLiteral("AppleSmartBattery"), {{QStringLiteral("DesignCapacity"), 5000},
                                                                   {QStringLiteral("NominalChargeCapacity"), 4600},
                                                                   {QStringLiteral("Voltage"), 12000},
                                                                   {QStringLiteral("InstantAmperage"), 1000}});
        setAdapter(96);
    }
    ~ChargerCheckHarness()
    {
        charger.reset();
        settle();
    }

    // The adapter details the reader sees: the system's power figure, a name without a rating, and what the
    // battery service's live sampling takes for the power coming in.
    void setAdapter(double watts, Dictionary extra = {})
    {
        extra[QStringLiteral("Watts")] = watts;
        extra[QStringLiteral("Name")] = QStringLiteral("USB-C Power Adapter");
        mac.registry.setProperty(smartBattery, QStringLiteral("AdapterDetails"), extra);
    }
    void removeAdapter() { mac.registry.setProperty(smartBattery, QStringLiteral("AdapterDetails"), {}); }
    void setBatteryCurrent(int milliamps)
    {
        mac.registry.setProperty(smartBattery, QStringLiteral("InstantAmperage"), milliamps);
    }

    battery::BatteryService& battery()
    {
        if (!battery_) {
            battery_ = std::make_unique<battery::BatteryService>(mac.powerSources, mac.registry, mac.systemInfo,
                                                                 *mac.smc, *mac.defaults, mac.scheduler, *mac.logger);
            settle();
        }
        return *battery_;
    }
    void dropBattery()
    {
        settle();
        battery_.reset();
    }

    power::ChargerCheckService& service()
    {
        if (!charger) {
            charger = std::make_unique<power::ChargerCheckService>(
                power::ChargerCheckService::Dependencies{*mac.defaults, mac.scheduler, log, mac.registry,
                                                         mac.systemInfo, work, [this] { return forcedDischarge; }});
            settle(); // the Mac's model, read on the worker
        }
        return *charger;
    }
    // As after a restart: a new service over the same stored defaults.
    power::ChargerCheckService& restart()
    {
        charger.reset();
        return service();
    }
    power::ChargerCheckService& started()
    {
        service().start(battery());
        settle();
        return *charger;
    }

    void plugIn()
    {
        mac.setPowerSource(PowerSourceDescription::onAC(80, true));
        battery().refresh();
        settle();
    }
    void unplug()
    {
        mac.setPowerSource(PowerSourceDescription::onBattery(80));
        battery().refresh();
        settle();
    }

    // Waits for the battery service's reads and the charger check's, and runs what they and the deliveries posted,
    // until nothing is left.
    void settle()
    {
        do {
            if (battery_) battery_->readQueue().sync([] {});
            work.waitUntilIdle();
        } while (mac.scheduler.runPending() > 0);
    }
    // Moves the clock one deadline at a time, so each read lands when its timer fired.
    void advance(platform::Duration duration)
    {
        const platform::Duration until = mac.scheduler.elapsed() + duration;
        settle();
        for (auto next = mac.scheduler.nextDeadline(); next && *next <= until; next = mac.scheduler.nextDeadline()) {
            mac.scheduler.advance(*next - mac.scheduler.elapsed());
            settle();
        }
        mac.scheduler.advance(until - mac.scheduler.elapsed());
        settle();
    }

    QStringList lines() { return testing_support::loggedMessages(log); }
    // The lines logged since the last call.
    QStringList newLines()
    {
        const QStringList all = lines();
        const QStringList fresh = all.mid(seenLines_);
        seenLines_ = all.size();
        return fresh;
    }

    std::optional<QByteArray> storedHistory() const
    {
        return mac.defaults->dataForKey(power::ChargerCheckService::kHistory.key());
    }

    FakeMac mac;
    foundation::LogManager log{testing_support::memoryLogEnvironment()};
    // The process's worker: the charger check's registry reads, and the USB scans of a test that makes a service.
    platform::BackgroundWork work{mac.scheduler};
    platform::RegistryEntryId smartBattery = 0;
    bool forcedDischarge = false;
    std::unique_ptr<power::ChargerCheckService> charger;

private:
    std::unique_ptr<battery::BatteryService> battery_;
    qsizetype seenLines_ = 0;
};
