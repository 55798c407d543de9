// The helper's request round trip: helperInfo through the real XPC stand-in (UnixXpcConnection
// to UnixXpcListener over a Unix domain socket, framing and the kernel's peer check included),
// both ends in this process on one event loop. Reports p50 and p99 of single calls.

#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/QtScheduler.h"
#include "platform/linux/UnixXpcConnection.h"
#include "platform/linux/UnixXpcListener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void helperInfoRoundTrip(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::QtScheduler scheduler;
    platform::XpcListener::Handlers handlers;
    handlers.acceptPeer = [](const platform::XpcPeer&) { return true; };
    handlers.handle = [](const platform::XpcPeer&, std::int32_t, const platform::Value::Array&) {
        return helperproto::helperInfoReply(
            {helperproto::kProtocolVersion, QString::fromLatin1(helperproto::kHelperVersion)});
    };
    platform::UnixXpcListener listener(handlers, scheduler);
    const QString path = dir.filePath(QStringLiteral("helper.sock"));
    if (auto listening = listener.listen(path); !listening) {
        state.SkipWithError(listening.error().toUtf8().constData());
        return;
    }
    platform::UnixXpcConnection connection(path, scheduler);

    const auto method = static_cast<std::int32_t>(helperproto::Method::helperInfo);
    const auto once = [&] {
        bool done = false;
        bool ok = false;
        connection.call(method, {}, [&](platform::Result<platform::Value::Array, platform::XpcError> reply) {
            ok = static_cast<bool>(reply);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return ok;
    };
    // The connection and the peer's digest are made once, as a long-lived client's are.
    if (!once()) {
        state.SkipWithError("the first call failed");
        return;
    }

    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!once()) {
            state.SkipWithError("a call failed");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

} // namespace

BENCHMARK(helperInfoRoundTrip)->Name("Helper/helperInfoRoundTrip")->Iterations(10000)->UseRealTime();
