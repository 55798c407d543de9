#pragma once

#include "platform/Value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// One user-interface element of another process (an AXUIElementRef). Opaque: only the backend that handed it out
// knows what the id means. The null element (id 0) and an element whose window has gone answer every read as
// missing and ignore every action, as the Mac's calls fail with kAXErrorInvalidUIElement.
struct AccessibilityElement {
    std::uint64_t id = 0;

    bool isNull() const { return id == 0; }
    bool operator==(const AccessibilityElement&) const = default;
};

// Names of the Accessibility API that both sides of the stand-in use.
namespace ax {
inline constexpr const char* kRole = "AXRole";
inline constexpr const char* kSubrole = "AXSubrole";
inline constexpr const char* kValue = "AXValue";
inline constexpr const char* kTitle = "AXTitle";
inline constexpr const char* kDescription = "AXDescription";
// On a notification element of Notification Center: the bundle identifier of the application that posted it.
inline constexpr const char* kStackingIdentifier = "AXStackingIdentifier";

inline constexpr const char* kWindowRole = "AXWindow";
inline constexpr const char* kGroupRole = "AXGroup";
inline constexpr const char* kScrollAreaRole = "AXScrollArea";
inline constexpr const char* kStaticTextRole = "AXStaticText";
inline constexpr const char* kButtonRole = "AXButton";
inline constexpr const char* kHeadingRole = "AXHeading";

inline constexpr const char* kNotificationAlertSubrole = "AXNotificationCenterAlert";
inline constexpr const char* kNotificationBannerSubrole = "AXNotificationCenterBanner";

inline constexpr const char* kPressAction = "AXPress";
} // namespace ax

// The Accessibility API (HIServices' AXUIElement calls) over the user-interface trees of other processes: reading
// their elements and pressing their controls. Nothing here ever shows the system's permission prompt.
//
// Thread-safe: every call may be made from any thread (the battery-notification monitor calls from its own serial
// queue). A call may block while the other process or the simulator answers, so the main thread never makes one.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process is a trusted Accessibility client (AXIsProcessTrustedWithOptions with the prompt
    // option false). Without trust every other call answers as missing.
    virtual bool isProcessTrusted() = 0;
    // The same query with the prompt option true: when not trusted, the system asks the user to grant access in
    // System Settings (once; the answer comes later, through isProcessTrusted()). Answers the trust as it is now.
    virtual bool isProcessTrustedWithPrompt() { return isProcessTrusted(); }
    // The root element of the process with that identifier (AXUIElementCreateApplication); null when the
    // process has no user interface to walk.
    virtual AccessibilityElement applicationElement(std::int64_t processIdentifier) = 0;
    // An attribute's value by name; nullopt when the read fails or the attribute holds something that is not a
    // plain value (an element or a list of elements). Callers check the type they expect.
    virtual std::optional<Value> copyAttribute(AccessibilityElement element, const QString& name) = 0;
    // The element's "AXChildren", in order; empty when they cannot be read.
    virtual std::vector<AccessibilityElement> children(AccessibilityElement element) = 0;
    // The names of the element's actions, in order; empty when they cannot be read.
    virtual QStringList actionNames(AccessibilityElement element) = 0;
    // The localized description of one action; nullopt when it cannot be read.
    virtual std::optional<QString> actionDescription(AccessibilityElement element, const QString& action) = 0;
    // Performs the action. Whether it took effect is not reported, as on the Mac, where the result says little.
    virtual void performAction(AccessibilityElement element, const QString& action) = 0;
};

// A process that may not use the Accessibility API (Linux has no way into another desktop's notifications):
// never trusted, no elements.
class UnsupportedAccessibility final : public Accessibility {
public:
    bool isProcessTrusted() override { return false; }
    AccessibilityElement applicationElement(std::int64_t) override { return {}; }
    std::optional<Value> copyAttribute(AccessibilityElement, const QString&) override { return std::nullopt; }
    std::vector<AccessibilityElement> children(AccessibilityElement) override { return {}; }
    QStringList actionNames(AccessibilityElement) override { return {}; }
    std::optional<QString> actionDescription(AccessibilityElement, const QString&) override { return std::nullopt; }
    void performAction(AccessibilityElement, const QString&) override {}
};

} // namespace platform
