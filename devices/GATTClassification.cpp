/*
 * Sorts a peripheral into a kind by testing its joined, lower-cased texts against word rules in a
 * fixed order, where the first rule that matches decides. Texts that no rule settles go to a scan
 * of the HID interfaces, which compares the untouched name with each product string. No state is
 * kept between calls, and the interface query runs at the last step, so a name settled by its
 * words costs no registry read.
 */
#include "devices/GATTClassification.h"

#include <QtCore/QStringList>

#include <cmath>
#include <initializer_list>

namespace devices {

namespace gatt {

namespace {

// Matches substrings, not whole words, and case counts, so the text must already be lower-cased:
// "earbud" also finds "earbuds".
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word))) return true;
    return false;
}

// "1" as a registry number: an integer of either kind, or a double with no fraction.
std::optional<qint64> exactInteger(const platform::Value& value)
{
    if (value.isInteger()) return value.asInt64();
    // The finite test goes first because an infinity equals its own truncation. The bound lies
    // just under 2^53, up to which a double holds whole numbers exactly, so the cast neither
    // overflows nor rounds.
    if (const auto real = value.asDouble();
        real && std::isfinite(*real) && std::trunc(*real) == *real && std::fabs(*real) < 9.0e15)
        return static_cast<qint64>(*real);
    return std::nullopt;
}

QString trimmedSpacesAndTabs(const QString& text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Rule 8: Logitech names carry their model as a token such as "m650" or "k380".
std::optional<DeviceKind> kindFromModelToken(const QString& text)
{
    // Collects a run of letters and digits; any other character closes it. In "logi m650", "logi"
    // is refused because 'o' is no number, then "m650" gives mouse.
    QString word;
    const auto decide = [&word]() -> std::optional<DeviceKind> {
        if (word.size() < 3 || word.size() > 5) return std::nullopt;
        for (qsizetype i = 1; i < word.size(); ++i)
            if (!word.at(i).isNumber()) return std::nullopt;
        if (word.at(0) == u'm') return DeviceKind(DeviceKind::mouse);
        if (word.at(0) == u'k') return DeviceKind(DeviceKind::keyboard);
        return std::nullopt;
    };
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            word += c;
            continue;
        }
        if (const auto kind = decide()) return kind;
        word.clear();
    }
    // The last token has no separator after it, so it is judged here.
    return decide();
}

} // namespace

std::optional<DeviceKind> kindFromHIDUsage(const QString& name, const HIDInterfaceQuery& hidInterfaces)
{
    const QString product = trimmedSpacesAndTabs(name);
    if (product.isEmpty() || !hidInterfaces) return std::nullopt;
    const auto interfaces = hidInterfaces();
    if (!interfaces) return std::nullopt;
    std::optional<DeviceKind> kept;
    for (const platform::Value::Dictionary& properties : *interfaces) {
        const auto lookup = [&properties](const char* key) {
            const auto found = properties.find(QString::fromLatin1(key));
            return found == properties.end() ? platform::Value() : found->second;
        };
        if (lookup("Product").asString() != product) continue;
        if (exactInteger(lookup("PrimaryUsagePage")) != 1) continue;
        const auto usage = exactInteger(lookup("PrimaryUsage"));
        if (!usage) continue;
        // Returns past anything kept: usages 6 then 2 give mouse, while 6 then 5 stay keyboard
        // because the first one kept holds.
        if (*usage == 2) return DeviceKind(DeviceKind::mouse);
        if ((*usage == 4 || *usage == 5) && !kept) kept = DeviceKind(DeviceKind::gameController);
        if (*usage == 6 && !kept) kept = DeviceKind(DeviceKind::keyboard);
    }
    return kept;
}

DeviceKind classifyKind(const QString& name, const QString& manufacturer, const QString& model,
                        const HIDInterfaceQuery& hidInterfaces)
{
    // The joining spaces keep tokens apart; without them "M650" and "Logitech" would fuse into one
    // word too long for the model rule.
    const QString text = (name + QLatin1Char(' ') + manufacturer + QLatin1Char(' ') + model).toLower();
    if (text.contains(QLatin1String("iphone"))) return DeviceKind::iPhone;
    if (text.contains(QLatin1String("ipad"))) return DeviceKind::iPad;
    if (text.contains(QLatin1String("watch"))) return DeviceKind::appleWatch;
    if (containsAny(text, {"keyboard", "mx keys", "mechanical", "keychron", "ergo k"}) ||
        DeviceKind::classify(text, keyboardNameWords()))
        return DeviceKind::keyboard;
    if (containsAny(text, {"mouse", "trackball", "mx master", "mx anywhere", "mx vertical", "mx ergo", "vertical",
                           "pebble", "lift"}) ||
        DeviceKind::classify(text, mouseNameWords()))
        return DeviceKind::mouse;
    // Stands before the controller words, so "xbox headset" comes out as headphones.
    if (containsAny(text, {"headphone", "headset", "buds", "earphone", "earbud", "speaker", "soundcore", "jabra"}))
        return DeviceKind::headphones;
    if (containsAny(text, {"controller", "gamepad", "dualsense", "dualshock", "xbox"}))
        return DeviceKind::gameController;
    if (text.contains(QLatin1String("logi")))
        if (const auto kind = kindFromModelToken(text)) return *kind;
    if (const auto kind = kindFromHIDUsage(name, hidInterfaces)) return *kind;
    return DeviceKind::other;
}

} // namespace gatt

} // namespace devices
