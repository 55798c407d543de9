/*
 * Holds each power assertion as an open descriptor obtained from logind. create maps the type to a
 * lock kind, asks the Inhibitor for a descriptor and keeps it in held_ under a new identifier;
 * release and the destructor close it. The bus call sits behind the Inhibitor function, so the
 * bookkeeping works with any source of descriptors.
 */
#include "platform/linux/LogindPowerAssertions.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>

#include <unistd.h>

namespace platform {

namespace {

using CreateResult = Result<PowerAssertionId, PowerAssertionError>;

// A descriptor that is not read or written needs no retry on EINTR: Linux frees it whatever close answers.
void closeDescriptor(int fd)
{
    if (fd >= 0) ::close(fd);
}

LogindPowerAssertions::Inhibitor busInhibitor(QDBusConnection bus)
{
    return [bus](const LogindPowerAssertions::InhibitRequest& request) -> Result<int, QString> {
        if (!bus.isConnected()) return Result<int, QString>::failure(QStringLiteral("no system bus"));
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(LogindPowerAssertions::kService),
                                                           QString::fromLatin1(LogindPowerAssertions::kObjectPath),
                                                           QString::fromLatin1(LogindPowerAssertions::kInterface),
                                                           QString::fromLatin1(LogindPowerAssertions::kMethod));
        call << request.what << request.who << request.why << request.mode;
        // QDBus::Block runs no event loop while waiting, so create and release are not re-entered
        // during the call.
        const QDBusMessage reply = bus.call(call, QDBus::Block, LogindPowerAssertions::kCallTimeoutMilliseconds);
        // A timeout arrives as an error message, so this test covers refusal, silence and an empty
        // answer alike.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return Result<int, QString>::failure(reply.errorMessage().isEmpty() ? QStringLiteral("no reply")
                                                                                : reply.errorMessage());
        auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
        if (!fd.isValid()) return Result<int, QString>::failure(QStringLiteral("the reply carries no descriptor"));
        // Ownership leaves the Qt object here. Were the number only read, the object would close
        // it on destruction and the lock would end at once.
        return Result<int, QString>::success(fd.takeFileDescriptor());
    };
}

} // namespace

LogindPowerAssertions::LogindPowerAssertions(QDBusConnection bus, LogSink log)
    : LogindPowerAssertions(busInhibitor(std::move(bus)), std::move(log))
{
}

LogindPowerAssertions::LogindPowerAssertions(Inhibitor inhibit, LogSink log)
    : inhibit_(std::move(inhibit)), log_(std::move(log))
{
}

LogindPowerAssertions::~LogindPowerAssertions()
{
    for (const auto& [id, fd] : held_)
        closeDescriptor(fd);
}

QString LogindPowerAssertions::inhibitWhat(const QString& type)
{
    if (type == QLatin1String(kPreventUserIdleSystemSleep)) return QStringLiteral("idle");
    return {};
}

CreateResult LogindPowerAssertions::create(const QString& type, const QString& name)
{
    const QString what = inhibitWhat(type);
    // Refused before the bus is asked, and without a log line.
    if (what.isEmpty()) return CreateResult::failure(PowerAssertionError::refused);
    const auto lock = inhibit_({what, QString::fromLatin1(kWho), name, QString::fromLatin1(kMode)});
    // A success with a negative number counts as a failure too, so held_ contains only usable
    // descriptor numbers.
    if (!lock || lock.value() < 0) {
        if (log_)
            log_(QStringLiteral("Power assertions: logind did not take the %1 lock: %2")
                     .arg(what, lock ? QStringLiteral("no descriptor") : lock.error()));
        return CreateResult::failure(PowerAssertionError::unavailable);
    }
    // 0 is never handed out: should the counter come round to it, numbering resumes at 1.
    if (nextId_ == 0) nextId_ = 1;
    const PowerAssertionId id = nextId_++;
    held_[id] = lock.value();
    return CreateResult::success(id);
}

bool LogindPowerAssertions::release(PowerAssertionId id)
{
    const auto it = held_.find(id);
    // An unknown or already released identifier closes nothing. Since the entry goes with its
    // descriptor, a second release cannot close a number the system has meanwhile given to
    // something else.
    if (it == held_.end()) return false;
    // Closing the last descriptor of the lock is what ends it.
    closeDescriptor(it->second);
    held_.erase(it);
    return true;
}

} // namespace platform
