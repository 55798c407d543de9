// libFuzzer target for the Watch relay's reading of a phone's companion answer: any bytes as the property-list text
// the shim returns, with a status and a detail, turned into a phone result and its log lines. Built and run by
// scripts/fuzz, not by CTest.

#include "devices/mobile/WatchRelayText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

namespace {

// A log line never holds a line break, a tab or a bidirectional override of its own.
void requireOneLine(const QString& line)
{
    for (const QChar c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar(0x2028) ||
            c == QChar(0x202E))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the status and whether a detail and an answer came back; the rest is the answer.
    const std::uint8_t control = data[0];
    const std::int32_t statuses[] = {0, 1, -17, -18, -19, -21, 2, INT32_MIN};
    const std::int32_t status = statuses[control & 7];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const std::optional<QByteArray> answer = (control & 0x10) ? std::nullopt : std::optional<QByteArray>(rest);
    const std::optional<QString> detail =
        (control & 0x20) ? std::optional<QString>(QString::fromUtf8(rest.left(64))) : std::nullopt;

    const watchrelay::PhoneEntry phone{QString::fromUtf8(rest.left(12)), (control & 0x40) ? "WiFi" : "USB"};
    const watchrelay::PhoneResult result = watchrelay::phoneResultFromAnswer(phone, answer, status, detail);

    if (result.lockdownStatus != status || result.detail != detail || result.wifiSync) std::abort();
    if (!answer && result.answered) std::abort();
    if (!result.answered && (!result.watches.empty() || result.registryError)) std::abort();
    for (const watchrelay::WatchResult& watch : result.watches) {
        if (watch.udid.isEmpty()) std::abort();
        if (watch.percent && (*watch.percent < 0 || *watch.percent > 100)) std::abort();
        requireOneLine(watchrelay::watchLine(watch, true));
    }
    requireOneLine(watchrelay::phoneLine(result, true));
    requireOneLine(watchrelay::phoneLine(result, false));
    requireOneLine(watchrelay::outcomeLine(1, control >> 7, {result}, static_cast<double>(size) / 10.0));
    return 0;
}
