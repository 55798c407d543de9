#pragma once

#include "platform/FileRevealer.h"
#include "platform/SavePanel.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

// The reply of "savePanel.run": the chosen path with the request's extension rule applied; none for a cancelled
// panel, a failed request and a reply that names no absolute path.
std::optional<QString> toSavePanelAnswer(const QJsonValue& reply, const SavePanelRequest& request);

// The simulated Mac's save panel: each panel is one "savePanel.run" request, sent from a queue so the main thread
// never waits; the simulator answers with what `ambrel-sim save-panel answer PATH` set for it (or as cancelled), and
// the answer comes back through the scheduler. A simulator that cannot be reached reads as a cancelled panel. Main
// thread only.
class SimSavePanel final : public SavePanel {
public:
    // channel and scheduler must outlive this object; destroying it waits for the requests already queued.
    SimSavePanel(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimSavePanel() override;
    SimSavePanel(const SimSavePanel&) = delete;
    SimSavePanel& operator=(const SimSavePanel&) = delete;

    // Interface: SavePanel
    void run(const SavePanelRequest& request, WorkOwner owner, SavePanelCompletion completion) override;

private:
    SimChannel& channel_;
    Scheduler& scheduler_;
    std::shared_ptr<SerialQueue> queue_;
};

// The simulated Mac's Finder: each reveal is one "workspace.revealFile" request, recorded by the simulator (listed by
// `ambrel-sim status` under "workspace.revealedFiles"), sent from a queue and never waited on; a refusal is dropped
// unseen, as Finder gives no answer. Main thread only.
class SimFileRevealer final : public FileRevealer {
public:
    explicit SimFileRevealer(SimChannel& channel, std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimFileRevealer() override;
    SimFileRevealer(const SimFileRevealer&) = delete;
    SimFileRevealer& operator=(const SimFileRevealer&) = delete;

    // Interface: FileRevealer
    void reveal(const QString& filePath) override;

private:
    SimChannel& channel_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace platform
