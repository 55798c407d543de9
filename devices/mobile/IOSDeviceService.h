#pragma once

#include "devices/mobile/IOSDevice.h"
#include "platform/Scheduler.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class SerialQueue;
}

namespace devices {

// The connected iPhones and iPads with their details and batteries, read through the lockdown shim or the
// libimobiledevice tools, for the settings window's iPhone & iPad page. Polls every 3 s; reads details only when the
// devices changed, the last read is over 30 s old or a device has no battery. Fields are read and written on the main
// thread; listings and reads run in one background task per refresh.
//
// A tool run is cut off after a time limit (20 s), and a tool that could not start or was cut off is named in
// lastError until a later refresh ends without such a fault; the next poll runs as usual. Standard error of the tools
// goes to the null device. UDIDs that are not [0-9A-Za-z-]+, or begin with "-", are dropped from every listing, so
// nothing a device reports is ever read by a tool as an option.
class IOSDeviceService final : public QObject {
    Q_OBJECT
public:
    static constexpr platform::Duration kPollInterval{3000};
    // An age over this is stale; exactly this is not.
    static constexpr platform::Duration kDetailAgeLimit{30000};
    static constexpr platform::Duration kToolTimeLimit{20000};

    // Where the tools are looked for, in order: on a Mac "/opt/homebrew/bin/" then "/usr/local/bin/". Each folder ends
    // in "/"; a tool's path is the folder followed by its name.
    struct Environment {
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        QStringList toolFolders;
        // How long one tool run may take before it is killed.
        platform::Duration toolTimeLimit = kToolTimeLimit;
    };
    using Listing = std::vector<std::pair<QString, IOSDevice::Connection>>;

    // What the tool helpers need: where to look, how long a run may take, and the faults of the runs made with it.
    struct Tools {
        QStringList folders;
        platform::Duration timeLimit = kToolTimeLimit;
        // One text per run that could not start or was cut off, in order, naming the tool:
        // "idevice_id did not answer within 20 s and was stopped", "ideviceinfo could not be started".
        QStringList faults;
    };

    // How a battery read went: the battery, the pairing state it saw and the reader's detail text.
    struct BatteryRead {
        std::optional<IOSBattery> battery;
        IOSPairingState pairing;
        std::optional<QString> detail;
        bool operator==(const BatteryRead&) const = default;
    };

    explicit IOSDeviceService(Environment environment, QObject* parent = nullptr);
    // A refresh still running finishes on its queue; its results are dropped.
    ~IOSDeviceService() override;

    const std::vector<IOSDevice>& devices() const { return devices_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    bool toolsAvailable() const { return toolsAvailable_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool connecting() const { return connecting_; }

    // Starts a refresh unless one runs. Main thread.
    void refresh();

    // The steps of a refresh that run on the main thread. needsDetailRead empties the list on an empty listing and
    // says whether the listed devices' details must be read; applyDetails publishes a read's devices and logs them.
    bool needsDetailRead(const Listing& listing);
    void applyDetails(const std::vector<IOSDevice>& devices);
    // Logs the raw battery keys of each device whose health or temperature is unusable, once per device and run.
    void logCapacityDumps(const std::vector<IOSDevice>& devices);

    // --- tools and listing: stateless, any thread, blocking while a tool runs ---

    // The first folder holding an executable regular file of that name; looked up afresh on every call.
    static std::optional<QString> findTool(const QStringList& folders, const QString& name);
    // Standard output as UTF-8 text; none when the tool did not start, was cut off or printed invalid UTF-8.
    static std::optional<QString> runTool(Tools& tools, const QString& path, const QStringList& arguments);
    // The non-empty lines of runTool's text, blanks and tabs trimmed.
    static QStringList runToolLines(Tools& tools, const QString& path, const QStringList& arguments);
    // A tool's standard output as text; none when it is not valid UTF-8.
    static std::optional<QString> decodeToolOutput(const QByteArray& bytes);
    // The lines of a text split at "\n", each trimmed of blanks and tabs (not of other line breaks), empty ones left
    // out.
    static QStringList toolLines(const QString& text);
    // Through the shim when it is usable, else through idevice_id: USB devices first, then network devices not on
    // USB.
    static Listing listDevices(Tools& tools);
    static Listing listShimDevices();
    // The shim's device-list text: one line per device, UDID then "\t" and "WiFi" for a network link.
    static Listing parseShimDeviceList(const QString& text);
    // idevice_id's "-l" and "-n" lines as one listing.
    static Listing mergeToolListing(const QStringList& usbLines, const QStringList& networkLines);
    // [0-9A-Za-z-]+, not beginning with "-".
    static bool isSafeUdid(const QString& udid);

    // --- device details: stateless, any thread, blocking ---

    // Never fails: a device that cannot be read is a placeholder entry carrying its pairing state. now is the moment
    // of the reading, for the battery's age.
    static IOSDevice readDevice(Tools& tools, const QString& udid, IOSDevice::Connection connection,
                                const QDateTime& now);
    static BatteryRead readBattery(Tools& tools, const QString& udid, const QDateTime& now);

    // --- texts ---

    // fullChargeCapacity / designCapacity in percent when both are above 0 and it lies within 30...130; else none.
    static std::optional<double> usableHealth(const IOSBattery& battery);
    // "iPhone 16 Pro 80% health, 500 cyc", "abcdef awaiting Trust tap", …
    static QString deviceSummary(const IOSDevice& device);

Q_SIGNALS:
    // After any published field changed.
    void changed();

private:
    struct Outcome;
    void finishRefresh(const QStringList& faults);
    void setConnecting(bool connecting);

    Environment env_;
    std::vector<IOSDevice> devices_;
    std::optional<QString> lastError_;
    bool toolsAvailable_ = false;
    bool isRefreshing_ = false;
    bool connecting_ = false;
    std::optional<platform::Duration> lastDetailAt_;
    std::set<QString> capacityDumpLogged_;
    platform::TimerHandle pollTimer_;
    // Says whether this service still exists, for the results that hop back from the queue.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<platform::SerialQueue> queue_;
};

} // namespace devices
