#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace platform {

// The stand-in for a signed Mac program's entitlements; here only the app groups it may use, which decide
// whether the system answers its app-group container lookup. A program states its own declaration at start-up
// (the app and the widget extension declare the Ambrel group: forAmbrelApplication). For tests and tools,
// AMBREL_ENTITLEMENTS replaces the declaration of the process it is set for: a comma-separated list of groups,
// set but empty meaning none. A plain value; any thread.
class Entitlements {
public:
    static constexpr const char* kVariable = "AMBREL_ENTITLEMENTS";

    // No app group at all.
    static Entitlements none() { return Entitlements({}); }
    // Exactly these groups, whatever the environment says.
    static Entitlements exactly(QStringList applicationGroups) { return Entitlements(std::move(applicationGroups)); }
    // The program's declaration, unless AMBREL_ENTITLEMENTS is set in the process environment.
    static Entitlements declared(QStringList applicationGroups);
    // The declaration of the app and the widget extension: the Ambrel app group.
    static Entitlements forAmbrelApplication();

    const QStringList& applicationGroups() const { return groups_; }
    bool allowsApplicationGroup(const QString& group) const { return groups_.contains(group); }

private:
    explicit Entitlements(QStringList groups) : groups_(std::move(groups)) {}

    QStringList groups_;
};

} // namespace platform
