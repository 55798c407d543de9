#pragma once

#include "platform/SmcUserClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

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
// (command 9) and read bytes (command 5); an unknown key answers result 132, as
// the controller does for a missing key. Thread-safe.
class FakeSmcUserClient final : public platform::SmcUserClient {
public:
    static constexpr std::uint8_t kKeyNotFound = 132;
    static constexpr std::size_t kRecordSize = 80;

    struct Key {
        QString type;     // four characters, e.g. "sp78"
        QByteArray bytes; // the value bytes as the controller returns them
        // Size to announce in the key-info answer instead of bytes.size().
        std::optional<std::uint32_t> reportedSize;
        // Non-zero: the result byte of the read answer.
        std::uint8_t readResult = 0;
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

    // Interface: platform::SmcUserClient
    platform::KernReturn open(platform::RegistryEntryId service, std::uint32_t type, Connection* connection) override
    {
        std::lock_guard lock(mutex_);
        ++openCalls_;
        lastService_ = service;
        if (openRefused_ || type != 0) return platform::kIOReturnNotPrivileged;
        *connection = nextConnection_++;
        open_.insert(*connection);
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
            call.command = call.input[42];
        }
        calls_.push_back(call);

        if (!open_.count(connection)) return platform::kIOReturnNotOpen;
        if (callsFail_) return platform::kIOReturnError;
        if (selector != 2 || inputSize != kRecordSize || !output || !outputSize || *outputSize < kRecordSize)
            return platform::kIOReturnBadArgument;

        std::array<std::uint8_t, kRecordSize> answer{};
        write32(answer, 0, call.key);
        const auto key = keys_.find(call.key);
        if (key == keys_.end() || (call.command != 9 && call.command != 5)) {
            answer[40] = kKeyNotFound;
        } else if (call.command == 9) {
            write32(answer, 28,
                    key->second.reportedSize.value_or(static_cast<std::uint32_t>(key->second.bytes.size())));
            write32(answer, 32, typeCode(call.key, key->second));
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
    std::vector<Call> calls_;
};
