/*
 * Registers global hot keys with the simulator and turns its press events into the pressed signal.
 * Each registration has two numbers: the ref given to the caller, which stays the same, and the
 * simulator's own, which changes when the channel reattaches to a new simulator. Requests wait on
 * the queue and channel events arrive on another thread, but both hand their results to the main
 * thread, where registrations_ is read and changed. A simulator number of 0 means that there is
 * none at present.
 */
#include "platform/sim/SimHotKeys.h"

#include "platform/BackgroundWork.h"
#include "platform/sim/SimProtocol.h"

#include <QtCore/QPointer>

#include <vector>

namespace platform {

namespace hk = simproto::hotkeys;

namespace {

using Registered = Result<HotKeyRef, HotKeyError>;

// One "hotkeys.register" request; waits for the simulator, so it runs on the queue.
Registered registerOnSimulator(SimChannel& channel, const MacKeyCombo& combo, HotKeyId id)
{
    const auto reply = channel.call(QString::fromLatin1(hk::kRegister),
                                    {{QLatin1String(hk::kKeyCode), combo.keyCode},
                                     {QLatin1String(hk::kModifiers), static_cast<qint64>(combo.carbonModifiers)},
                                     {QLatin1String(hk::kSignature), static_cast<qint64>(id.signature)},
                                     {QLatin1String(hk::kNumber), static_cast<qint64>(id.number)}});
    if (!reply) return Registered::failure(HotKeyError::unavailable);
    const QJsonObject result = reply.value().toObject();
    // A missing or non-numeric field reads as 0, which is not a usable number, so the status below
    // decides the error.
    const qint64 ref = result.value(QLatin1String(hk::kHotKey)).toInteger();
    if (ref > 0) return Registered::success(static_cast<HotKeyRef>(ref));
    const int status = result.value(QLatin1String(hk::kStatus)).toInt();
    if (status == hotKeyStatus(HotKeyError::taken)) return Registered::failure(HotKeyError::taken);
    if (status == hotKeyStatus(HotKeyError::invalid)) return Registered::failure(HotKeyError::invalid);
    // Also covers a status of 0 that came without a hot key number.
    return Registered::failure(HotKeyError::unavailable);
}

} // namespace

SimHotKeys::SimHotKeys(SimChannel& channel, Scheduler& scheduler, QObject* parent, std::shared_ptr<SerialQueue> queue)
    : HotKeys(parent), channel_(channel), scheduler_(scheduler),
      queue_(queue ? std::move(queue) : std::make_shared<SerialQueue>(QStringLiteral("io.tarnwick.ambrel.hotkeys")))
{
    // Events arrive on the channel's thread; the QPointer is checked on the main thread, where this object goes.
    QPointer<SimHotKeys> self(this);
    // Only the press event is asked for; the reattached event is delivered whatever the list
    // names.
    subscription_ = channel.subscribe({QString::fromLatin1(hk::kEventPressed)},
                                      [self, &scheduler](const QString& event, const QJsonObject& fields) {
                                          if (event == QLatin1String(SimChannel::kReattachedEvent)) {
                                              scheduler.post([self] {
                                                  if (self) self->reregister();
                                              });
                                              return;
                                          }
                                          if (event != QLatin1String(hk::kEventPressed)) return;
                                          const qint64 simRef = fields.value(QLatin1String(hk::kHotKey)).toInteger();
                                          // Zero must not get through: it marks registrations
                                          // without a simulator number, and handlePress would
                                          // match one of those.
                                          if (simRef <= 0) return;
                                          scheduler.post([self, simRef] {
                                              if (self) self->handlePress(static_cast<HotKeyRef>(simRef));
                                          });
                                      });
}

SimHotKeys::~SimHotKeys()
{
    // The subscription goes first, so no press is handled by a half-destroyed object.
    subscription_.reset();
}

void SimHotKeys::registerHotKey(const MacKeyCombo& combo, HotKeyId id, RegisterDone done)
{
    const HotKeyRef ref = nextRef_++;
    // Entered before the request goes out, so the caller can already see its key as pending and a
    // later lookup can tell whether it was dropped meanwhile.
    registrations_[ref] = {combo, id, 0, false};
    runThenDeliver(
        *queue_, scheduler_, this, [&channel = channel_, combo, id] { return registerOnSimulator(channel, combo, id); },
        [this, ref, done = std::move(done)](Registered registered) {
            // Looked up afresh, since registrations_ may have changed while the request was
            // waiting.
            const auto it = registrations_.find(ref);
            if (it == registrations_.end()) {
                // Unregistered while the answer was on its way: the simulator lets it go too.
                if (registered) unregisterOnSimulator(registered.value());
                // done is not called for a registration that was given up before its answer came.
                return;
            }
            if (!registered) {
                // Removed before done runs, so done finds no trace of the failed key if it
                // registers again.
                registrations_.erase(it);
                if (done) done(Registered::failure(registered.error()));
                return;
            }
            // Stored before done runs, so that done can unregister the key at once and the
            // simulator is told. With ref 3 and simulator number 41, the caller gets 3 and presses
            // arrive as 41.
            it->second.simRef = registered.value();
            it->second.answered = true;
            if (done) done(Registered::success(ref));
        });
}

void SimHotKeys::unregisterHotKey(HotKeyRef ref)
{
    const auto it = registrations_.find(ref);
    if (it == registrations_.end()) return;
    // With no number yet there is nothing to release; when the pending answer arrives, its handler
    // finds the entry gone and releases the number then.
    if (it->second.simRef != 0) unregisterOnSimulator(it->second.simRef);
    registrations_.erase(it);
}

// Takes the simulator's number, not the caller's ref. Sent on the same queue as the registrations,
// and its outcome is ignored.
void SimHotKeys::unregisterOnSimulator(HotKeyRef simRef)
{
    queue_->async([&channel = channel_, simRef] {
        (void)channel.call(QString::fromLatin1(hk::kUnregister),
                           {{QLatin1String(hk::kHotKey), static_cast<qint64>(simRef)}});
    });
}

void SimHotKeys::handlePress(HotKeyRef simRef)
{
    // The map is keyed by the caller's ref, so the simulator's number has to be searched for. A
    // press for a key no longer registered matches nothing and is dropped.
    for (const auto& [ref, registration] : registrations_) {
        if (registration.simRef != simRef) continue;
        Q_EMIT pressed(registration.id);
        // Leaving right after the signal matters: a slot may unregister the key, and the loop's
        // iterator would then be invalid.
        return;
    }
}

// Asks the new simulator for the known keys again while callers keep their refs: ref 3 goes from
// 41 to 0, then perhaps to 7. Until the answer is in, presses of that key find no match.
void SimHotKeys::reregister()
{
    // A registration whose first answer is still on its way is made on the new simulator by that request.
    struct Again {
        HotKeyRef ref;
        MacKeyCombo combo;
        HotKeyId id;
    };
    std::vector<Again> again;
    for (auto& [ref, registration] : registrations_) {
        if (!registration.answered) continue;
        registration.simRef = 0; // the old simulator's number means nothing on the new one
        again.push_back({ref, registration.combo, registration.id});
    }
    if (again.empty()) return;
    runThenDeliver(
        *queue_, scheduler_, this,
        [&channel = channel_, again] {
            // Works on the copied list, because registrations_ belongs to the main thread and this
            // runs on the queue.
            std::vector<std::pair<HotKeyRef, Registered>> answers;
            for (const Again& one : again)
                answers.emplace_back(one.ref, registerOnSimulator(channel, one.combo, one.id));
            return answers;
        },
        [this](const std::vector<std::pair<HotKeyRef, Registered>>& answers) {
            for (const auto& [ref, registered] : answers) {
                const auto it = registrations_.find(ref);
                if (it == registrations_.end()) {
                    // Unregistered during the wait, when its number was 0 and no release could be
                    // sent, so the new number is released here.
                    if (registered) unregisterOnSimulator(registered.value());
                    continue;
                }
                // A key refused this time stays registered with 0 and done is not called again. As
                // answered is still true, the next reattach asks for it once more.
                it->second.simRef = registered ? registered.value() : 0;
            }
        });
}

} // namespace platform
