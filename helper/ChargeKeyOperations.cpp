/*
 * Carries out the charge, discharge, light and limit requests as short runs of SMC reads and
 * writes. A request opens the SMC, uses presentSize to learn which keys this firmware has, picks
 * the key and value from that, and returns through closeWith, so the connection is closed before
 * the reply leaves. The LED and BCLM requests check their arguments before opening and return a
 * refusal directly. probeKeyReport neither opens nor closes, and works inside the connection
 * probeKeys holds.
 */
#include "helper/ChargeKeyOperations.h"

#include <QtCore/QStringList>

#include <array>

namespace helper {

namespace {

const QString kInhibitWriteFailed = QStringLiteral("SMC write failed — check Console.app for errors from AppleSMC");
const QString kLedFailed =
    QStringLiteral("LED write refused or failed (key not allowlisted, or unsupported on this Mac)");
const QString kBandKeysMissing =
    QStringLiteral("firmware-managed limit keys (bfD0/bfE0/bfF0) not present on this firmware");

// The value that forces discharge differs by key, so it travels with the key name. Off is 0 for
// every entry and needs no field.
struct DischargeKey {
    const char* key;
    std::uint32_t onValue;
};
// The order is the order of preference, since writeDischargeKeys stops at the first key present.
// With CHIE and CH0J both present, on writes 0x08 to CHIE and leaves CH0J alone.
constexpr std::array<DischargeKey, 3> kDischargeKeyTable{{{"CHIE", 0x08}, {"CH0J", 0x01}, {"CH0I", 0x01}}};

// ACLC holds one byte. Besides the status colours the app writes, a restore puts back whatever byte the firmware
// held when the app first probed it, possibly in an earlier run of this helper: every byte is a value the light
// takes, and nothing wider is.
constexpr std::int64_t kLedValueMaximum = 0xFF;

bool isLedKey(const QString& key)
{
    return key == QLatin1String("ACLC");
}

// Takes at most the first four bytes, highest first, so byte 0 ends up lowest: 01 02 00 00 gives
// 0x0201, or 513. An empty array gives 0, because the loop starts at -1. The cast to an unsigned
// byte keeps a byte such as 0xFF from spreading its sign over the upper bits.
std::uint32_t littleEndian(const QByteArray& bytes)
{
    std::uint32_t value = 0;
    for (qsizetype i = std::min<qsizetype>(bytes.size(), 4) - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

QByteArray singleByte(std::uint8_t value)
{
    return QByteArray(1, static_cast<char>(value));
}

} // namespace

std::optional<std::uint32_t> ChargeKeyOperations::presentSize(const QString& key)
{
    return smc_.smcKeyInfo(key);
}

// Ends a request: the finished outcome goes in and comes back unchanged once the SMC is closed.
// The isOpen test lets the path where openSMC failed use it too.
StatusOutcome ChargeKeyOperations::closeWith(StatusOutcome outcome)
{
    if (smc_.isOpen()) smc_.closeSMC();
    return outcome;
}

StatusOutcome ChargeKeyOperations::writeChargeInhibit(bool allowed)
{
    if (!smc_.openSMC()) return closeWith({false, kInhibitWriteFailed});
    QStringList failed;
    if (!presentSize(QStringLiteral("CHTE"))) {
        const std::uint32_t value = allowed ? 0 : 2;
        if (!smc_.smcWriteValue(QStringLiteral("CH0B"), value)) failed << QStringLiteral("CH0B");
        if (!smc_.smcWriteValue(QStringLiteral("CH0C"), value)) failed << QStringLiteral("CH0C");
    } else if (!smc_.smcWriteValue(QStringLiteral("CHTE"), allowed ? 0 : 1)) {
        failed << QStringLiteral("CHTE");
    }
    if (failed.isEmpty()) return closeWith({true, std::nullopt});
    // Only one of the pair failing leaves the Mac half-inhibited; the log says which.
    if (log_)
        log_(
            QStringLiteral("AmbrelHelper: charge %1 write failed for %2")
                .arg(allowed ? QStringLiteral("allow") : QStringLiteral("inhibit"), failed.join(QStringLiteral(", "))));
    return closeWith({false, kInhibitWriteFailed});
}

StatusOutcome ChargeKeyOperations::readChargeInhibit()
{
    const StatusOutcome failed{false, QStringLiteral("SMC read failed")};
    if (!smc_.openSMC()) return closeWith(failed);
    std::optional<std::uint32_t> value;
    if (!presentSize(QStringLiteral("CHTE"))) {
        // CH0B alone answers for the pair here; CH0C is not read.
        if (const auto bytes = smc_.smcReadBytes(QStringLiteral("CH0B"), 1)) value = littleEndian(*bytes);
    } else if (const auto bytes = smc_.smcReadBytes(QStringLiteral("CHTE"), 4)) {
        value = littleEndian(*bytes);
    }
    if (!value) return closeWith(failed);
    // The success flag carries the answer itself: (false, no message) means charging is inhibited,
    // while a failed read is also false but has a message. A caller has to look at the message to
    // tell them apart. CHTE bytes 01 00 00 00 give 1, so the reply is false.
    return closeWith({*value == 0, std::nullopt});
}

StatusOutcome ChargeKeyOperations::writeDischargeKeys(bool on)
{
    const StatusOutcome noKey{
        false, QStringLiteral("No discharge-control SMC key found on this Mac (tried CHIE, CH0J, CH0I)")};
    // A failed open gets the same reply as a Mac without any of the three keys.
    if (!smc_.openSMC()) return closeWith(noKey);
    for (const DischargeKey& entry : kDischargeKeyTable) {
        const QString key = QString::fromLatin1(entry.key);
        if (!presentSize(key)) continue;
        // The first present key decides; later ones are never tried, even when this write fails.
        if (smc_.smcWriteValue(key, on ? entry.onValue : 0)) return closeWith({true, key});
        return closeWith({false, QStringLiteral("SMC write to ") + key +
                                     QStringLiteral(" failed — hardware may not support discharge control")});
    }
    return closeWith(noKey);
}

QString ChargeKeyOperations::probeKeys(const QString& keys)
{
    QStringList pieces;
    for (const QString& piece : keys.split(u',', Qt::SkipEmptyParts)) {
        qsizetype first = 0;
        qsizetype last = piece.size();
        // Only spaces and tabs are trimmed. A piece made up of them alone shrinks to nothing and
        // is dropped, so " CHTE , ,BCLM" yields CHTE and BCLM. A key named twice stays twice and
        // counts twice toward the limit.
        while (first < last && (piece[first] == u' ' || piece[first] == u'\t'))
            ++first;
        while (last > first && (piece[last - 1] == u' ' || piece[last - 1] == u'\t'))
            --last;
        if (last > first) pieces << piece.mid(first, last - first);
    }
    // A client-chosen list is bounded before the SMC is touched.
    if (pieces.size() > kMaxProbeKeys)
        return QStringLiteral("(too many keys: %1, at most %2 per probe)").arg(pieces.size()).arg(kMaxProbeKeys);
    if (!smc_.openSMC()) {
        // Called only for its close; the empty outcome is discarded, because a probe replies with
        // text.
        closeWith({});
        return QStringLiteral("(SMC open failed — cannot probe)");
    }
    QStringList lines;
    for (const QString& key : pieces)
        lines << probeKeyReport(key);
    closeWith({});
    return lines.join(u'\n');
}

QString ChargeKeyOperations::probeKeyReport(const QString& key)
{
    // The name is checked before the lookup, so a malformed name and a well-formed but absent key
    // get different words in the report.
    if (!SmcAccess::smcKeyCode(key)) return key + QStringLiteral("  invalid-key");
    const std::optional<SmcAccess::KeyInfo> info = smc_.keyInfo(key);
    if (!info) return key + QStringLiteral("  missing");
    const QString head = key + QStringLiteral("  ok size=") + QString::number(info->dataSize) +
                         QStringLiteral(" type=") + SmcAccess::smcTypeName(info->dataType) + QStringLiteral("  bytes=");
    // A size above what the block carries is never sent to the driver.
    std::optional<QByteArray> bytes;
    if (info->dataSize > 0 && info->dataSize <= platform::kSMCMaxDataBytes)
        bytes = smc_.smcReadBytes(key, info->dataSize);
    // A size of 0, a size above the limit and a failed read all end here with the same text.
    // Otherwise the bytes follow in the order read, two capital hex digits each: 0A FF is shown as
    // 0AFF.
    if (!bytes) return head + QStringLiteral("(read-failed)");
    return head + QString::fromLatin1(bytes->toHex().toUpper());
}

StatusOutcome ChargeKeyOperations::writeLEDKeyValue(const QString& key, std::int64_t value)
{
    const StatusOutcome refused{false, kLedFailed};
    // Nothing has been opened yet, so a refusal here returns without closeWith. The range test
    // also makes the narrowing to 32 bits below lossless.
    if (!isLedKey(key) || value < 0 || value > kLedValueMaximum) return refused;
    if (!smc_.openSMC()) return closeWith(refused);
    const std::optional<std::uint32_t> size = presentSize(key);
    if (!size) return closeWith(refused);
    // The buffer has the size the firmware reports, not an assumed one, and starts as zeros, so
    // bytes the loop does not reach are written as 0.
    QByteArray data(static_cast<qsizetype>(*size), '\0');
    const auto low = static_cast<std::uint32_t>(value);
    // Stores the value lowest byte first: 3 becomes 03 for a one-byte key and 03 00 00 00 for a
    // four-byte one. The bound of 4 keeps the shift below the 32 bits of low, where a larger shift
    // would be undefined.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(*size, 4); ++i)
        data[i] = static_cast<char>(static_cast<std::uint8_t>(low >> (8 * i)));
    if (smc_.smcWriteBytes(key, data)) return closeWith({true, std::nullopt});
    return closeWith(refused);
}

StatusOutcome ChargeKeyOperations::writeFirmwareLimit(std::int64_t limit)
{
    // 50 and 100 pass, 49 and 101 are refused before the SMC is opened. The cast to an unsigned
    // value further down relies on this range.
    if (limit < 50 || limit > 100)
        return {false, QStringLiteral("limit %1 out of range 50...100 — refused").arg(limit)};
    if (!smc_.openSMC()) return closeWith({false, QStringLiteral("SMC open failed")});
    if (!presentSize(QStringLiteral("BCLM")))
        return closeWith({false, QStringLiteral("BCLM key not present on this Mac (not an Intel Mac?)")});
    if (smc_.smcWriteValue(QStringLiteral("BCLM"), static_cast<std::uint32_t>(limit)))
        return closeWith({true, QStringLiteral("BCLM")});
    return closeWith({false, QStringLiteral("BCLM write failed")});
}

// The order of writes is the point of this method: state off, upper, lower, state on, then a read
// of the state to confirm. The limits thus change only while the band is inactive, and it is never
// active with one new limit and one old one.
StatusOutcome ChargeKeyOperations::writeFirmwareManagedBand(std::int64_t upper, std::int64_t lower)
{
    const QString upperKey = QStringLiteral("bfD0");
    const QString lowerKey = QStringLiteral("bfE0");
    const QString stateKey = QStringLiteral("bfF0");
    const auto deactivate = [&] { return smc_.smcWriteBytes(stateKey, singleByte(0)); };

    if (!smc_.openSMC()) return closeWith({false, QStringLiteral("SMC open failed")});
    // A missing key compares unequal to any number, so one test covers both absence and an
    // unexpected size. All three keys must fit before any of them is written.
    if (presentSize(upperKey) != 4u || presentSize(lowerKey) != 4u || presentSize(stateKey) != 1u)
        return closeWith({false, kBandKeysMissing});
    const std::optional<QByteArray> stateBytes = smc_.smcReadBytes(stateKey, 1);
    if (!stateBytes || stateBytes->isEmpty()) return closeWith({false, QStringLiteral("bfF0 read failed")});
    const auto state = static_cast<std::uint8_t>(stateBytes->at(0));

    // Tested before the range check, so lower is ignored here: (100, 0) deactivates rather than
    // being refused. A band that is already inactive is left without a write.
    if (upper >= 100) {
        if (state == 0) return closeWith({true, QStringLiteral("bfF0 already inactive")});
        if (deactivate()) return closeWith({true, QStringLiteral("bfF0 deactivated")});
        return closeWith({false, QStringLiteral("bfF0 deactivation write failed")});
    }
    // What passes has upper in 50...99 and lower from 1 to upper - 1, so both fit in one byte, as
    // the comparison below needs. 80/75 passes and 80/80 is refused. A refusal comes before any
    // write, so a band already active stays as it was.
    if (upper < 50 || lower < 1 || lower >= upper)
        return closeWith(
            {false, QStringLiteral("limits upper=%1 lower=%2 out of range — refused").arg(upper).arg(lower)});

    // An active band that already holds these limits is not rewritten, which also spares it the
    // moment of being inactive. The limits are compared as raw bytes, lowest first: 80 is expected
    // as 50 00 00 00 in hex. A failed read compares unequal and leads to the full write.
    if (state == 2) {
        const auto expected = [](std::int64_t v) { return QByteArray(1, static_cast<char>(v)) + QByteArray(3, '\0'); };
        const std::optional<QByteArray> heldUpper = smc_.smcReadBytes(upperKey, 4);
        const std::optional<QByteArray> heldLower = smc_.smcReadBytes(lowerKey, 4);
        if (heldUpper == expected(upper) && heldLower == expected(lower))
            return closeWith({true, QStringLiteral("bfD0/bfE0/bfF0 already %1/%2").arg(upper).arg(lower)});
    }

    if (!deactivate()) return closeWith({false, QStringLiteral("bfF0 pre-write deactivation failed")});
    // From here on every failure leaves the band deactivated.
    const bool written = smc_.smcWriteValue(upperKey, static_cast<std::uint32_t>(upper)) &&
                         smc_.smcWriteValue(lowerKey, static_cast<std::uint32_t>(lower)) &&
                         smc_.smcWriteBytes(stateKey, singleByte(2));
    if (!written) {
        deactivate();
        return closeWith({false, QStringLiteral("bfD0/bfE0/bfF0 write sequence failed — deactivated for safety")});
    }
    // A successful write is not taken as proof: the band counts as active only when the state
    // reads back as 2. A failed read is handled like a wrong value, and the band is switched off
    // again.
    const std::optional<QByteArray> readBack = smc_.smcReadBytes(stateKey, 1);
    if (readBack && readBack->size() == 1 && static_cast<std::uint8_t>(readBack->at(0)) == 2)
        return closeWith({true, QStringLiteral("bfD0/bfE0/bfF0 = %1/%2/active").arg(upper).arg(lower)});
    deactivate();
    return closeWith({false, QStringLiteral("bfF0 activation did not stick — deactivated for safety")});
}

} // namespace helper
