#pragma once

namespace platform {

// How the system draws scroll bars (NSScroller.preferredScrollerStyle): overlaid on the content and shown while
// scrolling, or legacy bars that take their own width beside it.
enum class ScrollerStyle { overlay, legacy };

// The user's interface preferences the views read. Each call answers the setting as it is now. Main thread only.
class InterfacePreferences {
public:
    virtual ~InterfacePreferences() = default;

    virtual ScrollerStyle preferredScrollerStyle() const = 0;
    // Accessibility's Reduce Motion (NSWorkspace.accessibilityDisplayShouldReduceMotion): animations jump to their end.
    virtual bool reduceMotion() const = 0;
};

// A machine that does not say: the Mac's default for a trackpad.
class DefaultInterfacePreferences final : public InterfacePreferences {
public:
    ScrollerStyle preferredScrollerStyle() const override { return ScrollerStyle::overlay; }
    bool reduceMotion() const override { return false; }
};

} // namespace platform
