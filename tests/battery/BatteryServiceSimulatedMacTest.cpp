// The battery service's poll against the simulated Mac: the power sources and the battery temperature come in one
// round trip, and answer what the snapshot and the SMC would answer apart.

#include "battery/BatteryService.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSmcUserClient.h"
#include "platform/sim/SimSystemInfo.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;

using namespace battery;

namespace {

// A simulated Mac: a built-in scenario with settings over it.
struct MacCase {
    const char* name;
    // Dotted setting paths with their new values. machineFor() applies them in list order once the
    // scenario has loaded, so they override what the scenario set.
    std::vector<std::pair<const char*, QJsonValue>> settings;
    bool hasTemperature = true; // the SMC reads a battery temperature
    const char* scenario = sim::kDefaultScenario;
};

// Two tests below pick their Mac by position, kMacs[0] and kMacs[4]. Add new cases at the end, or
// those tests start from a different Mac than the one they were written for.
const MacCase kMacs[] = {
    {"a laptop on battery, the sensor as a float", {}},
    {"a charging laptop", {}, true, "laptop-apple-silicon-charging"},
    {"the sensor in 1/256 °C", {{"smc.temperatureType", "sp78"}}},
    {"the description carries its own temperature", {{"powerSources.overrides", QJsonObject{{"Temperature", 2950}}}}},
    {"no gauge entry: the poll alone gives the temperature", {{"registry.gaugeClass", ""}}},
    {"no temperature sensor", {{"smc.missingKeys", QJsonArray{"TB0T"}}}, false},
    {"the sensor gated", {{"smc.gatedKeys", QJsonArray{"TB0T"}}}, false},
    {"an SMC that refuses us", {{"smc.openFails", true}}, false},
    {"a desktop Mac", {{"battery.present", false}}, false},
    {"no snapshot at all", {{"powerSources.snapshotMissing", true}}},
};

// Loads the case's scenario and puts its settings on top. If the scenario does not load, the test
// is marked failed but a default-constructed machine is still returned, so a caller can hand the
// result to a channel without a null check.
std::unique_ptr<sim::Machine> machineFor(const MacCase& mac)
{
    auto machine = sim::loadScenario(QString::fromLatin1(mac.scenario));
    EXPECT_TRUE(machine) << (machine ? "" : machine.error().toStdString());
    if (!machine) return std::make_unique<sim::Machine>();
    for (const auto& [path, value] : mac.settings) {
        // A rejected setting fails the test and names its path. Without the check the case would
        // run on the bare scenario, without the trait it is named for, and could still pass.
        const auto set = machine.value()->set(QString::fromLatin1(path), value);
        EXPECT_TRUE(set) << path << ": " << (set ? "" : set.error().toStdString());
    }
    // Calling value() on an rvalue moves the unique_ptr out of the result; it could not be copied.
    return std::move(machine).value();
}

// The power sources as the service read them before there was a joint read: the snapshot, then the SMC's key
// through a connection of its own.
class SeparateReads final : public platform::PowerSources {
public:
    SeparateReads(platform::PowerSources& sources, SMCService& smc) : sources_(sources), smc_(smc)
    {
        // The service connects to the object it is given, which is this wrapper, so the real
        // source's change signal has to be passed on or a service over separate reads would hear
        // no notifications.
        connect(&sources_, &platform::PowerSources::powerSourcesChanged, this,
                &platform::PowerSources::powerSourcesChanged);
    }

    // Interface: platform::PowerSources
    std::optional<platform::PowerSourcesSnapshot> copySnapshot() override { return sources_.copySnapshot(); }
    std::optional<platform::PowerSourcesReading> copySnapshotWithBatteryTemperature() override
    {
        // The snapshot comes first and a missing one ends the call before the SMC is asked. The
        // joint read must answer the same way: no snapshot means no reading at all, while a
        // missing temperature only leaves that one field empty.
        std::optional<platform::PowerSourcesSnapshot> snapshot = sources_.copySnapshot();
        if (!snapshot) return std::nullopt;
        return platform::PowerSourcesReading{std::move(*snapshot), smc_.readValue(QStringLiteral("TB0T"))};
    }

private:
    // Both references are borrowed. ServiceOnMac declares the power sources and the SMC service
    // before this object, so they outlive it.
    platform::PowerSources& sources_;
    SMCService& smc_;
};

// One process's backends on the simulated Mac, and a battery service over them: reading the power sources through
// the joint read, or through the two separate ones.
struct ServiceOnMac {
    // Both services of a test share one channel and so look at the same simulated machine. The
    // cast gives the two branches of the conditional a common type. Members are initialised in
    // declaration order whatever the order written here, so smc, defaults and logger are ready
    // before separate and service use them.
    ServiceOnMac(platform::SimChannel& channel, bool separateReads)
        : powerSources(channel, scheduler), registry(channel), smcClient(channel), systemInfo(channel),
          separate(separateReads ? std::make_unique<SeparateReads>(powerSources, smc) : nullptr),
          service(separate ? static_cast<platform::PowerSources&>(*separate) : powerSources, registry, systemInfo, smc,
                  defaults, scheduler, logger)
    {
    }

