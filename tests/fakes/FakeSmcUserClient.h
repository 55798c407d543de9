#pragma once

#include "platform/SmcUserClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

// An AppleSMC user client over a table of keys. It parses the 80-byte record
// itself at the driver's fixed offsets (integers in the machine's byte order), so
// a test checks the caller's encoding rather than sharing it. Answers key info
// (command 9), read bytes (command 5) and write bytes (command 6, logged in
// writes()); an unknown key answers result 132, as the controller does for a
// missing key, and a write of the wrong size result 135. Thread-safe.
class FakeSmcUserClient final : public platform::SmcUserClient {
public:
    static constexpr std::uint8_t kKeyNotFound = 132;
    static constexpr std::uint8_t kSizeMismatch = 135;
    static constexpr std::size_t kRecordSize = 80;

    struct Key {
        QString type;     // four characters, e.g. "sp78"
        QByteArray bytes; // the value bytes as the controller returns them
        // Size to announce in the key-info answer instead of bytes.size().
        std::optional<std::uint32_t> reportedSize;
        // Non-zero: the result byte of the read answer.
        std::uint8_t readResult = 0;
        // Non-zero: the result byte of a write's answer (the firmware refuses it).
        std::uint8_t writeResult = 0;
        // False: writes succeed but the value reads back unchanged (a bfF0 that does not stick).
        bool sticks = true;
        // Non-zero: the result byte of the key-info answer.
        std::uint8_t infoResult = 0;
        std::uint8_t attributes = 0;
    };

    // One write command as the driver received it: the key and its first dataSize data bytes.
    struct Write {
        QString key;
        QByteArray bytes;
        friend bool operator==(const Write&, const Write&) = default;
    };

    // What one structure call asked for, decoded from its input.
    struct Call {
        Connection connection = 0;
        std::uint32_t selector = 0;
        std::size_t inputSize = 0;
        std::uint32_t key = 0;
        std::uint8_t command = 0;
        std::uint32_t dataSize = 0;
        std::uint32_t dataType = 0;
        std::uint8_t dataAttributes = 0;
        std::array<std::uint8_t, kRecordSize> input{};
    };

