/*
 * Reads the macOS build string with two sysctl calls, one for the size and one for the bytes, and
 * judges from its last character whether the system is a pre-release.
 */
#include "charging/OsBuildVersion.h"

#include "platform/SystemInfo.h"

#include <QtCore/QByteArray>

namespace charging {

QString readOsBuildVersion(const platform::SystemInfo& system)
{
    std::size_t size = 0;
    if (!system.sysctlByName("kern.osversion", nullptr, &size) || size == 0) return QStringLiteral("?");
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    if (!system.sysctlByName("kern.osversion", bytes.data(), &size)) return QStringLiteral("?");
    // The bytes end in a NUL, so the text is cut at the first zero byte.
    return QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(qstrnlen(bytes.constData(), size)));
}

bool isPreReleaseBuild(const QString& build)
{
    if (build.isEmpty()) return false;
    const QChar last = build.back();
    return last >= QLatin1Char('a') && last <= QLatin1Char('z');
}

} // namespace charging
