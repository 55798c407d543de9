#pragma once

#include "platform/ProcessList.h"

#include <QtCore/QString>

namespace platform {

// The process table from /proc: the numeric entries of the folder in directory order, the executable from the
// /proc/PID/exe link, the arguments from /proc/PID/cmdline (laid out as KERN_PROCARGS2 with that executable). Linux
// keeps no billed energy per process, so billedEnergy() is always none. Another user's process usually hides its
// executable (the link is not readable) and its reads give none. Any thread.
class ProcfsProcessList final : public ProcessList {
public:
    // root: the proc file system's mount point; tests pass a folder of their own.
    explicit ProcfsProcessList(QString root = QStringLiteral("/proc")) : root_(std::move(root)) {}

    // Interface: ProcessList
    std::vector<std::int32_t> pids() override;
    std::optional<QByteArray> executablePath(std::int32_t pid) override;
    std::optional<QByteArray> argumentArea(std::int32_t pid) override;
    std::optional<std::uint64_t> billedEnergy(std::int32_t) override { return std::nullopt; }

private:
    QString root_;
};

} // namespace platform
