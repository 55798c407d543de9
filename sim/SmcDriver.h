#pragma once

#include "platform/SmcUserClient.h"
#include "sim/SmcKeyTable.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>

namespace sim {

// The 80-byte parameter record of the structure call, as the driver lays it out
// (integers in host byte order; offsets in bytes).
inline constexpr std::size_t kSmcRecordSize = 80;
inline constexpr std::size_t kSmcRecordKey = 0;
inline constexpr std::size_t kSmcRecordDataSize = 28;
inline constexpr std::size_t kSmcRecordDataType = 32;
inline constexpr std::size_t kSmcRecordDataAttributes = 36;
inline constexpr std::size_t kSmcRecordResult = 40;
inline constexpr std::size_t kSmcRecordStatus = 41;
inline constexpr std::size_t kSmcRecordCommand = 42;
inline constexpr std::size_t kSmcRecordBytes = 48;
inline constexpr std::size_t kSmcRecordBytesSize = 32;

inline constexpr std::uint32_t kSmcSelectorStructCall = 2;
inline constexpr std::uint8_t kSmcCommandRead = 5;
inline constexpr std::uint8_t kSmcCommandWrite = 6;
inline constexpr std::uint8_t kSmcCommandKeyInfo = 9;

// The user client of the "AppleSMC" service: connections and the structure call
// over the key table. A key-info or read that fails answers kern success with a
// non-zero result byte, as the driver does; transport faults (unknown connection,
// wrong selector, short buffers) answer a kernel error.
class SmcDriver {
public:
    using WriteObserver = std::function<void(std::uint32_t key)>;

    explicit SmcDriver(SmcKeyTable& keys) : keys_(keys) {}

    // The registry entry of the "AppleSMC" service; 0 while the Mac shows none.
    void setService(platform::RegistryEntryId service) { service_ = service; }
    // While set, opening refuses (kIOReturnNotPrivileged), as for a client the driver will not serve.
    void setOpenFails(bool fails) { openFails_ = fails; }
    bool openFails() const { return openFails_; }
    // Called after every successful write, with the key written.
    void setWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }
    // Called after every write the firmware refused (kSmcResultError), with the key.
    void setRefusedWriteObserver(WriteObserver observer) { refusedWriteObserver_ = std::move(observer); }

    platform::KernReturn open(platform::RegistryEntryId service, std::uint32_t type,
                              platform::SmcUserClient::Connection* connection);
    platform::KernReturn close(platform::SmcUserClient::Connection connection);
    // input: the request record; outputCapacity: the caller's buffer size. *output gets the answer record.
    platform::KernReturn call(platform::SmcUserClient::Connection connection, std::uint32_t selector,
                              const QByteArray& input, std::size_t outputCapacity, QByteArray* output);

    // Writes one key the way a command-6 record does (the CLI and tests use it): the SMC result byte.
    std::uint8_t writeKey(std::uint32_t key, const QByteArray& bytes);

    std::size_t openConnectionCount() const { return connections_.size(); }

private:
    SmcKeyTable& keys_;
    platform::RegistryEntryId service_ = 0;
    bool openFails_ = false;
    WriteObserver writeObserver_;
    WriteObserver refusedWriteObserver_;
    std::set<platform::SmcUserClient::Connection> connections_;
    platform::SmcUserClient::Connection nextConnection_ = 0x1a03;
};

} // namespace sim
