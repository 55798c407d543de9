#include "platform/ProcessList.h"

#include <cstring>

namespace platform {

QByteArray makeArgumentArea(const QByteArray& executablePath, const QList<QByteArray>& arguments)
{
    const std::int32_t count = static_cast<std::int32_t>(arguments.size());
    QByteArray area(reinterpret_cast<const char*>(&count), sizeof count);
    area += executablePath;
    area += '\0';
    // The kernel pads the path to a word boundary; readers skip any run of zero bytes.
    while (area.size() % 8 != 0)
        area += '\0';
    for (const QByteArray& argument : arguments) {
        area += argument;
        area += '\0';
    }
    return area;
}

} // namespace platform
