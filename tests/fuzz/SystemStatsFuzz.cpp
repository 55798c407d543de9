// libFuzzer target for the statistics library's result as the bridge parses it: the input is a property-list tree
// in the tagged JSON of platform::Value. Built and run by scripts/fuzz, not by CTest.

#include "energy/SystemStatsBridge.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace energy;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const std::optional<platform::Value> tree = platform::Value::fromTaggedJson(json);
    if (!tree) return 0;

    const SystemStatsBridge::Parse parsed = SystemStatsBridge::parse(*tree);
    // What the sample writes rely on: no empty identifier, and no window from an unrecognised shape.
    for (const SystemStatsBridge::RawWindow& window : parsed.windows)
        for (const SystemStatsBridge::RawEntry& entry : window.entries)
            if (entry.bundleId.isEmpty() || (entry.displayName && entry.displayName->isEmpty())) std::abort();
    if (parsed.shape == QLatin1String("UNRECOGNIZED") && !parsed.windows.empty()) std::abort();
    return 0;
}
