#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace foundation {

// ISO 8601 in UTC to the second, ending in "Z" ("2025-03-14T09:26:53Z"): the form reports and exports share.
inline QString internetDateTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace foundation
