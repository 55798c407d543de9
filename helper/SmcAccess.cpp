#include "helper/SmcAccess.h"

namespace helper {

using platform::SMCCommand;
using platform::SMCParamBlock;

bool SmcAccess::openSMC()
{
    if (smcIsOpen_) return true;
    const std::vector<platform::RegistryEntryId> services =
        registry_.matchingServices(QString::fromLatin1(kServiceClass));
    if (services.empty()) return false;
    platform::SmcUserClient::Connection connection = 0;
    if (client_.open(services.front(), 0, &connection) != platform::kKernSuccess || connection == 0) return false;
    smcConnection_ = connection;
    smcIsOpen_ = true;
    return true;
}

void SmcAccess::closeSMC()
{
    if (smcConnection_ != 0) client_.close(smcConnection_);
    smcConnection_ = 0;
    smcIsOpen_ = false;
}

std::optional<std::uint32_t> SmcAccess::smcKeyCode(const QString& key)
{
    return platform::smcKeyCodeOf(key);
}

QString SmcAccess::smcTypeName(std::uint32_t type)
{
    QString name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(type >> shift);
        if (byte >= 0x80) return QStringLiteral("?");
        name.append(QChar(byte));
    }
    qsizetype first = 0;
    qsizetype last = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(name[first]))
        ++first;
    while (last > first && blank(name[last - 1]))
        --last;
    return name.mid(first, last - first);
}

SmcAccess::CallAnswer SmcAccess::callSMC(const SMCParamBlock& input)
{
    const SMCParamBlock::Wire in = input.encode();
    SMCParamBlock::Wire out{};
    std::size_t outSize = out.size();
    const platform::KernReturn kr = client_.callStructMethod(smcConnection_, platform::kSMCParamBlockSelector,
                                                             in.data(), in.size(), out.data(), &outSize);
    if (kr != platform::kKernSuccess) return CallAnswer{SMCParamBlock{}, true};
    return CallAnswer{SMCParamBlock::decode(out), false};
}

std::optional<SmcAccess::KeyInfo> SmcAccess::keyInfo(const QString& key)
{
    const std::optional<std::uint32_t> code = smcKeyCode(key);
    if (!code) return std::nullopt;
    SMCParamBlock input;
    input.key = *code;
    input.command = static_cast<std::uint8_t>(SMCCommand::readKeyInfo);
    const CallAnswer answer = callSMC(input);
    if (answer.failed || answer.output.result != 0) return std::nullopt;
    return KeyInfo{answer.output.dataSize, answer.output.dataType, answer.output.dataAttributes};
}

std::optional<std::uint32_t> SmcAccess::smcKeyInfo(const QString& key)
{
    const std::optional<KeyInfo> info = keyInfo(key);
    if (!info || info->dataSize == 0 || info->dataSize > platform::kSMCMaxDataBytes) return std::nullopt;
    return info->dataSize;
}

std::optional<QByteArray> SmcAccess::smcReadBytes(const QString& key, std::uint32_t size)
{
    const std::optional<std::uint32_t> code = smcKeyCode(key);
    if (!smcIsOpen_ || !code) return std::nullopt;
    SMCParamBlock input;
    input.key = *code;
    input.dataSize = size;
    input.command = static_cast<std::uint8_t>(SMCCommand::readBytes);
    const CallAnswer answer = callSMC(input);
    if (answer.failed || answer.output.result != 0) return std::nullopt;
    const std::uint32_t count = std::min(size, platform::kSMCMaxDataBytes);
    return QByteArray(reinterpret_cast<const char*>(answer.output.bytes.data()), static_cast<qsizetype>(count));
}

bool SmcAccess::smcWriteBytes(const QString& key, const QByteArray& data)
{
    const std::optional<std::uint32_t> code = smcKeyCode(key);
    // An empty array would match a gated key's size 0, which counts as missing.
    if (!smcIsOpen_ || data.isEmpty() || data.size() > static_cast<qsizetype>(platform::kSMCMaxDataBytes) || !code)
        return false;
    const std::optional<KeyInfo> info = keyInfo(key);
    if (!info || info->dataSize != static_cast<std::uint32_t>(data.size())) return false;

    SMCParamBlock input;
    input.key = *code;
    input.dataSize = info->dataSize;
    input.dataType = info->dataType;
    input.dataAttributes = info->dataAttributes;
    input.command = static_cast<std::uint8_t>(SMCCommand::writeBytes);
    for (qsizetype i = 0; i < data.size(); ++i)
        input.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(data[i]);
    const CallAnswer answer = callSMC(input);
    return !answer.failed && answer.output.result == 0;
}

bool SmcAccess::smcWriteValue(const QString& key, std::uint32_t value)
{
    const std::optional<std::uint32_t> size = smcKeyInfo(key);
    if (!size) return false;
    QByteArray data(static_cast<qsizetype>(*size), '\0');
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(*size, 4); ++i)
        data[i] = static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i)));
    return smcWriteBytes(key, data);
}

} // namespace helper
