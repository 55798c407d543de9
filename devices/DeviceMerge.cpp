#include "devices/BluetoothDeviceService.h"

#include "platform/LogEscaping.h"

#include <QtCore/QCollator>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace devices {

BluetoothDeviceService::DeviceMap
BluetoothDeviceService::collapseDuplicateIDs(const std::vector<BluetoothDevice>& devices, const QString& sourceName)
{
    DeviceMap collapsed;
    QStringList repeated;
    for (const BluetoothDevice& device : devices) {
        const auto [it, inserted] = collapsed.try_emplace(device.id, device);
        if (inserted) continue;
        if (!repeated.contains(device.id)) repeated.append(device.id);
        // The later reading wins unless it has fewer batteries.
        if (device.batteries.size() >= it->second.batteries.size()) it->second = device;
    }
    if (!repeated.isEmpty())
        logDeviceLine(sourceName + QStringLiteral(": collapsed duplicate device IDs [") +
                      repeated.join(QStringLiteral(", ")) + QLatin1Char(']'));
    return collapsed;
}

bool BluetoothDeviceService::looksLikeBluetoothAddress(const QString& text)
{
    const QString lower = text.toLower();
    if (lower.isEmpty()) return false;
    int hexDigits = 0;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
        if (hex)
            ++hexDigits;
        else if (u != u':' && u != u'-')
            return false;
    }
    return hexDigits == 12;
}

namespace {

using Source = BluetoothDevice::Source;

// What the identity test reads of one reading, worked out once per recompute rather than once per comparison.
struct Identity {
    std::optional<QString> addressKey;
    QString family;
    QString name;
};

Identity identityOf(const BluetoothDevice& device)
{
    return {BluetoothDeviceService::addressKey(device), BluetoothDeviceService::kindFamily(device.kind),
            BluetoothDeviceService::normalizedName(device.name)};
}

// Counted in code points, so a letter outside the Basic Multilingual Plane counts once.
qsizetype characterCount(const QString& text)
{
    qsizetype count = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate()) --count;
    return count;
}

// Names over this length only match when equal: a long shared prefix says too little about two accessories.
constexpr qsizetype kLongestPartialName = 15;

// Whether `shorter` stands in `longer` as whole words: at its start, at its end or inside, set off by spaces.
bool containsAsWords(QStringView longer, QStringView shorter)
{
    const qsizetype n = shorter.size();
    if (n == 0 || longer.size() <= n) return false;
    if (longer.startsWith(shorter) && longer[n] == u' ') return true;
    if (longer.endsWith(shorter) && longer[longer.size() - n - 1] == u' ') return true;
    for (qsizetype at = longer.indexOf(shorter, 1); at > 0 && at + n < longer.size();
         at = longer.indexOf(shorter, at + 1))
        if (longer[at - 1] == u' ' && longer[at + n] == u' ') return true;
    return false;
}

bool sameIdentity(const Identity& a, const Identity& b)
{
    if (a.addressKey && b.addressKey) return *a.addressKey == *b.addressKey;
    if (a.family != b.family) return false;
    if (a.name.isEmpty() || b.name.isEmpty()) return false;
    if (a.name == b.name) return true;
    const bool aIsShorter = characterCount(a.name) <= characterCount(b.name);
    const QString& shorter = aIsShorter ? a.name : b.name;
    const QString& longer = aIsShorter ? b.name : a.name;
    if (characterCount(shorter) > kLongestPartialName) return false;
    return containsAsWords(longer, shorter);
}

bool isInputDeviceKind(DeviceKind kind)
{
    switch (kind.value()) {
    case DeviceKind::magicMouse:
    case DeviceKind::magicKeyboard:
    case DeviceKind::magicTrackpad:
    case DeviceKind::mouse:
    case DeviceKind::keyboard:
    case DeviceKind::gameController:
        return true;
    default:
        return false;
    }
}

