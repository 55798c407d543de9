#include "platform/NotificationCenter.h"

#include <algorithm>
#include <cstdint>

namespace platform {

struct NotificationCenter::Observer {
    std::uint64_t id = 0;
    QString name;
    const void* object = nullptr;
    Handler handler;
    bool removed = false;
};

struct NotificationCenter::Shared {
    std::vector<std::shared_ptr<Observer>> observers; // in the order added
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id)
    {
        const auto it = std::find_if(observers.begin(), observers.end(), [id](const auto& o) { return o->id == id; });
        if (it == observers.end()) return;
        // A delivery in progress holds its own list; the flag tells it to skip this observer.
        (*it)->removed = true;
        observers.erase(it);
    }
};

NotificationCenter::NotificationCenter() : shared_(std::make_shared<Shared>()) {}

NotificationCenter::~NotificationCenter()
{
    // A handler that destroys the centre mid-delivery stops the rest of that delivery.
    for (const auto& observer : shared_->observers)
        observer->removed = true;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* object, Handler handler)
{
    auto observer = std::make_shared<Observer>();
    observer->id = shared_->nextId++;
    observer->name = name;
    observer->object = object;
    observer->handler = std::move(handler);
    const std::uint64_t id = observer->id;
    shared_->observers.push_back(std::move(observer));

    // Weak: a token that outlives the centre has nothing left to remove.
    return ObserverToken([weak = std::weak_ptr<Shared>(shared_), id] {
        if (const auto shared = weak.lock()) shared->remove(id);
    });
}

bool NotificationCenter::isObserved(const QString& name) const
{
    return std::any_of(shared_->observers.begin(), shared_->observers.end(),
                       [&name](const auto& observer) { return observer->name == name && !observer->object; });
}

void NotificationCenter::post(const QString& name, const void* object, Value::Dictionary userInfo)
{
    const Notification notification{name, object, std::move(userInfo)};
    // A copy, so observers added during delivery wait for the next post and the
    // handlers stay alive while they run even if their token goes away.
    const auto observers = shared_->observers;
    for (const auto& observer : observers) {
        if (observer->removed || observer->name != name) continue;
        if (observer->object && observer->object != object) continue;
        if (observer->handler) observer->handler(notification);
    }
}

} // namespace platform
