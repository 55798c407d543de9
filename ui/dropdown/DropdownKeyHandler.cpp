/*
 * Turns key presses seen anywhere in the application into dropdown actions. While installed,
 * DropdownKeyMonitor filters the application's events, takes a fresh picture of the key window for
 * each new press and passes both to handleKeyDown(), whose answer decides whether the press is
 * swallowed. handleKeyDown() keeps no state; the monitor remembers just the last consumed key,
 * which is how held keys are answered without acting again.
 */
#include "ui/dropdown/DropdownKeyHandler.h"

#include "foundation/KeyboardShortcut.h"
#include "platform/NotificationCenter.h"
#include "ui/dropdown/DropdownEnvironment.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

using namespace kit;
using namespace foundation;

namespace dropdown {

KeyWindowInfo currentKeyWindow()
{
    QWidget* window = QApplication::activePopupWidget();
    if (!window) window = QApplication::activeWindow();
    if (!window) return {};

    const Qt::WindowType type = window->windowType();
    const QWidget* focus = window->focusWidget();
    // qobject_cast of a null pointer gives null, so a window without a focus widget counts as
    // taking no text.
    const bool takesText = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
                           qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
    return KeyWindowInfo{true, type == Qt::Popup || type == Qt::Tool,
                         QString::fromLatin1(window->metaObject()->className()), takesText};
}

bool handleKeyDown(const MacKeyEvent& event, const KeyWindowInfo& keyWindow, DropdownEnvironment& env)
{
    return handleKeyDown(event, keyWindow, env.actions, env.notifications);
}

bool handleKeyDown(const MacKeyEvent& event, const KeyWindowInfo& keyWindow, const DropdownActions& actions,
                   platform::NotificationCenter& notifications)
{
    // Typing wins over every shortcut, command-comma included.
    if (keyWindow.exists && keyWindow.firstResponderIsTextView) return false;

    // Modifiers outside the mask are dropped, and what is left must match exactly: command plus
    // another modifier of the mask is not command-comma.
    const std::uint64_t flags = event.modifierFlags & kShortcutModifierMask;
    if (flags == kCommandModifier && event.charactersIgnoringModifiers == u",") {
        // Close before open: closeKeyWindow acts on whichever window is key, so after an open it
        // could hit the settings window. Without a key window the settings still open.
        if (keyWindow.exists && actions.closeKeyWindow) actions.closeKeyWindow();
        if (actions.openSettingsWindow) actions.openSettingsWindow();
        return true;
    }

    // The single keys act only in the panel, not in the settings window that may be key meanwhile.
    if (!keyWindow.exists) return false;
    if (!keyWindow.isPanel && !keyWindow.className.contains(u"MenuBarExtra")) return false;

    for (const ShortcutAction action : allShortcutActions()) {
        // Skipped, so this action's keys alone are not consumed here.
        if (action == ShortcutAction::openDropdown) continue;
        // Asked at every press, so a change in the settings applies at once.
        const std::optional<AmbrelShortcut> shortcut =
            actions.shortcut ? actions.shortcut(action) : std::optional(defaultShortcut(action));
        // With a provider, none means the user cleared the shortcut; it does not fall back to the
        // default.
        if (!shortcut) continue;
        if (event.keyCode == shortcut->keyCode && flags == shortcut->modifiers) {
            // The press is consumed even when the action has no notification name.
            if (const std::optional<QString> name = shortcutNotificationName(action)) notifications.post(*name);
            return true;
        }
    }
    return false;
}

DropdownKeyMonitor::DropdownKeyMonitor(DropdownEnvironment& env, QObject* parent)
    : DropdownKeyMonitor(env.actions, env.notifications, currentKeyWindow, parent)
{
}

DropdownKeyMonitor::DropdownKeyMonitor(const DropdownActions& actions, platform::NotificationCenter& notifications,
                                       std::function<KeyWindowInfo()> keyWindow, QObject* parent)
    : QObject(parent), actions_(actions), notifications_(notifications), keyWindow_(std::move(keyWindow))
{
}

DropdownKeyMonitor::~DropdownKeyMonitor()
{
    remove();
}

void DropdownKeyMonitor::install()
{
    // Without an application object installed_ stays false, so a later call can still install.
    if (installed_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
    consumedKey_.reset();
}

void DropdownKeyMonitor::remove()
{
    if (!installed_) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
    consumedKey_.reset();
}

bool DropdownKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // Qt shows a press to the application's filters once for the window and again for each widget it propagates
    // to; a consumed press stops at the first, and a passed one is answered the same (effect-free) way each time.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);

    const auto* key = static_cast<const QKeyEvent*>(event);
    // An empty consumedKey_ equals no key, so the repeat passes. Releases don't clear it; the next
    // fresh press overwrites or resets it.
    if (key->isAutoRepeat()) return consumedKey_ == key->key();

    const KeyWindowInfo window = keyWindow_ ? keyWindow_() : KeyWindowInfo{};
    if (handleKeyDown(macKeyEvent(*key), window, actions_, notifications_)) {
        consumedKey_ = key->key();
        return true;
    }
    consumedKey_.reset();
    return false;
}

} // namespace dropdown
