#pragma once

#include "platform/ProcessList.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonObject>

#include <map>
#include <mutex>

namespace platform {

// The simulated Mac's process table ("processes.list": the processes of its running apps). pids() reads the table
// afresh; the per-process reads answer from the table read last (read now if none was), as the processes of one
// listing. A failed request gives an empty table. Any thread.
class SimProcessList final : public ProcessList {
public:
    // channel must outlive this object.
    explicit SimProcessList(SimChannel& channel) : channel_(channel) {}

    // Interface: ProcessList
    std::vector<std::int32_t> pids() override;
    std::optional<QByteArray> executablePath(std::int32_t pid) override;
    std::optional<QByteArray> argumentArea(std::int32_t pid) override;
    std::optional<std::uint64_t> billedEnergy(std::int32_t pid) override;

private:
    std::optional<QJsonObject> process(std::int32_t pid);
    std::vector<std::int32_t> refresh();

    SimChannel& channel_;
    std::mutex mutex_;
    bool haveTable_ = false;
    std::map<std::int32_t, QJsonObject> table_;
};

} // namespace platform
