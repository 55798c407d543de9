#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// The settings window that the shell opens on a page when no settings window is visible: 900 × 650
// points, centred, titled "Ambrel Settings", kept (not destroyed) when closed. One per process; main
// thread only; the centre and the defaults must outlive it.
class StartupSettingsFallbackWindowManager final {
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 650;

    StartupSettingsFallbackWindowManager(platform::NotificationCenter& notifications, platform::UserDefaults& defaults);
    ~StartupSettingsFallbackWindowManager();
    StartupSettingsFallbackWindowManager(const StartupSettingsFallbackWindowManager&) = delete;
    StartupSettingsFallbackWindowManager& operator=(const StartupSettingsFallbackWindowManager&) = delete;

    // Brings the window to the front, creating it on first use.
    void show();
    QWidget* window() const { return window_.data(); }

    static QString windowTitle();

private:
    platform::NotificationCenter& notifications_;
    platform::UserDefaults& defaults_;
    QPointer<QWidget> window_;
};
