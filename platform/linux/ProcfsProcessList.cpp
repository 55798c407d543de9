#include "platform/linux/ProcfsProcessList.h"

#include <QtCore/QFile>

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <limits>

namespace platform {

namespace {

// cmdline of a process is at most ARG_MAX; more is not an argument list.
constexpr qint64 kMaxCmdline = 4 * 1024 * 1024;

std::optional<std::int32_t> pidOf(const char* name)
{
    if (!name || !*name) return std::nullopt;
    std::int64_t value = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + (*c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::vector<std::int32_t> ProcfsProcessList::pids()
{
    std::vector<std::int32_t> out;
    DIR* dir = ::opendir(QFile::encodeName(root_).constData());
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir))
        if (auto pid = pidOf(entry->d_name)) out.push_back(*pid);
    ::closedir(dir);
    return out;
}

std::optional<QByteArray> ProcfsProcessList::executablePath(std::int32_t pid)
{
    // The 4096-byte buffer of proc_pidpath; readlink does not terminate, so one byte is kept for the check.
    std::array<char, 4096> buffer{};
    const QByteArray link = QFile::encodeName(root_ + QStringLiteral("/%1/exe").arg(pid));
    const ssize_t n = ::readlink(link.constData(), buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::nullopt;
    return QByteArray(buffer.data(), n);
}

std::optional<QByteArray> ProcfsProcessList::argumentArea(std::int32_t pid)
{
    QFile file(root_ + QStringLiteral("/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray cmdline = file.read(kMaxCmdline);
    // A kernel thread or a zombie has an empty command line: no arguments to tell.
    if (cmdline.isEmpty()) return std::nullopt;
    QList<QByteArray> arguments = cmdline.split('\0');
    if (cmdline.endsWith('\0')) arguments.removeLast();
    return makeArgumentArea(executablePath(pid).value_or(QByteArray()), arguments);
}

} // namespace platform
