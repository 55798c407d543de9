/*
 * Sends save panel and file reveal requests to the simulator from serial queues, so the calling
 * thread does not wait for the reply. A save panel's answer travels from the queue through the
 * decoder to the scheduler, which runs the completion; a reveal ends with its request. The queued
 * work captures the channel and the request's data rather than the object that queued it, and both
 * destructors drain their queue.
 */
#include "platform/sim/SimFilePanels.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace platform {

namespace sp = simproto::savepanel;

std::optional<QString> toSavePanelAnswer(const QJsonValue& reply, const SavePanelRequest& request)
{
    const QJsonObject object = reply.toObject();
    // Cancellation wins even when the reply also names a path.
    if (object.value(QLatin1String(sp::kCancelled)).toBool()) return std::nullopt;
    const QJsonValue path = object.value(QLatin1String(sp::kPath));
    // A relative path counts as no answer, since it would depend on the process's current
    // directory.
    if (!path.isString() || !QDir::isAbsolutePath(path.toString())) return std::nullopt;
    return SavePanel::withAllowedExtension(path.toString(), request.allowedExtensions);
}

SimSavePanel::SimSavePanel(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue)
    : channel_(channel), scheduler_(scheduler), queue_(std::move(queue))
{
    if (!queue_) queue_ = std::make_shared<SerialQueue>(QStringLiteral("sim-save-panel"));
}

// An answer already posted to the scheduler may still run after this; it touches only the owner
// and the completion it carries.
SimSavePanel::~SimSavePanel()
{
    // The queued requests still use the channel; they finish before it can go.
    queue_->sync([] {});
}

void SimSavePanel::run(const SavePanelRequest& request, WorkOwner owner, SavePanelCompletion completion)
{
    // The lambda is mutable so that owner and completion can be moved on into the posted task.
    queue_->async([&channel = channel_, &scheduler = scheduler_, request, owner = std::move(owner),
                   completion = std::move(completion)]() mutable {
        const auto reply = channel.call(
            QString::fromLatin1(sp::kRun),
            {{QLatin1String(sp::kProposedName), request.proposedName},
             {QLatin1String(sp::kAllowedExtensions), QJsonArray::fromStringList(request.allowedExtensions)}});
        std::optional<QString> path = reply ? toSavePanelAnswer(reply.value(), request) : std::nullopt;
        scheduler.post([owner = std::move(owner), completion = std::move(completion), path = std::move(path)] {
            // Checked when the task runs, not when it is posted, because the owner may go in
            // between. A failed request reaches the completion as an empty path, just as a
            // cancelled one does.
            if (owner.alive() && completion) completion(path);
        });
    });
}

SimFileRevealer::SimFileRevealer(SimChannel& channel, std::shared_ptr<SerialQueue> queue)
    : channel_(channel), queue_(std::move(queue))
{
    if (!queue_) queue_ = std::make_shared<SerialQueue>(QStringLiteral("sim-file-revealer"));
}

SimFileRevealer::~SimFileRevealer()
{
    // An empty job at the end of the queue: once it has run, the reveals queued before it are done
    // with the channel.
    queue_->sync([] {});
}

void SimFileRevealer::reveal(const QString& filePath)
{
    queue_->async([&channel = channel_, filePath] {
        (void)channel.call(QString::fromLatin1(simproto::kWorkspaceRevealFile),
                           {{QLatin1String(simproto::arg::kPath), filePath}});
    });
}

} // namespace platform
