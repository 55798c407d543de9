/*
 * Assembles the platform fakes into one Mac that battery and charging code can run against. A test
 * describes the battery in a plain struct, which becomes the dictionary a power source would
 * report and is handed to the fake together with the matching providing source. SMC values go in
 * as raw bytes under a key and type. The real logger, SMC service and defaults store run on top of
 * the fakes, and their log can be read whole or from where the last read ended.
 */
#pragma once

#include "fakes/FakePowerSources.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSmcUserClient.h"
#include "fakes/FakeSystemInfo.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/LogLines.h"
#include "support/TempHome.h"

#include <memory>
#include <optional>
#include <vector>

// The internal battery's power-source description, with defaults of a Mac on
// battery at 80 % that is still estimating its times. Each test sets what matters.
struct PowerSourceDescription {
    std::int64_t currentCapacity = 80;
    std::int64_t maxCapacity = 100;
    // An empty optional leaves its key out of the dictionary, so a test can tell a missing key
    // from one that is false or zero.
    std::optional<QString> powerSourceState = QStringLiteral("Battery Power");
    std::optional<bool> isCharging = false;
    std::optional<bool> optimizedChargingEngaged;
    std::optional<std::int64_t> currentMA;
    // -1 marks a time that is still being estimated. Unlike the optional fields, both times are
    // written in every case.
    std::int64_t timeToFullCharge = -1;
    std::int64_t timeToEmpty = -1;
    platform::Value::Dictionary extra;

    static PowerSourceDescription onBattery(std::int64_t percent)
    {
        PowerSourceDescription d;
        d.currentCapacity = percent;
        return d;
    }
    // The source and the charging flag are separate, so onAC(80, false) describes a Mac on its
    // adapter that does not charge.
    static PowerSourceDescription onAC(std::int64_t percent, bool charging = true)
    {
        PowerSourceDescription d;
        d.currentCapacity = percent;
        d.powerSourceState = QStringLiteral("AC Power");
        d.isCharging = charging;
        return d;
    }

    platform::Value::Dictionary toDictionary() const
    {
        // Extra keys go in first, so a field of this struct wins over an extra of the same name.
        // An empty optional does not remove such an extra, though.
        platform::Value::Dictionary d = extra;
        d[QStringLiteral("Type")] = "InternalBattery";
        d[QStringLiteral("Current Capacity")] = currentCapacity;
        d[QStringLiteral("Max Capacity")] = maxCapacity;
        if (powerSourceState) d[QStringLiteral("Power Source State")] = *powerSourceState;
        if (isCharging) d[QStringLiteral("Is Charging")] = *isCharging;
        if (optimizedChargingEngaged)
            d[QStringLiteral("Optimized Battery Charging Engaged")] = *optimizedChargingEngaged;
        if (currentMA) d[QStringLiteral("Current")] = *currentMA;
        d[QStringLiteral("Time to Full Charge")] = timeToFullCharge;
        d[QStringLiteral("Time to Empty")] = timeToEmpty;
        return d;
    }
};

// A Mac made of the hand-written fakes: power sources, registry (with the SMC's
// entry), SMC controller, system facts, a memory-only logger, a defaults domain in
// a temporary home and the manual scheduler.
class FakeMac {
public:
    FakeMac()
    {
        // The entry is added before the SMC service is built on this registry, so the service can
        // find it from its first lookup on.
        registry.add(QStringLiteral("AppleSMC"));
        foundation::LogManager::Environment environment;
        // With no folder to write to, the logger stays in memory.
        environment.applicationSupportFolder = [] { return std::optional<QString>(); };
        logger = std::make_unique<foundation::LogManager>(std::move(environment));
        smc = std::make_unique<foundation::SMCService>(registry, smcClient, *logger);
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("io.tarnwick.ambrel"),
                                                            home.file(QStringLiteral("defaults.json")));
        setPowerSource(PowerSourceDescription{});
    }

    void setPowerSource(const PowerSourceDescription& description)
    {
        // An empty state compares unequal to the text, so it counts as battery here, while the
        // dictionary itself carries no state key.
        const bool onAC = description.powerSourceState == QStringLiteral("AC Power");
        powerSources.setDescriptions({description.toDictionary()},
                                     onAC ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));
    }

    // An SMC key of type "sp78" (°C and the like, 1/256 steps) or "si16" (integers).
    void setSmcSp78(const QString& key, double value)
    {
        // The value is scaled to 1/256 steps and cut toward zero: 30.5 becomes 7808, or 0x1E80,
        // stored as the bytes 80 1E. It must lie from -128 to just under 128, or the result does
        // not fit 16 bits.
        const auto raw = static_cast<std::int16_t>(value * 256.0);
        smcClient.setKey(key, QStringLiteral("sp78"), littleEndian16(raw));
    }
    void setSmcSi16(const QString& key, std::int16_t value)
    {
        smcClient.setKey(key, QStringLiteral("si16"), littleEndian16(value));
    }

    // Every logged message, without the logger's version prefix.
    std::vector<QString> logLines() { return testing_support::loggedMessageVector(*logger); }
    // The messages logged since the last call.
    std::vector<QString> newLogLines()
    {
        std::vector<QString> all = logLines();
        // With 3 messages seen and 5 logged, the copy starts at index 3 and returns the last two.
        // The minimum keeps the start inside the vector should the log ever hold fewer messages
        // than were seen; the result is then empty.
        std::vector<QString> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seenLines_, all.size())),
                                   all.end());
        seenLines_ = all.size();
        return fresh;
    }

    // Members are destroyed from the bottom up, so the SMC service goes before the logger and the
    // fakes it was built from, and the temporary home goes last. Keep that order when adding one.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    FakePowerSources powerSources;
    FakeRegistry registry;
    FakeSmcUserClient smcClient;
    FakeSystemInfo systemInfo;
    std::unique_ptr<foundation::LogManager> logger;
    std::unique_ptr<foundation::SMCService> smc;
    std::unique_ptr<platform::UserDefaults> defaults;

private:
    // Low byte first. The detour through the unsigned type keeps the shift free of sign bits: -2
    // is 0xFFFE and gives FE FF.
    static QByteArray littleEndian16(std::int16_t value)
    {
        const auto bits = static_cast<std::uint16_t>(value);
        QByteArray bytes;
        bytes.append(static_cast<char>(bits & 0xFF));
        bytes.append(static_cast<char>(bits >> 8));
        return bytes;
    }

    std::size_t seenLines_ = 0;
};
