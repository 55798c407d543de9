#pragma once

#include "platform/BackgroundWork.h"
#include "platform/Registry.h"
#include "platform/Scheduler.h"
#include "platform/Value.h"
#include "power/USBPeripheral.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace power {

// The USB devices attached to the Mac that draw power from it, for the power-flow card: rescanned when the registry
// reports a USB device coming or going, and every 3 s besides, for the life of the process. Main thread only.
//
// The registry is read on the background worker (a stalled simulator must not freeze the menu bar) and the list is
// published on the main thread when the read returns. One scan is in flight at a time: a rescan asked for meanwhile
// runs once it has returned, however many were asked for.
//
// Observers are told (objectWillChange) before each change of peripherals, then by peripheralsChanged.
class USBPeripheralService final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        platform::Registry& registry;
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        platform::BackgroundWork& work; // where the registry is read
    };

    // Registers the notifications, starts the first scan and the 3 s poll.
    explicit USBPeripheralService(Dependencies dependencies, QObject* parent = nullptr);
    ~USBPeripheralService() override;

    const std::vector<USBPeripheral>& peripherals() const { return peripherals_; }
    // Summed in list order; 0 for none.
    double totalEstimatedWatts() const;

    // One device's registry properties into a peripheral, or none when it is left out.
    static std::optional<USBPeripheral> makePeripheral(const platform::Value::Dictionary& properties);
    // The log text of a device that makePeripheral left out: v=%04X p=%04X c=%02X %.1fW "name".
    static QString describeRejected(const platform::Value::Dictionary& properties);

    // The naming tables. Every key is the device's trimmed, lowercased product name; every word test is a
    // case-sensitive substring test, and the first matching row wins.
    struct ProductMatch {
        QString icon;
        double watts = 0;
        bool operator==(const ProductMatch&) const = default;
    };
    // An Apple device's icon and draw by its name; none for a product not in the table.
    static std::optional<ProductMatch> appleProductMatch(const QString& key);

    // The maker of a phone recognised by its USB vendor ID.
    enum class PhoneVendor { samsung, google, huawei, xiaomi, lg, onePlus, sony, motorola, htc, asus, oppo, none };
    static PhoneVendor phoneVendor(std::int64_t vendorID);
    // The localized name of a phone that reports none; empty for none.
    static QString phoneVendorName(PhoneVendor vendor);

    struct GenericCategory {
        QString icon;
        QString name; // the localized fallback of the device class, for a device that reports no name
        double watts = 0;
        bool operator==(const GenericCategory&) const = default;
    };
    // Any other device: a kind by name, else by device class; watts at least the kind's minimum.
    static GenericCategory genericCategory(const QString& key, std::int64_t deviceClass, double estimate);

    static constexpr const char* kAppleFallbackIcon = "applelogo";
    static constexpr double kAppleFallbackWatts = 3.0;
    // "Apple Device", localized.
    static QString appleFallbackName();
    static constexpr const char* kPhoneIcon = "iphone";
    static constexpr double kPhoneWatts = 10.0;

Q_SIGNALS:
    void objectWillChange();
    void peripheralsChanged();

private:
    void startNotifications();
    void rescan();
    void publish(const std::vector<platform::Value::Dictionary>& devices);

    Dependencies env_;
    std::vector<USBPeripheral> peripherals_;
    platform::TimerHandle pollTimer_;
    std::unique_ptr<platform::RegistryNotificationPort> notifyPort_;
    std::vector<platform::RegistryNotificationId> notifications_;
    std::set<QString> lastLoggedRejectedSet_;
    bool scanInFlight_ = false;
    bool rescanAsked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace power