// The kinds a reader falls back to when it cannot tell the model.
bool isGenericKind(DeviceKind kind)
{
    return kind == DeviceKind::headphones || kind == DeviceKind::mouse || kind == DeviceKind::keyboard ||
           kind == DeviceKind::other;
}

// 0 is the highest rank. For mice, keyboards, trackpads and game controllers the registry's HID reading is read
// straight from the driver and beats GATT; for everything else GATT's Battery Service is the better reading.
int sourceRank(Source source, bool inputDeviceOrder)
{
    switch (source) {
    case Source::companionProxy:
        return 0;
    case Source::logitechHIDPP:
        return 1;
    case Source::ioregHID:
        return inputDeviceOrder ? 2 : 5;
    case Source::iobluetoothKVC:
        return 3;
    case Source::bleContinuity:
        return 4;
    case Source::gattBattery:
        return inputDeviceOrder ? 5 : 2;
    }
    return 6;
}

bool isFactoryName(const QString& name)
{
    return BluetoothDeviceService::factoryNameKinds().count(BluetoothDeviceService::normalizedName(name)) > 0;
}

bool isUsableName(const QString& name)
{
    return !name.isEmpty() && !BluetoothDeviceService::looksLikeBluetoothAddress(name);
}

// The first of the longest: a later name replaces the choice only when strictly longer.
const QString* longestName(const std::vector<const QString*>& names)
{
    const QString* chosen = nullptr;
    qsizetype chosenLength = -1;
    for (const QString* name : names) {
        const qsizetype length = characterCount(*name);
        if (length > chosenLength) {
            chosen = name;
            chosenLength = length;
        }
    }
    return chosen;
}

QString mergedName(const BluetoothDeviceService::IdentityGroup& group, const BluetoothDevice& primary)
{
    // The registry's HID name is the driver's product string, so any other reader's name is preferred.
    std::vector<const QString*> candidates;
    for (const BluetoothDevice& member : group)
        if (member.source != Source::ioregHID && isUsableName(member.name)) candidates.push_back(&member.name);
    if (!candidates.empty()) {
        // A name the user gave beats the model's factory name, however long that is.
        std::vector<const QString*> ownNames;
        for (const QString* name : candidates)
            if (!isFactoryName(*name)) ownNames.push_back(name);
        return *longestName(ownNames.empty() ? candidates : ownNames);
    }
    std::vector<const QString*> all;
    for (const BluetoothDevice& member : group)
        if (isUsableName(member.name)) all.push_back(&member.name);
    if (!all.empty()) return *longestName(all);
    return primary.name;
}

DeviceKind mergedKind(const BluetoothDeviceService::IdentityGroup& group, const BluetoothDevice& primary)
{
    // The advertisement decoder knows the exact model; the other readers mostly guess from names.
    for (const BluetoothDevice& member : group)
        if (member.source == Source::bleContinuity && !isGenericKind(member.kind)) return member.kind;
    for (const BluetoothDevice& member : group)
        if (!isGenericKind(member.kind)) return member.kind;
    for (const BluetoothDevice& member : group)
        if (member.kind != DeviceKind::other) return member.kind;
    return primary.kind;
}

bool keepsSlot(DeviceKind kind, BluetoothBattery::Slot slot)
{
    using Slot = BluetoothBattery::Slot;
    if (kind.isEarbud()) return slot == Slot::left || slot == Slot::right || slot == Slot::caseCompartment;
    return slot == Slot::single;
}

const BluetoothDevice* firstMember(const BluetoothDeviceService::IdentityGroup& group, Source source)
{
    for (const BluetoothDevice& member : group)
        if (member.source == source) return &member;
    return nullptr;
}

// Both a KVC member whose name is a factory name and no BLE member (or the other way round).
bool isFactoryCandidate(const BluetoothDeviceService::IdentityGroup& group, Source own, Source other)
{
    const BluetoothDevice* member = firstMember(group, own);
    return member && !firstMember(group, other) && isFactoryName(member->name);
}

QString percentText(const std::optional<int>& percent, const QString& absent)
{
    return percent ? QString::number(*percent) : absent;
}

