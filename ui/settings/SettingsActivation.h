#pragma once

namespace platform {
class ApplicationActivation;
}
namespace foundation {
class LogManager;
} // namespace foundation

namespace settings {

// Keeps the application regular (a Dock icon, a menu) while any settings view it is handed to is on screen, and
// accessory again once the last one goes. The owner of those views keeps it (the settings scene), so windows made
// apart share one count without a global one. Main thread only; activation must outlive it.
class SettingsActivation {
public:
    explicit SettingsActivation(platform::ApplicationActivation& activation, foundation::LogManager* log = nullptr)
        : activation_(activation), log_(log)
    {
    }
    SettingsActivation(const SettingsActivation&) = delete;
    SettingsActivation& operator=(const SettingsActivation&) = delete;

    void viewAppeared();
    void viewDisappeared();
    int viewsOnScreen() const { return onScreen_; }

private:
    platform::ApplicationActivation& activation_;
    foundation::LogManager* log_;
    int onScreen_ = 0;
};

} // namespace settings
