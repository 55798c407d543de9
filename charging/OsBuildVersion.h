#pragma once

#include <QtCore/QString>

namespace platform {
class SystemInfo;
}

namespace charging {

// The system's build string ("kern.osversion", e.g. "25A5279m"), shown on the charging page and in reports; "?" when
// it cannot be read.
QString readOsBuildVersion(const platform::SystemInfo& system);

// A build string ending in a lowercase letter is a pre-release system, where charge control may misbehave.
bool isPreReleaseBuild(const QString& build);

} // namespace charging