// Device names come from the readers (the user's own names, advertised names), so they are escaped in the log.
QString loggedName(const QString& name)
{
    return platform::escapedForLog(name);
}

} // namespace

bool BluetoothDeviceService::isSameDevice(const BluetoothDevice& a, const BluetoothDevice& b)
{
    return sameIdentity(identityOf(a), identityOf(b));
}

std::optional<QString> BluetoothDeviceService::addressKey(const BluetoothDevice& device)
{
    if (!device.id.startsWith(QLatin1String("hid:")) && !device.id.startsWith(QLatin1String("kvc:")))
        return std::nullopt;
    const QString rest = device.id.mid(4).toLower();
    if (rest.isEmpty()) return std::nullopt;
    QString key;
    key.reserve(12);
    for (const QChar c : rest) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f'))
            key.append(c);
        else if (u != u':' && u != u'-')
            return std::nullopt;
    }
    if (key.size() != 12) return std::nullopt;
    return key;
}

QString BluetoothDeviceService::kindFamily(DeviceKind kind)
{
    switch (kind.value()) {
    case DeviceKind::airpods:
    case DeviceKind::airpodsGen2:
    case DeviceKind::airpodsGen3:
    case DeviceKind::airpodsGen4:
    case DeviceKind::airpodsPro:
    case DeviceKind::airpodsPro2:
        return QStringLiteral("airpods");
    case DeviceKind::airpodsMax:
        return QStringLiteral("airpodsmax");
    case DeviceKind::beats:
    case DeviceKind::beatsStudioBuds:
    case DeviceKind::powerbeats:
    case DeviceKind::powerbeatsPro:
    case DeviceKind::beatsSolo:
    case DeviceKind::beatsFit:
        return QStringLiteral("beats");
    case DeviceKind::magicMouse:
    case DeviceKind::mouse:
        return QStringLiteral("mouse");
    case DeviceKind::magicKeyboard:
    case DeviceKind::keyboard:
        return QStringLiteral("keyboard");
    case DeviceKind::magicTrackpad:
        return QStringLiteral("trackpad");
    case DeviceKind::appleWatch:
        return QStringLiteral("applewatch");
    case DeviceKind::iPhone:
        return QStringLiteral("iphone");
    case DeviceKind::iPad:
        return QStringLiteral("ipad");
    case DeviceKind::headphones:
        return QStringLiteral("headphones");
    case DeviceKind::gameController:
        return QStringLiteral("gamecontroller");
    case DeviceKind::other:
        return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

QString BluetoothDeviceService::normalizedName(const QString& name)
{
    // Lower-cased one code point at a time: the only lower-case mapping longer than one code point (U+0130 to "i"
    // and a combining dot) ends in a mark that is dropped anyway, so this equals lower-casing the whole name first.
    // Lower-casing never lengthens a code point's UTF-16 form, so the name's length bounds the result.
    QString kept(name.size(), Qt::Uninitialized);
    QChar* const begin = kept.data();
    QChar* out = begin;
    // Only U+0020 is left as white space: leading spaces are never written, trailing ones cut at the end, and runs
    // inside the name stay.
    QChar* endOfWord = begin;
    const QChar* in = name.constData();
    const QChar* const end = in + name.size();
    while (in != end) {
        char32_t u = in->unicode();
        ++in;
        if (QChar::isHighSurrogate(u) && in != end && in->isLowSurrogate()) {
            u = QChar::surrogateToUcs4(static_cast<char16_t>(u), in->unicode());
            ++in;
        } else if (QChar::isSurrogate(u)) {
            continue;
        }
        u = QChar::toLower(u);
        if (u == U' ') {
            if (out != begin) *out++ = QChar(u' ');
        } else if (QChar::isLetterOrNumber(u)) {
            if (QChar::requiresSurrogates(u)) {
                *out++ = QChar(QChar::highSurrogate(u));
                *out++ = QChar(QChar::lowSurrogate(u));
            } else {
                *out++ = QChar(static_cast<char16_t>(u));
            }
            endOfWord = out;
        }
    }
    kept.truncate(endOfWord - begin);
    return kept;
}

void BluetoothDeviceService::sortDevices(std::vector<BluetoothDevice>& devices)
{
    // Main thread only, like the whole merge; built once in the user's language.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // A device without a level sorts after every device with one.
    constexpr int kNoLevel = 999;
    std::vector<int> levels;
    levels.reserve(devices.size());
    std::vector<std::size_t> order;
    order.reserve(devices.size());
    for (const BluetoothDevice& device : devices) {
        order.push_back(levels.size());
        levels.push_back(device.lowestPercent().value_or(kNoLevel));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (levels[a] != levels[b]) return levels[a] < levels[b];
        return collator.compare(devices[a].name, devices[b].name) < 0;
    });
    std::vector<BluetoothDevice> sorted;
    sorted.reserve(devices.size());
    for (const std::size_t index : order)
        sorted.push_back(std::move(devices[index]));
    devices = std::move(sorted);
}

BluetoothDevice BluetoothDeviceService::mergeGroup(const IdentityGroup& group)
{
    if (group.empty()) return {};
    const bool inputDeviceOrder = isInputDeviceKind(group.front().kind);
    const auto rank = [inputDeviceOrder](const BluetoothDevice& d) { return sourceRank(d.source, inputDeviceOrder); };

    const BluetoothDevice* primary = &group.front();
    for (const BluetoothDevice& member : group)
        if (rank(member) < rank(*primary)) primary = &member;

    std::vector<BluetoothBattery> batteries = primary->batteries;
    std::set<BluetoothBattery::Slot> slots;
    for (const BluetoothBattery& battery : batteries)
        slots.insert(battery.slot);
    std::vector<const BluetoothDevice*> others;
    for (const BluetoothDevice& member : group)
        if (member.id != primary->id) others.push_back(&member);
    std::stable_sort(others.begin(), others.end(),
                     [&rank](const BluetoothDevice* a, const BluetoothDevice* b) { return rank(*a) < rank(*b); });
    for (const BluetoothDevice* other : others)
        for (const BluetoothBattery& battery : other->batteries)
            if (slots.insert(battery.slot).second) batteries.push_back(battery);

    BluetoothDevice merged = *primary;
    merged.name = mergedName(group, *primary);
    merged.kind = mergedKind(group, *primary);
    merged.batteries.clear();
    for (const BluetoothBattery& battery : batteries)
        if (keepsSlot(merged.kind, battery.slot)) merged.batteries.push_back(battery);
    for (const BluetoothDevice& member : group)
        merged.aliasIDs.unite(member.aliasIDs);
    // Alerts saved for a device name its id; listing and firing them match on the aliases, so the id is one of them.
    merged.aliasIDs.insert(merged.id);
    return merged;
}

const std::map<QString, std::vector<DeviceKind>>& BluetoothDeviceService::factoryNameKinds()
{
    static const std::map<QString, std::vector<DeviceKind>> table = {
        {QStringLiteral("airpods"), {DeviceKind::airpods, DeviceKind::airpodsGen2, DeviceKind::airpodsGen3}},
        {QStringLiteral("airpods 2"), {DeviceKind::airpodsGen2}},
        {QStringLiteral("airpods 2nd generation"), {DeviceKind::airpodsGen2}},
        {QStringLiteral("airpods 3"), {DeviceKind::airpodsGen3}},
        {QStringLiteral("airpods 3rd generation"), {DeviceKind::airpodsGen3}},
        {QStringLiteral("airpods 4"), {DeviceKind::airpodsGen4}},
        {QStringLiteral("airpods 4 anc"), {DeviceKind::airpodsGen4}},
        {QStringLiteral("airpods pro"), {DeviceKind::airpodsPro, DeviceKind::airpodsPro2}},
        {QStringLiteral("airpods pro 2"), {DeviceKind::airpodsPro2}},
        {QStringLiteral("airpods pro 2nd generation"), {DeviceKind::airpodsPro2}},
        {QStringLiteral("airpods max"), {DeviceKind::airpodsMax}},
        {QStringLiteral("beats fit pro"), {DeviceKind::beatsFit}},
        {QStringLiteral("beats studio buds"), {DeviceKind::beatsStudioBuds}},
        {QStringLiteral("powerbeats pro"), {DeviceKind::powerbeatsPro}},
    };
    return table;
}

void BluetoothDeviceService::mergeFactoryNames(std::vector<IdentityGroup>& groups)
{
    std::vector<std::size_t> kvcCandidates;
    std::vector<std::size_t> bleCandidates;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (isFactoryCandidate(groups[i], Source::iobluetoothKVC, Source::bleContinuity)) kvcCandidates.push_back(i);
        if (isFactoryCandidate(groups[i], Source::bleContinuity, Source::iobluetoothKVC)) bleCandidates.push_back(i);
    }
    if (kvcCandidates.empty() || bleCandidates.empty()) return;

    std::map<std::size_t, std::vector<std::size_t>> partners;
    for (const std::size_t k : kvcCandidates)
        for (const std::size_t b : bleCandidates)
            if (factoryNamesMatch(k, b, groups)) {
                partners[k].push_back(b);
                partners[b].push_back(k);
            }

    // Only one-to-one pairings are joined, so the result does not depend on the order they are found in.
    std::vector<bool> absorbed(groups.size(), false);
    for (const std::size_t k : kvcCandidates) {
        const auto kPartners = partners.find(k);
        if (kPartners == partners.end() || kPartners->second.size() != 1) continue;
        const std::size_t b = kPartners->second.front();
        if (partners[b].size() != 1) continue;
        const BluetoothDevice* kvc = firstMember(groups[k], Source::iobluetoothKVC);
        const BluetoothDevice* ble = firstMember(groups[b], Source::bleContinuity);
        const QString pairKey = groups[k].front().id + QLatin1Char('|') + groups[b].front().id;
        if (loggedFactoryMerges_.insert(pairKey).second) {
            const QString unknown = QStringLiteral("?");
            logDeviceLine(QStringLiteral("Factory-name merge: '") + (kvc ? loggedName(kvc->name) : unknown) +
                          QStringLiteral("' (KVC) + '") + (ble ? loggedName(ble->name) : unknown) +
                          QStringLiteral("' (BLE) treated as one device"));
        }
        groups[k].insert(groups[k].end(), groups[b].begin(), groups[b].end());
        absorbed[b] = true;
    }
    std::vector<IdentityGroup> kept;
    kept.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (!absorbed[i]) kept.push_back(std::move(groups[i]));
    groups = std::move(kept);
}

