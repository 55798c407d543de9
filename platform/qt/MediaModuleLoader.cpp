/*
 * Makes audio and video players through a plug-in that is opened when the first player is
 * requested. Both factories share one loader, which tries once and keeps either the plug-in's
 * function table or the failure. Loading runs in a fixed order: verify and open, look up the
 * symbols, compare the ABI version, then fetch and check the table.
 */
#include "platform/qt/MediaModuleLoader.h"

#include "platform/VerifiedModule.h"
#include "platform/media/MediaModule.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <dlfcn.h>

namespace platform {

namespace {

class MediaModuleLoader {
public:
    MediaModuleLoader(QString path, QByteArray expectedSha256, MediaPlayerFactories::LogSink log)
        : path_(std::move(path)), expectedSha256_(std::move(expectedSha256)), log_(std::move(log))
    {
    }

    // Null when the plug-in cannot be used.
    const AmbrelMediaModule* module()
    {
        // Set before loading, so a failure is remembered too: later calls return null without
        // another attempt or a second log line.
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
        auto opened = openVerifiedModule(path_, expectedSha256_, "AmbrelMedia");
        if (!opened) {
            const VerifiedModuleFailure& failure = opened.error();
            switch (failure.kind) {
            case VerifiedModuleFailure::Kind::unreadable:
                problem = QStringLiteral("cannot load the media plug-in %1").arg(failure.detail);
                break;
            case VerifiedModuleFailure::Kind::changed:
                problem = QStringLiteral("the media plug-in %1 is not the one this program was built with").arg(path_);
                break;
            case VerifiedModuleFailure::Kind::notLoadable:
                // The two-argument form of arg fills both places in one pass, so a percent sign in
                // the path is not taken for a place marker.
                problem = QStringLiteral("cannot load the media plug-in %1 (%2)").arg(path_, failure.detail);
                break;
            }
            return nullptr;
        }
        void* handle = opened.value();
        using AbiFn = std::uint32_t (*)();
        using EntryFn = const AmbrelMediaModule* (*)();
        const auto abi = reinterpret_cast<AbiFn>(::dlsym(handle, media::kAbiVersionSymbol));
        const auto entry = reinterpret_cast<EntryFn>(::dlsym(handle, media::kEntrySymbol));
        // Both symbols are checked before either is called, as dlsym gives null for a missing one.
        if (!abi || !entry) {
            problem = QStringLiteral("%1 is no media plug-in (its entry points are missing)").arg(path_);
            return nullptr;
        }
        // The version is compared before entry() is called, because the table's layout can be
        // relied on only when both sides were built for the same ABI.
        if (const std::uint32_t version = abi(); version != media::kAbiVersion) {
            problem = QStringLiteral("the media plug-in %1 has ABI version %2; this program needs %3")
                          .arg(path_)
                          .arg(version)
                          .arg(media::kAbiVersion);
            return nullptr;
        }
        const AmbrelMediaModule* table = entry();
        // Both makers are required here, which lets the factories call them with no check beyond
        // the module pointer.
        if (!table || !table->makeAudioPlayer || !table->makeVideoPlayer) {
            problem = QStringLiteral("the media plug-in %1 offers no players").arg(path_);
            return nullptr;
        }
        return table;
    }

    QString path_;
    QByteArray expectedSha256_;
    MediaPlayerFactories::LogSink log_;
    // Not owned: it points at the table the plug-in handed out. Null means either not tried yet or
    // failed, and tried_ tells the two apart.
    const AmbrelMediaModule* module_ = nullptr;
    bool tried_ = false;
};

} // namespace

MediaPlayerFactories MediaPlayerFactories::loadingOnFirstUse(const QString& modulePath, QByteArray expectedSha256,
                                                             LogSink log)
{
    // Each lambda holds a reference, so the loader lives as long as any copy of either factory.
    const auto loader = std::make_shared<MediaModuleLoader>(modulePath, std::move(expectedSha256), std::move(log));
    MediaPlayerFactories factories;
    factories.audio = [loader]() -> std::unique_ptr<AudioPlayer> {
        const AmbrelMediaModule* module = loader->module();
        // The maker returns a raw pointer that the unique_ptr takes over; without a module the
        // caller receives a null player.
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
    // applicationDirPath needs the QCoreApplication to exist, so call this after it has been
    // created.
    return loadingOnFirstUse(
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(media::kFileName)),
        QByteArray(media::kBuiltDigest), std::move(log));
}

} // namespace platform
