#pragma once

namespace platform {

// The trackpad's feedback patterns (NSHapticFeedbackPattern).
enum class HapticPattern { generic, alignment, levelChange };

// The Force Touch trackpad's haptic performer (NSHapticFeedbackManager.defaultPerformer): a short tap the user
// feels under the finger, played now. A Mac without such a trackpad plays nothing; the caller is never told.
// Main thread only.
class HapticFeedback {
public:
    virtual ~HapticFeedback() = default;

    virtual void perform(HapticPattern pattern) = 0;
};

// A machine without a haptic trackpad.
class NoHapticFeedback final : public HapticFeedback {
public:
    void perform(HapticPattern) override {}
};

} // namespace platform
