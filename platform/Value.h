#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// The order of a dictionary's keys: QString's own (UTF-16 code units, then length), compared inline. The battery and
// registry reads make dozens of lookups in every dictionary they get, and Qt's comparison is an out-of-line call that
// sets up a vector loop for keys that mostly differ in their first few units. Transparent, so a QStringView (a u""
// literal) is looked up without making a QString of it.
struct DictionaryKeyLess {
    using is_transparent = void;

    static bool less(QStringView a, QStringView b) noexcept
    {
        const qsizetype common = a.size() < b.size() ? a.size() : b.size();
        const char16_t* x = a.utf16();
        const char16_t* y = b.utf16();
        for (qsizetype i = 0; i < common; ++i)
            if (x[i] != y[i]) return x[i] < y[i];
        return a.size() < b.size();
    }
    bool operator()(const QString& a, const QString& b) const noexcept { return less(a, b); }
    bool operator()(QStringView a, const QString& b) const noexcept { return less(a, b); }
    bool operator()(const QString& a, QStringView b) const noexcept { return less(a, b); }
};

// A typed value from the Mac's dictionaries (power-source descriptions, registry
// properties, property lists, user defaults). Unlike QVariant or JSON it keeps
// Boolean, signed integer, unsigned integer and floating point apart, because
// callers test the type ("is a Boolean", "as an integer") and not just the value.
//
// Values are immutable and cheap to copy: arrays and dictionaries are shared.
class Value {
public:
    enum class Type { null, boolean, integer, unsignedInteger, real, string, data, date, array, dictionary };
    using Array = std::vector<Value>;
    using Dictionary = std::map<QString, Value, DictionaryKeyLess>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned u) : v_(static_cast<std::uint64_t>(u)) {}
    Value(unsigned long u) : v_(static_cast<std::uint64_t>(u)) {}
    Value(unsigned long long u) : v_(static_cast<std::uint64_t>(u)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(QString s) : v_(std::move(s)) {}
    Value(QByteArray d) : v_(std::move(d)) {}
    Value(QDateTime t) : v_(std::move(t)) {}
    Value(Array a) : v_(std::make_shared<const Array>(std::move(a))) {}
    Value(Dictionary d) : v_(std::make_shared<const Dictionary>(std::move(d))) {}

    static Value array(std::initializer_list<Value> items) { return Value(Array(items)); }
    static Value dictionary(std::initializer_list<std::pair<const QString, Value>> items)
    {
        return Value(Dictionary(items));
    }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::null; }
    bool isBool() const { return type() == Type::boolean; }
    bool isInteger() const { return type() == Type::integer || type() == Type::unsignedInteger; }
    bool isNumber() const { return isInteger() || type() == Type::real; }
    bool isString() const { return type() == Type::string; }
    bool isData() const { return type() == Type::data; }
    bool isDate() const { return type() == Type::date; }
    bool isArray() const { return type() == Type::array; }
    bool isDictionary() const { return type() == Type::dictionary; }

    // Strict accessors: empty unless the value has that type. The integer
    // accessors accept either integer kind when the number fits.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInt64() const;
    std::optional<std::uint64_t> asUInt64() const;
    std::optional<double> asDouble() const; // Double only
    std::optional<double> asNumber() const; // any numeric kind, as a double
    std::optional<QString> asString() const;
    std::optional<QByteArray> asData() const;
    std::optional<QDateTime> asDate() const;
    const Array* asArray() const;           // null unless an array
    const Dictionary* asDictionary() const; // null unless a dictionary

    // Dictionary lookup; a missing key or a non-dictionary gives a null Value.
    const Value& operator[](const QString& key) const;
    const Value& operator[](const char* key) const { return (*this)[QString::fromUtf8(key)]; }
    bool contains(const QString& key) const;

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    // Lossless, type-tagged JSON: {"int":"5"}, {"bool":false}, {"date":"2026-01-02T03:04:05.006Z"}, …
    // Used for files and for the wire between processes.
    QJsonValue toTaggedJson() const;
    static std::optional<Value> fromTaggedJson(const QJsonValue& json);

    // A readable rendering for reports and logs (dictionaries with sorted keys).
    QString debugString() const;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, QString, QByteArray, QDateTime,
                 std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>>
        v_;
};

const char* typeName(Value::Type type);

} // namespace platform
