/*
 * Serves the program's own details from a dictionary that the first main() call fills from build
 * constants; infoString looks keys up through infoValue, so a missing key ends the same way in
 * both.
 */
#include "platform/BundleInfo.h"

#include "platform/BuildInfo.h"

#include <QtCore/QCoreApplication>

namespace platform {

const BundleInfo& BundleInfo::main()
{
    // Built once, on the first call, and shared afterwards. The path is fixed then too: if no
    // QCoreApplication exists yet, it stays empty for later calls.
    static const BundleInfo info(
        Value::Dictionary{
            {QStringLiteral("CFBundleShortVersionString"), QString::fromLatin1(build::kShortVersion)},
            {QStringLiteral("CFBundleVersion"), QString::fromLatin1(build::kBuildNumber)},
            {QStringLiteral("CFBundleIdentifier"), QString::fromLatin1(build::kBundleIdentifier)},
            {QStringLiteral("CFBundleName"), QStringLiteral("Ambrel")},
        },
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
    return info;
}

BundleInfo::BundleInfo(Value::Dictionary info, QString bundlePath)
    : info_(std::move(info)), bundlePath_(std::move(bundlePath))
{
}

std::optional<Value> BundleInfo::infoValue(const QString& key) const
{
    auto it = info_.find(key);
    if (it == info_.end()) return std::nullopt;
    return it->second;
}

std::optional<QString> BundleInfo::infoString(const QString& key) const
{
    auto v = infoValue(key);
    if (!v) return std::nullopt;
    return v->asString();
}

} // namespace platform
