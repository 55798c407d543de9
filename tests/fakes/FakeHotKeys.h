#pragma once

#include "platform/HotKeys.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>

#include <map>
#include <optional>
#include <vector>

// Global hot keys in tests: registrations are kept by ref, combinations can be made taken (or the whole service
// unsupported), and press() delivers a press of a registered combination as the system would. A registration is
// held at once and answered through the scheduler, as the interface promises (never inside the call).
class FakeHotKeys final : public platform::HotKeys {
public:
    struct Registration {
        platform::MacKeyCombo combo;
        platform::HotKeyId id;
    };

    // scheduler must outlive this object.
    explicit FakeHotKeys(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    // Interface: platform::HotKeys
    void registerHotKey(const platform::MacKeyCombo& combo, platform::HotKeyId id, RegisterDone done) override
    {
        scheduler_.post([self = QPointer<FakeHotKeys>(this), answer = answerFor(combo, id), done = std::move(done)] {
            if (self && done) done(answer);
        });
    }
    void unregisterHotKey(platform::HotKeyRef ref) override
    {
        ++unregisterCalls_;
        registrations_.erase(ref);
    }

    // Presses a combination: emits pressed() when it is registered; true then.
    bool press(const platform::MacKeyCombo& combo)
    {
        for (const auto& [ref, r] : registrations_) {
            if (!(r.combo == combo)) continue;
            Q_EMIT pressed(r.id);
            return true;
        }
        return false;
    }

    void take(const platform::MacKeyCombo& combo) { taken_.push_back(combo); }
    void failEveryRegistration(std::optional<platform::HotKeyError> error) { failWith_ = error; }

    // The one registration held, if exactly one is.
    std::optional<Registration> only() const
    {
        if (registrations_.size() != 1) return std::nullopt;
        return registrations_.begin()->second;
    }
    std::size_t registeredCount() const { return registrations_.size(); }
    int registerCalls() const { return registerCalls_; }
    int unregisterCalls() const { return unregisterCalls_; }

private:
    platform::Result<platform::HotKeyRef, platform::HotKeyError> answerFor(const platform::MacKeyCombo& combo,
                                                                           platform::HotKeyId id)
    {
        using R = platform::Result<platform::HotKeyRef, platform::HotKeyError>;
        ++registerCalls_;
        if (failWith_) return R::failure(*failWith_);
        for (const auto& t : taken_)
            if (t == combo) return R::failure(platform::HotKeyError::taken);
        const platform::HotKeyRef ref = nextRef_++;
        registrations_[ref] = {combo, id};
        return R::success(ref);
    }

    platform::Scheduler& scheduler_;
    std::map<platform::HotKeyRef, Registration> registrations_;
    std::vector<platform::MacKeyCombo> taken_;
    std::optional<platform::HotKeyError> failWith_;
    platform::HotKeyRef nextRef_ = 1;
    int registerCalls_ = 0;
    int unregisterCalls_ = 0;
};
