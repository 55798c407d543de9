#pragma once

#include "platform/Registry.h"
#include "platform/SmcParamBlock.h"
#include "platform/SmcUserClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace helper {

// The helper's only path to the SMC: the user client of the first "AppleSMC"
// service, key codes, and the key-info, read and write commands through the one
// structure call. It answers with flags, sizes and bytes and never logs; the key
// operations turn its answers into reply texts.
//
// One instance holds the process's connection (owned by HelperService). Requests
// open it at their start and close it at their end; an open inside an open request
// is a no-op. The layer takes no lock: the caller runs one whole request at a time.
class SmcAccess {
public:
    static constexpr const char* kServiceClass = "AppleSMC";

    // What the key-info command reported for a key that answered with result 0.
    struct KeyInfo {
        std::uint32_t dataSize = 0; // any value the driver reports, also 0 or above 32
        std::uint32_t dataType = 0;
        std::uint8_t dataAttributes = 0;
    };

    struct CallAnswer {
        platform::SMCParamBlock output; // all zero when failed
        bool failed = false;
    };

    // The references must outlive the layer.
    SmcAccess(platform::Registry& registry, platform::SmcUserClient& client) : registry_(registry), client_(client) {}
    SmcAccess(const SmcAccess&) = delete;
    SmcAccess& operator=(const SmcAccess&) = delete;

    // True when open (at once when it already was).
    bool openSMC();
    // Closes the user client; the layer is closed afterwards whatever the driver says.
    void closeSMC();
    bool isOpen() const { return smcIsOpen_; }

    // The four UTF-8 bytes of the key, first in the most significant byte; nullopt for any other length.
    static std::optional<std::uint32_t> smcKeyCode(const QString& key);
    // The four bytes of a type code, most significant first, as ASCII with spaces and tabs
    // trimmed; "?" when a byte is not ASCII.
    static QString smcTypeName(std::uint32_t type);

    CallAnswer callSMC(const platform::SMCParamBlock& input);
    // The key-info command: nullopt for an invalid key, a failed call or a non-zero result.
    std::optional<KeyInfo> keyInfo(const QString& key);
    // The key's data size when it is 1...32; nullopt (missing) otherwise.
    std::optional<std::uint32_t> smcKeyInfo(const QString& key);
    // Asks for size bytes with no key-info command first; the first min(size, 32) bytes, or nullopt.
    std::optional<QByteArray> smcReadBytes(const QString& key, std::uint32_t size);
    // Refused when closed, when data is empty or longer than 32 bytes, or when it differs from the key's size.
    bool smcWriteBytes(const QString& key, const QByteArray& data);
    // value little-endian into min(size, 4) bytes of a zero-filled array of the key's size.
    bool smcWriteValue(const QString& key, std::uint32_t value);

private:
    platform::Registry& registry_;
    platform::SmcUserClient& client_;
    platform::SmcUserClient::Connection smcConnection_ = 0;
    bool smcIsOpen_ = false;
};

} // namespace helper
