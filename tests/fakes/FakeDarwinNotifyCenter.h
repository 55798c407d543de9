#pragma once

#include "platform/DarwinNotifyCenter.h"

#include <QtCore/QStringList>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

// Darwin notices within the test: records every post and, when deliver() is called, runs the observers of a name on
// the calling thread (standing in for the receive thread). Any thread.
class FakeDarwinNotifyCenter final : public platform::DarwinNotifyCenter {
public:
    // Interface: DarwinNotifyCenter
    void post(const QString& name) override
    {
        std::lock_guard lock(mutex_);
        posts_.append(name);
    }
    Token addObserver(const QString& name, Callback callback) override
    {
        std::lock_guard lock(mutex_);
        const Token token = next_++;
        observers_.emplace(token, std::make_pair(name, std::move(callback)));
        return token;
    }
    void removeObserver(Token token) override
    {
        std::lock_guard lock(mutex_);
        observers_.erase(token);
    }

    // As a post of name from some process: runs its observers here.
    void deliver(const QString& name)
    {
        std::vector<Callback> callbacks;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [token, observer] : observers_)
                if (observer.first == name) callbacks.push_back(observer.second);
        }
        for (const auto& callback : callbacks)
            callback();
    }

    QStringList posts() const
    {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    int observerCount(const QString& name) const
    {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const auto& [token, observer] : observers_)
            count += observer.first == name ? 1 : 0;
        return count;
    }

private:
    mutable std::mutex mutex_;
    QStringList posts_;
    std::map<Token, std::pair<QString, Callback>> observers_;
    Token next_ = 1;
};
