#pragma once

#include "devices/mobile/IOSDevice.h"
#include "platform/Scheduler.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace devices {
class IOSDeviceService;
} // namespace devices

namespace platform {
class UserDefaults;
}

namespace devicesui {

// What the iPhone & iPad page shows of the iOS device service: its published fields, copied.
struct IOSDevicePageState {
    std::vector<devices::IOSDevice> devices;
    std::optional<QString> lastError;
    bool toolsAvailable = true;
    bool isRefreshing = false;
    bool connecting = false;

    static IOSDevicePageState of(const devices::IOSDeviceService& service);

    bool operator==(const IOSDevicePageState&) const = default;
};

// The device whose udid was picked, else the first one; none for an empty list.
std::optional<devices::IOSDevice> selectedIOSDevice(const std::vector<devices::IOSDevice>& devices,
                                                    const std::optional<QString>& selectedUDID);
// The header shows the picker only when there is a choice to make.
inline bool showsIOSDevicePicker(const std::vector<devices::IOSDevice>& devices)
{
    return devices.size() >= 2;
}
// "ipad" for a device whose osName is exactly "iPadOS", "iphone.gen3" for any other.
kit::SymbolName iosDeviceSymbol(const devices::IOSDevice& device);
// "iOS 18.5 · 256 GB": the system and, when known, the storage in decimal units.
QString iosDeviceSystemLine(const devices::IOSDevice& device);
// The selected device's marketing name, or the localized "Device" without one.
QString iosDevicePickerLabel(const std::optional<devices::IOSDevice>& selected);

// The notice replaces the live page in the x86-64 variant whatever the switch says, and in the Apple-silicon
// variant while the switch is on.
inline bool showsIntelUnsupportedNotice(bool appleSiliconVariant, bool debugForceIntel)
{
    return !appleSiliconVariant || debugForceIntel;
}
// The support address the mails go to: the "supportMailAddress" setting when it is a plain address, else the
// built-in one.
QString iosPageSupportAddress(const platform::UserDefaults& defaults);
// "mailto:<address>?subject=Ambrel%20on%20Intel".
QUrl intelContactMailUrl(const QString& supportAddress);

// A card in place of, or above, a device's figures: why there is nothing (or not everything) to show.
struct IOSMessageCard {
    enum class Kind { error, connecting, noReader, noDevice, pairing, noBattery };

    Kind kind = Kind::noDevice;
    kit::SymbolName icon;
    QString title;
    QString text;
    kit::SystemColor tint = kit::SystemColor::secondaryLabel;

    bool operator==(const IOSMessageCard&) const = default;
};

// The message cards of the live page, top to bottom: the service's last error, then the one reason the
// selected device (or the empty list) shows no battery: connecting, no reader, no device, a pairing state other
// than ready, or a battery that could not be read.
std::vector<IOSMessageCard> iosMessageCards(const IOSDevicePageState& state,
                                            const std::optional<devices::IOSDevice>& selected);

// One statistics card of the live page.
struct IOSStatFigure {
    QString key;
    kit::SymbolName icon;
    QString label;
    QString value;
    QString caption;
    kit::SystemColor accent = kit::SystemColor::label;
    QString help;

    bool operator==(const IOSStatFigure&) const = default;
};

// Health (full charge against design, with the system's own figure beside it), charge, cycles against the rated
// count and temperature; "—" for what the battery did not report.
std::vector<IOSStatFigure> iosBatteryStats(const devices::IOSDevice& device, const devices::IOSBattery& battery);
// The cycles the battery is rated for: 1000 from the iPhone 15 generation (product family 16) on and for iPads,
// 500 before.
int iosRatedCycleCount(const devices::IOSDevice& device);

// One label-and-value row; copyable rows get a copy button.
struct IOSRowFigure {
    QString label;
    QString value;
    bool copyable = false;

    bool operator==(const IOSRowFigure&) const = default;
};

// A section card: header, optional explanation (expanded by its key), rows.
struct IOSSectionFigure {
    QString key;
    kit::SymbolName icon;
    kit::SystemColor tint = kit::SystemColor::label;
    QString title;
    QString explanation;
    std::vector<IOSRowFigure> rows;

    bool operator==(const IOSSectionFigure&) const = default;
};

// Capacity, lifetime (when the battery carries its lifetime record) and the battery's identity; rows whose
// value the battery did not report are left out, and a section without rows is too.
std::vector<IOSSectionFigure> iosBatterySections(const devices::IOSDevice& device, const devices::IOSBattery& battery);

// The plain-text report the live page copies for support: the device, its pairing and every battery figure. In
// English, whatever the application's language, as support reads it.
QString iosDeviceReport(const devices::IOSDevice& device);

// The copy feedback of the copyable rows: the value last copied, cleared 1.2 s after its copy unless another
// value was copied since. Copying the same value again does not extend its time: the first copy's reset finds it
// unchanged. Main thread; the scheduler must outlive it.
class IOSCopyFeedback {
public:
    static constexpr platform::Duration kDuration{1200};

    // onChange runs after every change of value().
    IOSCopyFeedback(platform::Scheduler& scheduler, std::function<void()> onChange);

    void copied(const QString& value);
    const std::optional<QString>& value() const { return value_; }

private:
    platform::Scheduler& scheduler_;
    std::function<void()> onChange_;
    std::optional<QString> value_;
    std::vector<platform::TimerHandle> resets_;
};

} // namespace devicesui
