#include "foundation/DeviceIdentity.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QUuid>

#include <cstdint>

namespace foundation {

namespace {

bool isTrimmedSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Lower-cased first (it can change the length of the text), then trimmed of
// space separators and tabs; line breaks stay.
QString normalizedEmail(const QString& address)
{
    const QString lowered = address.toLower();
    qsizetype begin = 0;
    qsizetype end = lowered.size();
    while (begin < end && isTrimmedSpace(lowered[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(lowered[end - 1]))
        --end;
    return lowered.mid(begin, end - begin);
}

} // namespace

DeviceIdentity::DeviceIdentity(platform::Registry& registry, platform::UserDefaults& defaults,
                               CustomerEmailReader customerEmail)
    : registry_(registry), defaults_(defaults), customerEmail_(std::move(customerEmail))
{
}

QString DeviceIdentity::deviceSerialNumber()
{
    std::call_once(serialOnce_, [this] {
        // The first match and its one property in one lookup, which a simulated Mac answers in one round trip where
        // the match and the read took two; start-up's telemetry waits for it.
        const QString key = QString::fromLatin1(kSerialNumberProperty);
        const platform::RegistryServiceListing services =
            registry_.servicesWithPropertiesNamed(QString::fromLatin1(kPlatformExpertClass), {key});
        if (services && !services.value().empty()) {
            const platform::Value::Dictionary& properties = services.value().front().properties;
            if (const auto serial = properties.find(key); serial != properties.end()) {
                if (std::optional<QString> text = serial->second.asString()) {
                    serialNumber_ = std::move(*text);
                    return;
                }
            }
        }
        serialNumber_ = deviceFallbackID();
    });
    return serialNumber_;
}

QString DeviceIdentity::deviceFallbackID()
{
    std::call_once(fallbackOnce_, [this] {
        if (std::optional<QString> stored = kFallbackId.storedIn(defaults_)) {
            fallbackID_ = std::move(*stored);
            return;
        }
        fallbackID_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        kFallbackId.writeTo(defaults_, fallbackID_);
    });
    return fallbackID_;
}

QString DeviceIdentity::fnv1aHex()
{
    return fnv1aHex(deviceSerialNumber().toUtf8());
}

std::optional<QString> DeviceIdentity::customerEmailHash()
{
    if (!customerEmail_) return std::nullopt;
    const std::optional<QString> address = customerEmail_();
    // A blank address is no address: hashing it would label every such customer alike.
    if (!address || normalizedEmail(*address).isEmpty()) return std::nullopt;
    return customerEmailHash(*address);
}

QString DeviceIdentity::fnv1aHex(const QByteArray& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 0x100000001b3ULL;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString DeviceIdentity::customerEmailHash(const QString& address)
{
    const QByteArray utf8 = normalizedEmail(address).toUtf8();
    return digestHex(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256));
}

QString DeviceIdentity::digestHex(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

} // namespace foundation
