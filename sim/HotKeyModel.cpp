/*
 * Keeps two lists, the hot keys that processes registered and the combinations other programs
 * hold, and works out which registration a key press reaches. Combinations coming in from outside
 * go through normalisedCombo first, so the lists hold masked modifiers and plain equality is
 * enough to compare them. A new registration is checked against both lists, while press looks only
 * at the registrations.
 */
#include "sim/HotKeyModel.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>

#include <algorithm>

namespace sim {

namespace hk = platform::simproto::hotkeys;

platform::MacKeyCombo normalisedCombo(std::uint16_t keyCode, std::uint32_t carbonModifiers)
{
    return {keyCode, carbonModifiers & platform::kCarbonModifierMask};
}

// Expects a combination that normalisedCombo has already masked; one with stray modifier bits
// would miss its match.
bool HotKeyModel::isTaken(const platform::MacKeyCombo& combo) const
{
    return std::find(held_.begin(), held_.end(), combo) != held_.end() ||
           std::any_of(registered_.begin(), registered_.end(),
                       [&combo](const RegisteredHotKey& r) { return r.combo == combo; });
}

platform::Result<platform::HotKeyRef, platform::HotKeyError>
HotKeyModel::registerHotKey(qint64 pid, const platform::MacKeyCombo& combo, platform::HotKeyId id)
{
    using R = platform::Result<platform::HotKeyRef, platform::HotKeyError>;
    const platform::MacKeyCombo key = normalisedCombo(combo.keyCode, combo.carbonModifiers);
    if (isTaken(key)) return R::failure(platform::HotKeyError::taken);
    // Drawn only after the check, so a refused call uses up no ref. Refs are not reused: with 1
    // and 2 given out, dropping 2 still makes the next one 3.
    const platform::HotKeyRef ref = nextRef_++;
    registered_.push_back({ref, pid, key, id});
    return R::success(ref);
}

// Both ref and pid must match, so a process cannot drop another one's hot key.
bool HotKeyModel::unregisterHotKey(qint64 pid, platform::HotKeyRef ref)
{
    return std::erase_if(registered_, [&](const RegisteredHotKey& r) { return r.ref == ref && r.pid == pid; }) > 0;
}

void HotKeyModel::releaseAllOf(qint64 pid)
{
    std::erase_if(registered_, [pid](const RegisteredHotKey& r) { return r.pid == pid; });
}

std::optional<RegisteredHotKey> HotKeyModel::press(const platform::MacKeyCombo& combo) const
{
    const platform::MacKeyCombo key = normalisedCombo(combo.keyCode, combo.carbonModifiers);
    // registerHotKey refuses duplicates, so at most one entry matches. A hold() made after the
    // registration does not stop delivery, because held_ is not consulted here.
    for (const RegisteredHotKey& r : registered_)
        if (r.combo == key) return r;
    return std::nullopt;
}

void HotKeyModel::hold(const platform::MacKeyCombo& combo)
{
    const platform::MacKeyCombo key = normalisedCombo(combo.keyCode, combo.carbonModifiers);
    // Holds are not counted: however often a combination is held, one release frees it.
    if (std::find(held_.begin(), held_.end(), key) == held_.end()) held_.push_back(key);
}

void HotKeyModel::release(const platform::MacKeyCombo& combo)
{
    std::erase(held_, normalisedCombo(combo.keyCode, combo.carbonModifiers));
}

QJsonObject HotKeyModel::toJson() const
{
    const auto comboFields = [](const platform::MacKeyCombo& c) {
        return QJsonObject{{QLatin1String(hk::kKeyCode), c.keyCode},
                           {QLatin1String(hk::kModifiers), static_cast<qint64>(c.carbonModifiers)},
                           {QLatin1String(hk::kCombo), platform::keyComboText(c)}};
    };
    QJsonArray registered;
    for (const RegisteredHotKey& r : registered_) {
        QJsonObject entry = comboFields(r.combo);
        entry.insert(QLatin1String(hk::kHotKey), static_cast<qint64>(r.ref));
        entry.insert(QLatin1String(hk::kSignature), static_cast<qint64>(r.id.signature));
        entry.insert(QLatin1String(hk::kNumber), static_cast<qint64>(r.id.number));
        entry.insert(QLatin1String(hk::kPid), r.pid);
        registered.append(entry);
    }
    QJsonArray held;
    for (const platform::MacKeyCombo& c : held_)
        held.append(comboFields(c));
    return {{QLatin1String(hk::kRegistered), registered}, {QLatin1String(hk::kHeld), held}};
}

} // namespace sim
