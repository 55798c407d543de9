#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

namespace settings {

class SettingsWindowView;

// The settings window that the shell opens from outside its settings scene (About at start-up, widget links, the
// developer tools): a window of its own hosting the settings content on About, 900 × 650 points, centred, not
// resizable, titled "Ambrel Settings". Callers set an open-once flag first, which the content applies when it comes
// on screen. Closing the window destroys it with its content (whose leaving hands the activation policy back); the
// next show builds afresh. It never looks for the scene's window, so both may be open at once.
// One per process; main thread only; the centre and the defaults must outlive it.
class StartupSettingsFallbackWindowManager final {
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 650;

    // The content for a new window, parented to it, on About. Without one the content is a bare view with no pages.
    using ViewFactory = std::function<SettingsWindowView*(QWidget* window)>;

    StartupSettingsFallbackWindowManager(platform::NotificationCenter& notifications, platform::UserDefaults& defaults);
    ~StartupSettingsFallbackWindowManager();
    StartupSettingsFallbackWindowManager(const StartupSettingsFallbackWindowManager&) = delete;
    StartupSettingsFallbackWindowManager& operator=(const StartupSettingsFallbackWindowManager&) = delete;

    void setViewFactory(ViewFactory factory) { factory_ = std::move(factory); }

    // A visible window comes to the front as it is, on its page; otherwise a new one is built and shown (one that
    // exists but is not visible is replaced).
    void show();
    // The open window, or null (before the first show and once it has closed).
    QWidget* window() const { return window_.data(); }

    static QString windowTitle();

private:
    platform::NotificationCenter& notifications_;
    platform::UserDefaults& defaults_;
    ViewFactory factory_;
    QPointer<QWidget> window_;
};

} // namespace settings
