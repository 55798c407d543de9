#pragma once

#include <QtCore/QString>

#include <cstdio>

namespace battery {

// The sound components report to standard output, not to the log.
inline void writeStdoutLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace battery
