#pragma once

#include "platform/Registry.h"
#include "platform/SerialQueue.h"
#include "platform/SmcParamBlock.h"
#include "platform/SmcUserClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace foundation {

class LogManager;

// Selector of the AppleSMC user client's structure call and the two commands the
// reader sends in the record's command byte.
inline constexpr std::uint32_t kSMCStructSelector = 2;
inline constexpr std::uint8_t kSMCCommandReadBytes = 5;
inline constexpr std::uint8_t kSMCCommandKeyInfo = 9;
// Largest value the record's bytes field can carry.
inline constexpr std::uint32_t kSMCMaxValueBytes = 32;

// The 80-byte parameter record of the AppleSMC structure call, shared with the helper.
using SMCCallRecord = platform::SMCParamBlock;

// Decodes an SMC value by its four-character type name. Value bytes are taken
// first byte least significant. Understands "flt " (4 bytes), "si16"/"ui16"
// (2), "si32"/"ui32" (4), "spIF" (2 bytes, signed, I + F + 1 = 16) and "fpIF"
// (2 bytes, unsigned, I + F = 16), where I and F are hexadecimal digits and the
// value is divided by 2^F. Anything else, or a wrong byte count, gives nullopt.
std::optional<double> decodeSMCValue(const QString& typeName, const QByteArray& bytes);

// The value bytes of one key as the controller returned them.
struct SMCKeyValue {
    QByteArray bytes; // 1…32 bytes
    std::uint32_t dataType = 0;
};

// The application's read-only client of the System Management Controller: one
// connection to the "AppleSMC" user client, reads of single keys through the
// structure call, and the decoding of their bytes. Every read is optional: a
// closed connection, a key this Mac lacks or a driver error gives nullopt, and
// callers fall back to the registry. It never writes keys.
//
// Threads: callable from any thread (the battery service reads from its own
// queue). The open, the close and every driver call run on accessQueue(), always
// entered synchronously (calling from the queue itself runs inline), so two reads
// never interleave on the connection; a task on that queue never waits for another
// queue, so entering it from one cannot deadlock. The bookkeeping of readValue()
// and batteryCurrent() (the once-per-key type line, the sample counter) is guarded
// by a lock of its own.
class SMCService final {
public:
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.smc";
    static constexpr const char* kServiceClass = "AppleSMC";

    // The references must outlive the service.
    SMCService(platform::Registry& registry, platform::SmcUserClient& client, LogManager& logger);
    // Closes the connection when it is still open.
    ~SMCService();
    SMCService(const SMCService&) = delete;
    SMCService& operator=(const SMCService&) = delete;

    // Opens the user client on the first "AppleSMC" service; true when the
    // connection is open. A second call answers true without opening again.
    // There is no retry after a failure.
    bool open();
    // Closes the connection; does nothing when it is closed.
    void close();
    bool isOpen() const { return isOpen_.load(); }

    // Reads and decodes one key; logs "🔬 SMC key <key> → type '<type>', <n> bytes"
    // once per key for the life of the service, before decoding.
    std::optional<double> readValue(const QString& key);
    // "B0AC" in amperes, signed as the controller reports it (positive while
    // charging). Raw values are scaled by magnitude (A, mA or 1/10 mA); anything
    // above 15 A in magnitude is rejected. Every fifth accepted reading is logged.
    std::optional<double> batteryCurrent();
    // "VD0R" × |"ID0R"| in watts, with the voltage in 0…30 V (exclusive) and the
    // current below 15 A after scaling.
    std::optional<double> adapterInputPower();

    // The big-endian code of a key whose UTF-8 form is exactly four bytes.
    static std::optional<std::uint32_t> fourCharCode(const QString& key);
    // The code's four bytes, most significant first, as ASCII; "????" when any
    // byte is not ASCII.
    static QString fourCharCodeString(std::uint32_t code);

    // The key-info and read commands for one key; nullopt on any failure. A key's
    // size and type are kept for the open connection, so a read after the first
    // makes one call; a refused read forgets them.
    std::optional<SMCKeyValue> readKey(const QString& key);
    // One structure call with the request; the answer record, or nullopt when
    // the call returns an error or the connection is closed.
    std::optional<SMCCallRecord> callDriver(const SMCCallRecord& request);

    // The queue that serialises the connection. Callers may enter it with
    // sync() around open()/close(), as the battery service does.
    platform::SerialQueue& accessQueue() { return accessQueue_; }

private:
    bool openOnQueue();
    void closeOnQueue();
    std::optional<SMCKeyValue> readKeyOnQueue(std::uint32_t code);
    std::optional<SMCCallRecord> callDriverOnQueue(const SMCCallRecord& request);

    platform::Registry& registry_;
    platform::SmcUserClient& client_;
    LogManager& logger_;

    // Touched only on accessQueue_.
    platform::SmcUserClient::Connection connection_ = 0;
    // A key's size and type, as the controller answered them for this connection: they do not change while it is
    // open, so each read after the first is one driver call. Touched only on accessQueue_.
    struct KeyInfo {
        std::uint32_t dataSize = 0;
        std::uint32_t dataType = 0;
    };
    std::map<std::uint32_t, KeyInfo> keyInfo_;
    // Written on accessQueue_, readable anywhere.
    std::atomic<bool> isOpen_{false};

    // Guarded by bookkeepingMutex_, which is never held across a driver call.
    std::mutex bookkeepingMutex_;
    std::set<QString> loggedTypes_;
    long long currentSampleCounter_ = 0;

    // Declared last so it is destroyed first, after the destructor's close.
    platform::SerialQueue accessQueue_;
};

} // namespace foundation
