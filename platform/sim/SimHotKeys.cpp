#include "platform/sim/SimHotKeys.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QPointer>

namespace platform {

namespace hk = simproto::hotkeys;

SimHotKeys::SimHotKeys(SimChannel& channel, Scheduler& scheduler, QObject* parent) : HotKeys(parent), channel_(channel)
{
    // Events arrive on the channel's thread; the QPointer is checked on the main thread, where this object goes.
    QPointer<SimHotKeys> self(this);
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

Result<HotKeyRef, HotKeyError> SimHotKeys::registerOnSimulator(const MacKeyCombo& combo, HotKeyId id)
{
    using R = Result<HotKeyRef, HotKeyError>;
    const auto reply = channel_.call(QString::fromLatin1(hk::kRegister),
                                     {{QLatin1String(hk::kKeyCode), combo.keyCode},
                                      {QLatin1String(hk::kModifiers), static_cast<qint64>(combo.carbonModifiers)},
                                      {QLatin1String(hk::kSignature), static_cast<qint64>(id.signature)},
                                      {QLatin1String(hk::kNumber), static_cast<qint64>(id.number)}});
    if (!reply) return R::failure(HotKeyError::unavailable);
    const QJsonObject result = reply.value().toObject();
    const qint64 ref = result.value(QLatin1String(hk::kHotKey)).toInteger();
    if (ref > 0) return R::success(static_cast<HotKeyRef>(ref));
    const int status = result.value(QLatin1String(hk::kStatus)).toInt();
    if (status == hotKeyStatus(HotKeyError::taken)) return R::failure(HotKeyError::taken);
    if (status == hotKeyStatus(HotKeyError::invalid)) return R::failure(HotKeyError::invalid);
    return R::failure(HotKeyError::unavailable);
}

Result<HotKeyRef, HotKeyError> SimHotKeys::registerHotKey(const MacKeyCombo& combo, HotKeyId id)
{
    const auto registered = registerOnSimulator(combo, id);
    if (!registered) return registered;
    const HotKeyRef ref = nextRef_++;
    registrations_[ref] = {combo, id, registered.value()};
    return Result<HotKeyRef, HotKeyError>::success(ref);
}

void SimHotKeys::unregisterHotKey(HotKeyRef ref)
{
    const auto it = registrations_.find(ref);
    if (it == registrations_.end()) return;
    if (it->second.simRef != 0)
        (void)channel_.call(QString::fromLatin1(hk::kUnregister),
                            {{QLatin1String(hk::kHotKey), static_cast<qint64>(it->second.simRef)}});
    registrations_.erase(it);
}

void SimHotKeys::handlePress(HotKeyRef simRef)
{
    for (const auto& [ref, registration] : registrations_) {
        if (registration.simRef != simRef) continue;
        Q_EMIT pressed(registration.id);
        return;
    }
}

void SimHotKeys::reregister()
{
    for (auto& [ref, registration] : registrations_) {
        const auto again = registerOnSimulator(registration.combo, registration.id);
        registration.simRef = again ? again.value() : 0;
    }
}

} // namespace platform
