/*
 * Converts Bluetooth UUIDs between numbers, text and full form, and supplies the central for a Mac
 * without a radio. The factories reduce each UUID to its shortest form, which lets equality and
 * hashing work directly on the stored fields. The unsupported central announces its state once
 * through the event loop and otherwise does nothing or returns empty lists.
 */
#include "platform/Bluetooth.h"

#include <QtCore/QHashFunctions>

namespace platform {

namespace {

// The Bluetooth base UUID, 00000000-0000-1000-8000-00805F9B34FB; a short form fills its first 32 bits.
QUuid onBase(std::uint32_t value)
{
    return QUuid(value, 0x0000, 0x1000, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB);
}

// Keeps signs and prefixes away from toULong: "+18F" has four characters but is no short form.
bool isHex(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))) return false;
    }
    return !text.isEmpty();
}

// Tells its one state soon after creation, as a central on a Mac without the radio does.
class UnsupportedCentral final : public BluetoothCentral {
public:
    explicit UnsupportedCentral(QObject* parent) : BluetoothCentral(parent)
    {
        // Queued, so the creator can connect to stateChanged first; with this as context, the call
        // is dropped if the central is destroyed before it runs. The state is set before the
        // signal, so a slot that asks state() sees the new value.
        QMetaObject::invokeMethod(
            this,
            [this] {
                state_ = BluetoothState::unsupported;
                Q_EMIT stateChanged(state_);
            },
            Qt::QueuedConnection);
    }
    BluetoothState state() const override { return state_; }
    void scanForPeripherals(bool) override {}
    void stopScan() override {}
    bool isScanning() const override { return false; }
    std::vector<BluetoothPeripheralPtr> retrieveConnectedPeripherals(const std::vector<BluetoothUuid>&) override
    {
        return {};
    }
    std::vector<BluetoothPeripheralPtr> retrievePeripherals(const std::vector<QUuid>&) override { return {}; }
    void connectPeripheral(const BluetoothPeripheralPtr&) override {}
    void cancelPeripheralConnection(const BluetoothPeripheralPtr&) override {}

private:
    BluetoothState state_ = BluetoothState::unknown;
};

} // namespace

BluetoothUuid BluetoothUuid::fromShort(std::uint16_t value)
{
    BluetoothUuid uuid;
    uuid.uuid_ = onBase(value);
    uuid.bits_ = 16;
    return uuid;
}

BluetoothUuid BluetoothUuid::from32(std::uint32_t value)
{
    // Equality also compares the bit count, so 0x0000180F kept as 32-bit would differ from 180F.
    if (value <= 0xFFFF) return fromShort(static_cast<std::uint16_t>(value));
    BluetoothUuid uuid;
    uuid.uuid_ = onBase(value);
    uuid.bits_ = 32;
    return uuid;
}

BluetoothUuid BluetoothUuid::fromUuid(const QUuid& full)
{
    // Without this, null would not match the base and would become a 128-bit value that isNull()
    // denies.
    if (full.isNull()) return {};
    // Rebuilding from the first 32 bits matches only if the other 96 are the base's.
    if (onBase(full.data1) == full) return from32(full.data1);
    BluetoothUuid uuid;
    uuid.uuid_ = full;
    uuid.bits_ = 128;
    return uuid;
}

std::optional<BluetoothUuid> BluetoothUuid::fromString(QStringView text)
{
    text = text.trimmed();
    if ((text.size() == 4 || text.size() == 8) && isHex(text)) {
        const auto value = static_cast<std::uint32_t>(text.toString().toULong(nullptr, 16));
        return text.size() == 4 ? fromShort(static_cast<std::uint16_t>(value)) : from32(value);
    }
    const QUuid full = QUuid::fromString(text);
    if (full.isNull()) return std::nullopt;
    return fromUuid(full);
}

QString BluetoothUuid::toString() const
{
    switch (bits_) {
    case 16:
        // Padded to the full width, so 0x18 gives "0018", which fromString() reads back as the
        // same value.
        return QStringLiteral("%1").arg(uuid_.data1, 4, 16, QLatin1Char('0')).toUpper();
    case 32:
        return QStringLiteral("%1").arg(uuid_.data1, 8, 16, QLatin1Char('0')).toUpper();
    case 128:
        return uuid_.toString(QUuid::WithoutBraces).toUpper();
    default:
        return {};
    }
}

std::size_t qHash(const BluetoothUuid& uuid, std::size_t seed) noexcept
{
    return ::qHash(uuid.toUuid(), seed);
}

std::unique_ptr<BluetoothCentral> UnsupportedBluetooth::createCentral(QObject* parent)
{
    return std::make_unique<UnsupportedCentral>(parent);
}

} // namespace platform
