/*
 * Converts property lists to and from the platform's Value through libplist nodes, and reduces
 * numeric values to a signed 64-bit integer. Reading parses the bytes into a node tree, which
 * toValue copies recursively into a Value; writing runs the other way, with toPlist building the
 * tree that libplist then prints as XML. The tree lives only for the length of one call and is
 * freed through its root, so a returned Value or text holds nothing of libplist's. Reading is all
 * or nothing: one node that cannot be converted makes the whole result none.
 */
#include "platform/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace platform {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateMsecsSinceEpoch = 978307200000;
// Nesting past this is no property list a device writes; stopping keeps a hostile one off the stack.
constexpr int kMaxDepth = 256;

// Deleter for a tree's root only: plist_free takes the children with it, so freeing an attached
// child as well would free it twice.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};

std::optional<Value> toValue(plist_t node, int depth)
{
    // The root is depth 0, so a node at depth 256 is still read and one at 257 fails the whole
    // list. A null node, as a failed parse leaves, ends here too.
    if (!node || depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 unsigned bits; the format's integers are signed, so -512 comes back as
        // 18446744073709551104 and is read here as two's complement.
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value(static_cast<unsigned long long>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // The pointer belongs to the node and is not freed here; the QString takes its own copy. A
        // null pointer gives an empty string, not a failure.
        const char* text = plist_get_string_ptr(node, &length);
        return Value(QString::fromUtf8(text ? text : "", static_cast<qsizetype>(text ? length : 0)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Value(QByteArray(bytes ? bytes : "", static_cast<qsizetype>(bytes ? length : 0)));
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Microseconds are cut to whole milliseconds, the finest step a QDateTime holds.
        const qint64 msecs = kReferenceDateMsecsSinceEpoch + qint64(sec) * 1000 + qint64(usec) / 1000;
        return Value(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    }
    case PLIST_ARRAY: {
        Value::Array items;
        const uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto item = toValue(plist_array_get_item(node, i), depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        Value::Dictionary entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return Value(std::move(entries));
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            // The key is a copy the caller must free, while the item still belongs to the
            // dictionary. A null item marks the end.
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key ? key : "");
            std::free(key);
            auto converted = toValue(item, depth + 1);
            if (!converted) {
                // The iterator is a plain allocation, so this early way out has to free it as
                // well.
                std::free(it);
                return std::nullopt;
            }
            entries.insert_or_assign(name, std::move(*converted));
        }
        std::free(it);
        return Value(std::move(entries));
    }
    case PLIST_KEY:
    case PLIST_NONE:
        break;
    }
    return std::nullopt;
}

// A Value as a libplist node; null entries are left out.
plist_t toPlist(const Value& value)
{
    using T = Value::Type;
    switch (value.type()) {
    case T::null:
        return nullptr;
    case T::boolean:
        return plist_new_bool(*value.asBool() ? 1 : 0);
    case T::integer:
        // libplist keeps integers unsigned and writes them back signed, so two's complement round-trips.
        return plist_new_uint(static_cast<uint64_t>(*value.asInt64()));
    case T::unsignedInteger:
        return plist_new_uint(*value.asUInt64());
    case T::real:
        return plist_new_real(*value.asDouble());
    case T::string:
        return plist_new_string(value.asString()->toUtf8().constData());
    case T::data: {
        const QByteArray bytes = *value.asData();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case T::date: {
        const qint64 msecs = value.asDate()->toMSecsSinceEpoch() - kReferenceDateMsecsSinceEpoch;
        // Rounds down, not toward zero, so that the microseconds are never negative: -1500 ms
        // becomes -2 s and 500000 µs, which the reader adds up to -1500 again.
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>((msecs - seconds * 1000) * 1000));
    }
    case T::array: {
        // Appending hands the node over to the array. A null item is skipped without a gap, so 1,
        // null, 3 is written as 1, 3 and later items move up.
        plist_t array = plist_new_array();
        for (const Value& item : *value.asArray())
            if (plist_t node = toPlist(item)) plist_array_append_item(array, node);
        return array;
    }
    case T::dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : *value.asDictionary())
            if (plist_t node = toPlist(item)) plist_dict_set_item(dict, key.toUtf8().constData(), node);
        return dict;
    }
    }
    return nullptr;
}

} // namespace

std::optional<QByteArray> writePropertyListXml(const Value& value)
{
    const std::unique_ptr<void, PlistFree> root(toPlist(value));
    if (!root) return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) return std::nullopt;
    // Copies the text, since the buffer is libplist's allocation and is freed next.
    QByteArray text(xml, static_cast<qsizetype>(length));
    std::free(xml);
    return text;
}

std::optional<Value> readPropertyList(const QByteArray& bytes)
{
    // libplist takes a 32-bit length; a larger size would be cut by the cast below and only part
    // of the bytes parsed.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    const std::unique_ptr<void, PlistFree> owned(root);
    return toValue(root, 0);
}

std::optional<std::int64_t> propertyListInteger(const Value& value)
{
    if (auto b = value.asBool()) return *b ? 1 : 0;
    if (value.type() == Value::Type::integer) return value.asInt64();
    if (value.type() == Value::Type::unsignedInteger) {
        // Two's complement, as the reader does.
        return static_cast<std::int64_t>(*value.asUInt64());
    }
    // Integers have already returned above, so none passes through a double, which would round
    // large ones past 2^53.
    if (auto d = value.asDouble()) {
        // 2^63 itself is out of range; every double below it truncates into an int64.
        constexpr double kLimit = 9223372036854775808.0;
        // Must come before the cast, which is undefined for a value that does not fit. -2^63
        // itself fits and is let through; -9.7 gives -9.
        if (!std::isfinite(*d) || *d >= kLimit || *d < -kLimit) return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(*d));
    }
    return std::nullopt;
}

} // namespace platform
