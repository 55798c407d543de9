#pragma once

namespace platform {

// NSApplication's activation policy: a regular application has a Dock icon and can own the front window; an
// accessory (a menu-bar application, the bundle's LSUIElement) has neither.
enum class ActivationPolicy { regular, accessory };

// The running application's place among the others: its activation policy and bringing it to the front
// (NSApp.setActivationPolicy, NSApp.activate(ignoringOtherApps: true)). Every process starts as an accessory.
// Main thread only; each call takes effect at once as far as activationPolicy() tells.
class ApplicationActivation {
public:
    virtual ~ApplicationActivation() = default;

    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Makes this the active application, whichever application was active.
    virtual void activateIgnoringOtherApps() = 0;
};

// A machine with no Dock and no other applications to pass: the policy is only remembered, and activation is left
// to the windows themselves (a window manager decides whether it may take the focus).
class LocalApplicationActivation final : public ApplicationActivation {
public:
    ActivationPolicy activationPolicy() const override { return policy_; }
    void setActivationPolicy(ActivationPolicy policy) override { policy_ = policy; }
    void activateIgnoringOtherApps() override {}

private:
    ActivationPolicy policy_ = ActivationPolicy::accessory;
};

} // namespace platform