bool BluetoothDeviceService::factoryNamesMatch(std::size_t kvcIndex, std::size_t bleIndex,
                                               const std::vector<IdentityGroup>& groups)
{
    if (kvcIndex >= groups.size() || bleIndex >= groups.size()) return false;
    const BluetoothDevice* kvc = firstMember(groups[kvcIndex], Source::iobluetoothKVC);
    const BluetoothDevice* ble = firstMember(groups[bleIndex], Source::bleContinuity);
    if (!kvc || !ble) return false;
    const auto kinds = factoryNameKinds().find(normalizedName(kvc->name));
    if (kinds == factoryNameKinds().end()) return false;
    if (std::find(kinds->second.begin(), kinds->second.end(), ble->kind) == kinds->second.end()) return false;
    // Two readings of one model line are only one device when they agree on the level.
    constexpr int kLargestLevelDifference = 15;
    const std::optional<int> kvcPercent = kvc->lowestPercent();
    const std::optional<int> blePercent = ble->lowestPercent();
    if (!kvcPercent || !blePercent || std::abs(*kvcPercent - *blePercent) > kLargestLevelDifference) return false;
    std::set<Source> sources;
    for (const std::size_t index : {kvcIndex, bleIndex})
        for (const BluetoothDevice& member : groups[index])
            if (!sources.insert(member.source).second) return false;
    return true;
}

