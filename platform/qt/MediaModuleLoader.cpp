#include "platform/qt/MediaModuleLoader.h"

#include "platform/SafeFile.h"
#include "platform/media/MediaModule.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// The plug-in is a few tens of kilobytes; anything far larger is not ours.
constexpr qint64 kMaxPlugInBytes = qint64(16) * 1024 * 1024;

class MediaModuleLoader {
public:
    MediaModuleLoader(QString path, QByteArray expectedSha256, MediaPlayerFactories::LogSink log)
        : path_(std::move(path)), expectedSha256_(std::move(expectedSha256)), log_(std::move(log))
    {
    }

    // Null when the plug-in cannot be used.
    const AmbrelMediaModule* module()
    {
        if (!tried_) {
            tried_ = true;
            QString problem;
            module_ = load(problem);
            if (!module_ && log_)
                log_(QStringLiteral("🔇 Media: %1; sounds and the tutorial video are off in this run").arg(problem));
        }
        return module_;
    }

private:
    const AmbrelMediaModule* load(QString& problem)
    {
        auto read = SafeFile::readAll(path_, {.maxBytes = kMaxPlugInBytes, .root = {}});
        if (!read) {
            problem = QStringLiteral("cannot load the media plug-in %1").arg(read.error().describe());
            return nullptr;
        }
        const QByteArray bytes = std::move(read).value();
        if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != expectedSha256_) {
            problem = QStringLiteral("the media plug-in %1 is not the one this program was built with").arg(path_);
            return nullptr;
        }
        // What is loaded is the copy whose digest was checked, not whatever the name points to by then.
        void* handle = openCopy(bytes, problem);
        if (!handle) return nullptr;
        using AbiFn = std::uint32_t (*)();
        using EntryFn = const AmbrelMediaModule* (*)();
        const auto abi = reinterpret_cast<AbiFn>(::dlsym(handle, media::kAbiVersionSymbol));
        const auto entry = reinterpret_cast<EntryFn>(::dlsym(handle, media::kEntrySymbol));
        if (!abi || !entry) {
            problem = QStringLiteral("%1 is no media plug-in (its entry points are missing)").arg(path_);
            return nullptr;
        }
        if (const std::uint32_t version = abi(); version != media::kAbiVersion) {
            problem = QStringLiteral("the media plug-in %1 has ABI version %2; this program needs %3")
                          .arg(path_)
                          .arg(version)
                          .arg(media::kAbiVersion);
            return nullptr;
        }
        const AmbrelMediaModule* table = entry();
        if (!table || !table->makeAudioPlayer || !table->makeVideoPlayer) {
            problem = QStringLiteral("the media plug-in %1 offers no players").arg(path_);
            return nullptr;
        }
        return table;
    }

    // The bytes in an anonymous memory file, loaded from there (memfd_create(2), dlopen(3)). Never closed: players
    // made from it may live until the process ends.
    void* openCopy(const QByteArray& bytes, QString& problem) const
    {
        const int fd = ::memfd_create("AmbrelMedia", MFD_CLOEXEC);
        if (fd < 0) {
            problem = QStringLiteral("cannot load the media plug-in %1 (%2)").arg(path_, qt_error_string(errno));
            return nullptr;
        }
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                problem = QStringLiteral("cannot load the media plug-in %1 (%2)").arg(path_, qt_error_string(errno));
                ::close(fd);
                return nullptr;
            }
            done += n;
        }
        const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
        void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
        ::close(fd); // the mapping keeps the file
        if (!handle)
            problem =
                QStringLiteral("cannot load the media plug-in %1 (%2)").arg(path_, QString::fromLocal8Bit(::dlerror()));
        return handle;
    }

    QString path_;
    QByteArray expectedSha256_;
    MediaPlayerFactories::LogSink log_;
    const AmbrelMediaModule* module_ = nullptr;
    bool tried_ = false;
};

} // namespace

MediaPlayerFactories MediaPlayerFactories::loadingOnFirstUse(const QString& modulePath, QByteArray expectedSha256,
                                                             LogSink log)
{
    const auto loader = std::make_shared<MediaModuleLoader>(modulePath, std::move(expectedSha256), std::move(log));
    MediaPlayerFactories factories;
    factories.audio = [loader]() -> std::unique_ptr<AudioPlayer> {
        const AmbrelMediaModule* module = loader->module();
        return std::unique_ptr<AudioPlayer>(module ? module->makeAudioPlayer() : nullptr);
    };
    factories.video = [loader]() -> std::unique_ptr<VideoPlayer> {
        const AmbrelMediaModule* module = loader->module();
        return std::unique_ptr<VideoPlayer>(module ? module->makeVideoPlayer() : nullptr);
    };
    return factories;
}

MediaPlayerFactories MediaPlayerFactories::builtBesideProgram(LogSink log)
{
    return loadingOnFirstUse(
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(media::kFileName)),
        QByteArray(media::kBuiltDigest), std::move(log));
}

} // namespace platform
