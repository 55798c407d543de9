#pragma once

#include <QtCore/QStringList>

#include <initializer_list>

namespace testing_support {

// A command line written as words in a test.
inline QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

} // namespace testing_support
