/*
 * Computes everything the pinned-device strip shows and every change to its order, taking the
 * pins, devices, clock and symbol lookup as arguments and returning new values. The icon's place
 * is kept as an index apart from the pins: stripItems joins the two into one list, and
 * moveStripItem reorders that list and splits it again. A device becomes a pin through pinFor, is
 * folded into an existing one through mergedPin, and computeSegments turns pins and devices into
 * segments. That pass changes no pin itself but reports which ones need a newer lastSeen, so the
 * caller has to store it.
 */
#include "devices/MenuBarDeviceStrip.h"

#include "devices/MenuBarDevicePinsManager.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <map>

namespace devices {

namespace {

const QString& iconItem()
{
    static const QString item = QString::fromLatin1(MenuBarDevicePinsManager::kAmbrelIconItem);
    return item;
}

// QSet has no stable iteration order, as Qt seeds its string hash per process, so aliases are put
// in order here before they enter a pin.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Negative when `from` lies after `to`. An invalid date makes msecsTo return 0, so a pin without a
// valid lastSeen counts as just seen.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

// The first listed device that shares an alias with the pin and is connected.
const BluetoothDevice* liveDevice(const MenuBarDevicePin& pin, const std::vector<BluetoothDevice>& devices)
{
    for (const BluetoothDevice& device : devices)
        if (device.isConnected && pin.matches(device)) return &device;
    return nullptr;
}

QString symbolFor(DeviceKind kind, const SymbolExists& symbolExists)
{
    return DeviceKind::resolveSymbolName(kind.symbolCandidates(), symbolExists);
}

} // namespace

std::size_t iconPosition(std::int64_t iconIndex, std::size_t pinCount)
{
    // Must come before the cast: a negative index turned into size_t would become huge and put the
    // icon last instead of first.
    if (iconIndex <= 0) return 0;
    return std::min(static_cast<std::size_t>(iconIndex), pinCount);
}

QStringList stripItems(const std::vector<MenuBarDevicePin>& pins, std::int64_t iconIndex)
{
    QStringList items;
    for (const MenuBarDevicePin& pin : pins)
        items << pin.identifier();
    // Pins a and b with index 1 give a, icon, b. A position equal to the list's size is valid for
    // insert and appends.
    items.insert(static_cast<qsizetype>(iconPosition(iconIndex, pins.size())), iconItem());
    return items;
}

std::int64_t iconIndexAfterAppend(std::int64_t iconIndex, std::size_t oldCount)
{
    // With two pins, an index of 2 or anything larger becomes 3, the new count; an index of 1
    // stays 1.
    if (iconIndex >= static_cast<std::int64_t>(oldCount)) return static_cast<std::int64_t>(oldCount) + 1;
    return iconIndex;
}

std::int64_t iconIndexAfterRemoval(std::int64_t iconIndex, std::size_t removedAt)
{
    // The icon at index 2 has pins 0 and 1 before it: removing pin 1 gives 1, removing pin 2
    // leaves 2.
    return static_cast<std::int64_t>(removedAt) < iconIndex ? iconIndex - 1 : iconIndex;
}

std::optional<StripMove> moveStripItem(const std::vector<MenuBarDevicePin>& pins, std::int64_t iconIndex,
                                       const QString& draggedID, const QString& targetID)
{
    if (draggedID == targetID) return std::nullopt;
    QStringList strip = stripItems(pins, iconIndex);
    const qsizetype from = strip.indexOf(draggedID);
    const qsizetype to = strip.indexOf(targetID);
    if (from < 0 || to < 0) return std::nullopt;
    // QList::move takes the item out and puts it back at index `to` of the result. In a, icon, b,
    // c, dragging a onto b gives icon, b, a, c: the icon index becomes 0 and the pins b, a, c.
    strip.move(from, to);

    QStringList order = strip;
    order.removeAll(iconItem());
    std::map<QString, qsizetype> rank;
    // Walks backwards so that for a repeated identifier the smallest position is written last and
    // wins. Such pins then share a rank, and the stable sort keeps their relative order.
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        rank[order.at(i)] = i;
    // The icon's position in the strip equals the number of pins before it, so it serves directly
    // as the new icon index.
    StripMove move{pins, strip.indexOf(iconItem())};
    std::stable_sort(move.pins.begin(), move.pins.end(), [&](const MenuBarDevicePin& a, const MenuBarDevicePin& b) {
        return rank[a.identifier()] < rank[b.identifier()];
    });
    return move;
}

std::optional<std::size_t> firstMatch(const std::vector<MenuBarDevicePin>& pins, const BluetoothDevice& device)
{
    const auto it =
        std::find_if(pins.begin(), pins.end(), [&](const MenuBarDevicePin& p) { return p.matches(device); });
    if (it == pins.end()) return std::nullopt;
    return static_cast<std::size_t>(it - pins.begin());
}

std::optional<std::size_t> firstWithID(const std::vector<MenuBarDevicePin>& pins, const QString& pinID)
{
    const auto it =
        std::find_if(pins.begin(), pins.end(), [&](const MenuBarDevicePin& p) { return p.identifier() == pinID; });
    if (it == pins.end()) return std::nullopt;
    return static_cast<std::size_t>(it - pins.begin());
}

MenuBarDevicePin pinFor(const BluetoothDevice& device, const QDateTime& now)
{
    MenuBarDevicePin pin;
    pin.aliasIDs = sorted(device.aliasIDs);
    pin.name = device.name;
    pin.kind = device.kind;
    if (const auto percent = device.lowestPercent()) pin.lastKnownPercent = *percent;
    pin.lastSeen = now;
    return pin;
}

MenuBarDevicePin mergedPin(const MenuBarDevicePin& pin, const BluetoothDevice& device, const QDateTime& now)
{
    MenuBarDevicePin merged = pin;
    QSet<QString> added = device.aliasIDs;
    for (const QString& id : pin.aliasIDs)
        added.remove(id);
    // A pin with alias b and a device with a, b and c give b, a, c.
    merged.aliasIDs << sorted(added);
    merged.name = device.name;
    if (device.kind != DeviceKind::other) merged.kind = device.kind;
    if (const auto percent = device.lowestPercent()) merged.lastKnownPercent = *percent;
    // A device that is listed but not connected leaves lastSeen to age, which lets its pin pass
    // from grace to missing.
    if (device.isConnected) merged.lastSeen = now;
    return merged;
}

SegmentPass computeSegments(const std::vector<MenuBarDevicePin>& pins, const std::vector<BluetoothDevice>& devices,
                            bool monitoringEnabled, const QDateTime& now, const SymbolExists& symbolExists)
{
    SegmentPass pass;
    if (!monitoringEnabled) return pass;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const MenuBarDevicePin& pin = pins[i];
        const double age = secondsBetween(pin.lastSeen, now);
        if (const BluetoothDevice* device = liveDevice(pin, devices)) {
            // The index refers to `pins`, not to the segments. A pin seen 25 s ago is not renewed,
            // so if its device goes away then, grace lasts 35 s more.
            if (age > kLastSeenRenewalSeconds) pass.renewed.push_back(i);
            MenuBarDeviceSegment segment;
            segment.id = pin.identifier();
            segment.symbolName = symbolFor(device->kind != DeviceKind::other ? device->kind : pin.kind, symbolExists);
            if (const auto percent = device->lowestPercent())
                segment.percent = *percent;
            else
                segment.percent = pin.lastKnownPercent;
            segment.isCharging = std::any_of(device->batteries.begin(), device->batteries.end(),
                                             [](const BluetoothBattery& battery) { return battery.isCharging; });
            segment.isLive = true;
            pass.segments.push_back(std::move(segment));
        } else if (age <= kGraceSeconds) {
            // The three flags keep their false defaults, and neither live nor missing is what
            // marks grace.
            pass.segments.push_back({pin.identifier(), symbolFor(pin.kind, symbolExists), pin.lastKnownPercent});
        } else if (age <= kMissingSeconds) {
            MenuBarDeviceSegment segment{pin.identifier(), symbolFor(pin.kind, symbolExists), std::nullopt};
            segment.isMissing = true;
            pass.segments.push_back(std::move(segment));
        }
    }
    const bool anyShown = std::any_of(pass.segments.begin(), pass.segments.end(),
                                      [](const MenuBarDeviceSegment& segment) { return !segment.isMissing; });
    // One live and one missing pin show only the live one; two missing pins both stay. The
    // decision needs the whole list, so it cannot be made inside the loop.
    if (anyShown) std::erase_if(pass.segments, [](const MenuBarDeviceSegment& segment) { return segment.isMissing; });
    return pass;
}

