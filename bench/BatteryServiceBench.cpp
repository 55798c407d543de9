// One full read of the battery model: the power-source read, the detailed registry
// health read and one live sample (registry + SMC), as the service runs them.
// Each iteration waits for the reads to land, as the main loop would see them.
// CPU time is measured over the whole process, so the worker threads of the
// service's reads, the SMC and the logger count too. The threads are held as the
// app holds them at rest, when its polls run: the workers on one core and the
// main thread with them.

#include "battery/BatteryService.h"

#include "fakes/FakePowerSources.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeSmcUserClient.h"
#include "fakes/FakeSystemInfo.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/ManualScheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "platform/linux/WorkerThreadCore.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSmcUserClient.h"
#include "platform/sim/SimSystemInfo.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace foundation;

using namespace battery;

namespace {

using platform::Value;
using Dictionary = Value::Dictionary;

QByteArray littleEndian16(int value)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
    return bytes;
}

// The app's threads at rest, for the life of one benchmark's machine: made before its queues start.
struct AtRest {
    AtRest()
    {
        platform::keepWorkerThreadsOnOneCore();
        platform::keepThreadWithWorkers(true);
    }
    ~AtRest()
    {
        platform::keepThreadWithWorkers(false);
        platform::SerialQueue::setWorkerCore(std::nullopt);
    }
    AtRest(const AtRest&) = delete;
    AtRest& operator=(const AtRest&) = delete;
};

// Local times as the application takes them: in the system's zone, held in memory.
const QTimeZone& systemZone()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

LogManager::Environment memoryOnlyLog()
{
    LogManager::Environment environment;
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    environment.clock = [] { return QDateTime::currentDateTimeUtc().toTimeZone(systemZone()); };
    return environment;
}

// The internal battery's description as an Apple-silicon laptop on AC gives it.
Dictionary powerSourceDescription()
{
    return {{"Type", "InternalBattery"},
            {"Transport Type", "Internal"},
            {"Name", "InternalBattery-0"},
            {"Power Source ID", 6488163},
            {"Power Source State", "AC Power"},
            {"Current Capacity", 83},
            {"Max Capacity", 100},
            {"Is Present", true},
            {"Is Charging", true},
            {"Is Charged", false},
            {"Optimized Battery Charging Engaged", false},
            {"LPM Active", false},
            {"Current", 1843},
            {"Voltage", 12711},
            {"Time to Full Charge", 38},
            {"Time to Empty", 0},
            {"CycleCount", 212},
            {"DesignCycleCount", 1000},
            {"DesignCapacity", 5103},
            {"AppleRawMaxCapacity", 4863},
            {"NominalChargeCapacity", 4891},
            {"BatteryHealth", "Good"},
            {"BatteryHealthCondition", ""},
            {"BatterySerialNumber", "F8Y2317004XQ1KLAK"},
            {"Hardware Serial Number", "F8Y2317004XQ1KLAK"},
            {"ManufactureDate", 1689379200}};
}