    static std::uint32_t code(const QString& fourChars)
    {
        const QByteArray bytes = fourChars.toLatin1();
        std::uint32_t value = 0;
        for (qsizetype i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<std::uint8_t>(i < bytes.size() ? bytes[i] : ' ');
        return value;
    }

    void setKey(const QString& key, Key entry)
    {
        std::lock_guard lock(mutex_);
        keys_[code(key)] = std::move(entry);
    }
    void setKey(const QString& key, const QString& type, QByteArray bytes)
    {
        setKey(key, Key{type, std::move(bytes), std::nullopt, 0});
    }
    // The key's current bytes, or nullopt when it is not in the table.
    std::optional<QByteArray> keyBytes(const QString& key) const
    {
        std::lock_guard lock(mutex_);
        const auto found = keys_.find(code(key));
        return found == keys_.end() ? std::nullopt : std::optional<QByteArray>(found->second.bytes);
    }
    static QString keyName(std::uint32_t keyCode)
    {
        QByteArray name;
        for (int shift = 24; shift >= 0; shift -= 8)
            name.append(static_cast<char>(keyCode >> shift));
        return QString::fromLatin1(name);
    }
    // A key whose type code is given as raw bytes (e.g. not ASCII).
    void setKeyWithTypeCode(const QString& key, std::uint32_t typeCode, QByteArray bytes)
    {
        std::lock_guard lock(mutex_);
        keys_[code(key)] = Key{{}, std::move(bytes), std::nullopt, 0};
        typeCodes_[code(key)] = typeCode;
    }
    void removeKey(const QString& key)
    {
        std::lock_guard lock(mutex_);
        keys_.erase(code(key));
    }

    // Switches of the driver's behaviour.
    void setOpenRefused(bool refused)
    {
        std::lock_guard lock(mutex_);
        openRefused_ = refused;
    }
    // Every structure call returns a kernel error.
    void setCallsFail(bool fail)
    {
        std::lock_guard lock(mutex_);
        callsFail_ = fail;
    }

    int openCalls() const
    {
        std::lock_guard lock(mutex_);
        return openCalls_;
    }
    int closeCalls() const
    {
        std::lock_guard lock(mutex_);
        return closeCalls_;
    }
    int openConnections() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(open_.size());
    }
    platform::RegistryEntryId lastOpenedService() const
    {
        std::lock_guard lock(mutex_);
        return lastService_;
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t callCount() const
    {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    std::vector<Write> writes() const
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    // Most connections open at one time, and structure calls made on a connection not open:
    // together they show two clients sharing or cutting off one connection.
    int maxOpenConnections() const
    {
        std::lock_guard lock(mutex_);
        return maxOpen_;
    }
    int callsOnClosedConnection() const
    {
        std::lock_guard lock(mutex_);
        return callsOnClosed_;
    }

    // Interface: platform::SmcUserClient
    platform::KernReturn open(platform::RegistryEntryId service, std::uint32_t type, Connection* connection) override
    {
        std::lock_guard lock(mutex_);
        ++openCalls_;
        lastService_ = service;
        if (openRefused_ || type != 0) return platform::kIOReturnNotPrivileged;
        *connection = nextConnection_++;
        open_.insert(*connection);
        maxOpen_ = std::max(maxOpen_, static_cast<int>(open_.size()));
        return platform::kKernSuccess;
    }

    platform::KernReturn close(Connection connection) override
    {
        std::lock_guard lock(mutex_);
        ++closeCalls_;
        return open_.erase(connection) ? platform::kKernSuccess : platform::kIOReturnNotOpen;
    }

    platform::KernReturn callStructMethod(Connection connection, std::uint32_t selector, const void* input,
                                          std::size_t inputSize, void* output, std::size_t* outputSize) override
    {
        std::lock_guard lock(mutex_);
        Call call;
        call.connection = connection;
        call.selector = selector;
        call.inputSize = inputSize;
        if (input && inputSize == kRecordSize) {
            std::memcpy(call.input.data(), input, kRecordSize);
            call.key = read32(call.input, 0);
            call.dataSize = read32(call.input, 28);
            call.dataType = read32(call.input, 32);
            call.dataAttributes = call.input[36];
            call.command = call.input[42];
        }
        calls_.push_back(call);

        if (!open_.count(connection)) {
            ++callsOnClosed_;
            return platform::kIOReturnNotOpen;
        }
        if (callsFail_) return platform::kIOReturnError;
        if (selector != 2 || inputSize != kRecordSize || !output || !outputSize || *outputSize < kRecordSize)
            return platform::kIOReturnBadArgument;

        std::array<std::uint8_t, kRecordSize> answer{};
        write32(answer, 0, call.key);
        const auto key = keys_.find(call.key);
        if (call.command == 6) {
            const std::size_t count = std::min<std::size_t>(call.dataSize, 32);
            writes_.push_back(Write{keyName(call.key), QByteArray(reinterpret_cast<const char*>(call.input.data() + 48),
                                                                  static_cast<qsizetype>(count))});
            if (key == keys_.end())
                answer[40] = kKeyNotFound;
            else if (call.dataSize != size(key->second))
                answer[40] = kSizeMismatch;
            else if (key->second.writeResult != 0)
                answer[40] = key->second.writeResult;
            else if (key->second.sticks)
                key->second.bytes = writes_.back().bytes;
        } else if (key == keys_.end() || (call.command != 9 && call.command != 5)) {
            answer[40] = kKeyNotFound;
        } else if (call.command == 9) {
            answer[40] = key->second.infoResult;
            write32(answer, 28, size(key->second));
            write32(answer, 32, typeCode(call.key, key->second));
            answer[36] = key->second.attributes;
        } else if (key->second.readResult != 0) {
            answer[40] = key->second.readResult;
        } else {
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(key->second.bytes.size()), 32);
            std::memcpy(answer.data() + 48, key->second.bytes.constData(), count);
        }
        std::memcpy(output, answer.data(), kRecordSize);
        *outputSize = kRecordSize;
        return platform::kKernSuccess;
    }

private:
    static std::uint32_t read32(const std::array<std::uint8_t, kRecordSize>& record, std::size_t offset)
    {
        std::uint32_t value = 0;
        std::memcpy(&value, record.data() + offset, sizeof value);
        return value;
    }
    static void write32(std::array<std::uint8_t, kRecordSize>& record, std::size_t offset, std::uint32_t value)
    {
        std::memcpy(record.data() + offset, &value, sizeof value);
    }

    static std::uint32_t size(const Key& entry)
    {
        return entry.reportedSize.value_or(static_cast<std::uint32_t>(entry.bytes.size()));
    }

    std::uint32_t typeCode(std::uint32_t key, const Key& entry) const
    {
        const auto raw = typeCodes_.find(key);
        return raw != typeCodes_.end() ? raw->second : code(entry.type);
    }

    mutable std::mutex mutex_;
    std::map<std::uint32_t, Key> keys_;
    std::map<std::uint32_t, std::uint32_t> typeCodes_;
    std::set<Connection> open_;
    Connection nextConnection_ = 0x5a03;
    platform::RegistryEntryId lastService_ = 0;
    bool openRefused_ = false;
    bool callsFail_ = false;
    int openCalls_ = 0;
    int closeCalls_ = 0;
    int maxOpen_ = 0;
    int callsOnClosed_ = 0;
    std::vector<Call> calls_;
    std::vector<Write> writes_;
};
