// libFuzzer target for the Watch relay's reading of the shim's device list: any bytes as the list text, split into
// phones. Built and run by scripts/fuzz, not by CTest.

#include "devices/mobile/WatchRelayText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace devices;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<watchrelay::PhoneEntry> phones = watchrelay::parsePhoneList(text);

    // At most one phone per line, each with a UDID and a transport word that hold no separator.
    if (phones.size() > static_cast<std::size_t>(text.count('\n')) + 1) std::abort();
    for (const watchrelay::PhoneEntry& phone : phones) {
        if (phone.udid.isEmpty() || phone.transport.isEmpty()) std::abort();
        for (const QString* field : {&phone.udid, &phone.transport})
            if (field->contains(QLatin1Char('\n')) || field->contains(QLatin1Char('\t'))) std::abort();
        if (watchrelay::phoneLabel(phone.udid).contains(QLatin1Char('\n'))) std::abort();
    }
    return 0;
}
