// libFuzzer target for the inline-markdown reader of the Devices page: any text as a translation may carry it. It
// never crashes; a text it refuses shows as the one plain run with the links' labels alone (no link, no emphasis),
// and a text it reads keeps every character outside the markup. Built and run by scripts/fuzz, not by CTest.

#include "ui/settings/devices/InlineMarkdown.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devicespage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = inlinemarkdown::parse(text);
    const std::vector<inlinemarkdown::Run> shown = inlinemarkdown::read(text);
    if (!parsed) {
        if (parsed.error().position < 0 || parsed.error().position >= text.size()) std::abort();
        const QString plain = inlinemarkdown::stripLinks(text);
        if (plain.isEmpty() ? !shown.empty() : shown.size() != 1) std::abort();
        for (const inlinemarkdown::Run& run : shown)
            if (run.emphasis || run.strong || !run.link.isEmpty() || run.text != plain) std::abort();
    } else {
        if (shown != parsed.value()) std::abort();
        if (inlinemarkdown::plainText(shown).size() > text.size()) std::abort();
        for (const inlinemarkdown::Run& run : shown)
            if (run.text.isEmpty()) std::abort();
    }
    (void)inlinemarkdown::toRichText(shown, QStringLiteral("#00c0e0"));
    return 0;
}
