/*
 * Turns the raw values of a device read into small value types that can be shown and compared: a
 * lockdown code into a pairing state, a connection to and from its text, a hardware identifier
 * into a product name. The one object shared between calls is the identifier hash, built from a
 * constant table on the first lookup and only read afterwards. Input that matches nothing still
 * has a defined result: an unlisted code becomes a failed state that carries it, an unlisted
 * identifier comes back as given, and other connection text gives none.
 */
#include "devices/mobile/IOSDevice.h"

#include <QtCore/QHash>

namespace devices {

// The number survives only in the default branch. Codes -20 and -31 therefore give equal states,
// while two different unlisted codes give failed states that compare unequal.
IOSPairingState IOSPairingState::fromLockdownCode(std::int32_t code)
{
    // libimobiledevice's lockdown error codes, plus the shim's own 1 for a device it cannot reach.
    switch (code) {
    case 0:
        return {Kind::ready};
    case 1:
        return {Kind::unreachable};
    case -17: // password protected
        return {Kind::awaitingPasscode};
    case -18: // user denied pairing
        return {Kind::denied};
    case -19: // pairing dialog response pending
        return {Kind::awaitingTrust};
    // These four concern the host's identifier or pair record being absent or invalid, so they
    // share one kind and cannot be told apart afterwards.
    case -20: // missing host identifier
    case -21: // invalid host identifier
    case -29: // missing pair record
    case -31: // invalid pair record
        return {Kind::notPaired};
    default:
        return failed(code);
    }
}

QString IOSPairingState::text() const
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a Kind added without a text.
    switch (kind_) {
    case Kind::failed:
        return QStringLiteral("lockdown error ") + QString::number(code_);
    case Kind::ready:
        return QStringLiteral("ready");
    case Kind::awaitingTrust:
        return QStringLiteral("awaiting Trust tap");
    case Kind::awaitingPasscode:
        return QStringLiteral("awaiting passcode");
    case Kind::denied:
        return QStringLiteral("pairing denied");
    case Kind::notPaired:
        return QStringLiteral("not paired");
    case Kind::unreachable:
        return QStringLiteral("unreachable");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

QString IOSDevice::rawValue(Connection connection)
{
    // connectionFromRawValue must accept exactly these two spellings, or a value written here no
    // longer reads back.
    return connection == Connection::wifi ? QStringLiteral("Wi-Fi") : QStringLiteral("USB");
}

std::optional<IOSDevice::Connection> IOSDevice::connectionFromRawValue(const QString& raw)
{
    // The comparison is case-sensitive and exact: "WiFi" without the hyphen gives none.
    if (raw == QLatin1String("USB")) return Connection::usb;
    if (raw == QLatin1String("Wi-Fi")) return Connection::wifi;
    return std::nullopt;
}

namespace {

struct MarketingName {
    // Converted as Latin-1 when the hash is built, so a name must stay within that character set.
    const char* name;
    // Up to four identifiers; the unused places stay null.
    const char* productTypes[4];
};

// Exact identifiers only: "iphone17,1" or " iPhone17,1" is no row.
const MarketingName kMarketingNames[] = {
    {"iPhone 17 Pro", {"iPhone18,1"}},
    {"iPhone 17 Pro Max", {"iPhone18,2"}},
    {"iPhone 17", {"iPhone18,3"}},
    {"iPhone 16 Pro", {"iPhone17,1"}},
    {"iPhone 16 Pro Max", {"iPhone17,2"}},
    {"iPhone 16", {"iPhone17,3"}},
    {"iPhone 16 Plus", {"iPhone17,4"}},
    {"iPhone 15 Pro", {"iPhone16,1"}},
    {"iPhone 15 Pro Max", {"iPhone16,2"}},
    {"iPhone 15", {"iPhone15,4"}},
    {"iPhone 15 Plus", {"iPhone15,5"}},
    {"iPhone 14 Pro", {"iPhone15,2"}},
    {"iPhone 14 Pro Max", {"iPhone15,3"}},
    {"iPhone 14", {"iPhone14,7"}},
    {"iPhone 14 Plus", {"iPhone14,8"}},
    {"iPhone 13 Pro", {"iPhone14,2"}},
    {"iPhone 13 Pro Max", {"iPhone14,3"}},
    {"iPhone 13 mini", {"iPhone14,4"}},
    {"iPhone 13", {"iPhone14,5"}},
    {"iPhone SE (3rd gen)", {"iPhone14,6"}},
    {"iPhone 12 mini", {"iPhone13,1"}},
    {"iPhone 12", {"iPhone13,2"}},
    {"iPhone 12 Pro", {"iPhone13,3"}},
    {"iPhone 12 Pro Max", {"iPhone13,4"}},
    {"iPhone 11", {"iPhone12,1"}},
    {"iPhone 11 Pro", {"iPhone12,3"}},
    {"iPhone 11 Pro Max", {"iPhone12,5"}},
    {"iPhone SE (2nd gen)", {"iPhone12,8"}},
    {"iPhone XS", {"iPhone11,2"}},
    {"iPhone XS Max", {"iPhone11,4", "iPhone11,6"}},
    {"iPhone XR", {"iPhone11,8"}},
    {"iPhone X", {"iPhone10,3", "iPhone10,6"}},
    {"iPad Pro 13\" (M4)", {"iPad16,5", "iPad16,6"}},
    {"iPad Pro 11\" (M4)", {"iPad16,3", "iPad16,4"}},
    {"iPad Pro 12.9\" (M2)", {"iPad14,5", "iPad14,6"}},
    {"iPad Pro 11\" (M2)", {"iPad14,3", "iPad14,4"}},
    {"iPad Pro 12.9\" (M1)", {"iPad13,8", "iPad13,9", "iPad13,10", "iPad13,11"}},
    {"iPad Pro 11\" (M1)", {"iPad13,4", "iPad13,5", "iPad13,6", "iPad13,7"}},
    {"iPad Pro 12.9\" (4th gen)", {"iPad8,11", "iPad8,12"}},
    {"iPad Pro 11\" (2nd gen)", {"iPad8,9", "iPad8,10"}},
    {"iPad Pro 12.9\" (3rd gen)", {"iPad8,5", "iPad8,6", "iPad8,7", "iPad8,8"}},
    {"iPad Pro 11\" (1st gen)", {"iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4"}},
    {"iPad Pro 12.9\" (2nd gen)", {"iPad7,1", "iPad7,2"}},
    {"iPad Pro 10.5\"", {"iPad7,3", "iPad7,4"}},
    {"iPad Pro 12.9\" (1st gen)", {"iPad6,7", "iPad6,8"}},
    {"iPad Pro 9.7\"", {"iPad6,3", "iPad6,4"}},
    {"iPad Air 13\" (M2)", {"iPad14,10", "iPad14,11"}},
    {"iPad Air 11\" (M2)", {"iPad14,8", "iPad14,9"}},
    {"iPad Air (M1)", {"iPad13,16", "iPad13,17"}},
    {"iPad Air (4th gen)", {"iPad13,1", "iPad13,2"}},
    {"iPad Air (3rd gen)", {"iPad11,3", "iPad11,4"}},
    {"iPad (10th gen)", {"iPad13,18", "iPad13,19"}},
    {"iPad (9th gen)", {"iPad12,1", "iPad12,2"}},
    {"iPad (8th gen)", {"iPad11,6", "iPad11,7"}},
    {"iPad (7th gen)", {"iPad7,11", "iPad7,12"}},
    {"iPad (6th gen)", {"iPad7,5", "iPad7,6"}},
    {"iPad (5th gen)", {"iPad6,11", "iPad6,12"}},
    {"iPad Air 2", {"iPad5,3", "iPad5,4"}},
    {"iPad mini (A17 Pro)", {"iPad16,1", "iPad16,2"}},
    {"iPad mini (6th gen)", {"iPad14,1", "iPad14,2"}},
    {"iPad mini (5th gen)", {"iPad11,1", "iPad11,2"}},
    {"iPad mini 4", {"iPad5,1", "iPad5,2"}},
};

const QHash<QString, QString>& marketingNames()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // later calls only read it.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        // Turns the table round, one hash entry per identifier: the row with "iPad8,5" to
        // "iPad8,8" yields four keys with the same name. An identifier listed in two rows would
        // take the name of the later one.
        for (const MarketingName& row : kMarketingNames)
            for (const char* productType : row.productTypes)
                if (productType) out.insert(QString::fromLatin1(productType), QString::fromLatin1(row.name));
        return out;
    }();
    return names;
}

} // namespace

QString marketingNameForProductType(const QString& productType)
{
    // The second argument is the result for a missing key, which is how an unknown or empty
    // identifier comes back unchanged.
    return marketingNames().value(productType, productType);
}

} // namespace devices
