#include "battery/PropertyLookup.h"

#include <array>

namespace battery {

const platform::Value& propertyValue(const platform::Value::Dictionary& dictionary, const char* key)
{
    static const platform::Value null;
    // Widened on the stack and wrapped without a copy (QString::fromRawData), rather than converted into a new
    // string for each lookup. Only the characters of the key are written: a lookup runs dozens of times a read.
    std::array<char16_t, 64> wide;
    std::size_t length = 0;
    for (; key[length] != '\0'; ++length) {
        if (length == wide.size()) {
            const auto it = dictionary.find(QString::fromLatin1(key));
            return it == dictionary.end() ? null : it->second;
        }
        wide[length] = static_cast<char16_t>(static_cast<unsigned char>(key[length]));
    }
    const QString wrapped =
        QString::fromRawData(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(length));
    const auto it = dictionary.find(wrapped);
    return it == dictionary.end() ? null : it->second;
}

} // namespace battery
