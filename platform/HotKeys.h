#pragma once

#include "platform/MacKeys.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>

namespace platform {

// A hot key's identifier (EventHotKeyID): a four-character signature and a number, both the application's choice.
struct HotKeyId {
    std::uint32_t signature = 0;
    std::uint32_t number = 0;

    friend bool operator==(const HotKeyId&, const HotKeyId&) = default;
};

// The four characters as one code, the first in the high byte ('AMBR').
constexpr std::uint32_t fourCharSignature(const char (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// A registered hot key; never 0.
using HotKeyRef = std::uint64_t;

enum class HotKeyError {
    unsupported, // this machine has no global hot keys (Wayland, offscreen, no hot-key service)
    taken,       // another program holds the combination
    invalid,     // the system refuses the combination (no modifier, a key it cannot grab)
    unavailable, // the hot-key service could not be reached
};

// The OSStatus Carbon answers for each error, as the registration-failure log line shows it: eventHotKeyExistsErr
// (-9878), eventHotKeyInvalidErr (-9879), unimpErr (-4) and eventInternalErr (-9868).
constexpr int hotKeyStatus(HotKeyError error)
{
    switch (error) {
    case HotKeyError::taken:
        return -9878;
    case HotKeyError::invalid:
        return -9879;
    case HotKeyError::unsupported:
        return -4;
    case HotKeyError::unavailable:
        return -9868;
    }
    return -9868;
}

// Global hot keys (Carbon's RegisterEventHotKey / UnregisterEventHotKey with the hot-key-pressed event handler on the
// application target): a combination that works whichever application is active. A key code is the Mac's virtual key
// code and the modifiers are Carbon's bits (MacKeys.h). A registration lasts until it is unregistered or the process
// ends.
//
// Main thread only. The system's answer to a registration may take a moment (the hot-key service is another
// process), so it comes back through a completion, on the main thread and never inside the call; pressed() is
// emitted on the main thread, once per press of a registered combination, with the identifier it was registered
// under.
class HotKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HotKeys() override = default;

    using RegisterDone = std::function<void(Result<HotKeyRef, HotKeyError>)>;
    // done is called once while this object lives, unless the ref it would hand out was unregistered first (see
    // unregisterHotKey); a caller gone by then must unregister the ref it is handed.
    virtual void registerHotKey(const MacKeyCombo& combo, HotKeyId id, RegisterDone done) = 0;
    // Unknown or already unregistered refs are ignored. Returns at once.
    virtual void unregisterHotKey(HotKeyRef ref) = 0;

Q_SIGNALS:
    void pressed(platform::HotKeyId id);
};

// A machine without global hot keys: every registration fails as unsupported, answered through the scheduler.
class UnsupportedHotKeys final : public HotKeys {
public:
    // scheduler must outlive this object.
    explicit UnsupportedHotKeys(Scheduler& scheduler) : scheduler_(scheduler) {}

    void registerHotKey(const MacKeyCombo&, HotKeyId, RegisterDone done) override
    {
        scheduler_.post([self = QPointer<UnsupportedHotKeys>(this), done = std::move(done)] {
            if (self && done) done(Result<HotKeyRef, HotKeyError>::failure(HotKeyError::unsupported));
        });
    }
    void unregisterHotKey(HotKeyRef) override {}

private:
    Scheduler& scheduler_;
};

} // namespace platform
