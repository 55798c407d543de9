/*
 * Reads a logger's entries back as bare messages; the vector and std::string forms both build on
 * the QStringList one, so the prefix is cut in a single place.
 */
#pragma once

#include "foundation/LogManager.h"

#include <QtCore/QStringList>

#include <string>
#include <vector>

namespace testing_support {

// The callers' messages in a logger's memory, without the "[version - build] " prefix.
inline QStringList loggedMessages(foundation::LogManager& log)
{
    QStringList lines;
    // The first "] " ends the prefix, so "[1.0 - 5] a] b" gives "a] b".
    for (const foundation::LogEntry& entry : log.entries())
        lines << entry.message.mid(entry.message.indexOf(QStringLiteral("] ")) + 2);
    return lines;
}

inline std::vector<QString> loggedMessageVector(foundation::LogManager& log)
{
    const QStringList lines = loggedMessages(log);
    return {lines.begin(), lines.end()};
}

inline std::vector<std::string> loggedMessageStrings(foundation::LogManager& log)
{
    std::vector<std::string> out;
    for (const QString& line : loggedMessages(log))
        out.push_back(line.toStdString());
    return out;
}

} // namespace testing_support
