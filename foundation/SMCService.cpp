/*
 * Reads values by four-character key through the SMC user client, decodes them to numbers and
 * derives the battery current and the adapter's input power from them. A reading passes from
 * readValue() through readKey() to the driver and back through decodeSMCValue(). The connection
 * and the key cache are used on accessQueue_: the public methods enter the queue, and the
 * functions ending in OnQueue expect to be on it already and call each other directly. The logging
 * records are touched on the caller's thread instead, under bookkeepingMutex_. open() must succeed
 * first; until then, reads give nullopt.
 */
#include "foundation/SMCService.h"

#include "foundation/LogManager.h"

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

namespace foundation {

namespace {

// Goes from the last byte to the first, so the bytes 34 12 give 0x1234. The result holds four
// bytes, so callers check the length first.
std::uint32_t littleEndian(const QByteArray& bytes)
{
    std::uint32_t value = 0;
    for (qsizetype i = bytes.size() - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

std::optional<int> hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return std::nullopt;
}

// The controller reports currents in amperes, milliamperes or tenths of a
// milliampere depending on the model; the magnitude tells them apart.
double scaleCurrent(double raw)
{
    // Comparing the magnitude keeps the sign: 2.5 stays 2.5 A, -1500 becomes -1.5 A and 12000
    // becomes 1.2 A.
    const double magnitude = std::abs(raw);
    if (magnitude < 50.0) return raw;
    if (magnitude < 10000.0) return raw / 1000.0;
    return raw / 10000.0;
}

// Truncation toward zero, only for values an int64 can hold.
std::optional<long long> truncatedInteger(double value)
{
    // A double holds 2^63 exactly but not the largest int64, 2^63 - 1. Hence the upper bound is
    // excluded below, while -2^63 itself fits and is let through.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value)) return std::nullopt;
    const double truncated = std::trunc(value);
    if (truncated < -limit || truncated >= limit) return std::nullopt;
    return static_cast<long long>(truncated);
}

// Applied after scaling. batteryCurrent() accepts exactly 15 A in either direction;
// adapterInputPower() only values below it.
constexpr double kMaxCurrentAmps = 15.0;

} // namespace

std::optional<double> decodeSMCValue(const QString& typeName, const QByteArray& bytes)
{
    const qsizetype count = bytes.size();
    if (typeName == QLatin1String("flt ")) {
        if (count != 4) return std::nullopt;
        // Reinterprets the bits rather than converting the number: the bytes 00 00 C0 3F form
        // 0x3FC00000, which is 1.5.
        const double value = std::bit_cast<float>(littleEndian(bytes));
        // A NaN or infinity from the controller is no reading.
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    }
    if (typeName == QLatin1String("si16")) {
        if (count != 2) return std::nullopt;
        // The narrowing cast brings back the sign: FF FF gives -1 here and 65535 as "ui16".
        return static_cast<std::int16_t>(littleEndian(bytes));
    }
    if (typeName == QLatin1String("ui16")) {
        if (count != 2) return std::nullopt;
        return static_cast<std::uint16_t>(littleEndian(bytes));
    }
    if (typeName == QLatin1String("si32")) {
        if (count != 4) return std::nullopt;
        return static_cast<std::int32_t>(littleEndian(bytes));
    }
    if (typeName == QLatin1String("ui32")) {
        if (count != 4) return std::nullopt;
        return littleEndian(bytes);
    }

    // Fixed-point types carry their layout in the name: "sp" or "fp", then the integer and
    // fraction bits as one hex digit each. For "sp78", 7 + 8 and the sign bit make 16; the bytes
    // 80 19 form 0x1980, or 6528, and 6528 / 2^8 is 25.5. Names whose bits do not add up to 16 are
    // refused.
    const bool isSigned = typeName.startsWith(QLatin1String("sp"));
    if (typeName.size() != 4 || !(isSigned || typeName.startsWith(QLatin1String("fp")))) return std::nullopt;
    const auto integerBits = hexDigit(typeName[2]);
    const auto fractionBits = hexDigit(typeName[3]);
    if (!integerBits || !fractionBits) return std::nullopt;
    if (*integerBits + *fractionBits + (isSigned ? 1 : 0) != 16) return std::nullopt;
    if (count != 2) return std::nullopt;
    const auto raw = static_cast<std::uint16_t>(littleEndian(bytes));
    const double value = isSigned ? static_cast<double>(static_cast<std::int16_t>(raw)) : static_cast<double>(raw);
    return std::ldexp(value, -*fractionBits);
}

SMCService::SMCService(platform::Registry& registry, platform::SmcUserClient& client, LogManager& logger)
    : registry_(registry), client_(client), logger_(logger), accessQueue_(QString::fromLatin1(kQueueLabel))
{
}

SMCService::~SMCService()
{
    // Closing goes through the queue like other uses of the connection, so it does not cut into a
    // driver call running there.
    if (isOpen_.load()) accessQueue_.sync([this] { closeOnQueue(); });
}

bool SMCService::open()
{
    return accessQueue_.syncResult([this] { return openOnQueue(); });
}

void SMCService::close()
{
    accessQueue_.sync([this] { closeOnQueue(); });
}

bool SMCService::openOnQueue()
{
    // Opening again keeps the present connection and its cached key details.
    if (isOpen_.load()) return true;
    const std::vector<platform::RegistryEntryId> services =
        registry_.matchingServices(QString::fromLatin1(kServiceClass));
    if (services.empty() || services.front() == 0) return false;
    platform::SmcUserClient::Connection connection = 0;
    if (client_.open(services.front(), 0, &connection) != platform::kKernSuccess || connection == 0) return false;
    connection_ = connection;
    // Set only once the connection is stored, because the other functions take this flag as leave
    // to use connection_.
    isOpen_.store(true);
    return true;
}

void SMCService::closeOnQueue()
{
    if (!isOpen_.load()) return;
    client_.close(connection_);
    connection_ = 0;
    // Sizes and types learned over one connection are not carried into the next; they are asked
    // for again after reopening.
    keyInfo_.clear();
    isOpen_.store(false);
}

std::optional<SMCCallRecord> SMCService::callDriver(const SMCCallRecord& request)
{
    return accessQueue_.syncResult([&] { return callDriverOnQueue(request); });
}

std::optional<SMCCallRecord> SMCService::callDriverOnQueue(const SMCCallRecord& request)
{
    if (!isOpen_.load()) return std::nullopt;
    const SMCCallRecord::Wire input = request.encode();
    SMCCallRecord::Wire output{};
    std::size_t outputSize = output.size();
    const platform::KernReturn kr = client_.callStructMethod(connection_, kSMCStructSelector, input.data(),
                                                             input.size(), output.data(), &outputSize);
    // This covers only the call itself. The controller's own verdict on the key is in the record's
    // result field, which readKeyOnQueue() checks separately.
    if (kr != platform::kKernSuccess) return std::nullopt;
    return SMCCallRecord::decode(output);
}

std::optional<SMCKeyValue> SMCService::readKey(const QString& key)
{
    const std::optional<std::uint32_t> code = fourCharCode(key);
    if (!code) return std::nullopt;
    return accessQueue_.syncResult([&] { return readKeyOnQueue(*code); });
}

std::optional<SMCKeyValue> SMCService::readKeyOnQueue(std::uint32_t code)
{
    if (!isOpen_.load()) return std::nullopt;

    auto known = keyInfo_.find(code);
    // The first read of a key takes two driver calls, one for its size and type and one for its
    // bytes; later reads take only the second. A failed lookup is not cached, so the next read
    // tries again.
    if (known == keyInfo_.end()) {
        SMCCallRecord infoRequest;
        infoRequest.key = code;
        infoRequest.command = kSMCCommandKeyInfo;
        const std::optional<SMCCallRecord> info = callDriverOnQueue(infoRequest);
        if (!info || info->result != 0) return std::nullopt;
        // Never trust the controller's size beyond what the record can carry.
        if (info->dataSize < 1 || info->dataSize > kSMCMaxValueBytes) return std::nullopt;
        known = keyInfo_.emplace(code, KeyInfo{info->dataSize, info->dataType}).first;
    }
    const KeyInfo info = known->second;

    SMCCallRecord readRequest;
    readRequest.key = code;
    readRequest.dataSize = info.dataSize;
    readRequest.dataType = info.dataType;
    readRequest.command = kSMCCommandReadBytes;
    const std::optional<SMCCallRecord> answer = callDriverOnQueue(readRequest);
    if (!answer || answer->result != 0) {
        // A refused read may mean the key is gone; the next read asks for its size and type again.
        keyInfo_.erase(code);
        return std::nullopt;
    }

    // The size was checked against the record's capacity before it was cached, so this copy stays
    // within answer->bytes.
    return SMCKeyValue{
        QByteArray(reinterpret_cast<const char*>(answer->bytes.data()), static_cast<qsizetype>(info.dataSize)),
        info.dataType};
}

std::optional<double> SMCService::readValue(const QString& key)
{
    const std::optional<SMCKeyValue> value = readKey(key);
    if (!value) return std::nullopt;
    const QString typeName = fourCharCodeString(value->dataType);
    bool firstRead = false;
    {
        // insert() reports true only the first time a key is seen, so its type is logged once per
        // service object. The lock is released before the logger is called.
        std::lock_guard lock(bookkeepingMutex_);
        firstRead = loggedTypes_.insert(key).second;
    }
    if (firstRead) {
        logger_.log(QStringLiteral("🔬 SMC key ") + key + QStringLiteral(" → type '") + typeName +
                    QStringLiteral("', ") + QString::number(value->bytes.size()) + QStringLiteral(" bytes"));
    }
    // The type has been logged by now even if it cannot be decoded, which shows why such a key
    // gives no value.
    return decodeSMCValue(typeName, value->bytes);
}

std::optional<double> SMCService::batteryCurrent()
{
    const std::optional<double> raw = readValue(QStringLiteral("B0AC"));
    if (!raw || !std::isfinite(*raw)) return std::nullopt;
    const double amps = scaleCurrent(*raw);
    if (!std::isfinite(amps) || std::abs(amps) > kMaxCurrentAmps) return std::nullopt;

    bool logged = false;
    {
        std::lock_guard lock(bookkeepingMutex_);
        // Only readings that passed the range check are counted, and the 5th, 10th and so on are
        // logged.
        logged = ++currentSampleCounter_ % 5 == 0;
    }
    if (logged) {
        // The range check above bounds raw to ±150000, so the truncation cannot fail.
        const std::optional<long long> truncated = truncatedInteger(*raw);
        logger_.log(QStringLiteral("🔬 SMC B0AC raw=") + QString::number(truncated.value_or(0)) + QStringLiteral(" → ") +
                    QString::asprintf("%.3f", amps) + QStringLiteral(" A"));
    }
    return amps;
}

std::optional<double> SMCService::adapterInputPower()
{
    const std::optional<double> rawVolts = readValue(QStringLiteral("VD0R"));
    if (!rawVolts) return std::nullopt;
    double volts = *rawVolts;
    // A raw 20000 becomes 20 V. Values from 30 to 100 are not scaled and fail the range check
    // below.
    if (volts > 100.0) volts /= 1000.0; // millivolts
    if (!(volts > 0.0 && volts < 30.0)) return std::nullopt;

    const std::optional<double> rawAmps = readValue(QStringLiteral("ID0R"));
    if (!rawAmps) return std::nullopt;
    // The sign is dropped, so the power is never negative. With 20 V, a raw 2250 becomes 2.25 A
    // and gives 45 W; a current of 0 is valid and gives 0 W.
    const double amps = scaleCurrent(std::abs(*rawAmps));
    if (!(amps < kMaxCurrentAmps)) return std::nullopt;
    return volts * amps;
}

std::optional<std::uint32_t> SMCService::fourCharCode(const QString& key)
{
    return platform::smcKeyCodeOf(key);
}

QString SMCService::fourCharCodeString(std::uint32_t code)
{
    char text[4];
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(code >> (24 - 8 * i));
        if (byte > 0x7F) return QStringLiteral("????");
        text[i] = static_cast<char>(byte);
    }
    return QString::fromLatin1(text, 4);
}

} // namespace foundation
