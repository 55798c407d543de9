#pragma once

#include <QtCore/QObject>

#include <initializer_list>

class QSocketNotifier;

namespace app {

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so the program
// can quit through its normal shutdown path instead of dying mid-write.
// The handler only writes one byte to a pipe (async-signal-safe); the notifier
// reads it on the event loop. One instance per process.
class UnixSignalWatcher final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace app
