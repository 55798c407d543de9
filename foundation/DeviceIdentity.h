#pragma once

#include "platform/Registry.h"
#include "platform/Setting.h"
#include "platform/UserDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <mutex>
#include <optional>

namespace foundation {

// The two identifiers that label what the outside reporting sends: the device
// identifier (a hash of this Mac's serial number, or of a random identifier kept
// in the user defaults when the serial cannot be read) and the hash of the
// customer's e-mail address. Logs nothing and never fails.
//
// The serial number and the fallback identifier are read once per instance (the
// program keeps one instance for the process) and initialised exactly once even
// when first asked from several threads; afterwards every call is read-only. The
// user defaults are main-thread only, so the program asks for the serial number
// once on the main thread at start-up, before handing the instance to senders
// on other threads.
class DeviceIdentity final {
public:
    // Made once when the serial number cannot be read, then kept.
    static inline const platform::SettingKey<QString> kFallbackId{"ambrel_device_fallback_id", QString(),
                                                                  platform::settingread::macString};
    static constexpr const char* kPlatformExpertClass = "IOPlatformExpertDevice";
    static constexpr const char* kSerialNumberProperty = "IOPlatformSerialNumber";

    // The customer's e-mail address when the system holds one. Called on each
    // customerEmailHash(), from the caller's thread.
    using CustomerEmailReader = std::function<std::optional<QString>()>;

    // defaults: the standard domain. The references must outlive the instance.
    DeviceIdentity(platform::Registry& registry, platform::UserDefaults& defaults,
                   CustomerEmailReader customerEmail = {});
    DeviceIdentity(const DeviceIdentity&) = delete;
    DeviceIdentity& operator=(const DeviceIdentity&) = delete;

    // The platform expert's serial number, else deviceFallbackID(). The first call
    // reads the registry; every later call returns the same text.
    QString deviceSerialNumber();
    // The text stored under "ambrel_device_fallback_id", created (an upper-case
    // UUID) and stored when the key holds no text. A stored text is used as it
    // is, whatever its form. Read at most once.
    QString deviceFallbackID();
    // fnv1aHex(UTF-8 of deviceSerialNumber()).
    QString fnv1aHex();
    // customerEmailHash(address) of the held address; nullopt when there is none
    // or it is blank once trimmed.
    std::optional<QString> customerEmailHash();

    // FNV-1a 64-bit of the bytes as 16 lower-case hexadecimal digits, zero-padded.
    static QString fnv1aHex(const QByteArray& bytes);
    // SHA-256 of the address lower-cased, then trimmed of Unicode space separators
    // and tabs (line breaks stay), as 64 lower-case hexadecimal digits.
    static QString customerEmailHash(const QString& address);
    // Each byte as two lower-case hexadecimal digits, in order, no separator.
    static QString digestHex(const QByteArray& digest);

private:
    platform::Registry& registry_;
    platform::UserDefaults& defaults_;
    CustomerEmailReader customerEmail_;

    std::once_flag serialOnce_;
    QString serialNumber_;
    std::once_flag fallbackOnce_;
    QString fallbackID_;
};

} // namespace foundation
