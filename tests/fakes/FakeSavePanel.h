#pragma once

#include "platform/SavePanel.h"
#include "platform/Scheduler.h"

#include <optional>
#include <vector>

// A save panel that answers every request with the place the test chose (none: cancelled), on a later turn of the
// main loop through the scheduler, as a real one does; it records what each panel offered. Main thread only.
class FakeSavePanel final : public platform::SavePanel {
public:
    explicit FakeSavePanel(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    void answerWith(std::optional<QString> path) { answer_ = std::move(path); }
    const std::vector<platform::SavePanelRequest>& requests() const { return requests_; }

    // Interface: platform::SavePanel
    void run(const platform::SavePanelRequest& request, platform::WorkOwner owner,
             platform::SavePanelCompletion completion) override
    {
        requests_.push_back(request);
        scheduler_.post([owner = std::move(owner), completion = std::move(completion), answer = answer_] {
            if (owner.alive() && completion) completion(answer);
        });
    }

private:
    platform::Scheduler& scheduler_;
    std::optional<QString> answer_;
    std::vector<platform::SavePanelRequest> requests_;
};
