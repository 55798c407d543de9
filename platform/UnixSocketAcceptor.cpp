#include "platform/UnixSocketAcceptor.h"

#include <QtCore/QSocketNotifier>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Unique in the process, so an id that outlived its acceptor never frees another acceptor's slot.
std::atomic<UnixSocketAcceptor::ConnectionId> nextId{1};

} // namespace

bool peerIsSameUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0) return false;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return length == sizeof credentials && credentials.uid == ::geteuid();
}

UnixSocketAcceptor::UnixSocketAcceptor(int listenFd, Scheduler& scheduler, Limits limits, Handlers handlers,
                                       QObject* parent)
    : QObject(parent), listenFd_(listenFd), scheduler_(scheduler), limits_(limits), handlers_(std::move(handlers)),
      notifier_(new QSocketNotifier(listenFd, QSocketNotifier::Read, this))
{
    connect(notifier_, &QSocketNotifier::activated, this, &UnixSocketAcceptor::accept);
}

UnixSocketAcceptor::~UnixSocketAcceptor() = default;

void UnixSocketAcceptor::accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED) continue;
            // The connection stays in the backlog, so the notifier would fire again at once: wait instead.
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) pause(error);
            return; // EAGAIN: no more waiting; anything else: the next activation tries again
        }
        if (deadlines_.size() >= limits_.maxConnections) {
            ::close(fd);
            if (handlers_.refused) handlers_.refused(Refusal::tooManyConnections, 0);
            continue;
        }
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            if (handlers_.refused) handlers_.refused(Refusal::foreignPeer, 0);
            continue;
        }
        const ConnectionId id = nextId++;
        deadlines_.emplace(id, deadlineFor(id));
        handlers_.accepted(id, fd);
    }
}

TimerHandle UnixSocketAcceptor::deadlineFor(ConnectionId id)
{
    return scheduler_.schedule(limits_.requestTimeout, [this, id] {
        if (!deadlines_.count(id)) return;
        if (handlers_.refused) handlers_.refused(Refusal::idle, 0);
        if (handlers_.expired) handlers_.expired(id);
        // An owner that did not finish it still loses the slot's claim on it: the slot is freed either way.
        finished(id);
    });
}

void UnixSocketAcceptor::finished(ConnectionId id)
{
    if (deadlines_.erase(id) == 0) return;
    // A descriptor came free: a peer waiting in the backlog need not wait out the pause.
    if (pause_.isActive()) resume();
}

void UnixSocketAcceptor::restartDeadline(ConnectionId id)
{
    const auto it = deadlines_.find(id);
    if (it != deadlines_.end()) it->second = deadlineFor(id);
}

void UnixSocketAcceptor::holdDeadline(ConnectionId id)
{
    const auto it = deadlines_.find(id);
    if (it != deadlines_.end()) it->second.cancel();
}

void UnixSocketAcceptor::pause(int error)
{
    if (pause_.isActive()) return;
    notifier_->setEnabled(false);
    pause_ = scheduler_.schedule(limits_.acceptPause, [this] { resume(); });
    if (handlers_.refused) handlers_.refused(Refusal::outOfDescriptors, error);
}

void UnixSocketAcceptor::resume()
{
    pause_.cancel();
    notifier_->setEnabled(true);
}

} // namespace platform
