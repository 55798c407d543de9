/*
 * Turns environment variables into folder names, in one of two layouts: a tree under a single
 * root, or the XDG base directories with their usual fallbacks. The two startup helpers work by
 * changing the process environment, so they affect only what is read afterwards, and
 * adoptBuildTreeHome has to run before keepRuntimeFilesUnderHome, which does nothing while the
 * home variable is empty. Only keepRuntimeFilesUnderHome creates anything on disk.
 */
#include "platform/Paths.h"

#include "platform/Entitlements.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <unistd.h>

namespace platform {

namespace {

// A variable set to an empty string counts as unset, as the XDG specification asks.
QString envPath(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

Paths Paths::fromEnvironment()
{
    const QString root = qEnvironmentVariable(kHomeVariable);
    // A root wins over the XDG folders: underRoot reads none of those variables. On the path below
    // root_ stays empty, which machServiceSocket later tests.
    if (!root.isEmpty()) return underRoot(root);

    const QString home = QDir::homePath();
    Paths p;
    p.applicationSupport_ = envPath("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    p.caches_ = envPath("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    p.preferences_ =
        envPath("XDG_CONFIG_HOME", home + QStringLiteral("/.config")) + QStringLiteral("/Ambrel/Preferences");
    p.groupContainers_ = p.applicationSupport_ + QStringLiteral("/Group Containers");
    p.temporary_ = QDir::tempPath();
    const QString runtimeBase = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The user id keeps users apart in a shared temporary folder: user 1000 with /tmp gets
    // /tmp/ambrel-1000.
    p.runtime_ = runtimeBase.isEmpty() ? QDir::tempPath() + QStringLiteral("/ambrel-") + QString::number(getuid())
                                       : runtimeBase + QStringLiteral("/ambrel");
    return p;
}

std::optional<QString> Paths::buildTreeHome(const QString& executable)
{
    if (executable.isEmpty()) return std::nullopt;
    const QFileInfo program(executable);
    QDir folder = program.absoluteDir();
    // cdUp moves the folder from bin to its parent, so the lines below look in the build folder
    // itself. For /src/build/bin/app, /src/build/CMakeCache.txt is tested and /src/build/run-home
    // returned.
    if (folder.dirName() != QLatin1String("bin") || !folder.cdUp()) return std::nullopt;
    if (!QFileInfo(folder.filePath(QStringLiteral("CMakeCache.txt"))).isFile()) return std::nullopt;
    return folder.filePath(QStringLiteral("run-home"));
}

void Paths::adoptBuildTreeHome()
{
    if (!qEnvironmentVariableIsEmpty(kHomeVariable)) return;
    // The link resolves to the real binary, so a program started through a symbolic link elsewhere
    // still finds its build folder. An unresolved link gives an empty name, which buildTreeHome
    // answers with none.
    const auto home = buildTreeHome(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    if (home) qputenv(kHomeVariable, QFile::encodeName(*home));
}

void Paths::keepRuntimeFilesUnderHome()
{
    const QString root = qEnvironmentVariable(kHomeVariable);
    if (root.isEmpty() || !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QString folder = underRoot(root).runtime() + QStringLiteral("/xdg");
    // On failure the variable stays unset instead of naming a folder that does not exist.
    if (!QDir().mkpath(folder)) return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // This does not move runtime(), which under a root is always <root>/run.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

Paths Paths::underRoot(const QString& root)
{
    // A relative root is fixed against the current directory now, so a later change of directory
    // does not move the tree.
    const QString r = QDir(root).absolutePath();
    Paths p;
    p.root_ = r;
    p.applicationSupport_ = r + QStringLiteral("/Library/Application Support");
    p.caches_ = r + QStringLiteral("/Library/Caches");
    p.preferences_ = r + QStringLiteral("/Library/Preferences");
    p.groupContainers_ = r + QStringLiteral("/Library/Group Containers");
    p.temporary_ = r + QStringLiteral("/tmp");
    p.runtime_ = r + QStringLiteral("/run");
    return p;
}

QString Paths::groupContainer(const QString& group) const
{
    return groupContainers_ + QLatin1Char('/') + group;
}

std::optional<QString> Paths::groupContainer(const Entitlements& entitlements, const QString& group) const
{
    if (!entitlements.allowsApplicationGroup(group)) return std::nullopt;
    return groupContainer(group);
}

QString Paths::groupDefaults(const QString& group) const
{
    return groupContainer(group) + QStringLiteral("/Library/Preferences/") + group + QStringLiteral(".json");
}

QString Paths::machServiceSocket(const QString& serviceName, bool privileged) const
{
    // Under a root even a privileged service keeps its socket in that tree: root /t gives
    // /t/run/<serviceName>.sock.
    const QString folder = privileged && root_.isEmpty() ? QStringLiteral("/run/ambrel") : runtime_;
    return folder + QLatin1Char('/') + serviceName + QStringLiteral(".sock");
}

} // namespace platform
