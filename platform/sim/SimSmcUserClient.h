#pragma once

#include "platform/SmcUserClient.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>

#include <optional>

namespace platform {

struct SmcOpenReply {
    KernReturn kr = kIOReturnError;
    SmcUserClient::Connection connection = 0;
};

struct SmcCallReply {
    KernReturn kr = kIOReturnError;
    QByteArray output;
};

// A kernel return code as the simulator sends it: a 32-bit code, signed or unsigned.
std::optional<KernReturn> toKernReturn(const QJsonValue& value);
// {"kr", "connection"}: a success must carry a connection other than 0.
std::optional<SmcOpenReply> toSmcOpenReply(const QJsonValue& reply);
// {"kr"}.
std::optional<KernReturn> toSmcCloseReply(const QJsonValue& reply);
// {"kr", "output": base64}: the output is required only on success.
std::optional<SmcCallReply> toSmcCallReply(const QJsonValue& reply);

// The SMC user client of the simulated Mac. The parameter records pass through
// unchanged as base64, so the byte-level encoding stays the caller's. A failed
// or malformed exchange reads as kIOReturnError.
class SimSmcUserClient final : public SmcUserClient {
public:
    explicit SimSmcUserClient(SimChannel& channel) : channel_(channel) {}

    // Interface: SmcUserClient
    KernReturn open(RegistryEntryId service, std::uint32_t type, Connection* connection) override;
    KernReturn close(Connection connection) override;
    // An output larger than *outputSize fails with kIOReturnBadArgument and copies nothing.
    KernReturn callStructMethod(Connection connection, std::uint32_t selector, const void* input, std::size_t inputSize,
                                void* output, std::size_t* outputSize) override;

private:
    SimChannel& channel_;
};

} // namespace platform
