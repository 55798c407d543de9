// One rescan of the USB peripheral service, as the 3 s poll runs it: both USB classes listed and every device's
// properties read on the worker from the in-process simulated Mac of a laptop with six USB devices (one of them
// under both classes), then compared with the published list. Nothing changes between scans, so nothing is logged.

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimRegistry.h"
#include "power/USBPeripheralService.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "support/TestLogEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace foundation;

using namespace power;

namespace {

void BM_USBRescanOnPoll(benchmark::State& state)
{
    auto machine = sim::loadScenario(QStringLiteral("laptop-usb-peripherals"));
    if (!machine) {
        state.SkipWithError(machine.error().toStdString().c_str());
        return;
    }
    sim::InProcessChannel channel{std::move(machine).value()};
    platform::ManualScheduler scheduler;
    platform::SimRegistry registry{channel, scheduler};
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::BackgroundWork work{scheduler};
    USBPeripheralService service{{registry, scheduler, log, work}};
    const auto settle = [&] {
        do
            work.waitUntilIdle();
        while (scheduler.runPending() > 0);
    };
    settle();
    if (service.peripherals().empty()) {
        state.SkipWithError("the scenario lists no USB peripheral");
        return;
    }
    for (auto _ : state) {
        // The poll fires, its posted rescan reads on the worker, and the list is compared on the main thread.
        scheduler.advance(std::chrono::seconds(3));
        settle();
        benchmark::DoNotOptimize(service.peripherals().data());
    }
}
BENCHMARK(BM_USBRescanOnPoll)->Unit(benchmark::kMicrosecond);

} // namespace
