#pragma once

#include "platform/Accessibility.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <optional>
#include <vector>

namespace platform {

// An element of the reply of "ax.application" (0 and anything that is not a whole positive number: none).
AccessibilityElement toAccessibilityElement(const QJsonValue& reply);
// The reply of "ax.children"; entries that are no element are left out.
std::vector<AccessibilityElement> toAccessibilityElements(const QJsonValue& reply);

// The simulated Mac's Accessibility API: one synchronous "ax.*" request per call, as each AXUIElement call is one
// message to the other process. Thread-safe (the channel is), and blocking: never called from the main thread. A
// failed request or a malformed reply reads as missing: not trusted, no element, no value, no actions.
class SimAccessibility final : public Accessibility {
public:
    // channel must outlive this object.
    explicit SimAccessibility(SimChannel& channel) : channel_(channel) {}

    // Interface: Accessibility
    bool isProcessTrusted() override;
    bool isProcessTrustedWithPrompt() override;
    AccessibilityElement applicationElement(std::int64_t processIdentifier) override;
    std::optional<Value> copyAttribute(AccessibilityElement element, const QString& name) override;
    std::vector<AccessibilityElement> children(AccessibilityElement element) override;
    QStringList actionNames(AccessibilityElement element) override;
    std::optional<QString> actionDescription(AccessibilityElement element, const QString& action) override;
    void performAction(AccessibilityElement element, const QString& action) override;

private:
    std::optional<QJsonValue> call(const char* op, QJsonObject arguments);

    SimChannel& channel_;
};

} // namespace platform