QString segmentLogLine(const MenuBarDeviceSegment& segment, const std::vector<MenuBarDevicePin>& pins)
{
    const std::optional<std::size_t> pin = firstWithID(pins, segment.id);
    const QString name = pin ? pins[*pin].name : segment.id;
    const QString percent = segment.percent ? QString::number(*segment.percent) + u'%' : QStringLiteral("?%");
    const QString state = segment.isLive      ? QStringLiteral("live")
                          : segment.isMissing ? QStringLiteral("missing")
                                              : QStringLiteral("grace");
    return name + u' ' + percent + u' ' + state;
}

QString segmentsLogLine(const std::vector<MenuBarDeviceSegment>& segments, const std::vector<MenuBarDevicePin>& pins)
{
    if (segments.empty()) return QStringLiteral("Menu bar pins: none shown");
    QStringList lines;
    for (const MenuBarDeviceSegment& segment : segments)
        lines << segmentLogLine(segment, pins);
    return QStringLiteral("Menu bar pins: ") + lines.join(QStringLiteral(" \u00B7 "));
}

QString cutDeviceName(const QString& name)
{
    constexpr int kLongestWhole = 30;
    constexpr int kKept = 29;
    // Counts graphemes rather than UTF-16 units, so an emoji or a letter with combining marks is
    // not cut in half.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype cutAt = 0;
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        // Remembers the end of the 29th character, but cuts only once a 31st is found: 30
        // characters come back whole, while 31 become 29 and the ellipsis.
        if (count == kKept) cutAt = graphemes.position();
        if (count > kLongestWhole) return name.left(cutAt) + QStringLiteral("\u2026");
    }
    return name;
}

} // namespace devices
