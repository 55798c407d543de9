#pragma once

#include "ui/kit/MacKeyEvent.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace platform {
class NotificationCenter;
}

namespace dropdown {

struct DropdownActions;
struct DropdownEnvironment;

// The application's key window as the key handler sees it.
struct KeyWindowInfo {
    bool exists = false;
    // A panel window (Qt::Popup or Qt::Tool), as the dropdown's host is.
    bool isPanel = false;
    // The window's C++ class name.
    QString className;
    // The focus widget takes text: a line edit, a text edit or a spin box.
    bool firstResponderIsTextView = false;
};

// The active popup if there is one, else the active window. Main thread.
KeyWindowInfo currentKeyWindow();

// The dropdown's decision for one key press: command-comma closes the key window and opens the settings window;
// inside the panel the four menu shortcuts post their notifications on env.notifications. Keys typed into a text
// field are left alone, command-comma included. True when the key is consumed. A false answer has no effect, so
// asking twice about the same press is harmless. Main thread.
bool handleKeyDown(const kit::MacKeyEvent& event, const KeyWindowInfo& keyWindow, DropdownEnvironment& env);
// The same over the two pieces of the environment it reads.
bool handleKeyDown(const kit::MacKeyEvent& event, const KeyWindowInfo& keyWindow, const DropdownActions& actions,
                   platform::NotificationCenter& notifications);

// The dropdown's key monitor while it is open: an application-wide filter that hands each key press to
// handleKeyDown and swallows the press when it is consumed. Releases always pass; an auto-repeat press of a
// consumed key is swallowed without acting again, other auto-repeats pass. Installing an installed monitor, or
// removing a removed one, does nothing. Main thread; what it is given outlives it (actions are read at each press).
class DropdownKeyMonitor : public QObject {
    Q_OBJECT
public:
    explicit DropdownKeyMonitor(DropdownEnvironment& env, QObject* parent = nullptr);
    DropdownKeyMonitor(const DropdownActions& actions, platform::NotificationCenter& notifications,
                       std::function<KeyWindowInfo()> keyWindow = currentKeyWindow, QObject* parent = nullptr);
    ~DropdownKeyMonitor() override;

    void install();
    void remove();
    bool isInstalled() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const DropdownActions& actions_;
    platform::NotificationCenter& notifications_;
    std::function<KeyWindowInfo()> keyWindow_;
    bool installed_ = false;
    // The Qt key of the last press that was consumed, so its auto-repeats are swallowed too.
    std::optional<int> consumedKey_;
};

} // namespace dropdown
