#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// The settings window scene: one window with the identifier "settings", titled "Ambrel Settings",
// created when first opened and reused afterwards. Main thread only; the centre and the defaults must
// outlive it.
class SettingsScene final {
public:
    static constexpr const char* kIdentifier = "settings";

    // operatingSystemMajor: the Mac's major version, which picks the default size.
    SettingsScene(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                  int operatingSystemMajor);
    ~SettingsScene();
    SettingsScene(const SettingsScene&) = delete;
    SettingsScene& operator=(const SettingsScene&) = delete;

    // 930 × 650 points from macOS 26 on, 900 × 650 before.
    static QSize defaultSize(int operatingSystemMajor);
    static QString windowTitle();

    // Opens the window (or brings it to the front).
    void open();
    QWidget* window() const { return window_.data(); }

private:
    platform::NotificationCenter& notifications_;
    platform::UserDefaults& defaults_;
    int operatingSystemMajor_;
    QPointer<QWidget> window_;
};
