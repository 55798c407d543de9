/*
 * Forwards posts to an HTTP poster that lives in a separately loaded module, and opens that module
 * at the first post. The outcome is remembered: either poster_ is set and takes each request, or
 * it stays null and each request is answered with a failure through the scheduler.
 */
#include "foundation/LazyHttpPoster.h"

#include "foundation/LogManager.h"
#include "foundation/http/HttpPosterModule.h"
#include "platform/LogEscaping.h"
#include "platform/Scheduler.h"
#include "platform/VerifiedModule.h"

#include <QtCore/QDir>

#include <dlfcn.h>

namespace foundation {

LazyHttpPoster::LazyHttpPoster(const QString& folder, LogManager& logger, platform::Scheduler& scheduler)
    : modulePath_(modulePathIn(folder)), logger_(logger), scheduler_(scheduler)
{
}

QString LazyHttpPoster::modulePathIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(http::kFileName));
}

LazyHttpPoster::~LazyHttpPoster() = default;

void LazyHttpPoster::post(HttpPostRequest request, std::function<void(HttpPostReply)> done)
{
    if (!tried_) {
        // Set before loading, so a failed attempt is not repeated or logged again by later posts.
        tried_ = true;
        QString problem;
        poster_ = loadModule(modulePath_, problem);
        if (!poster_)
            logger_.log(QStringLiteral("⚠️ HTTP module not loaded, so outside requests fail: ") +
                        platform::escapedForLog(problem));
    }
    if (poster_) {
        poster_->post(std::move(request), std::move(done));
        return;
    }
    // Going through the scheduler keeps the promise that done never runs inside post(). The weak
    // pointer expires with this poster, and the queued completion then returns without calling
    // done.
    scheduler_.post([alive = std::weak_ptr<int>(alive_), done = std::move(done)] {
        if (!alive.lock()) return;
        HttpPostReply failed;
        // With status left empty and this text set, the reply looks to the caller like a transfer
        // that got no answer.
        failed.errorText = QString::fromLatin1(kUnavailableError);
        done(std::move(failed));
    });
}

std::unique_ptr<HttpPoster> LazyHttpPoster::loadModule(const QString& modulePath, QString& problem)
{
    auto opened = platform::openVerifiedModule(modulePath, QByteArray(http::kBuiltDigest), "ambrel_http");
    // The digest is compared before any symbol is looked up, so a changed file ends in the switch
    // below and its factory is never called.
    if (!opened) {
        const platform::VerifiedModuleFailure& failure = opened.error();
        switch (failure.kind) {
        case platform::VerifiedModuleFailure::Kind::unreadable:
            problem = failure.detail;
            break;
        case platform::VerifiedModuleFailure::Kind::changed:
            problem = modulePath + QStringLiteral(" is not the one this program was built with");
            break;
        case platform::VerifiedModuleFailure::Kind::notLoadable:
            problem = modulePath + QStringLiteral(": ") + failure.detail;
            break;
        }
        return nullptr;
    }
    // The handle is not closed after success, because the poster's code lives in the module and
    // must stay mapped while the poster is used.
    void* handle = opened.value();
    const auto factory = reinterpret_cast<http::Factory>(::dlsym(handle, http::kFactorySymbol));
    if (!factory) {
        problem = modulePath + QStringLiteral(" has no ") + QString::fromLatin1(http::kFactorySymbol);
        return nullptr;
    }
    // The factory hands over a raw pointer, which this takes ownership of; a null one is returned
    // as null with the reason in problem.
    std::unique_ptr<HttpPoster> poster(factory());
    if (!poster) problem = modulePath + QStringLiteral(" made no poster");
    return poster;
}

} // namespace foundation
