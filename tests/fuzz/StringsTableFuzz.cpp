// libFuzzer target for the translation tables: any bytes, read both as a table's text and as its compiled form. It
// never crashes; a text that parses compiles to a form that reads back with the same entries, and a compiled form
// that reads back answers each of its keys and writes the same bytes again. Built and run by scripts/fuzz, not by
// CTest.

#include "foundation/StringsTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace foundation;

namespace {

void checkEntries(const StringsTable& table, const StringsTable& other)
{
    if (table.size() != other.size()) std::abort();
    for (const QString& key : table.keys())
        if (!other.contains(key) || other.value(key) != table.value(key)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto parsed = StringsTable::parse(bytes)) {
        const auto compiled = StringsTable::fromCompiled(parsed.value().compiled());
        if (!compiled) std::abort();
        checkEntries(parsed.value(), compiled.value());
    }
    if (const auto compiled = StringsTable::fromCompiled(bytes)) {
        if (compiled.value().compiled() != bytes) std::abort();
        for (const QString& key : compiled.value().keys())
            if (!compiled.value().contains(key) || !compiled.value().value(key)) std::abort();
    }
    return 0;
}
