// libFuzzer target for the widget snapshot file, which the widget extension reads from a folder another process
// writes: any bytes as the document, and the same bytes as a date text. The decoder rejects a document whole or
// accepts one whose encoding it accepts again, unchanged; the date reader gives only moments the writer can write
// and read back. Built and run by scripts/fuzz, not by CTest; seeded with tests/widgets/model/fixtures.

#include "widgets/model/WidgetDateFormat.h"
#include "widgets/model/WidgetSnapshotCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkDate(const QByteArray& bytes)
{
    const std::optional<QDateTime> moment = widgetmodel::parseWidgetDate(QString::fromUtf8(bytes));
    if (!moment) return;
    if (!moment->isValid() || moment->date().year() < 1 || moment->date().year() > 9999) std::abort();
    const std::optional<QDateTime> again = widgetmodel::parseWidgetDate(widgetmodel::formatWidgetDate(*moment));
    const QDateTime whole = moment->addMSecs(-moment->time().msec());
    if (!again || *again != whole) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkDate(bytes);

    const widgetmodel::WidgetSnapshotDecoder& decoder = widgetmodel::WidgetSnapshotDecoder::shared();
    QString failure;
    const std::optional<widgetmodel::WidgetSnapshot> snapshot = decoder.decode(bytes, &failure);
    if (!snapshot) {
        if (failure.isEmpty()) std::abort();
        return 0;
    }
    // Dates lose their fraction in the file, so the fixed point is the first re-encoding.
    const QByteArray once = widgetmodel::encodeWidgetSnapshot(*snapshot);
    const std::optional<widgetmodel::WidgetSnapshot> again = decoder.decode(once);
    if (!again || widgetmodel::encodeWidgetSnapshot(*again) != once) std::abort();
    for (const widgetmodel::WidgetDevice& device : again->devices)
        (void)device.hasCompartments();
    if (again->mac) (void)again->mac->asDevice();
    return 0;
}
