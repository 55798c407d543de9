// libFuzzer target for what a phone, its shim or an iOS tool controls: property-list bytes, XML or binary, read into
// a Value and every number of it read as an integer. Built and run by scripts/fuzz, not by CTest.

#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>

namespace {

void walk(const platform::Value& value)
{
    (void)platform::propertyListInteger(value);
    if (const auto* array = value.asArray())
        for (const platform::Value& item : *array)
            walk(item);
    if (const auto* dictionary = value.asDictionary())
        for (const auto& [key, item] : *dictionary)
            walk(item);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto value = platform::readPropertyList(bytes)) {
        walk(*value);
        // What reads must render for logs and reports too.
        (void)value->debugString();
    }
    return 0;
}
