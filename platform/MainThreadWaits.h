#pragma once

#include <QtCore/QString>

#include <functional>

namespace platform {

// The main thread never waits for another thread or process once its event loop runs: a stopped simulator, a busy
// store or a slow child would freeze the menu bar. Every waiting call (a simulator round trip, SerialQueue::sync)
// reports itself here first; made on the main thread while it runs its loop, it is a fault, handed to the handler.
// Start-up before the loop may still do one bounded read.
//
// "Runs its loop" is a program's exec() (EventLoopScope around it) or a task a scheduler delivers on the main
// thread (the manual scheduler's advance() and runPending() stand for the loop in tests).
namespace mainthreadwaits {

// Reports a waiting call named what. Does nothing off the main thread, before the loop, or with the check off.
void noteWaitingCall(const char* what);

// True when the check would report a waiting call made here and now.
bool waitingIsAFault();

// What a fault does: by default logs it and aborts (a build with the check on exists to find these). Tests install
// one that fails the running test. An empty handler restores the default. Returns the previous handler.
using Handler = std::function<void(const QString& what)>;
Handler setHandler(Handler handler);

// Marks the main thread as running its event loop while it lives (nests). Only on the main thread.
class [[nodiscard]] EventLoopScope {
public:
    EventLoopScope();
    ~EventLoopScope();
    EventLoopScope(const EventLoopScope&) = delete;
    EventLoopScope& operator=(const EventLoopScope&) = delete;

private:
    bool counted_;
};

} // namespace mainthreadwaits
} // namespace platform
