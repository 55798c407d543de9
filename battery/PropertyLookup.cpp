/*
 * Finds a value without copying it; a miss returns one static null, so the reference stays valid.
 */
#include "battery/PropertyLookup.h"

namespace battery {

const platform::Value& propertyValue(const platform::Value::Dictionary& dictionary, QStringView key)
{
    static const platform::Value null;
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? null : it->second;
}

} // namespace battery
