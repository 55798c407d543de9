/*
 * Keeps a folder of command-line tools in step with the simulator's tool state. follow() is the
 * entry point: it walks the tool names and hands each to install() or remove(), and the destructor
 * removes them all again. An installed tool is a symlink to program_, or a plain non-executable
 * file under the noexec fault. Entries already in the wanted form stay untouched, so follow() can
 * be called repeatedly.
 */
#include "sim/daemon/DeviceToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace sim {

QString DeviceToolFolder::folderFor(const platform::Paths& paths)
{
    if (paths.root().isEmpty()) return {};
    return QDir(paths.root()).filePath(QStringLiteral("sim-root/opt/homebrew/bin"));
}

DeviceToolFolder::DeviceToolFolder(QString folder, QString program, LogSink log)
    : folder_(std::move(folder)), program_(std::move(program)), log_(std::move(log))
{
}

DeviceToolFolder::~DeviceToolFolder()
{
    for (const QString& tool : DeviceTools::names())
        remove(tool);
}

QString DeviceToolFolder::path(const QString& tool) const
{
    return QDir(folder_).filePath(tool);
}

void DeviceToolFolder::follow(const DeviceTools& tools)
{
    if (folder_.isEmpty()) return;
    if (tools.installed() && !QDir().mkpath(folder_)) {
        if (log_) log_(QStringLiteral("cannot create the tool folder %1").arg(folder_));
        return;
    }
    for (const QString& tool : DeviceTools::names()) {
        if (tools.installed())
            install(tool, tools.fault(tool));
        else
            remove(tool);
    }
}

void DeviceToolFolder::install(const QString& tool, ToolFault fault)
{
    const QString at = path(tool);
    const QFileInfo now(at);
    if (fault == ToolFault::noexec) {
        // A plain file without the execute bit is taken as this fault's own result and kept.
        if (now.exists() && !now.isSymLink() && !now.isExecutable()) return;
        // The old entry must go first: opening a symlink for writing would follow it and truncate
        // program_ itself.
        remove(tool);
        QFile file(at);
        // Not this program: a file that only says why it cannot run, so running it anyway fails as it should.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(
                QStringLiteral("%1 has lost its execute bit (ambrel-sim tools noexec %1)\n").arg(tool).toUtf8()) < 0 ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther)) {
            if (log_) log_(QStringLiteral("cannot write %1").arg(at));
        }
        return;
    }
    if (now.isSymLink() && now.symLinkTarget() == program_) return;
    remove(tool);
    if (!QFile::link(program_, at) && log_) log_(QStringLiteral("cannot link %1 to %2").arg(at, program_));
}

void DeviceToolFolder::remove(const QString& tool)
{
    // With an empty folder_, path() would give a name relative to the working directory, and the
    // destructor calls here without checking.
    if (folder_.isEmpty()) return;
    const QString at = path(tool);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too.
    if (QFileInfo(at).isSymLink() || QFileInfo::exists(at)) QFile::remove(at);
}

} // namespace sim
