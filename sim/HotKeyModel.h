#pragma once

#include "platform/HotKeys.h"
#include "platform/Result.h"

#include <QtCore/QJsonObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// One hot key a process registered.
struct RegisteredHotKey {
    platform::HotKeyRef ref = 0;
    qint64 pid = 0;
    platform::MacKeyCombo combo;
    platform::HotKeyId id;

    bool operator==(const RegisteredHotKey&) const = default;
};

// The simulated Mac's global hot keys: what the applications registered, and the combinations other programs hold.
// A combination is taken once anyone holds it, this process included, as RegisterEventHotKey answers
// eventHotKeyExistsErr for a combination already registered. Only the modifier bits of Carbon's mask count.
class HotKeyModel {
public:
    platform::Result<platform::HotKeyRef, platform::HotKeyError>
    registerHotKey(qint64 pid, const platform::MacKeyCombo& combo, platform::HotKeyId id);
    // False when the process holds no such hot key.
    bool unregisterHotKey(qint64 pid, platform::HotKeyRef ref);
    // The process has gone: its hot keys go with it.
    void releaseAllOf(qint64 pid);

    // The registration a press of the combination reaches, if any.
    std::optional<RegisteredHotKey> press(const platform::MacKeyCombo& combo) const;

    // Another program takes, or lets go of, a combination.
    void hold(const platform::MacKeyCombo& combo);
    void release(const platform::MacKeyCombo& combo);

    const std::vector<RegisteredHotKey>& registered() const { return registered_; }
    // {"registered": [...], "held": [...]}, as the protocol's hotkeys.list answers.
    QJsonObject toJson() const;

private:
    bool isTaken(const platform::MacKeyCombo& combo) const;

    std::vector<RegisteredHotKey> registered_;
    std::vector<platform::MacKeyCombo> held_;
    platform::HotKeyRef nextRef_ = 1;
};

// The model's combination for what arrived: Carbon's modifier bits only.
platform::MacKeyCombo normalisedCombo(std::uint16_t keyCode, std::uint32_t carbonModifiers);

} // namespace sim
