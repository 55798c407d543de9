#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The kernel's process table as libproc, rusage and sysctl give it on the Mac: the process identifiers, each
// process's executable path, its argument area and the energy billed to it. A process may end between two calls;
// its reads then give none. Every call may run on any thread; none keeps state a caller sees.
class ProcessList {
public:
    virtual ~ProcessList() = default;

    // Every process identifier, in the kernel's order (proc_listpids, PROC_ALL_PIDS); may hold 0 or negative slots,
    // which callers drop. Empty when the list cannot be read.
    virtual std::vector<std::int32_t> pids() = 0;

    // The executable's path as bytes, up to its first zero byte (proc_pidpath); none when it cannot be read.
    virtual std::optional<QByteArray> executablePath(std::int32_t pid) = 0;

    // The argument area as sysctl {CTL_KERN, KERN_PROCARGS2, pid} fills it: a 32-bit argument count in host byte
    // order, the executable path ending in a zero byte, zero bytes of padding, then each argument ending in a zero
    // byte (makeArgumentArea builds one). None when it cannot be read (another user's process, one that ended).
    virtual std::optional<QByteArray> argumentArea(std::int32_t pid) = 0;

    // Energy billed to the process since it started, in nanojoules (ri_billed_energy of rusage v4); none when the
    // record cannot be read or the system keeps no such count.
    virtual std::optional<std::uint64_t> billedEnergy(std::int32_t pid) = 0;
};

// The KERN_PROCARGS2 layout of an executable path and its arguments (argv[0] first).
QByteArray makeArgumentArea(const QByteArray& executablePath, const QList<QByteArray>& arguments);

// A system whose process table cannot be read.
class UnsupportedProcessList final : public ProcessList {
public:
    std::vector<std::int32_t> pids() override { return {}; }
    std::optional<QByteArray> executablePath(std::int32_t) override { return std::nullopt; }
    std::optional<QByteArray> argumentArea(std::int32_t) override { return std::nullopt; }
    std::optional<std::uint64_t> billedEnergy(std::int32_t) override { return std::nullopt; }
};

} // namespace platform
