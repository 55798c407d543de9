// One charger check read, as the service runs it on the main thread after a plug-in: the adapter details, the port
// partners and the e-markers, against the simulated Mac of a USB-C charger on a marked cable. In process (the
// reader's own cost) and over the running simulator's socket (what the main thread waits for in ./run).

#include "platform/Paths.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SocketSimChannel.h"
#include "power/ChargerCheckReader.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <benchmark/benchmark.h>

#include <memory>

using namespace power;

namespace {

const QString kScenario = QStringLiteral("laptop-usbc-marked-cable");

void readOnce(benchmark::State& state, platform::Registry& registry)
{
    if (!ChargerCheckReader::read(registry, 96.0)) {
        state.SkipWithError("the scenario shows no charger");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ChargerCheckReader::read(registry, 96.0));
}

void BM_ChargerCheckReadInProcess(benchmark::State& state)
{
    auto machine = sim::loadScenario(kScenario);
    if (!machine) {
        state.SkipWithError(machine.error().toStdString().c_str());
        return;
    }
    sim::InProcessChannel channel{std::move(machine).value()};
    platform::SimRegistry registry{channel};
    readOnce(state, registry);
}
BENCHMARK(BM_ChargerCheckReadInProcess)->Unit(benchmark::kMicrosecond);

// A simulator of its own, in a home of its own, stopped when the benchmark ends.
void BM_ChargerCheckReadOverSocket(benchmark::State& state)
{
    QTemporaryDir home;
    const platform::Paths paths = platform::Paths::underRoot(home.path());
    QProcess simulator;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(platform::Paths::kHomeVariable), home.path());
    simulator.setProcessEnvironment(environment);
    simulator.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ambrel-sim"),
                    {QStringLiteral("serve"), QStringLiteral("--scenario"), kScenario});
    const QString socket = platform::SocketSimChannel::socketPath(paths.runtime());
    for (QDeadlineTimer deadline(10000); !platform::SocketSimChannel::isServing(socket) && !deadline.hasExpired();)
        QThread::msleep(20);
    if (!platform::SocketSimChannel::isServing(socket)) {
        state.SkipWithError("ambrel-sim did not start beside the benchmark");
    } else {
        platform::SocketSimChannel channel{socket};
        platform::SimRegistry registry{channel};
        readOnce(state, registry);
    }
    simulator.terminate();
    simulator.waitForFinished(5000);
}
BENCHMARK(BM_ChargerCheckReadOverSocket)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
