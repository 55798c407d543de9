#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace platform {

// Selector of the AppleSMC user client's structure call.
inline constexpr std::uint32_t kSMCParamBlockSelector = 2;
// Largest value the block's bytes field carries; a key's data is never longer.
inline constexpr std::uint32_t kSMCMaxDataBytes = 32;

// The command byte (offset 42) of a request.
enum class SMCCommand : std::uint8_t { readBytes = 5, writeBytes = 6, readKeyInfo = 9 };

// The 80-byte parameter block of the AppleSMC structure call, in and out, shared by
// the application's read-only client and the helper. A driver interface: the layout
// is fixed, and the wire form is produced by encode()/decode() field by field in the
// machine's byte order, never by copying the struct, so compiler padding can never
// leak into a request.
struct SMCParamBlock {
    static constexpr std::size_t kSize = 80;
    using Wire = std::array<std::uint8_t, kSize>;

    std::uint32_t key = 0; // big-endian four-character code
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    std::uint8_t versionBuild = 0;
    std::uint8_t versionReserved = 0;
    std::uint16_t versionRelease = 0;
    std::uint8_t padding10[2] = {};
    std::uint16_t powerLimitVersion = 0;
    std::uint16_t powerLimitLength = 0;
    std::uint32_t cpuPowerLimit = 0;
    std::uint32_t gpuPowerLimit = 0;
    std::uint32_t memoryPowerLimit = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t dataType = 0; // four-character code, packed like a key
    std::uint8_t dataAttributes = 0;
    std::uint8_t padding37[3] = {};
    std::uint8_t result = 0; // 0 is success
    std::uint8_t status = 0;
    std::uint8_t command = 0; // an SMCCommand
    std::uint8_t padding43 = 0;
    std::uint32_t data32 = 0;
    std::array<std::uint8_t, kSMCMaxDataBytes> bytes{};

    // Padding bytes are written as 0 whatever the struct holds.
    Wire encode() const
    {
        Wire wire{};
        put(wire, 0, key);
        put(wire, 4, versionMajor);
        put(wire, 5, versionMinor);
        put(wire, 6, versionBuild);
        put(wire, 7, versionReserved);
        put(wire, 8, versionRelease);
        put(wire, 12, powerLimitVersion);
        put(wire, 14, powerLimitLength);
        put(wire, 16, cpuPowerLimit);
        put(wire, 20, gpuPowerLimit);
        put(wire, 24, memoryPowerLimit);
        put(wire, 28, dataSize);
        put(wire, 32, dataType);
        put(wire, 36, dataAttributes);
        put(wire, 40, result);
        put(wire, 41, status);
        put(wire, 42, command);
        put(wire, 44, data32);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            wire[48 + i] = bytes[i];
        return wire;
    }

    static SMCParamBlock decode(const Wire& wire)
    {
        SMCParamBlock block;
        block.key = get<std::uint32_t>(wire, 0);
        block.versionMajor = get<std::uint8_t>(wire, 4);
        block.versionMinor = get<std::uint8_t>(wire, 5);
        block.versionBuild = get<std::uint8_t>(wire, 6);
        block.versionReserved = get<std::uint8_t>(wire, 7);
        block.versionRelease = get<std::uint16_t>(wire, 8);
        block.powerLimitVersion = get<std::uint16_t>(wire, 12);
        block.powerLimitLength = get<std::uint16_t>(wire, 14);
        block.cpuPowerLimit = get<std::uint32_t>(wire, 16);
        block.gpuPowerLimit = get<std::uint32_t>(wire, 20);
        block.memoryPowerLimit = get<std::uint32_t>(wire, 24);
        block.dataSize = get<std::uint32_t>(wire, 28);
        block.dataType = get<std::uint32_t>(wire, 32);
        block.dataAttributes = get<std::uint8_t>(wire, 36);
        block.result = get<std::uint8_t>(wire, 40);
        block.status = get<std::uint8_t>(wire, 41);
        block.command = get<std::uint8_t>(wire, 42);
        block.data32 = get<std::uint32_t>(wire, 44);
        for (std::size_t i = 0; i < block.bytes.size(); ++i)
            block.bytes[i] = wire[48 + i];
        return block;
    }

private:
    // Byte i of a T stored in the machine's byte order, counted from the lowest address.
    template <typename T> static constexpr unsigned nativeShift(std::size_t i)
    {
        const std::size_t lane = std::endian::native == std::endian::little ? i : sizeof(T) - 1 - i;
        return static_cast<unsigned>(lane * 8);
    }
    template <typename T> static void put(Wire& wire, std::size_t offset, T value)
    {
        static_assert(std::is_unsigned_v<T>);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            wire[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> nativeShift<T>(i));
    }
    template <typename T> static T get(const Wire& wire, std::size_t offset)
    {
        static_assert(std::is_unsigned_v<T>);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<std::uint64_t>(wire[offset + i]) << nativeShift<T>(i);
        return static_cast<T>(value);
    }
};

static_assert(sizeof(SMCParamBlock) == SMCParamBlock::kSize);
static_assert(offsetof(SMCParamBlock, key) == 0);
static_assert(offsetof(SMCParamBlock, versionMajor) == 4);
static_assert(offsetof(SMCParamBlock, versionMinor) == 5);
static_assert(offsetof(SMCParamBlock, versionBuild) == 6);
static_assert(offsetof(SMCParamBlock, versionReserved) == 7);
static_assert(offsetof(SMCParamBlock, versionRelease) == 8);
static_assert(offsetof(SMCParamBlock, powerLimitVersion) == 12);
static_assert(offsetof(SMCParamBlock, powerLimitLength) == 14);
static_assert(offsetof(SMCParamBlock, cpuPowerLimit) == 16);
static_assert(offsetof(SMCParamBlock, gpuPowerLimit) == 20);
static_assert(offsetof(SMCParamBlock, memoryPowerLimit) == 24);
static_assert(offsetof(SMCParamBlock, dataSize) == 28);
static_assert(offsetof(SMCParamBlock, dataType) == 32);
static_assert(offsetof(SMCParamBlock, dataAttributes) == 36);
static_assert(offsetof(SMCParamBlock, result) == 40);
static_assert(offsetof(SMCParamBlock, status) == 41);
static_assert(offsetof(SMCParamBlock, command) == 42);
static_assert(offsetof(SMCParamBlock, data32) == 44);
static_assert(offsetof(SMCParamBlock, bytes) == 48);

// A key name as the SMC codes it: its four UTF-8 bytes, the first in the most significant byte.
// None for any other length; no call may be made for such a key.
inline std::optional<std::uint32_t> smcKeyCodeOf(const QString& key)
{
    const QByteArray bytes = key.toUtf8();
    if (bytes.size() != 4) return std::nullopt;
    std::uint32_t code = 0;
    for (const char byte : bytes)
        code = (code << 8) | static_cast<std::uint8_t>(byte);
    return code;
}

} // namespace platform
