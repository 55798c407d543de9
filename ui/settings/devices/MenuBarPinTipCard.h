#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace devicespage {

// The one-time tip shown at a device row's pin button after the first pin: where the device's battery now shows,
// with "Menu Bar Settings" and "Got it". 280 pt wide, as tall as its text needs; no background of its own (the
// popover gives it one). It calls only the action of the button pressed. Main thread only.
class MenuBarPinTipCard final : public QWidget {
    Q_OBJECT
public:
    MenuBarPinTipCard(const QString& deviceName, std::function<void()> onOpenMenuBarSettings,
                      std::function<void()> onDismiss, QWidget* parent = nullptr);

    QLabel* body() const { return body_; }
    QAbstractButton* menuBarSettingsButton() const { return menuBarSettings_; }
    QAbstractButton* gotItButton() const { return gotIt_; }

private:
    QLabel* body_ = nullptr;
    QAbstractButton* menuBarSettings_ = nullptr;
    QAbstractButton* gotIt_ = nullptr;
};

} // namespace devicespage
