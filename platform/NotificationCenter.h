#pragma once

#include "platform/Value.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Posted by the application shell on the in-process centre, object nil, each time the application becomes
// active (NSApplicationDidBecomeActiveNotification's stand-in).
inline constexpr const char* kApplicationDidBecomeActiveNotification = "NSApplicationDidBecomeActiveNotification";

struct Notification {
    QString name;
    const void* object = nullptr; // the sender, compared by identity; may be null
    Value::Dictionary userInfo;
};

// Removes its observer when destroyed. Move-only.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remove) : remove_(std::move(remove)) {}
    ObserverToken(ObserverToken&& other) noexcept : remove_(std::exchange(other.remove_, {})) {}
    ObserverToken& operator=(ObserverToken&& other) noexcept
    {
        if (this != &other) {
            reset();
            remove_ = std::exchange(other.remove_, {});
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset()
    {
        if (auto r = std::exchange(remove_, {})) r();
    }
    bool isActive() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

// The in-process notification centre. Delivery is synchronous, inside post(), in
// the order observers were added. Main thread only. An observer removed during a
// delivery is not called afterwards; one added during a delivery waits for the next post.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // object == nullptr observes the name from any sender.
    [[nodiscard]] ObserverToken addObserver(const QString& name, const void* object, Handler handler);
    void post(const QString& name, const void* object = nullptr, Value::Dictionary userInfo = {});
    // Whether a post of name (from any sender) would reach anyone now.
    bool isObserved(const QString& name) const;

private:
    struct Observer;
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace platform
