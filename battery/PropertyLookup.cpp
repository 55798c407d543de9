#include "battery/PropertyLookup.h"

namespace battery {

const platform::Value& propertyValue(const platform::Value::Dictionary& dictionary, QStringView key)
{
    static const platform::Value null;
    // Wrapped without a copy: the literal's own UTF-16 is the key.
    const QString wrapped = QString::fromRawData(key.data(), key.size());
    const auto it = dictionary.find(wrapped);
    return it == dictionary.end() ? null : it->second;
}

} // namespace battery
