#pragma once

#include "sim/MachineConfig.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

struct DisplayState {
    std::uint32_t id = 0;
    bool builtin = false;
    double brightness = 0.75; // 0…1
};

struct AppState {
    std::int64_t pid = 0;
    QString bundleIdentifier; // may be empty
    QString name;
    bool ignoresQuit = false; // a polite quit request is delivered but has no effect
    bool terminated = false;
    // The application's bundle on disk ("/Applications/Ice.app"); may be empty.
    QString bundlePath;
};

// The system facts the app reads besides the power hardware: the OS version,
// kernel values by name, Low Power Mode, the displays with their brightness, and
// the running applications.
class SystemModel {
public:
    // Status of the display-services calls: 0 on success, else the graphics error for a bad argument.
    static constexpr std::int32_t kDisplayIllegalArgument = 1001;

    SystemModel();

    SystemConfig& config() { return config_; }
    const SystemConfig& config() const { return config_; }

    // "Version 15.2 (Build 24C101)"; the patch appears when it is not 0.
    QString versionString() const;
    // The sysctl value by name (text values with their terminating zero), or empty when unknown.
    // "kern.boottime" is a struct timeval: 8-byte seconds, 4-byte microseconds, 4 bytes of padding, host order.
    std::optional<QByteArray> sysctl(const QString& name) const;
    // The Mac has just started, as far as the kernel tells: the boot time becomes the wall clock's now.
    void reboot();

    std::vector<DisplayState>& displays() { return displays_; }
    const std::vector<DisplayState>& displays() const { return displays_; }
    bool displayLibraryMissing() const { return displayLibraryMissing_; }
    void setDisplayLibraryMissing(bool missing) { displayLibraryMissing_ = missing; }
    std::int32_t brightness(std::uint32_t display, double* brightness) const;
    // Values outside 0…1 are clamped; a value that is not a number is refused.
    std::int32_t setBrightness(std::uint32_t display, double brightness);

    std::vector<AppState>& apps() { return apps_; }
    const std::vector<AppState>& apps() const { return apps_; }
    std::vector<AppState> runningApps() const;
    bool terminate(std::int64_t pid);
    bool forceTerminate(std::int64_t pid);
    // True for a pid that has quit or never ran.
    bool isTerminated(std::int64_t pid) const;
    // The bundles opened through the workspace (openApplicationAtURL:), oldest first, the newest 50 kept.
    void recordOpenedApplication(const QString& bundlePath);
    const std::vector<QString>& openedApplications() const { return openedApplications_; }
    // The addresses opened through the workspace (openURL:), oldest first, the newest 50 kept.
    void recordOpenedURL(const QString& url);
    const std::vector<QString>& openedURLs() const { return openedURLs_; }
    // The files shown selected in Finder (activateFileViewerSelectingURLs:), oldest first, the newest 50 kept.
    void recordRevealedFile(const QString& path);
    const std::vector<QString>& revealedFiles() const { return revealedFiles_; }

    // The save panel: the place the next one answers with (none: it is cancelled), used up by that panel, and the
    // panels shown, oldest first, the newest 50 kept.
    struct ShownSavePanel {
        QString proposedName;
        QStringList allowedExtensions;
        bool operator==(const ShownSavePanel&) const = default;
    };
    void setNextSavePanelAnswer(std::optional<QString> path) { nextSavePanelAnswer_ = std::move(path); }
    const std::optional<QString>& nextSavePanelAnswer() const { return nextSavePanelAnswer_; }
    // Records the panel and hands out (and forgets) the answer set for it.
    std::optional<QString> runSavePanel(ShownSavePanel panel);
    const std::vector<ShownSavePanel>& shownSavePanels() const { return shownSavePanels_; }

private:
    AppState* findRunning(std::int64_t pid);

    SystemConfig config_;
    std::vector<DisplayState> displays_;
    bool displayLibraryMissing_ = false;
    std::vector<AppState> apps_;
    std::vector<QString> openedApplications_;
    std::vector<QString> openedURLs_;
    std::vector<QString> revealedFiles_;
    std::optional<QString> nextSavePanelAnswer_;
    std::vector<ShownSavePanel> shownSavePanels_;
};

} // namespace sim
