/*
 * Keeps the keys in a map ordered by code, where an entry either holds its own bytes or computes
 * them through a sensor. Outside requests go through info, read and write, which respect gating,
 * write permission and the simulated refusals; store and storedBytes are the inner way in and skip
 * part of those checks. The setters for gating and failures change existing entries only, so a key
 * must be added before it is marked.
 */
#include "sim/SmcKeyTable.h"

#include <utility>

namespace sim {

void SmcKeyTable::addStored(std::uint32_t code, std::uint32_t type, QByteArray initial, bool writable)
{
    Key key;
    key.type = type;
    // Read before initial is moved from on the next line; afterwards its size could no longer be
    // relied on.
    key.size = static_cast<std::uint32_t>(initial.size());
    key.bytes = std::move(initial);
    key.writable = writable;
    // Replaces the whole entry, so adding a code again also drops its gating and failure marks.
    keys_[code] = std::move(key);
}

void SmcKeyTable::addSensor(std::uint32_t code, std::uint32_t type, std::uint32_t size, Sensor sensor)
{
    Key key;
    key.type = type;
    key.size = size;
    key.sensor = std::move(sensor);
    keys_[code] = std::move(key);
}

void SmcKeyTable::setGated(std::uint32_t code, bool gated)
{
    if (auto it = keys_.find(code); it != keys_.end()) it->second.gated = gated;
}

void SmcKeyTable::setWritesFail(std::uint32_t code, bool fail)
{
    if (auto it = keys_.find(code); it != keys_.end()) it->second.writesFail = fail;
}

void SmcKeyTable::setNextWriteFails(std::uint32_t code, bool fail)
{
    if (auto it = keys_.find(code); it != keys_.end()) it->second.nextWriteFails = fail;
}

bool SmcKeyTable::nextWriteFails(std::uint32_t code) const
{
    const auto it = keys_.find(code);
    return it != keys_.end() && it->second.nextWriteFails;
}

std::optional<SmcKeyInfo> SmcKeyTable::info(std::uint32_t code) const
{
    const auto it = keys_.find(code);
    if (it == keys_.end()) return std::nullopt;
    const Key& key = it->second;
    SmcKeyInfo out;
    out.type = key.type;
    // A gated key still reports its type, but with size 0 and no attribute bits.
    out.size = key.gated ? 0 : key.size;
    if (!key.gated) {
        out.attributes = kSmcAttributeReadable;
        if (key.writable) out.attributes |= kSmcAttributeWritable;
    }
    return out;
}

std::uint8_t SmcKeyTable::read(std::uint32_t code, QByteArray* bytes) const
{
    const auto it = keys_.find(code);
    // On a failure *bytes is left as it was, so callers must look at the result first.
    if (it == keys_.end()) return kSmcResultKeyNotFound;
    const Key& key = it->second;
    if (key.gated) return kSmcResultNotReadable;
    QByteArray value = key.sensor ? key.sensor() : key.bytes;
    // A sensor that answers the wrong width would corrupt the record; pad or cut to the declared size.
    value.resize(static_cast<qsizetype>(key.size), '\0');
    *bytes = std::move(value);
    return kSmcResultSuccess;
}

std::uint8_t SmcKeyTable::write(std::uint32_t code, const QByteArray& bytes)
{
    const auto it = keys_.find(code);
    if (it == keys_.end()) return kSmcResultKeyNotFound;
    Key& key = it->second;
    // Sensor keys are refused here whatever their other marks, as their value comes from the
    // model. The checks run from key to permission to size, and the first that fails decides the
    // result.
    if (key.gated || !key.writable || key.sensor) return kSmcResultNotWritable;
    if (static_cast<std::uint32_t>(bytes.size()) != key.size) return kSmcResultSizeMismatch;
    // Only a write the key would otherwise take uses up a refusal that was asked for once.
    if (std::exchange(key.nextWriteFails, false) || key.writesFail) return kSmcResultError;
    key.bytes = bytes;
    return kSmcResultSuccess;
}

void SmcKeyTable::store(std::uint32_t code, const QByteArray& bytes)
{
    const auto it = keys_.find(code);
    // Unlike write, this passes over gating and the failure marks, and fits the bytes to the key's
    // size instead of rejecting them.
    if (it == keys_.end() || it->second.sensor) return;
    QByteArray value = bytes;
    value.resize(static_cast<qsizetype>(it->second.size), '\0');
    it->second.bytes = std::move(value);
}

std::optional<QByteArray> SmcKeyTable::storedBytes(std::uint32_t code) const
{
    const auto it = keys_.find(code);
    if (it == keys_.end() || it->second.sensor || it->second.gated) return std::nullopt;
    return it->second.bytes;
}

std::vector<std::uint32_t> SmcKeyTable::codes() const
{
    std::vector<std::uint32_t> out;
    out.reserve(keys_.size());
    // The map's order makes the codes ascend, which sorts the names by their characters.
    for (const auto& [code, key] : keys_)
        out.push_back(code);
    return out;
}

bool SmcKeyTable::isWritable(std::uint32_t code) const
{
    const auto it = keys_.find(code);
    // The failure marks do not count: a key set to refuse its writes is still reported as
    // writable.
    return it != keys_.end() && it->second.writable && !it->second.gated && !it->second.sensor;
}

} // namespace sim
