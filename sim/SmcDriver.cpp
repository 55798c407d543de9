/*
 * Serves the SMC's structure call from memory. open hands out a connection handle; call checks the
 * handle and the buffers, unpacks one 80-byte request, runs it against the shared key table and
 * packs the answer. Two levels of failure stay apart: transport faults come back as the kernel
 * return, key faults as the result byte of an answer that still returns success. Writes go through
 * writeKey, so a request record and a direct caller trigger the same observers.
 */
#include "sim/SmcDriver.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

std::uint32_t readU32(const QByteArray& record, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, record.constData() + offset, sizeof value);
    return value;
}

void writeU32(QByteArray& record, std::size_t offset, std::uint32_t value)
{
    std::memcpy(record.data() + offset, &value, sizeof value);
}

char byteAt(std::uint8_t value)
{
    return static_cast<char>(value);
}

} // namespace

platform::KernReturn SmcDriver::open(platform::RegistryEntryId service, std::uint32_t type,
                                     platform::SmcUserClient::Connection* connection)
{
    if (!connection) return platform::kIOReturnBadArgument;
    *connection = 0;
    // A service_ of 0 means none is registered, so opening is refused even when the caller also
    // passes 0.
    if (service_ == 0 || service != service_ || type != 0) return platform::kIOReturnBadArgument;
    if (openFails_) return platform::kIOReturnNotPrivileged;
    // The counter only moves forward, so closing a connection does not free its handle for the
    // next client.
    const auto handle = nextConnection_++;
    connections_.insert(handle);
    *connection = handle;
    return platform::kKernSuccess;
}

platform::KernReturn SmcDriver::close(platform::SmcUserClient::Connection connection)
{
    return connections_.erase(connection) ? platform::kKernSuccess : platform::kIOReturnNotOpen;
}

platform::KernReturn SmcDriver::call(platform::SmcUserClient::Connection connection, std::uint32_t selector,
                                     const QByteArray& input, std::size_t outputCapacity, QByteArray* output)
{
    // Cleared before the checks, so a call that fails leaves an empty output.
    if (output) output->clear();
    if (!connections_.count(connection)) return platform::kIOReturnNotOpen;
    if (selector != kSmcSelectorStructCall || !output) return platform::kIOReturnBadArgument;
    if (static_cast<std::size_t>(input.size()) != kSmcRecordSize || outputCapacity < kSmcRecordSize)
        return platform::kIOReturnBadArgument;

    const std::uint32_t key = readU32(input, kSmcRecordKey);
    const auto command = static_cast<std::uint8_t>(input[kSmcRecordCommand]);
    QByteArray answer(static_cast<qsizetype>(kSmcRecordSize), '\0');
    writeU32(answer, kSmcRecordKey, key);

    std::uint8_t result = kSmcResultSuccess;
    switch (command) {
    case kSmcCommandKeyInfo:
        if (const auto info = keys_.info(key)) {
            writeU32(answer, kSmcRecordDataSize, info->size);
            writeU32(answer, kSmcRecordDataType, info->type);
            answer[kSmcRecordDataAttributes] = byteAt(info->attributes);
        } else {
            result = kSmcResultKeyNotFound;
        }
        break;
    case kSmcCommandRead: {
        QByteArray bytes;
        result = keys_.read(key, &bytes);
        if (result == kSmcResultSuccess) {
            const auto n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), kSmcRecordBytesSize);
            std::memcpy(answer.data() + kSmcRecordBytes, bytes.constData(), n);
            writeU32(answer, kSmcRecordDataSize, static_cast<std::uint32_t>(n));
        }
        break;
    }
    case kSmcCommandWrite: {
        const std::uint32_t size = readU32(input, kSmcRecordDataSize);
        // The size comes from the request, so it is bounded before the copy. The data starts at 48
        // and 48 + 32 = 80, so an accepted size lies inside the record.
        if (size == 0 || size > kSmcRecordBytesSize) {
            result = keys_.contains(key) ? kSmcResultSizeMismatch : kSmcResultKeyNotFound;
            break;
        }
        result = writeKey(key, input.mid(static_cast<qsizetype>(kSmcRecordBytes), static_cast<qsizetype>(size)));
        break;
    }
    default:
        result = kSmcResultBadCommand;
        break;
    }
    answer[kSmcRecordResult] = byteAt(result);
    *output = std::move(answer);
    return platform::kKernSuccess;
}

std::uint8_t SmcDriver::writeKey(std::uint32_t key, const QByteArray& bytes)
{
    // The table changes first, so an observer that reads the key back sees the new bytes. Other
    // failures, such as a wrong size, notify neither observer.
    const std::uint8_t result = keys_.write(key, bytes);
    if (result == kSmcResultSuccess && writeObserver_) writeObserver_(key);
    if (result == kSmcResultError && refusedWriteObserver_) refusedWriteObserver_(key);
    return result;
}

} // namespace sim