void BluetoothDeviceService::recomputeDevices()
{
    // A reader handing over what it handed over last (a repeated advertisement, an unchanged poll) changes nothing.
    std::array<DeviceMap, 6> input{kvcDevices, ioregDevices, bleDevices, gattDevices, hidppDevices, watchDevices};
    if (mockSettings_.empty() && lastMergeInput_ == input) return;

    std::vector<IdentityGroup> groups;
    std::vector<Identity> founders;
    for (const DeviceMap& map : input) {
        for (const auto& entry : map) {
            const BluetoothDevice& reading = entry.second;
            const Identity identity = identityOf(reading);
            IdentityGroup* home = nullptr;
            for (std::size_t g = 0; g < groups.size() && !home; ++g) {
                // Only the founder is compared: the test is not transitive, so a chain of near names stays apart.
                if (!sameIdentity(identity, founders[g])) continue;
                const bool sourceTaken = std::any_of(groups[g].begin(), groups[g].end(), [&](const BluetoothDevice& m) {
                    return m.source == reading.source && m.id != reading.id;
                });
                if (!sourceTaken) home = &groups[g];
            }
            if (home) {
                home->push_back(reading);
            } else {
                groups.push_back({reading});
                founders.push_back(identity);
            }
        }
    }
    mergeFactoryNames(groups);
    if (mockSettings_.empty())
        lastMergeInput_ = std::move(input);
    else
        lastMergeInput_.reset();

    std::vector<BluetoothDevice> devices;
    devices.reserve(groups.size());
    for (const IdentityGroup& group : groups) {
        BluetoothDevice merged = mergeGroup(group);
        if (!merged.batteries.empty()) devices.push_back(std::move(merged));
    }
    for (BluetoothDevice& mock : mockDevices())
        devices.push_back(std::move(mock));
    sortDevices(devices);
    if (devices == devices_) return;

    // Sets of ids, so the appeared and vanished lines come in a fixed order.
    std::set<QString> oldIDs;
    for (const BluetoothDevice& device : devices_)
        oldIDs.insert(device.id);
    std::set<QString> newIDs;
    for (const BluetoothDevice& device : devices)
        newIDs.insert(device.id);
    std::vector<QString> appeared;
    std::set_difference(newIDs.begin(), newIDs.end(), oldIDs.begin(), oldIDs.end(), std::back_inserter(appeared));
    std::vector<QString> vanished;
    std::set_difference(oldIDs.begin(), oldIDs.end(), newIDs.begin(), newIDs.end(), std::back_inserter(vanished));

    if (!appeared.empty() || !vanished.empty()) {
        QStringList entries;
        for (const BluetoothDevice& device : devices)
            entries << loggedName(device.name) + QStringLiteral(" (") +
                           percentText(device.lowestPercent(), QStringLiteral("?")) + QStringLiteral("%, ") +
                           BluetoothDevice::rawValue(device.source) + QLatin1Char(')');
        logDeviceLine(QStringLiteral("Devices updated [") + QString::number(devices.size()) + QStringLiteral("]: ") +
                      entries.join(QStringLiteral(", ")));
        const auto firstWithID = [](const std::vector<BluetoothDevice>& list, const QString& id) {
            return std::find_if(list.begin(), list.end(), [&id](const BluetoothDevice& d) { return d.id == id; });
        };
        for (const QString& id : appeared) {
            const BluetoothDevice& device = *firstWithID(devices, id);
            logDeviceLine(QStringLiteral("  + appeared: ") + loggedName(device.name) + QStringLiteral(" (") +
                          percentText(device.lowestPercent(), QStringLiteral("0")) + QStringLiteral("%, ") +
                          BluetoothDevice::rawValue(device.source) + QLatin1Char(')'));
        }
        for (const QString& id : vanished)
            logDeviceLine(QStringLiteral("  \u2212 vanished: ") + loggedName(firstWithID(devices_, id)->name));
    }

    devices_ = std::move(devices);
    Q_EMIT devicesChanged(devices_);
}

} // namespace devices
