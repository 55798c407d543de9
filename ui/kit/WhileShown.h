#pragma once

#include "platform/NotificationCenter.h"

#include <QtCore/QObject>

#include <functional>
#include <vector>

class QWidget;

namespace kit {

// The subscriptions a view holds only while it is shown. At the view's show event each one is made and `catchUp`
// runs once, so what changed meanwhile is on screen before the first frame; at its hide event every one is let go.
// A view kept in a closed window so does no work for publishes nobody can see. A view shown when this is made is
// subscribed at once (without a catch-up: it has just rendered). Owned by the view it watches; main thread.
class WhileShown final : public QObject {
    Q_OBJECT
public:
    using Subscribe = std::function<platform::ObserverToken()>;

    WhileShown(QWidget* view, std::function<void()> catchUp);
    ~WhileShown() override;

    // A subscription the view holds while shown; `subscribe` makes it and hands back what ends it.
    void add(Subscribe subscribe);
    // A Qt signal connection, scoped to the view.
    template <typename Sender, typename Signal, typename Slot>
    void connect(const Sender* sender, Signal signal, Slot slot)
    {
        add([this, sender, signal, slot] {
            const QMetaObject::Connection connection = QObject::connect(sender, signal, parent(), slot);
            return platform::ObserverToken([connection] { QObject::disconnect(connection); });
        });
    }

    bool isSubscribed() const { return subscribed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void subscribe();
    void unsubscribe();

    std::function<void()> catchUp_;
    std::vector<Subscribe> subscriptions_;
    std::vector<platform::ObserverToken> held_;
    bool subscribed_ = false;
};

} // namespace kit
