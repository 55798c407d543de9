#pragma once

#include "ui/whatsnew/WhatsNewModel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

namespace whatsnew {

class FloatingPanelWindow;
class WhatsNewView;

// The one What's New window: show() opens a sheet for a version, replacing a window still open (whose action then
// never runs); closing the window, by its title bar or by the sheet's "Continue", runs the action handed to show()
// exactly once, after the manager has forgotten the window, so the action may open another. Floating, centred,
// 480 points wide and 400 + 70 per visible item high, within 610…760. Main thread.
class WhatsNewWindowManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 610;
    static constexpr int kMaximumHeight = 760;

    explicit WhatsNewWindowManager(QObject* parent = nullptr);
    ~WhatsNewWindowManager() override;

    // The sheet's height for `visibleItemCount` items, extra sections included.
    static int windowHeight(int visibleItemCount);

    void show(const WhatsNewVersion& version, std::function<void()> onDismiss);

    // The window open now, or null.
    FloatingPanelWindow* window() const;
    WhatsNewView* view() const;
    bool hasDismissCallback() const { return static_cast<bool>(onDismiss_); }

private:
    void handleWindowClose(FloatingPanelWindow* window);

    QPointer<FloatingPanelWindow> window_;
    std::function<void()> onDismiss_;
};

} // namespace whatsnew
