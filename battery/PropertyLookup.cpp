#include "battery/PropertyLookup.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace battery {

const platform::Value& propertyValue(const platform::Value::Dictionary& dictionary, const char* key)
{
    static const platform::Value null;
    // Widened on the stack and wrapped without a copy (QString::fromRawData), rather than converted into a new
    // string for each lookup.
    std::array<char16_t, 64> wide{};
    const std::size_t length = std::strlen(key);
    if (length > wide.size()) {
        const auto it = dictionary.find(QString::fromLatin1(key));
        return it == dictionary.end() ? null : it->second;
    }
    std::transform(key, key + length, wide.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    const QString wrapped =
        QString::fromRawData(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(length));
    const auto it = dictionary.find(wrapped);
    return it == dictionary.end() ? null : it->second;
}

} // namespace battery
