/*
 * Builds the list of app groups from the program's own declaration or from the environment
 * variable that replaces it.
 */
#include "platform/Entitlements.h"

#include "platform/Paths.h"

namespace platform {

Entitlements Entitlements::declared(QStringList applicationGroups)
{
    if (!qEnvironmentVariableIsSet(kVariable)) return Entitlements(std::move(applicationGroups));
    QStringList groups;
    // Blank entries are dropped and spaces trimmed: "a, ,b" gives the two groups a and b.
    for (const QString& group : qEnvironmentVariable(kVariable).split(QLatin1Char(',')))
        if (const QString name = group.trimmed(); !name.isEmpty()) groups.append(name);
    return Entitlements(std::move(groups));
}

Entitlements Entitlements::forAmbrelApplication()
{
    return declared({QString::fromLatin1(Paths::kAppGroup)});
}

} // namespace platform
