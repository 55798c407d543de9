#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sim {

// Result bytes of the SMC's commands (the record's "result" field).
inline constexpr std::uint8_t kSmcResultSuccess = 0;
inline constexpr std::uint8_t kSmcResultError = 1;          // the firmware refused a write
inline constexpr std::uint8_t kSmcResultKeyNotFound = 132;  // 0x84
inline constexpr std::uint8_t kSmcResultNotReadable = 133;  // 0x85
inline constexpr std::uint8_t kSmcResultNotWritable = 134;  // 0x86
inline constexpr std::uint8_t kSmcResultSizeMismatch = 135; // 0x87
inline constexpr std::uint8_t kSmcResultBadCommand = 137;   // 0x89

// Attribute bits of the key-info answer.
inline constexpr std::uint8_t kSmcAttributeReadable = 0x80;
inline constexpr std::uint8_t kSmcAttributeWritable = 0x40;

struct SmcKeyInfo {
    std::uint32_t size = 0; // 0 for a gated key (listed, but the system keeps it from us)
    std::uint32_t type = 0; // four-character code
    std::uint8_t attributes = 0;
};

// The SMC's keys: stored keys (the charge controls and fixed facts; writable where
// marked) and sensor keys whose bytes are computed from the machine model on every
// read, so they always agree with it. Keys are named by their four-character code.
class SmcKeyTable {
public:
    using Sensor = std::function<QByteArray()>;

    void clear() { keys_.clear(); }

    // A key with kept bytes; its size is the size of initial.
    void addStored(std::uint32_t code, std::uint32_t type, QByteArray initial, bool writable);
    // A read-only key computed on each read; sensor must give exactly size bytes.
    void addSensor(std::uint32_t code, std::uint32_t type, std::uint32_t size, Sensor sensor);
    void remove(std::uint32_t code) { keys_.erase(code); }
    // A gated key answers key info with size 0 and refuses reads and writes.
    void setGated(std::uint32_t code, bool gated);
    // Writes to this key fail in the firmware (result kSmcResultError), to model a Mac that refuses them.
    void setWritesFail(std::uint32_t code, bool fail);
    // The next write to this key fails in the firmware (result kSmcResultError), and the writes after it go through.
    void setNextWriteFails(std::uint32_t code, bool fail);
    bool nextWriteFails(std::uint32_t code) const;

    bool contains(std::uint32_t code) const { return keys_.count(code) > 0; }
    std::optional<SmcKeyInfo> info(std::uint32_t code) const;
    // kSmcResultSuccess with the key's bytes in *bytes, or the result code of the failure.
    std::uint8_t read(std::uint32_t code, QByteArray* bytes) const;
    // Replaces a writable key's bytes; bytes must have the key's size.
    std::uint8_t write(std::uint32_t code, const QByteArray& bytes);
    // Changes a stored key's bytes without the writable check (the firmware's own updates).
    void store(std::uint32_t code, const QByteArray& bytes);
    // The kept bytes of a stored, ungated key.
    std::optional<QByteArray> storedBytes(std::uint32_t code) const;

    std::vector<std::uint32_t> codes() const;
    std::size_t size() const { return keys_.size(); }
    bool isWritable(std::uint32_t code) const;

private:
    struct Key {
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        QByteArray bytes;
        Sensor sensor;
        bool writable = false;
        bool gated = false;
        bool writesFail = false;
        bool nextWriteFails = false;
    };
    std::map<std::uint32_t, Key> keys_;
};

} // namespace sim
