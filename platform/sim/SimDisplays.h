#pragma once

#include "platform/Displays.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <optional>
#include <vector>

namespace platform {

struct SimDisplay {
    DisplayId id = 0;
    bool builtin = false;
};

struct BrightnessReply {
    std::int32_t status = 0;
    float brightness = 0; // meaningful only when status is 0
};

// The reply of "displays.list"; entries without a valid id are left out.
std::vector<SimDisplay> toDisplayList(const QJsonValue& reply);
// {"status", "brightness"}: a success must carry a brightness in 0…1.
std::optional<BrightnessReply> toBrightnessReply(const QJsonValue& reply);
// {"status"}.
std::optional<std::int32_t> toDisplayStatus(const QJsonValue& reply);

// The displays of the simulated Mac. Thread-safe as the channel is. A failed call
// reads as no displays, "not built in", the library missing, or kDisplayFailure.
class SimDisplays final : public Displays {
public:
    static constexpr std::int32_t kDisplayFailure = 1000; // kCGErrorFailure

    explicit SimDisplays(SimChannel& channel) : channel_(channel) {}

    // Interface: Displays
    std::vector<DisplayId> onlineDisplays() override;
    bool isBuiltin(DisplayId display) override;
    DisplayServicesLoad loadDisplayServices() override;
    std::int32_t getBrightness(DisplayId display, float* brightness) override;
    std::int32_t setBrightness(DisplayId display, float brightness) override;

private:
    std::vector<SimDisplay> list();

    SimChannel& channel_;
};

} // namespace platform
