#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <cstddef>

namespace kit {

// The name of a system symbol, such as "bolt.fill" or "battery.100percent".
//
// Write names in code as literals with the _sym suffix ("bolt.fill"_sym): the kit's tests scan the sources
// for these literals and fail when one names a symbol that resources/symbols/map.json does not map. Names
// that arrive at run time (stored settings, candidate lists read from data) use fromString and are checked
// with SymbolProvider::isAvailable.
class SymbolName {
public:
    SymbolName() = default;
    static SymbolName fromString(QString name) { return SymbolName(std::move(name)); }

    const QString& toString() const { return name_; }
    bool isEmpty() const { return name_.isEmpty(); }

    bool operator==(const SymbolName&) const = default;

private:
    explicit SymbolName(QString name) : name_(std::move(name)) {}
    friend SymbolName operator""_sym(const char* text, std::size_t length);

    QString name_;
};

SymbolName operator""_sym(const char* text, std::size_t length);

inline size_t qHash(const SymbolName& name, size_t seed = 0)
{
    return qHash(name.toString(), seed);
}

} // namespace kit