    // Waits for the reads queued so far and runs what they posted back.
    void settle()
    {
        // sync() returns once the reads queued before it are done, and runPending() then runs
        // their results. A result may queue another read, so the loop ends only after a round in
        // which nothing was posted back.
        do
            service.readQueue().sync([] {});
        while (scheduler.runPending() > 0);
    }

    // Declared first because the defaults file lies inside it; members are destroyed in reverse,
    // so the directory goes last.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::SimPowerSources powerSources;
    platform::SimRegistry registry;
    platform::SimSmcUserClient smcClient;
    platform::SimSystemInfo systemInfo;
    LogManager logger{testing_support::memoryLogEnvironment()};
    SMCService smc{registry, smcClient, logger};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Null when the service reads through the joint call; the constructor tests this pointer to
    // choose the service's source.
    std::unique_ptr<SeparateReads> separate;
    // Last, so that it is destroyed first, while the backends it refers to still exist.
    BatteryService service;
};

// Everything the service publishes, one readable line each.
std::vector<std::string> published(const BatteryService& b)
{
    const auto line = [](const char* name, const QString& value) {
        return std::string(name) + "=" + value.toStdString();
    };
    // 17 significant digits are enough to tell any two different doubles apart, so equal text
    // means equal values and no small difference is rounded away.
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    const PowerTelemetry& t = b.powerTelemetry();
    // detectedHasBattery has to stay the first line: the vanishing-battery test replaces the front
    // element of this list.
    return {
        line("detectedHasBattery", QString::number(b.detectedHasBattery())),
        line("isSystemHoldingCharge", QString::number(b.isSystemHoldingCharge())),
        line("isActuallyCharging", QString::number(b.isActuallyCharging())),
        line("isDrainingOnAC", QString::number(b.isDrainingOnAC())),
        line("percent", QString::number(b.percent())),
        line("previousPercent", QString::number(b.previousPercent())),
        line("isCharging", QString::number(b.isCharging())),
        line("isLowPowerMode", QString::number(b.isLowPowerMode())),
        line("timeRemaining", b.timeRemaining().value_or(QStringLiteral("(none)"))),
        line("cycleCount", QString::number(b.cycleCount())),
        line("designCapacity", QString::number(b.designCapacity())),
        line("currentMaxCapacity", QString::number(b.currentMaxCapacity())),
        line("remainingCapacity", QString::number(b.remainingCapacity())),
        line("batteryHealth", QString::number(b.batteryHealth())),
        line("hasHealthData", QString::number(b.hasHealthData())),
        line("voltage", number(b.voltage())),
        line("amperage", number(b.amperage())),
        line("temperature", number(b.temperature())),
        line("powerUsage", number(b.powerUsage())),
        line("batterySerialNumber", b.batterySerialNumber()),
        line("manufactureDate", b.manufactureDate()),
        line("telemetry", number(t.adapterWatts) + QLatin1Char(' ') + t.adapterName.value_or(QString()) +
                              QLatin1Char(' ') + QString::number(t.isPluggedIn) + QLatin1Char(' ') +
                              number(t.systemPowerIn) + QLatin1Char(' ') + number(t.systemLoad) + QLatin1Char(' ') +
                              number(t.batteryPower) + QLatin1Char(' ') + number(t.adapterEfficiencyLoss) +
                              QLatin1Char(' ') + QString::number(t.notChargingReason)),
        line("pollingInterval", QString::number(b.pollingInterval().count())),
    };
}

TEST(BatteryServiceSimulatedMacTest, TheJointReadAnswersWhatTheSnapshotAndTheSmcAnswerApart)
{
    for (const MacCase& mac : kMacs) {
        SCOPED_TRACE(mac.name);
        sim::InProcessChannel channel{machineFor(mac)};
        platform::ManualScheduler scheduler;
        platform::SimPowerSources sources(channel, scheduler);
        platform::SimRegistry registry(channel);
        platform::SimSmcUserClient client(channel);
        LogManager logger(testing_support::memoryLogEnvironment());
        SMCService smc(registry, client, logger);
        // No service is built in this test, so nothing else opens the connection. The result is
        // ignored because one case refuses the open on purpose; readValue() must then come back
        // empty.
        smc.open();

        const std::optional<platform::PowerSourcesReading> joint = sources.copySnapshotWithBatteryTemperature();
        const std::optional<platform::PowerSourcesSnapshot> snapshot = sources.copySnapshot();
        const std::optional<double> temperature = smc.readValue(QStringLiteral("TB0T"));

        // An assertion, not an expectation, because the snapshot is dereferenced below whenever
        // the joint read has a value.
        ASSERT_EQ(joint.has_value(), snapshot.has_value());
        // Checked before the early exit, so it also covers the Mac without a snapshot: its SMC
        // still reads a temperature although the joint read answers nothing.
        EXPECT_EQ(temperature.has_value(), mac.hasTemperature);
        if (!joint) continue;
        EXPECT_EQ(joint->snapshot, *snapshot);
        EXPECT_EQ(joint->batteryTemperature, temperature);
    }
}

TEST(BatteryServiceSimulatedMacTest, TheServicePublishesTheSameOverTheJointReadAsOverTheSeparateReads)
{
    for (const MacCase& mac : kMacs) {
        SCOPED_TRACE(mac.name);
        sim::InProcessChannel channel{machineFor(mac)};
        ServiceOnMac joint(channel, false);
        ServiceOnMac separate(channel, true);
        // The constructors have already applied a first reading, so the two can be compared before
        // any read is asked for.
        EXPECT_EQ(published(joint.service), published(separate.service)) << "at start-up";

        // Covers the three kinds of read: the poll, the detailed health read and the live sample.
        // All three are requested before settling, in the same order for both services.
        for (ServiceOnMac* process : {&joint, &separate}) {
            process->service.refresh();
            process->service.refreshHealthMetrics();
            process->service.sampleLivePower();
            process->settle();
        }
        EXPECT_EQ(published(joint.service), published(separate.service)) << "after a full read";
    }
}

TEST(BatteryServiceSimulatedMacTest, EachPollPublishesTheSensorsTemperatureBetweenTheDetailedReads)
{
    sim::InProcessChannel channel{machineFor(kMacs[0])};
    ServiceOnMac mac(channel, false);
    namespace proto = platform::simproto;
    // The second value is lower than the first, so a service that kept its old or its highest
    // temperature would fail. Both are exact in binary, so a trip through a float sensor loses
    // nothing.
    for (const double celsius : {36.0, 28.5}) {
        ASSERT_TRUE(
            channel.call(QString::fromLatin1(proto::kTemperature), {{QLatin1String(proto::arg::kCelsius), celsius}}));
        // Only the poll is requested, neither a detailed read nor a live sample, so the new value
        // has to come from the temperature read along with the snapshot.
        mac.service.refresh();
        mac.settle();
        EXPECT_DOUBLE_EQ(mac.service.temperature(), celsius);
    }
}

TEST(BatteryServiceSimulatedMacTest, ABatteryThatVanishesStandsTheServiceDownToDesktopMode)
{
    sim::InProcessChannel channel{machineFor(kMacs[4])}; // only the poll reads the temperature
    ServiceOnMac joint(channel, false);
    ServiceOnMac separate(channel, true);
    ASSERT_TRUE(joint.service.detectedHasBattery());
    ASSERT_TRUE(joint.smc.isOpen());
    // readValue() returns an optional, and an empty one never equals a number, so this also proves
    // that the sensor was read.
    EXPECT_EQ(joint.service.temperature(), joint.smc.readValue(QStringLiteral("TB0T")));
    const std::vector<std::string> before = published(joint.service);

    namespace proto = platform::simproto;
    // Changed through the channel, so both services lose the battery at the same moment and each
    // must notice it on its next poll.
    ASSERT_TRUE(channel.call(QString::fromLatin1(proto::kSet), {{QLatin1String(proto::arg::kPath), "battery.present"},
                                                                {QLatin1String(proto::arg::kValue), false}}));
    for (ServiceOnMac* process : {&joint, &separate}) {
        process->service.refresh();
        process->settle();
    }

    EXPECT_FALSE(joint.service.detectedHasBattery());
    EXPECT_EQ(published(joint.service), published(separate.service));
    // Only the battery flag changes; every other value stays as last read.
    std::vector<std::string> expected = before;
    expected.front() = "detectedHasBattery=0";
    EXPECT_EQ(published(joint.service), expected);
}

} // namespace
