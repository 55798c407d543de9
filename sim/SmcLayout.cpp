/*
 * Fills the key table from the configuration and the battery model, and turns the charge-control
 * keys back into a ChargeControls value. Sensor keys hold pointers to the battery model, and
 * "#KEY" one to the table itself, so both objects must stay at their address for as long as those
 * keys are used. buildSmcKeys can run again on a filled table: it saves the charge-control bytes,
 * clears the table, adds the keys, and then applies gating, write failures and removals in that
 * order.
 */
#include "sim/SmcLayout.h"

#include "sim/SmcEncoding.h"

#include <cmath>
#include <map>

namespace sim {

namespace {

// The highest "ui16" value, so it passes through the encoder unchanged.
constexpr double kNoEstimate = 65535;

std::uint32_t code(const char* text)
{
    // The optional is dereferenced without a test, so text must be exactly four ASCII characters.
    return *fourCharCode(QString::fromLatin1(text));
}

void addSensor(SmcKeyTable& table, const char* key, const QString& type, std::function<double()> value)
{
    // The width comes from the type name, so this helper suits only types that smcTypeSize knows.
    // If the value cannot be encoded, the sensor gives no bytes and the table's read pads them
    // with zeros to this width.
    const int size = smcTypeSize(type);
    table.addSensor(code(key), *fourCharCode(type), static_cast<std::uint32_t>(size),
                    [type, value = std::move(value)] { return encodeSmcValue(type, value()).value_or(QByteArray()); });
}

// The type and scale of a current or voltage key in the chosen unit.
std::pair<QString, double> unitEncoding(SmcUnit unit, bool isSigned)
{
    // The scale applies to amperes or volts. 1500 mA is 1.5 A, stored as 1.5 in base units, 1500
    // in thousandths and 15000 in ten-thousandths.
    switch (unit) {
    case SmcUnit::base:
        return {QStringLiteral("flt "), 1.0};
    case SmcUnit::milli:
        return {isSigned ? QStringLiteral("si16") : QStringLiteral("ui16"), 1000.0};
    case SmcUnit::tenThousandth:
        return {isSigned ? QStringLiteral("si32") : QStringLiteral("ui32"), 10000.0};
    }
    return {QStringLiteral("flt "), 1.0};
}

void addBatteryKeys(SmcKeyTable& table, const SmcConfig& config, const BatteryModel& battery)
{
    // The sensors capture this pointer and ask for a new reading each time, so a key follows the
    // model without a rebuild.
    const BatteryModel* b = &battery;
    const auto [currentType, currentScale] = unitEncoding(config.batteryCurrent, true);
    addSensor(table, "B0AC", currentType,
              [b, scale = currentScale] { return b->reading().currentMa / 1000.0 * scale; });
    const auto [voltageType, voltageScale] = unitEncoding(config.batteryVoltage, false);
    addSensor(table, "B0AV", voltageType,
              [b, scale = voltageScale] { return b->reading().voltageMv / 1000.0 * scale; });
    addSensor(table, "B0FC", QStringLiteral("ui16"), [b] { return b->reading().fullMah; });
    addSensor(table, "B0RM", QStringLiteral("ui16"), [b] { return b->reading().remainingMah; });
    addSensor(table, "B0CT", QStringLiteral("ui16"), [b] { return b->reading().cycleCount; });
    addSensor(table, "BRSC", QStringLiteral("ui8 "), [b] { return b->reading().percent; });
    // Zero or negative minutes mean there is no estimate, and are reported as 65535 rather than as
    // an empty battery.
    addSensor(table, "B0TE", QStringLiteral("ui16"), [b] {
        const int minutes = b->reading().timeToEmpty;
        return minutes > 0 ? minutes : kNoEstimate;
    });
    addSensor(table, "B0TF", QStringLiteral("ui16"), [b] {
        const int minutes = b->reading().timeToFull;
        return minutes > 0 ? minutes : kNoEstimate;
    });
    addSensor(table, "TB0T", config.temperatureType, [b] { return b->reading().temperatureC; });

    // The adapter's input as the Mac measures it: the negotiated voltage, sagging a little under load.
    const auto adapterVolts = [b] {
        const BatteryReading r = b->reading();
        if (!r.onAC || r.inputWatts <= 0) return 0.0;
        const double nominal = b->adapter().voltage / 1000.0;
        // At 20 V nominal and 60 W the drop is 0.02 * 60 / 20 = 0.06 V, which leaves 19.94 V.
        return nominal - 0.02 * r.inputWatts / nominal;
    };
    const auto [vType, vScale] = unitEncoding(config.adapterVoltage, false);
    addSensor(table, "VD0R", vType, [adapterVolts, scale = vScale] { return adapterVolts() * scale; });
    const auto [iType, iScale] = unitEncoding(config.adapterCurrent, false);
    // Divides by the sagged voltage, so VD0R times ID0R gives back the input power: 60 W / 19.94 V
    // is about 3.01 A. Without input the voltage is 0, and the test avoids dividing by it.
    addSensor(table, "ID0R", iType, [b, adapterVolts, scale = iScale] {
        const double volts = adapterVolts();
        return volts > 0 ? b->reading().inputWatts / volts * scale : 0.0;
    });
    // The adapter keys beside the cable light (ACLC, a charge key): the candidates the developer tools' light probe
    // reads. A scenario drops those its Mac lacks with smc.missingKeys.
    addSensor(table, "ACIN", QStringLiteral("flag"), [b] { return b->adapter().connected ? 1.0 : 0.0; });
    addSensor(table, "ACEN", QStringLiteral("ui8 "), [b] { return b->adapter().connected ? 1.0 : 0.0; });
    addSensor(table, "ACFP", QStringLiteral("flag"),
              [b] { return b->adapter().connected && b->adapter().watts >= 60 ? 1.0 : 0.0; });
    // Registered directly because "hex_" has no fixed width, so the helper above would declare the
    // key with size 0.
    table.addSensor(code("ACID"), code("hex_"), 8, [b] {
        return b->adapter().connected ? QByteArray::fromHex("7a1c0b0e00a2f001") : QByteArray(8, '\0');
    });
    table.addStored(code("CHLC"), code("ui8 "), QByteArray(1, '\0'), false);
    table.addStored(code("ACGN"), code("ui8 "), QByteArray(1, '\3'), false);
    addSensor(table, "ACPW", QStringLiteral("ui16"), [b] { return b->adapter().connected ? b->adapter().watts : 0.0; });
}

} // namespace

const std::vector<ChargeKeyDefinition>& chargeKeyDefinitions()
{
    static const std::vector<ChargeKeyDefinition> definitions{
        {"CHTE", "ui32", 4, 0}, {"CH0B", "hex_", 1, 0}, {"CH0C", "hex_", 1, 0},   {"CHIE", "hex_", 1, 0},
        {"CH0J", "ui8 ", 1, 0}, {"CH0I", "ui8 ", 1, 0}, {"BCLM", "ui8 ", 1, 100}, {"bfD0", "ui32", 4, 0},
        {"bfE0", "ui32", 4, 0}, {"bfF0", "ui8 ", 1, 0}, {"ACLC", "ui8 ", 1, 0},
    };
    return definitions;
}

bool isChargeKey(const QString& name)
{
    // Only the name is compared; whether the key exists in a given table does not matter.
    for (const auto& d : chargeKeyDefinitions())
        if (name == QLatin1String(d.name)) return true;
    return false;
}

void buildSmcKeys(SmcKeyTable& table, const SmcConfig& config, const BatteryModel& battery)
{
    std::map<std::uint32_t, QByteArray> written;
    // Must run before the clear, so that values written to the charge controls survive a rebuild.
    // Gated keys answer no stored bytes, so they start again from their initial value.
    for (const auto& d : chargeKeyDefinitions())
        if (const auto bytes = table.storedBytes(code(d.name))) written[code(d.name)] = *bytes;
    table.clear();

    if (battery.config().present) addBatteryKeys(table, config, battery);
    const BatteryModel* b = &battery;
    addSensor(table, "PDTR", config.powerType, [b] {
        const BatteryReading r = b->reading();
        return r.onAC ? r.inputWatts : r.loadWatts;
    });
    if (!config.fanType.isEmpty()) {
        // The speed follows the load: at 10 W it is 1200 + 40 * 10 = 1600.
        addSensor(table, "F0Ac", config.fanType, [b] { return 1200.0 + 40.0 * b->loadWatts(); });
        table.addStored(code("FNum"), code("ui8 "), QByteArray(1, '\1'), false);
    } else {
        table.addStored(code("FNum"), code("ui8 "), QByteArray(1, '\0'), false);
    }

    for (const auto& d : chargeKeyDefinitions()) {
        const QString name = QString::fromLatin1(d.name);
        // A key that is only listed as gated is added too, so that it later shows its real type
        // instead of the placeholder's.
        if (!config.chargeKeys.contains(name) && !config.gatedKeys.contains(name)) continue;
        QByteArray bytes = littleEndianBytes(d.initial, d.size);
        // Saved bytes return only if their width still matches the definition; an extra key of the
        // same name may have had another size.
        if (const auto it = written.find(code(d.name)); it != written.end() && it->second.size() == d.size)
            bytes = it->second;
        table.addStored(code(d.name), code(d.type), bytes, true);
    }
    // Added after the built-in keys, so an extra key with the same code replaces the built-in one.
    for (const auto& extra : config.extraKeys)
        table.addStored(*fourCharCode(extra.name), *fourCharCode(extra.type), extra.bytes, extra.writable);

    // Marks are set once the keys above are in place, because adding a key again would reset them.
    for (const QString& name : config.gatedKeys) {
        const auto gated = fourCharCode(name);
        if (!gated) continue;
        // A gated key the Mac would not otherwise list still shows as a zero-size placeholder.
        if (!table.contains(*gated)) table.addStored(*gated, code("ui8 "), QByteArray(1, '\0'), false);
        table.setGated(*gated, true);
    }
    for (const QString& name : config.failingWrites)
        if (const auto key = fourCharCode(name)) table.setWritesFail(*key, true);
    // Each rebuild arms these single refusals again, even if an earlier write has used them up.
    for (const QString& name : config.failNextWrites)
        if (const auto key = fourCharCode(name)) table.setNextWriteFails(*key, true);
    // Removal comes last among the configured steps, so a name listed here disappears even if it
    // is also an extra or gated key.
    for (const QString& name : config.missingKeys)
        if (const auto key = fourCharCode(name)) table.remove(*key);

    // The count is taken on each read, so it includes this key itself and later additions or
    // removals.
    const SmcKeyTable* self = &table;
    table.addSensor(code("#KEY"), code("ui32"), 4,
                    [self] { return littleEndianBytes(static_cast<std::uint64_t>(self->size()), 4); });
}

ChargeControls readChargeControls(const SmcKeyTable& table, const SmcConfig& config)
{
    const auto value = [&](const char* key) -> std::optional<std::uint64_t> {
        // Missing and gated keys both answer nothing here, and nonZero then treats them as 0, so
        // they switch nothing on.
        if (const auto bytes = table.storedBytes(code(key))) return littleEndianValue(*bytes);
        return std::nullopt;
    };
    const auto nonZero = [&](const char* key) { return value(key).value_or(0) != 0; };

    ChargeControls c;
    // One non-zero key is enough. CHTE holding 01 00 00 00 reads as 1 and sets inhibit whatever
    // CH0B and CH0C say.
    c.inhibit = nonZero("CHTE") || nonZero("CH0B") || nonZero("CH0C");
    c.forceDischarge = nonZero("CHIE") || nonZero("CH0J") || nonZero("CH0I");
    c.inhibitOverridden = config.inhibitOverridden;
    // Only 1 to 99 count as a limit: 80 is taken over, while 0 and the initial 100 leave
    // firmwareLimit untouched.
    if (const auto limit = value("BCLM"); limit && *limit >= 1 && *limit < 100)
        c.firmwareLimit = static_cast<int>(*limit);
    // Only the value 2 turns the band on. Both bounds are capped at 100, so a stored 120 becomes
    // 100; the fallbacks of 100 and 0 apply when a bound's key cannot be read.
    if (value("bfF0").value_or(0) == 2) {
        c.bandActive = true;
        c.bandUpper = static_cast<int>(std::min<std::uint64_t>(value("bfD0").value_or(100), 100));
        c.bandLower = static_cast<int>(std::min<std::uint64_t>(value("bfE0").value_or(0), 100));
    }
    return c;
}

} // namespace sim
