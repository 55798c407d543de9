/*
 * Prints a QString in quotes and a QStringList as [a, b], its items unquoted, when a GoogleTest
 * check fails.
 */
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
