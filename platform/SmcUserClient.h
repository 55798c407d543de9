#pragma once

#include "platform/Registry.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Kernel return codes of the user-client calls (0 is success).
using KernReturn = int;
inline constexpr KernReturn kKernSuccess = 0;
inline constexpr KernReturn kIOReturnError = static_cast<KernReturn>(0xE00002BC);
inline constexpr KernReturn kIOReturnNotPrivileged = static_cast<KernReturn>(0xE00002C1);
inline constexpr KernReturn kIOReturnBadArgument = static_cast<KernReturn>(0xE00002C2);
inline constexpr KernReturn kIOReturnNotOpen = static_cast<KernReturn>(0xE00002CD);

// The user client of the "AppleSMC" driver: open a connection on the service
// found in the registry, make structure calls (selector 2 takes and returns the
// 80-byte parameter record), close. Byte-level, so callers' encoding code runs
// unchanged. Thread-safe, but callers serialise calls on one connection.
class SmcUserClient {
public:
    using Connection = std::uint32_t; // 0 is never a valid connection

    virtual ~SmcUserClient() = default;

    // IOServiceOpen(service, task, type): a connection, or the kernel error.
    virtual KernReturn open(RegistryEntryId service, std::uint32_t type, Connection* connection) = 0;
    virtual KernReturn close(Connection connection) = 0;
    // IOConnectCallStructMethod: input of inputSize bytes; output buffer of *outputSize
    // bytes, with *outputSize set to the bytes returned.
    virtual KernReturn callStructMethod(Connection connection, std::uint32_t selector, const void* input,
                                        std::size_t inputSize, void* output, std::size_t* outputSize) = 0;
};

} // namespace platform
