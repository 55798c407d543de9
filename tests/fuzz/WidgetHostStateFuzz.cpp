// libFuzzer target for what the widget host reads from outside: its state files (placed.json, env.json) and its
// control lines. Any bytes are each of the three; a parse that succeeds must give values whose written form parses
// again to the same values. Built and run by scripts/fuzz, not by CTest.

#include "widgets/host/WidgetHostState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (auto placed = widgethost::parsePlaced(bytes)) {
        auto again = widgethost::parsePlaced(widgethost::serializePlaced(placed.value().widgets));
        if (!again || again.value().widgets != placed.value().widgets || !again.value().dropped.isEmpty()) std::abort();
    }
    if (auto env = widgethost::parseEnvironment(bytes)) {
        auto again = widgethost::parseEnvironment(widgethost::serializeEnvironment(env.value()));
        if (!again || !(again.value() == env.value())) std::abort();
    }
    if (auto command = widgethost::parseControlLine(bytes)) {
        QStringList all{command.value().name};
        all << command.value().arguments;
        auto again = widgethost::parseControlLine(widgethost::controlLine(all).trimmed());
        if (!again || again.value().name != command.value().name ||
            again.value().arguments != command.value().arguments)
            std::abort();
    }
    return 0;
}
