#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QWindow>

#include <functional>

namespace app {

// Tells whether the app rests: no window of it is shown but the menu bar's. At rest the main thread only wakes for
// the timers and the workers' results, and holding it to the workers' core then makes each hand-over a switch on
// one core instead of a wake of an idle one (see keepThreadWithWorkers); as soon as a window shows (the dropdown,
// settings, an alert's overlay) or the user presses a button or a key, it runs anywhere again, so nothing a user
// waits for shares a core with the reads. Watches the windows' shows and hides and the presses through an
// application-wide event filter. Main thread only.
class RestingMainThread final : public QObject {
public:
    // resting(true) when the app comes to rest, resting(false) when a window shows; the first call comes from start().
    explicit RestingMainThread(std::function<void(bool)> resting);
    ~RestingMainThread() override;
    RestingMainThread(const RestingMainThread&) = delete;
    RestingMainThread& operator=(const RestingMainThread&) = delete;

    // The menu bar's own window, whose showing leaves the app at rest. Null for a bar drawn out of the process.
    void setMenuBarWindow(QWindow* window) { menuBar_ = window; }
    // Begins the watch with what is shown now; before it, resting is never called.
    void start();
    bool isResting() const { return resting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool counts(const QWindow* window) const { return window && window->isTopLevel() && window != menuBar_; }
    void update();
    void postUpdate();
    void tell(bool resting);

    std::function<void(bool)> report_;
    QPointer<QWindow> menuBar_;
    bool started_ = false;
    bool resting_ = false;
    bool updatePosted_ = false;
    bool reported_ = false;
};

} // namespace app