// The smart battery's registry entry with its nested dictionaries.
Dictionary smartBatteryProperties()
{
    const Dictionary batteryData{
        {"DesignCapacity", 5103}, {"CycleCount", 212}, {"Qmax", Value::array({4920, 4931, 4918})},
        {"StateOfCharge", 83},    {"Voltage", 12711},  {"AlgoChemID", 12601},
        {"PackIndex", 0},         {"FccComp1", 4863}};
    return {
        {"AdapterDetails", Dictionary{{"Watts", 96},
                                      {"Name", "96W USB-C Power Adapter"},
                                      {"Voltage", 20000},
                                      {"Current", 4800},
                                      {"FamilyCode", std::uint64_t{18446744073172697098u}},
                                      {"IsWireless", false}}},
        {"PowerTelemetryData", Dictionary{{"SystemPowerIn", 48211},
                                          {"SystemLoad", 21730},
                                          {"BatteryPower", 23424},
                                          {"AdapterEfficiencyLoss", 3057},
                                          {"SystemVoltageIn", 20000},
                                          {"SystemCurrentIn", 2410}}},
        {"ChargerData", Dictionary{{"NotChargingReason", 0}, {"ChargingCurrent", 3000}, {"ChargingVoltage", 13050}}},
        {"BatteryData", batteryData},
        {"AppleRawCurrentCapacity", 4047},
        {"AppleRawMaxCapacity", 4863},
        {"AppleRawBatteryVoltage", 12698},
        {"NominalChargeCapacity", 4891},
        {"DesignCapacity", 5103},
        {"CurrentCapacity", 83},
        {"MaxCapacity", 100},
        {"CycleCount", 212},
        {"Voltage", 12711},
        {"InstantAmperage", 1843},
        {"Amperage", 1843},
        {"Temperature", 3071},
        {"VirtualTemperature", 3012},
        {"AvgTimeToEmpty", 65535},
        {"AvgTimeToFull", 38},
        {"InstantTimeToEmpty", 65535},
        {"TimeRemaining", 38},
        {"ExternalConnected", true},
        {"ExternalChargeCapable", true},
        {"IsCharging", true},
        {"FullyCharged", false},
        {"BatteryInstalled", true},
        {"Serial", "F8Y2317004XQ1KLAK"},
        {"DeviceName", "bq40z651"},
        {"IOUserClientClass", "AppleSmartBatteryManagerUserClient"}};
}

// A Mac of fakes with a registry of about the size the battery code walks on a real one.
struct FakeMacMachine {
    FakeMacMachine()
    {
        scheduler.setLocalZone(systemZone());
        const auto root = FakeRegistry::kRootId;
        const auto expert = registry.add(QStringLiteral("IOPlatformExpertDevice"),
                                         {{"IOPlatformSerialNumber", "C02XK0AAJGH5"}, {"IOPlatformUUID", "5A1C"}});
        registry.add(QStringLiteral("IOPMrootDomain"), {{"IOSleepSupported", true}, {"System Boot Complete", true}},
                     expert);
        for (int i = 0; i < 40; ++i)
            registry.add(QStringLiteral("IOService"), {{"IOKitBuildVersion", i}}, i % 2 ? expert : root);
        const auto manager = registry.add(QStringLiteral("AppleSmartBatteryManager"), {}, expert);
        const auto battery = registry.add(QStringLiteral("AppleSmartBattery"), smartBatteryProperties(), manager,
                                          {QStringLiteral("IOPMPowerSource")});
        registry.add(QStringLiteral("AppleSmartBatteryPack"),
                     {{"DesignCapacity", 5103}, {"BatteryData", Dictionary{{"DesignCapacity", 5103}}}}, battery);
        registry.add(QStringLiteral("AppleSMC"), {}, expert);
        smcClient.setKey(QStringLiteral("B0AV"), QStringLiteral("ui16"), littleEndian16(12711));
        smcClient.setKey(QStringLiteral("B0AC"), QStringLiteral("si16"), littleEndian16(1843));
        smcClient.setKey(QStringLiteral("VD0R"), QStringLiteral("ui16"), littleEndian16(20000));
        smcClient.setKey(QStringLiteral("ID0R"), QStringLiteral("ui16"), littleEndian16(2410));
        smcClient.setKey(QStringLiteral("TB0T"), QStringLiteral("sp78"), littleEndian16(30 * 256 + 182));
        powerSources.setDescriptions({powerSourceDescription()}, QStringLiteral("AC Power"));
        // The same sensor, as the power-source read gets it beside the snapshot.
        powerSources.setBatteryTemperature(30.0 + 182.0 / 256.0);
    }

    AtRest rest;
    QTemporaryDir home;
    platform::ManualScheduler scheduler;
    FakePowerSources powerSources;
    FakeRegistry registry;
    FakeSmcUserClient smcClient;
    FakeSystemInfo systemInfo;
    LogManager logger{memoryOnlyLog()};
    SMCService smc{registry, smcClient, logger};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"),
                                    home.filePath(QStringLiteral("defaults.json"))};
    BatteryService service{powerSources, registry, systemInfo, smc, defaults, scheduler, logger};
};

