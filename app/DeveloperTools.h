#pragma once

#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QWidget;
namespace devices {
class GATTDiagnostic;
class MenuBarDevicePinsManager;
} // namespace devices
namespace battery {
class AlertManager;
class BatteryService;
class SoundPlayer;
class SoundRegistry;
} // namespace battery
namespace foundation {
class LogManager;
} // namespace foundation
namespace whatsnew {
struct WhatsNewVersion;
} // namespace whatsnew
namespace platform {
class SerialQueue;
class UserDefaults;
} // namespace platform
namespace dropdown {
struct DropdownEnvironment;
} // namespace dropdown

namespace app {

class AlertPresentation;
class ProcessServices;

// The developer state that outlives a launch: the desktop-Mac simulation, the Intel notice of the iPhone page, the
// test alert delay and the pins of mock devices. A build with the tools keeps it and logs what is active; a build
// without removes whatever an earlier developer build left, with one log line, so no hidden fake survives.
// Returns the names of what it found (for the log line and tests).
QStringList handleLeftoverDeveloperState(bool toolsBuiltIn, platform::UserDefaults& defaults,
                                         devices::MenuBarDevicePinsManager& pins, foundation::LogManager& log);

// The items the What's New preview reports for a sheet: those of its head release for this build, which the sheet
// lists; the older releases folded into it do not count.
int whatsNewPreviewItemCount(const whatsnew::WhatsNewVersion& sheet);

// The shell's side of the developer tools: what they reach, and the factory of the dropdown's section. In a build
// without the tools it holds nothing and the factory stays empty. Main thread; every reference outlives it.
class DeveloperTools final {
public:
    struct Services {
        dropdown::DropdownEnvironment& dropdown;
        battery::AlertManager& alerts;
        battery::SoundRegistry& sounds;
        battery::SoundPlayer& player;
        devices::MenuBarDevicePinsManager& pins;
        devices::GATTDiagnostic* gattDiagnostic;
        // Where the test toasts and notifications go; asked each time (the shell may swap it).
        std::function<AlertPresentation*()> presentation;
        // The shell's flows the onboarding and content cards replay; empty ones log that they are not wired.
        std::function<void()> showWelcomeGuide = {};
        std::function<void(bool completed)> setOnboardingCompleted = {};
        std::function<void()> presentMenuBarHelpCard = {};
        std::function<void()> forgetAdminAuthorization = {};
        // Runs the Watch relay probe; it is given a queue of the tools' own.
        std::function<void(platform::SerialQueue& queue)> probeAppleWatch = {};
        // What the data cards reach: the energy history, the report window, the event and analytics services, the
        // relaunch; null leaves those tools unwired.
        ProcessServices* process = nullptr;
        battery::BatteryService* battery = nullptr;
    };

    explicit DeveloperTools(Services services);
    ~DeveloperTools();
    DeveloperTools(const DeveloperTools&) = delete;
    DeveloperTools& operator=(const DeveloperTools&) = delete;

    // Builds the section under a parent; empty without the tools.
    std::function<QWidget*(QWidget* parent)> sectionFactory();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace app
