#include "platform/VerifiedModule.h"

#include "platform/FileDescriptor.h"
#include "platform/SafeFile.h"

#include <QtCore/QCryptographicHash>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// Our modules are a few hundred kilobytes at most; anything far larger is not ours.
constexpr qint64 kMaxModuleBytes = qint64(16) * 1024 * 1024;

} // namespace

Result<void*, VerifiedModuleFailure> openVerifiedModule(const QString& path, const QByteArray& expectedSha256,
                                                        const char* memoryFileName)
{
    using R = Result<void*, VerifiedModuleFailure>;
    using Kind = VerifiedModuleFailure::Kind;
    auto read = SafeFile::readAll(path, {.maxBytes = kMaxModuleBytes, .root = {}});
    if (!read) return R::failure({Kind::unreadable, read.error().describe()});
    const QByteArray bytes = std::move(read).value();
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != expectedSha256)
        return R::failure({Kind::changed, {}});

    FileDescriptor copy(::memfd_create(memoryFileName, MFD_CLOEXEC));
    if (copy.get() < 0) return R::failure({Kind::notLoadable, systemErrorText(errno)});
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = retryOnInterrupt([&] {
            return ::write(copy.get(), bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        });
        if (n <= 0) return R::failure({Kind::notLoadable, systemErrorText(n < 0 ? errno : EIO)});
        written += n;
    }
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(copy.get());
    // The mapping keeps the memory file once the descriptor is closed.
    void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return R::failure({Kind::notLoadable, QString::fromLocal8Bit(::dlerror())});
    return R::success(handle);
}

} // namespace platform