// The simulated Mac of the default scenario, reached in process through its channel.
struct SimulatedMachine {
    SimulatedMachine() { scheduler.setLocalZone(systemZone()); }

    static std::unique_ptr<sim::Machine> defaultMachine()
    {
        auto machine = sim::loadScenario(QString::fromLatin1(sim::kDefaultScenario));
        return machine ? std::move(machine).value() : std::make_unique<sim::Machine>();
    }

    AtRest rest;
    QTemporaryDir home;
    platform::ManualScheduler scheduler;
    sim::InProcessChannel channel{defaultMachine()};
    platform::SimPowerSources powerSources{channel, scheduler};
    platform::SimRegistry registry{channel};
    platform::SimSmcUserClient smcClient{channel};
    platform::SimSystemInfo systemInfo{channel};
    LogManager logger{memoryOnlyLog()};
    SMCService smc{registry, smcClient, logger};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"),
                                    home.filePath(QStringLiteral("defaults.json"))};
    BatteryService service{powerSources, registry, systemInfo, smc, defaults, scheduler, logger};
};

// Waits for the reads queued so far and runs what they posted back.
template <typename Machine> void settle(Machine& mac)
{
    do
        mac.service.readQueue().sync([] {});
    while (mac.scheduler.runPending() > 0);
}

template <typename Machine> void fullRead(benchmark::State& state)
{
    Machine mac;
    for (auto _ : state) {
        mac.service.refresh();
        mac.service.refreshHealthMetrics();
        mac.service.sampleLivePower();
        settle(mac);
    }
    // The log lines of the timed loop are written on the logger's queue; let them finish
    // inside the process time of this benchmark rather than the next one.
    mac.logger.drain();
}

template <typename Machine> void powerSourceRead(benchmark::State& state)
{
    Machine mac;
    for (auto _ : state) {
        mac.service.refresh();
        settle(mac);
    }
}

template <typename Machine> void liveSample(benchmark::State& state)
{
    Machine mac;
    for (auto _ : state) {
        mac.service.sampleLivePower();
        settle(mac);
    }
    mac.logger.drain();
}

// The poll's questions to the simulated Mac as the reader once asked them (the snapshot, then the SMC's
// temperature key) and as one joint read.
void simulatedPollApart(benchmark::State& state)
{
    SimulatedMachine mac;
    for (auto _ : state) {
        std::optional<platform::PowerSourcesSnapshot> snapshot = mac.powerSources.copySnapshot();
        std::optional<double> celsius = mac.smc.readValue(QStringLiteral("TB0T"));
        benchmark::DoNotOptimize(snapshot);
        benchmark::DoNotOptimize(celsius);
    }
    mac.logger.drain();
}

void simulatedPollJoint(benchmark::State& state)
{
    SimulatedMachine mac;
    for (auto _ : state) {
        std::optional<platform::PowerSourcesReading> reading = mac.powerSources.copySnapshotWithBatteryTemperature();
        benchmark::DoNotOptimize(reading);
    }
}

BENCHMARK(fullRead<FakeMacMachine>)->Name("BatteryService/fullRead/fakes")->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(powerSourceRead<FakeMacMachine>)
    ->Name("BatteryService/refresh/fakes")
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(liveSample<FakeMacMachine>)->Name("BatteryService/liveSample/fakes")->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(fullRead<SimulatedMachine>)
    ->Name("BatteryService/fullRead/simulatedMac")
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(powerSourceRead<SimulatedMachine>)
    ->Name("BatteryService/refresh/simulatedMac")
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(liveSample<SimulatedMachine>)
    ->Name("BatteryService/liveSample/simulatedMac")
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(simulatedPollApart)->Name("PowerSources/snapshotThenSmc/simulatedMac");
BENCHMARK(simulatedPollJoint)->Name("PowerSources/jointRead/simulatedMac");

} // namespace

int main(int argc, char** argv)
{
    // Qt objects (locale data, timers of the backends) expect an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
